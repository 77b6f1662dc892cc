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

function wrapPage(p) {
    const present = (selector) => p.waitForSelector(selector, { timeout: 30000 })
    const page = {
        goto: (url) => p.goto(url),
        reload: () => p.reload(),
        close: () => p.browserContext().close(),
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
        async click(selector) {
            await p.waitForSelector(selector, { visible: true, timeout: 30000 })
            await p.click(selector)
        },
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
