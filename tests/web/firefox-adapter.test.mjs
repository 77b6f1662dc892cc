// The Firefox adapter's click against Playwright's own in Chromium, on a
// fixture whose button moves down under the pointer the first time the
// pointer moves (as the page's controls move when the engine's lines come
// in): in both browsers the click reaches the button, once, and nothing
// else sees it.
import { test } from "node:test"
import assert from "node:assert/strict"
import { launchChromium } from "./harness.mjs"
import { launchFirefoxForTests } from "./firefox-adapter.mjs"

const FIXTURE = `<body style="margin:0"><div style="height:20px"></div><button id="b">B</button><script>
window.clicks = []
addEventListener("pointermove", () => {
    if (window.shifted) return
    window.shifted = true
    const gap = document.createElement("div")
    gap.style.height = "60px"
    document.body.prepend(gap)
}, { capture: true })
document.addEventListener("click", (e) => clicks.push(e.target.id || e.target.tagName))
</script></body>`

for (const [name, launch] of [["Chromium (Playwright)", launchChromium], ["Firefox (the adapter)", launchFirefoxForTests]]) {
    test(`${name}: a click on a button that moves under the pointer reaches it once`, async () => {
        const browser = await launch()
        try {
            const page = await browser.newPage()
            await page.goto("data:text/html," + encodeURIComponent(FIXTURE))
            await page.click("#b")
            assert.deepEqual(await page.evaluate(() => [window.shifted, window.clicks]), [true, ["b"]])
        } finally {
            await browser.close()
        }
    })
}
