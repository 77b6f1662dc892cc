// Firefox for the page tests: Debian's firefox-esr driven by puppeteer-core
// over WebDriver BiDi, behind the few Playwright page calls the tests make,
// so that the same tests run in both browsers. (Playwright's own Firefox is
// a patched build that cannot be installed here.) Each page gets a browser
// context of its own, as Playwright's browser.newPage() gives: storage and
// service workers start empty.
import { requireFromWeb } from "./harness.mjs"

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

// Playwright waits for an element to be visible unless told otherwise.
const waitOptions = (options = {}) => ({
    timeout: options.timeout ?? 30000,
    visible: (options.state ?? "visible") === "visible",
    hidden: options.state === "hidden",
})

// Where a click on the element would land, once it is enabled and has
// stood still for two frames (scrolled into sight first); null while it is
// disabled or moving.
function steadyCentre(element) {
    if (element.disabled) return null
    element.scrollIntoView({ block: "nearest", inline: "nearest" })
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve))
    const before = element.getBoundingClientRect()
    return frame().then(frame).then(() => {
        const box = element.getBoundingClientRect()
        const moved = ["left", "top", "width", "height"].some((k) => box[k] !== before[k])
        return moved ? null : { x: box.left + box.width / 2, y: box.top + box.height / 2 }
    })
}

// Until the next call of `clickLanded`: the click counts where its first
// pointer event lands, as Playwright counts it (what the element does on
// that event may take it away before the rest). If that event would reach
// something other than the selector's element (or what is inside it), it
// and the events after it are stopped before the page sees them.
function guardClick(selector) {
    const guard = { result: null }
    const events = ["pointerdown", "mousedown", "pointerup", "mouseup", "click"]
    const check = (e) => {
        if (!e.isTrusted) return
        if (guard.result === null) {
            const element = document.querySelector(selector)
            guard.result = element && element.contains(e.target) ? "hit" : "missed"
        }
        if (guard.result === "missed") {
            e.preventDefault()
            e.stopImmediatePropagation()
        }
    }
    guard.remove = () => events.forEach((type) => window.removeEventListener(type, check, true))
    events.forEach((type) => window.addEventListener(type, check, true))
    window.__clickGuard = guard
}

// Whether the guarded click reached the element (null: no event of it seen
// yet, unless `last`, which ends the guard whatever it saw).
function clickLanded(last) {
    const guard = window.__clickGuard
    if (!guard) return true
    if (guard.result === null && !last) return null
    guard.remove()
    delete window.__clickGuard
    return guard.result !== "missed"
}

// A click as Playwright makes it: on an element that is visible, enabled
// and still, at its centre, and made again if it would land on something
// else. Puppeteer clicks where the element was a moment before, and the
// page's layout moves as the engine's lines come in (a click meant for
// Load FEN once landed beside it). Only events that miss are held back,
// so the page sees one click on the element, as a user's.
async function clickAsPlaywright(p, selector, timeout = 30000) {
    const deadline = Date.now() + timeout
    for (;;) {
        await p.waitForSelector(selector, { visible: true, timeout: Math.max(1, deadline - Date.now()) })
        const point = await p.$eval(selector, steadyCentre)
        if (point) {
            await p.evaluate(guardClick, selector)
            await p.mouse.click(point.x, point.y)
            let landed = null
            for (let i = 0; landed === null; i++) {
                // A page that went away with the click was clicked.
                landed = await p.evaluate(clickLanded, i === 20).catch(() => true)
                if (landed === null) await sleep(25)
            }
            if (landed !== false) return
        }
        if (Date.now() > deadline) throw new Error(`click on ${selector}: it stayed disabled, moving or covered for ${timeout} ms`)
        await sleep(50)
    }
}

function wrapPage(p) {
    const present = (selector) => p.waitForSelector(selector, { timeout: 30000 })
    const page = {
        goto: (url) => p.goto(url),
        reload: () => p.reload(),
        close: () => p.browserContext().close(),
        // Another tab of the same context (its storage and service workers).
        context: () => ({ newPage: async () => wrapPage(await p.browserContext().newPage()) }),
        on: (event, handler) => p.on(event, handler),
        addInitScript: (fn, arg) => p.evaluateOnNewDocument(fn, arg),
        evaluate: (fn, arg) => p.evaluate(fn, arg),
        $$eval: (selector, fn, arg) => p.$$eval(selector, fn, arg),
        waitForFunction: (fn, arg, options = {}) => p.waitForFunction(fn, { timeout: options.timeout ?? 30000, polling: options.polling ?? "raf" }, arg),
        waitForSelector: (selector, options) => p.waitForSelector(selector, waitOptions(options)),
        waitForTimeout: (ms) => sleep(ms),
        setViewportSize: (size) => p.setViewport(size),
        screenshot: (options) => p.screenshot(options),
        mouse: p.mouse,
        keyboard: p.keyboard,
        async textContent(selector) {
            await present(selector)
            return p.$eval(selector, (e) => e.textContent)
        },
        async inputValue(selector) {
            await present(selector)
            return p.$eval(selector, (e) => e.value)
        },
        async getAttribute(selector, name) {
            await present(selector)
            return p.$eval(selector, (e, n) => e.getAttribute(n), name)
        },
        click: (selector) => clickAsPlaywright(p, selector),
        async selectOption(selector, value) {
            await present(selector)
            await p.select(selector, value)
        },
        async fill(selector, text) {
            await present(selector)
            await p.$eval(selector, (e, t) => {
                e.value = t
                e.dispatchEvent(new Event("input", { bubbles: true }))
            }, text)
        },
        isChecked: (selector) => p.$eval(selector, (e) => e.checked),
        isEnabled: (selector) => p.$eval(selector, (e) => !e.disabled),
        async check(selector) {
            if (!(await page.isChecked(selector))) await page.click(selector)
        },
        async uncheck(selector) {
            if (await page.isChecked(selector)) await page.click(selector)
        },
        locator: (selector) => ({
            waitFor: (options) => p.waitForSelector(selector, waitOptions(options)),
            click: () => page.click(selector),
            evaluate: (fn) => p.$eval(selector, fn),
            async boundingBox() {
                const handle = await p.$(selector)
                return handle ? handle.boundingBox() : null
            },
        }),
    }
    return page
}

export async function launchFirefoxForTests() {
    const puppeteer = requireFromWeb("puppeteer-core")
    const browser = await puppeteer.launch({
        browser: "firefox",
        executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
        headless: true,
    })
    return {
        async newPage({ viewport = { width: 1280, height: 720 } } = {}) {
            const context = await browser.createBrowserContext()
            const p = await context.newPage()
            await p.setViewport(viewport)
            return wrapPage(p)
        },
        close: () => browser.close(),
    }
}
