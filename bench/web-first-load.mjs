// The bytes over the wire of the page's first load: every response the
// page fetches from a fresh browser profile until it is idle (its engine
// ready and no request for half a second), in headless Chromium, served by
// web/server/serve.mjs; headers and bodies as the network saw them,
// summed by file type. The book of opening names (data/openings.json)
// comes later, when a name is first wanted, and is left out. Not a test:
// one folder's figures against another's, say the tree's against an older
// commit's build.
//   node bench/web-first-load.mjs <web-dir> [<web-dir> ...]
import path from "node:path"
import { launchChromium, startServer } from "../tests/web/harness.mjs"

const dirs = process.argv.slice(2)
if (!dirs.length) {
    console.error("usage: node bench/web-first-load.mjs <web-dir> [<web-dir> ...]")
    process.exit(2)
}

const typeOf = (url) => {
    const file = new URL(url).pathname
    if (file.endsWith("/")) return "html"
    return path.extname(file).slice(1) || "(none)"
}

async function firstLoad(dir) {
    const { server, baseUrl } = await startServer(path.resolve(dir))
    const browser = await launchChromium()
    try {
        const page = await browser.newPage()
        const responses = []
        page.on("requestfinished", (request) => responses.push(request))
        await page.goto(baseUrl)
        await page.waitForSelector('#engine-state[data-state="ready"]', { timeout: 60000 })
        await page.waitForLoadState("networkidle")
        const byType = {}
        let left = 0
        for (const request of responses) {
            if (request.url().includes("data/openings.json")) {
                left++
                continue
            }
            const sizes = await request.sizes()
            const type = typeOf(request.url())
            const t = (byType[type] ??= { files: 0, bytes: 0 })
            t.files++
            t.bytes += sizes.responseHeadersSize + sizes.responseBodySize
        }
        return { byType, left }
    } finally {
        await browser.close()
        server.kill("SIGTERM")
    }
}

const loads = []
for (const dir of dirs) loads.push({ dir, ...(await firstLoad(dir)) })
const types = [...new Set(loads.flatMap((l) => Object.keys(l.byType)))].sort()
const total = (l) => Object.values(l.byType).reduce((s, t) => ({ files: s.files + t.files, bytes: s.bytes + t.bytes }), { files: 0, bytes: 0 })
const cell = (t) => (t ? `${t.bytes.toLocaleString("en")} (${t.files})` : "0 (0)")
const diff = (a, b) => {
    const d = (b?.bytes ?? 0) - (a?.bytes ?? 0)
    return `${d >= 0 ? "+" : ""}${d.toLocaleString("en")}`
}
console.log(`| type | ${loads.map((l) => `${l.dir}: bytes (files)`).join(" | ")}${loads.length > 1 ? " | last − first |" : " |"}`)
console.log(`| --- |${loads.map(() => " ---: |").join("")}${loads.length > 1 ? " ---: |" : ""}`)
for (const type of [...types, "total"]) {
    const of = (l) => (type === "total" ? total(l) : l.byType[type])
    const row = loads.map((l) => cell(of(l)))
    if (loads.length > 1) row.push(diff(of(loads[0]), of(loads.at(-1))))
    console.log(`| ${type} | ${row.join(" | ")} |`)
}
for (const l of loads) if (l.left) console.log(`${l.dir}: ${l.left} request(s) for data/openings.json left out`)
