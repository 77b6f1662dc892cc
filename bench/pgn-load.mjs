// How long the page takes to load a PGN of 100, 300 and 600 plies, in
// headless Chromium against the browser build: from the click on Load PGN
// to the move list showing every move. Not a test: the figures depend on
// the machine. The games are made of legal moves picked by a fixed seed,
// so each run loads the same text.
//   node bench/pgn-load.mjs [plies...]     (WEB_ROOT for another build)
import { performance } from "node:perf_hooks"
import { startServer, launchChromium } from "../tests/web/harness.mjs"
import { engineIdle } from "../tests/web/page-helpers.mjs"
import { Game } from "../web/chess/game.mjs"
import { playRandomMoves } from "./random-game.mjs"

const sizes = process.argv.slice(2).map(Number).filter((n) => n > 0)
const plies = sizes.length ? sizes : [100, 300, 600]
const RUNS = 3

// A game of `length` plies of legal moves (none that mates or stalemates), from
// a small generator with a fixed seed.
function makeGame(length) {
    return playRandomMoves(new Game(), length).pgn()
}

const { server, baseUrl } = await startServer()
const browser = await launchChromium()
try {
    const page = await browser.newPage({ viewport: { width: 1280, height: 900 } })
    await page.goto(baseUrl)
    await engineIdle(page)
    await page.click("#mode-analyse")
    await page.click("details.io summary")
    console.log("plies  characters  load (ms), best of 3  in Node.js (ms)")
    for (const n of plies) {
        const text = makeGame(n)
        let best = Infinity
        for (let run = 0; run < RUNS; run++) {
            await page.click("#new-game")
            await page.evaluate((value) => { document.getElementById("pgn-input").value = value }, text)
            const shown = await page.evaluate(async () => {
                const start = performance.now()
                document.getElementById("load-pgn").click()
                // The list is drawn in the click's task; wait for the frame after it.
                await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))
                return { ms: performance.now() - start, moves: document.querySelectorAll("#moves button.move[data-node]").length }
            })
            if (shown.moves < n) throw new Error(`the page shows ${shown.moves} moves of ${n}`)
            best = Math.min(best, shown.ms)
        }
        const t0 = performance.now()
        new Game().loadPgn(text)
        const nodeMs = performance.now() - t0
        console.log(`${String(n).padStart(5)}  ${String(text.length).padStart(10)}  ${best.toFixed(0).padStart(20)}  ${nodeMs.toFixed(0).padStart(15)}`)
    }
    await page.close()
} finally {
    await browser.close()
    server.kill("SIGTERM")
}
