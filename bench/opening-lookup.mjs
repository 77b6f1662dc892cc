// How long naming the opening takes in Node.js: the page's lookup
// (web/chess/openings.mjs, openingOf) at the end of a 300-ply game that
// leaves the book after a dozen plies, so that each lookup walks back some
// 290 positions before it finds a name; and, for scale, the book built from the tables
// and read from its JSON as the page reads it. Not a test: the figures
// depend on the machine. The game's moves after the book are legal moves
// picked by a fixed seed, so each run times the same game.
//   node bench/opening-lookup.mjs [plies]
import fs from "node:fs"
import path from "node:path"
import { performance } from "node:perf_hooks"
import { fileURLToPath } from "node:url"
import { Game } from "../web/chess/game.mjs"
import { playRandomMoves } from "./random-game.mjs"
import { bookOfTables, openingOf, readBook } from "../web/chess/openings.mjs"
import { moveFromSan, uciOf } from "../web/chess/rules.mjs"

const length = Number(process.argv[2]) > 0 ? Number(process.argv[2]) : 300
const tablesDir = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "web", "data", "chess-openings")

function makeGame() {
    const game = new Game()
    for (const san of "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6".split(" ")) game.playUci(uciOf(game.current.pos, moveFromSan(game.current.pos, san)))
    return playRandomMoves(game, length)
}

const time = (runs, f) => {
    let result
    const start = performance.now()
    for (let i = 0; i < runs; i++) result = f()
    return { ms: (performance.now() - start) / runs, result }
}

const tables = fs.readdirSync(tablesDir).filter((f) => f.endsWith(".tsv")).sort().map((f) => fs.readFileSync(path.join(tablesDir, f), "utf8"))
const built = time(3, () => bookOfTables(tables))
const json = JSON.stringify(built.result.book)
const read = time(20, () => readBook(JSON.parse(json)))
const book = read.result
const game = makeGame()
const end = game.mainEnd()
time(200, () => openingOf(end, book)) // warm up
const lookup = time(2000, () => openingOf(end, book))
const named = lookup.result
console.log(`book: ${book.size} positions, ${json.length} characters of JSON`)
console.log(`build from the tables: ${built.ms.toFixed(1)} ms; JSON read: ${read.ms.toFixed(1)} ms`)
console.log(`lookup at ply ${end.ply} (named at ply ${named?.node.ply}: ${named?.text}): ${(lookup.ms * 1000).toFixed(1)} µs`)
