// The page kept for use offline and installable: opened once, it opens and
// works with the host gone (stopping the server is going offline, the
// same in both browsers); a new build on the host is kept whole beside the
// old one, announced, and taken when the user says so, never mixed with
// the old; a cache with a file missing is not used and is filled again;
// the web app manifest and its icons.
import { test, before, after } from "node:test"
import assert from "node:assert/strict"
import { execFileSync } from "node:child_process"
import fs from "node:fs"
import os from "node:os"
import path from "node:path"
import { launchBrowser, pageBrowser, repo, startServer, webRoot } from "./harness.mjs"
import { engineIdle, loadPgn, openPage, shot } from "./page-helpers.mjs"

// A build's id and its list of files, as its service worker holds them.
const buildOf = (root) => JSON.parse(fs.readFileSync(path.join(root, "isolate.js"), "utf8").match(/^var BUILD = (.*);$/m)[1])
const filesOf = (root) => fs.readdirSync(root, { recursive: true }).map((f) => f.split(path.sep).join("/"))
    .filter((f) => !f.startsWith("test-shots") && fs.statSync(path.join(root, f)).isFile()).sort()

let browser, second
const servers = []

before(async () => {
    browser = await launchBrowser()
    // Another build: the same sources with an engine.js that differs by a
    // comment, assembled as a release would be.
    const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "offline-build-"))
    const wasm = path.join(tmp, "wasm")
    fs.mkdirSync(wasm)
    fs.writeFileSync(path.join(wasm, "engine.js"), `${fs.readFileSync(path.join(webRoot, "engine", "engine.js"), "utf8")}\n// another build\n`)
    fs.copyFileSync(path.join(webRoot, "engine", "engine.wasm"), path.join(wasm, "engine.wasm"))
    second = path.join(tmp, "web")
    execFileSync(process.execPath, [path.join(repo, "web", "server", "assemble.mjs"), second, wasm], { stdio: "ignore" })
})

after(async () => {
    if (browser) await browser.close()
    for (const s of servers) if (s.server.exitCode === null) s.server.kill("SIGTERM")
    if (second) fs.rmSync(path.dirname(second), { recursive: true, force: true })
})

async function serve(root, port = 0) {
    const s = await startServer(root, ["--port", String(port)])
    servers.push(s)
    return s
}

async function stop(s) {
    if (s.server.exitCode !== null) return
    const gone = new Promise((resolve) => s.server.once("exit", resolve))
    s.server.kill("SIGTERM")
    await gone
}

// Waits for the page to say it is kept for use offline.
const kept = (page) => page.waitForFunction(() => document.documentElement.dataset.offline === "ready", undefined, { timeout: 60000 })

// The caches of the page's origin: name -> {path: text of the file}.
const cached = (page) => page.evaluate(async () => {
    const out = {}
    const scope = new URL(".", location.href).href
    for (const name of await caches.keys()) {
        const cache = await caches.open(name)
        out[name] = {}
        for (const request of await cache.keys()) {
            const bytes = new Uint8Array(await (await cache.match(request)).arrayBuffer())
            let digest = ""
            for (const b of new Uint8Array(await crypto.subtle.digest("SHA-256", bytes))) digest += b.toString(16).padStart(2, "0")
            out[name][request.url.slice(scope.length)] = digest
        }
    }
    return out
})
const sha256 = (file) => execFileSync("sha256sum", [file], { encoding: "utf8" }).split(" ")[0]

// The build of the page on view, from the address of its scripts.
const pageBuild = (page) => page.evaluate(() => new URL(document.querySelector("script[src*='isolate.js']").src).searchParams.get("v"))

