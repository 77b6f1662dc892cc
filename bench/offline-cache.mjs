// What keeping the page for use offline costs a first visit: the bytes its
// service worker caches, and the time from opening the page until the
// cache is complete (<html data-offline="ready">), in headless Chromium
// against the local server, a fresh profile each time.
//   node bench/offline-cache.mjs [webDir] [runs]
import path from "node:path"
import { launchChromium, repo, startServer } from "../tests/web/harness.mjs"

const root = path.resolve(process.argv[2] || path.join(repo, "build-web"))
const runs = Number(process.argv[3] || 5)
const { server, baseUrl } = await startServer(root)
const browser = await launchChromium()
const times = []
let bytes = 0
let files = 0
try {
    for (let i = 0; i < runs; i++) {
        const page = await browser.newPage()
        const start = Date.now()
        await page.goto(baseUrl)
        await page.waitForFunction(() => document.documentElement.dataset.offline === "ready", undefined, { timeout: 120000 })
        times.push(Date.now() - start)
        ;({ bytes, files } = await page.evaluate(async () => {
            const cache = await caches.open((await caches.keys())[0])
            let total = 0
            const keys = await cache.keys()
            for (const request of keys) total += (await (await cache.match(request)).arrayBuffer()).byteLength
            return { bytes: total, files: keys.length - 1 }
        }))
        await page.close()
    }
} finally {
    await browser.close()
    server.kill("SIGTERM")
}
times.sort((a, b) => a - b)
console.log(`files cached: ${files}, bytes: ${bytes}`)
console.log(`first visit until the cache is complete, ms (${runs} runs, sorted): ${times.join(" ")}; median ${times[Math.floor(times.length / 2)]}`)
