// How long naming the opening takes in the page's browser: the lookup of
// bench/opening-lookup.mjs (web/chess/openings.mjs, openingOf, at the end of
// the same seeded 300-ply game that leaves the book after a dozen plies),
// timed inside a page of the built folder in headless Chromium, after the
// book (data/openings.json) has loaded as the page loads it. Each run times
// a batch of lookups; the median run is the figure, with the fastest and
// slowest beside it. Not a test: the figures depend on the machine.
//   node bench/web-opening-lookup.mjs [web-dir] [plies] [runs]
import path from "node:path"
import { Game } from "../web/chess/game.mjs"
import { moveFromSan, uciOf } from "../web/chess/rules.mjs"
import { playRandomMoves } from "./random-game.mjs"
import { launchChromium, repo, startServer } from "../tests/web/harness.mjs"

const dir = path.resolve(process.argv[2] || path.join(repo, "build-web"))
const length = Number(process.argv[3]) > 0 ? Number(process.argv[3]) : 300
const runs = Number(process.argv[4]) > 0 ? Number(process.argv[4]) : 15
const BATCH = 200

// The game of bench/opening-lookup.mjs, as UCI moves for the page to replay.
const game = new Game()
for (const san of "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6".split(" ")) game.playUci(uciOf(game.current.pos, moveFromSan(game.current.pos, san)))
playRandomMoves(game, length)
const ucis = game.ucisTo(game.mainEnd())

const { server, baseUrl } = await startServer(dir)
const browser = await launchChromium()
try {
    const page = await browser.newPage()
    await page.goto(baseUrl)
    await page.waitForSelector('#engine-state[data-state="ready"]', { timeout: 60000 })
    const result = await page.evaluate(async ({ ucis, runs, batch }) => {
        const { Game } = await import("./chess/game.mjs")
        const { loadBook, openingOf } = await import("./chess/openings.mjs")
        const loadStart = performance.now()
        const { book, error } = await loadBook((url) => fetch(url), "data/openings.json")
        const loadMs = performance.now() - loadStart
        if (!book) return { error }
        const game = new Game()
        for (const uci of ucis) game.playUci(uci)
        const end = game.mainEnd()
        const firstStart = performance.now()
        const named = openingOf(end, book)
        const firstMs = performance.now() - firstStart
        for (let i = 0; i < batch; i++) openingOf(end, book) // warm up
        const times = []
        for (let r = 0; r < runs; r++) {
            const start = performance.now()
            for (let i = 0; i < batch; i++) openingOf(end, book)
            times.push((performance.now() - start) / batch)
        }
        times.sort((a, b) => a - b)
        return {
            ply: end.ply, namedAt: named?.node.ply, text: named?.text, size: book.size, loadMs, firstMs,
            median: times[Math.floor(times.length / 2)], min: times[0], max: times.at(-1),
            isolated: self.crossOriginIsolated, agent: navigator.userAgent,
        }
    }, { ucis, runs, batch: BATCH })
    if (result.error) throw new Error(`the book did not load: ${result.error}`)
    const us = (ms) => `${(ms * 1000).toFixed(1)} µs`
    console.log(`${result.agent}${result.isolated ? " (cross-origin isolated)" : ""}`)
    console.log(`book: ${result.size} positions, fetched and read in ${result.loadMs.toFixed(1)} ms`)
    console.log(`first lookup at ply ${result.ply} (named at ply ${result.namedAt}: ${result.text}): ${us(result.firstMs)}`)
    console.log(`lookup, median of ${runs} runs of ${BATCH}: ${us(result.median)} (fastest ${us(result.min)}, slowest ${us(result.max)})`)
} finally {
    await browser.close()
    server.kill("SIGTERM")
}