// Polls fn until it gives a truthy value, through the page's own reloads.
async function until(fn, what, timeout = 60000) {
    const deadline = Date.now() + timeout
    for (;;) {
        const value = await fn().catch(() => null)
        if (value) return value
        if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${what}`)
        await new Promise((resolve) => setTimeout(resolve, 200))
    }
}

test("opened once, the page opens and works with the host gone: engine, an analysis line, a quick review", async () => {
    const host = await serve(webRoot)
    const { page } = await openPage(browser, host.baseUrl)
    await kept(page)
    const build = buildOf(webRoot)
    // One cache, named by the build, holding every file of it.
    const caches = await cached(page)
    assert.deepEqual(Object.keys(caches), [`engine-page-${build.id}`])
    const files = caches[`engine-page-${build.id}`]
    assert.deepEqual(Object.keys(files).filter((f) => f !== ".complete").sort(), filesOf(webRoot))
    for (const f of filesOf(webRoot)) assert.equal(files[f], sha256(path.join(webRoot, f)), f)

    await stop(host)
    await page.reload()
    await engineIdle(page)
    assert.equal(await page.evaluate(() => crossOriginIsolated), true)
    await loadPgn(page, "1. e4 e5 2. Nf3 Nc6 *", 4)
    await page.click("#mode-analyse")
    await page.waitForFunction(() => Number(document.getElementById("depth").textContent.split("/")[0]) >= 3)
    await page.click("#stop")
    await engineIdle(page)
    assert.match(await page.textContent("#bestmove"), /^Best move: 3\. \S+/)
    // The book of opening names is kept too.
    await page.waitForFunction(() => document.getElementById("opening").textContent !== "", undefined, { timeout: 10000 })
    await page.selectOption("#review-strength", "quick")
    await page.click("#review")
    await page.waitForFunction(() => !document.getElementById("review-summary").hidden, undefined, { timeout: 120000 })
    assert.match(await page.textContent("#accuracy-white"), /\d/)
    await shot(page, "offline.png")
    await page.close()
})

// Taken by the notice's button, or by the next load of the only tab.
const TAKE = [
    ["the notice's button", (page) => page.click("#update-now")],
    ["the next load", (page) => page.reload()],
]

for (const [how, take] of TAKE) test(`a new build on the host: kept whole in its own cache, announced, taken by ${how}, nothing of the old one left`, async () => {
    const first = await serve(webRoot)
    const port = new URL(first.baseUrl).port
    const old = buildOf(webRoot)
    const next = buildOf(second)
    assert.notEqual(old.id, next.id)
    const { page, problems } = await openPage(browser, first.baseUrl)
    await kept(page)
    await stop(first)
    await serve(second, port)
    // The browser looks for a new build at each load; a reload finds it.
    await page.reload()
    await engineIdle(page)
    await page.waitForSelector("#update-notice:not([hidden])", { timeout: 60000 })
    assert.match(await page.textContent("#update-notice"), /A new version of the page is ready/)
    if (how === "the notice's button") await shot(page, "update-notice.png")
    // Until the user says so, this is the old build, whole; both are kept.
    assert.equal(await pageBuild(page), old.id)
    assert.deepEqual(Object.keys(await cached(page)).sort(), [`engine-page-${old.id}`, `engine-page-${next.id}`].sort())
    await take(page)
    await until(async () => (await pageBuild(page)) === next.id, "the new build on view")
    await engineIdle(page)
    assert.equal(await page.evaluate(() => document.getElementById("update-notice").hidden), true)
    // Every file is the new build's, and the old cache is gone.
    const caches = await cached(page)
    assert.deepEqual(Object.keys(caches), [`engine-page-${next.id}`])
    for (const f of filesOf(second)) assert.equal(caches[`engine-page-${next.id}`][f], sha256(path.join(second, f)), f)
    const served = await page.evaluate(async () => (await (await fetch("engine/engine.js")).text()).endsWith("// another build\n"))
    assert.equal(served, true)
    // Taken at a load, the page loads once more at once, which cuts off
    // what the first load had asked for (the engine's worker in Firefox).
    const aborted = (p) => how === "the next load" && /^failed: .* (NS_BINDING_ABORTED|net::ERR_ABORTED)$/.test(p)
    assert.deepEqual(problems.filter((p) => !aborted(p)), [])
    await page.close()
})

test("two tabs on two builds: the new one waits while the other tab is open, is taken by the button, and the other tab offers to load again", async () => {
    const first = await serve(webRoot)
    const port = new URL(first.baseUrl).port
    const old = buildOf(webRoot)
    const next = buildOf(second)
    // Two tabs of one profile (Playwright's pages of browser.newPage()
    // cannot have another tab).
    const context = pageBrowser === "firefox" ? null : await browser.newContext({ viewport: { width: 1280, height: 900 } })
    const one = context ? await context.newPage() : await browser.newPage({ viewport: { width: 1280, height: 900 } })
    await one.goto(first.baseUrl)
    await engineIdle(one)
    await kept(one)
    await stop(first)
    await serve(second, port)
    const two = context ? await context.newPage() : await one.context().newPage()
    await two.goto(first.baseUrl)
    await engineIdle(two)
    await two.waitForSelector("#update-notice:not([hidden])", { timeout: 60000 })
    // A load with the other tab open keeps the old build.
    await two.reload()
    await engineIdle(two)
    await two.waitForSelector("#update-notice:not([hidden])", { timeout: 60000 })
    // and goes on keeping it (no load of its own a moment later).
    await two.waitForTimeout(2000)
    assert.equal(await pageBuild(two), old.id)
    assert.equal(await two.evaluate(() => document.getElementById("update-notice").hidden), false)
    await two.click("#update-now")
    await until(async () => (await pageBuild(two)) === next.id, "the new build in the tab that asked")
    await engineIdle(two)
    // The other tab is still the old build, whole, and says so.
    await one.waitForFunction(() => /updated in another tab/.test(document.getElementById("update-notice").textContent) && !document.getElementById("update-notice").hidden)
    assert.equal(await pageBuild(one), old.id)
    await one.click("#update-now")
    await until(async () => (await pageBuild(one)) === next.id, "the new build in the other tab")
    await engineIdle(one)
    await (context ? context.close() : one.close())
})

test("a cache with a file missing is not used: the host serves the page and the cache is filled again", async () => {
    const host = await serve(webRoot)
    const { page } = await openPage(browser, host.baseUrl)
    await kept(page)
    const name = `engine-page-${buildOf(webRoot).id}`
    await page.evaluate(async (n) => (await caches.open(n)).delete(new URL("engine/engine.wasm", location.href).href), name)
    await page.reload()
    await engineIdle(page)
    await kept(page)
    await until(async () => (await cached(page))[name]["engine/engine.wasm"] === sha256(path.join(webRoot, "engine", "engine.wasm")), "engine.wasm kept again")
    await stop(host)
    await page.reload()
    await engineIdle(page)
    await page.close()
})

test("the web app manifest: a name, our icons, standalone, start and scope where the page is", async () => {
    const host = await serve(webRoot)
    const { page, problems } = await openPage(browser, host.baseUrl)
    const manifest = await page.evaluate(async () => {
        const link = document.querySelector("link[rel=manifest]")
        const response = await fetch(link.href)
        const body = await response.json()
        const icons = []
        for (const icon of body.icons) {
            const url = new URL(icon.src, link.href)
            const image = new Image()
            image.src = url.href
            await image.decode()
            icons.push({ ...icon, url: url.href, width: image.naturalWidth, height: image.naturalHeight })
        }
        return { body, icons, start: new URL(body.start_url, link.href).href, scope: new URL(body.scope, link.href).href, page: new URL(".", location.href).href }
    })
    assert.equal(manifest.body.name, "Chess engine")
    assert.equal(manifest.body.display, "standalone")
    // Relative to the page's folder, so that a sub-path works.
    assert.equal(manifest.body.start_url, "./")
    assert.equal(manifest.body.scope, "./")
    assert.equal(manifest.start, manifest.page)
    assert.equal(manifest.scope, manifest.page)
    assert.deepEqual(manifest.icons.map((i) => i.type).sort(), ["image/png", "image/png", "image/svg+xml"])
    for (const icon of manifest.icons) {
        if (icon.sizes === "any") continue
        assert.equal(`${icon.width}x${icon.height}`, icon.sizes, icon.src)
    }
    assert.ok(manifest.icons.some((i) => i.sizes === "512x512"), "a 512 px icon, which installing asks for")
    assert.deepEqual(problems, [])
    await page.close()
})

test("served from a sub-path, the page is kept and opens there with the host gone", async () => {
    const parent = fs.mkdtempSync(path.join(os.tmpdir(), "offline-sub-"))
    fs.cpSync(webRoot, path.join(parent, "chess", "app"), { recursive: true, filter: (f) => !f.includes("test-shots") })
    try {
        const host = await serve(parent)
        const { page } = await openPage(browser, `${host.baseUrl}chess/app/`)
        await kept(page)
        await stop(host)
        await page.reload()
        await engineIdle(page)
        assert.equal(await page.evaluate(() => location.pathname), "/chess/app/")
        await page.close()
    } finally {
        fs.rmSync(parent, { recursive: true, force: true })
    }
})

// Firefox over WebDriver BiDi has no way to give one origin less storage.
const chromiumOnly = pageBrowser === "firefox" && "needs Chromium's Storage.overrideQuotaForOrigin"

test("storage too small for the build: the page works online and says it cannot be kept offline", { skip: chromiumOnly }, async () => {
    const host = await serve(webRoot)
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } })
    const cdp = await page.context().newCDPSession(page)
    await cdp.send("Storage.overrideQuotaForOrigin", { origin: new URL(host.baseUrl).origin, quotaSize: 200000 })
    await page.goto(host.baseUrl)
    await page.waitForFunction(() => document.documentElement.dataset.offline === "unavailable", undefined, { timeout: 60000 })
    assert.match(await page.textContent("#message"), /too little storage to keep it for use offline: it works while online/)
    await engineIdle(page)
    await page.click("#mode-analyse")
    await page.waitForFunction(() => Number(document.getElementById("depth").textContent.split("/")[0]) >= 3)
    await page.click("#stop")
    await engineIdle(page)
    // Nothing half kept is left, and a load online still works.
    assert.deepEqual(await page.evaluate(async () => caches.keys()), [])
    // The analysis goes on after a load, from the host.
    await page.reload()
    await page.waitForSelector('#engine-state[data-state="thinking"]')
    await page.click("#stop")
    await engineIdle(page)
    assert.deepEqual(await page.evaluate(async () => caches.keys()), [])
    await page.close()
})

test("a host that serves a file of another build during the fill: nothing is kept, the page says so and works online", async () => {
    // The build with one file changed after it was listed, as a host
    // halfway through putting up a new build serves it.
    const mixed = fs.mkdtempSync(path.join(os.tmpdir(), "offline-mixed-"))
    fs.cpSync(webRoot, mixed, { recursive: true, filter: (f) => !f.includes("test-shots") })
    fs.appendFileSync(path.join(mixed, "engine", "engine.js"), "\n// the next build\n")
    try {
        const host = await serve(mixed)
        const { page } = await openPage(browser, host.baseUrl)
        await page.waitForFunction(() => document.documentElement.dataset.offline === "unavailable", undefined, { timeout: 60000 })
        assert.match(await page.textContent("#message"), /could not be kept for use offline \(the host now serves another build \(engine\/engine\.js\)\): it works while online/)
        const kept = Object.values(await cached(page))
        assert.ok(kept.every((files) => !(".complete" in files) && !("engine/engine.js" in files)), "nothing marked complete, no file of another build")
        await page.reload()
        await engineIdle(page)
        await page.close()
    } finally {
        fs.rmSync(mixed, { recursive: true, force: true })
    }
})
