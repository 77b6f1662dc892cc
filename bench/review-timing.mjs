// How long the page's game review takes at each strength, in headless
// Chromium against the wasm engine in build-web: the first 40 moves (80
// half-moves) of tests/data/long_game.txt loaded as a PGN, reviewed once at
// each strength on a fresh page (so that no result is known before), with
// each number of engines named on the command line (the review-engines
// setting: "1" and "auto" unless told).
//
//   nice -n 19 node bench/review-timing.mjs [1 auto 4 ...]
//
// Prints one line a strength and number of engines: the seconds from the
// click to the last position's result, the positions searched, the engines
// the review ran and the cores the browser reports.
import fs from "node:fs"
import path from "node:path"
import { launchChromium, repo, requireFromWeb, startServer, webRoot } from "../tests/web/harness.mjs"

const { Chess } = requireFromWeb("chess.js")
const ucis = fs.readFileSync(path.join(repo, "tests", "data", "long_game.txt"), "utf8").trim().split(/\s+/).slice(0, 80)
const chess = new Chess()
for (const uci of ucis) chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] })
const pgn = chess.pgn()

const engineChoices = process.argv.slice(2).length ? process.argv.slice(2) : ["1", "auto"]
const { server, baseUrl } = await startServer(webRoot)
const browser = await launchChromium()
try {
    for (const strength of ["quick", "normal", "deep"]) for (const engines of engineChoices) {
        const page = await browser.newPage()
        await page.goto(baseUrl)
        await page.evaluate(() => localStorage.clear())
        await page.reload()
        await page.waitForSelector('#engine-state[data-state="ready"]', { timeout: 60000 })
        await page.click("#mode-analyse")
        await page.click("details.io summary")
        await page.evaluate((value) => { document.getElementById("pgn-input").value = value }, pgn)
        await page.click("#load-pgn")
        await page.waitForFunction(() => document.querySelectorAll("#moves li.row button.move[data-node]").length === 80)
        await page.selectOption("#review-strength", strength)
        await page.selectOption("#review-engines", engines)
        const start = Date.now()
        await page.click("#review")
        await page.waitForFunction(() => document.getElementById("review-progress").dataset.engines, undefined, { polling: 50 })
        const running = await page.evaluate(() => document.getElementById("review-progress").dataset.engines)
        await page.waitForFunction(() => document.getElementById("review-progress").dataset.state === "done", undefined, { timeout: 1800000, polling: 200 })
        const seconds = (Date.now() - start) / 1000
        const searched = await page.evaluate(() => document.getElementById("review-progress").dataset.searched)
        const cores = await page.evaluate(() => navigator.hardwareConcurrency)
        console.log(`${strength}, engines ${engines} (${running} run, ${cores} cores): ${seconds.toFixed(1)} s for ${searched} positions`)
        await page.close()
    }
} finally {
    await browser.close()
    server.kill("SIGTERM")
}
