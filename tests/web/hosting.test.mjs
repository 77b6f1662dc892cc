// The page on each kind of host, in headless Chromium (or Firefox): a plain static host
// without the isolation headers (engine.wasm served as a bare octet
// stream), a file opened from disk, and plain http from another machine.
import { test, before, after } from "node:test"
import assert from "node:assert/strict"
import fs from "node:fs"
import path from "node:path"
import { pathToFileURL } from "node:url"
import { launchBrowser, launchChromium, pageBrowser, startServer, webRoot } from "./harness.mjs"
import { clickMove, engineIdle, gameState, replay, shot, waitForPlies } from "./page-helpers.mjs"

let plain, browser

before(async () => {
    plain = await startServer(webRoot, ["--plain"])
    browser = await launchBrowser()
})

after(async () => {
    if (browser) await browser.close()
    if (plain && plain.server.exitCode === null) plain.server.kill("SIGTERM")
})

// Counts the page's loads and the workers it starts, across reloads.
function countLoadsAndWorkers() {
    const bump = (key) => {
        try {
            sessionStorage.setItem(key, String(Number(sessionStorage.getItem(key) || 0) + 1))
        } catch {
            // Firefox runs this in the blank document a new tab starts
            // with too, which has no storage: nothing to count there.
        }
    }
    bump("loads")
    const Native = window.Worker
    window.Worker = class extends Native {
        constructor(...args) {
            super(...args)
            bump("workers")
        }
    }
}

const counts = (page) => page.evaluate(() => ({
    loads: Number(sessionStorage.getItem("loads") || 0), workers: Number(sessionStorage.getItem("workers") || 0),
}))

test("a plain static host: the page isolates itself with one reload, plays and analyses", async () => {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } })
    await page.addInitScript(countLoadsAndWorkers)
    const errors = []
    page.on("pageerror", (e) => errors.push(e.message))
    page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()) })
    const requests = []
    page.on("request", (r) => requests.push(r.url()))
    const response = await page.goto(plain.baseUrl)
    assert.equal(response.headers()["cross-origin-embedder-policy"], undefined, "the host sends no isolation headers")
    await engineIdle(page)
    assert.equal(await page.evaluate(() => crossOriginIsolated), true)
    assert.deepEqual(await counts(page), { loads: 2, workers: 1 })
    // Every file of the build is asked for under this build's id, engine
    // files included: no cache on the way can mix two builds.
    const id = fs.readFileSync(path.join(webRoot, "page", "build-id.mjs"), "utf8").match(/"([0-9a-f]+)"/)[1]
    const origin = new URL(plain.baseUrl).origin
    const own = requests.map((u) => new URL(u)).filter((u) => u.origin === origin && u.pathname !== "/" && !u.pathname.startsWith("/lib/"))
    for (const file of ["/page/app.mjs", "/chess/game.mjs", "/engine/engine-host.mjs", "/engine/engine-worker.js", "/engine/engine.js", "/engine/engine.wasm"]) {
        assert.ok(own.some((u) => u.pathname === file), `the request for ${file} is seen`)
    }
    for (const u of own) assert.equal(u.searchParams.get("v"), id, u.href)

    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    await engineIdle(page)
    const state = await gameState(page)
    assert.equal(state.fen, replay(state.moves).fen())

    await page.click("#mode-analyse")
    await page.waitForFunction(() => Number(document.getElementById("depth").textContent.split("/")[0]) >= 3)
    await page.click("#stop")
    await engineIdle(page)
    assert.match(await page.textContent("#bestmove"), /^Best move: 2\. \S+/)
    await shot(page, "plain-host.png")
    // One worker all along: the runtime's warning about the wasm type
    // killed nothing.
    assert.deepEqual(await counts(page), { loads: 2, workers: 1 })
    assert.deepEqual(errors, [])

    // The next visit is isolated at once, by the installed worker, and
    // goes on with the analysis it left.
    await page.reload()
    await page.waitForSelector('#engine-state[data-state="thinking"]')
    assert.deepEqual(await counts(page), { loads: 3, workers: 2 })
    assert.deepEqual(await gameState(page), state)
    await page.click("#stop")
    await engineIdle(page)
    await page.close()
})

// A page that cannot be isolated says why and how to serve it, and starts
// no engine and no reload loop.
async function expectRefusal(page, url, why) {
    await page.addInitScript(countLoadsAndWorkers)
    await page.goto(url)
    await page.waitForSelector("#message:not([hidden])")
    assert.match(await page.textContent("#message"), why)
    assert.match(await page.textContent("#message"), /serve/)
    assert.equal(await page.getAttribute("#engine-state", "data-state"), "stopped")
    await page.waitForTimeout(3000)
    assert.deepEqual(await counts(page), { loads: 1, workers: 0 })
    assert.equal(await page.getAttribute("#engine-state", "data-state"), "stopped")
}

test("opened as a file: a plain message naming the build's own files, no restart loop, no page pretending to work", async () => {
    const page = await browser.newPage()
    await expectRefusal(page, pathToFileURL(path.join(webRoot, "index.html")).href, /opened as a file/)
    // Every file the message names is in the build, and it gives a server
    // to start there.
    const message = await page.textContent("#message")
    const named = message.match(/[\w-]+\.(?:txt|md|html|mjs|js|wasm)\b/g) ?? []
    assert.ok(named.includes("index.html") && named.includes("serve.mjs"), message)
    for (const file of named) assert.ok(fs.existsSync(path.join(webRoot, file)), `${file}, named in "${message}", is in the build`)
    assert.match(message, /"python3 -m http\.server"/)
    // No board, and every control disabled or out of sight.
    const live = await page.evaluate(() => [...document.querySelectorAll("#board, main button, main select, main input, main textarea, main summary")]
        .filter((e) => e.getClientRects().length > 0 && !e.disabled).map((e) => e.id || e.tagName))
    assert.deepEqual(live, [])
    await page.screenshot({ path: path.join(webRoot, "test-shots", pageBrowser === "firefox" ? "firefox-file.png" : "file.png") })
    await page.close()
})

// Firefox has no switch that makes a name resolve here yet count as
// another machine.
const chromiumOnly = pageBrowser === "firefox" && "needs Chromium's --host-resolver-rules"

test("plain http from another machine: a plain message, no restart loop", { skip: chromiumOnly }, async () => {
    // engine.test stands for another machine: Chromium resolves it to this
    // one, but treats it as any host that is not local.
    const remote = await launchChromium(["--host-resolver-rules=MAP engine.test 127.0.0.1"])
    try {
        const page = await remote.newPage()
        const port = new URL(plain.baseUrl).port
        await expectRefusal(page, `http://engine.test:${port}/`, /plain http from another machine/)
        await page.screenshot({ path: path.join(webRoot, "test-shots", "not-isolated.png") })
    } finally {
        await remote.close()
    }
})
