// Opening names: the book built from the tables in web/data/chess-openings/
// as the build builds it, looked up from a game's node walking back to the
// start (transpositions named, the last name kept out of book), its keys'
// en passant rule, its loading, and the ECO and Opening tags of a game's
// PGN.
import { test } from "node:test"
import assert from "node:assert/strict"
import fs from "node:fs"
import path from "node:path"
import { repo } from "./harness.mjs"
import { Game } from "../../web/chess/game.mjs"
import { bookOfTables, loadBook, openingKey, openingOf, readBook } from "../../web/chess/openings.mjs"
import { moveFromSan, uciOf } from "../../web/chess/rules.mjs"

const tablesDir = path.join(repo, "web", "data", "chess-openings")
const tables = fs.readdirSync(tablesDir).filter((f) => f.endsWith(".tsv")).sort()
const built = bookOfTables(tables.map((f) => fs.readFileSync(path.join(tablesDir, f), "utf8")))
const book = readBook(built.book)

// The game of SAN moves from the start, on view at its last move.
function gameOf(moves) {
    const game = new Game()
    for (const san of moves.split(" ").filter((w) => w && !/^\d+\.$/.test(w))) {
        const move = moveFromSan(game.current.pos, san)
        assert.ok(move && game.playUci(uciOf(game.current.pos, move)), `${san} after ${game.ply} plies`)
    }
    return game
}

const NAJDORF = "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6"

test("every line of the tables is played and the book reads back", () => {
    assert.deepEqual(built.errors, [])
    assert.equal(tables.length, 5)
    assert.ok(book.size > 3000, `${book.size} positions`)
})

test("a table line is played into the book or reported, and a position keeps its first name", () => {
    const heading = "eco\tname\tpgn"
    const table = (...lines) => [heading, ...lines].join("\n")
    const afterE4 = openingKey("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")
    const afterE4E5 = openingKey("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2")
    const cases = [
        ["a line", [table("B00\tKing's Pawn\t1. e4")], { [afterE4]: "B00 King's Pawn" }, []],
        ["stray spaces and a CRLF", [`${heading}\r\nB00\tKing's Pawn\t 1.  e4 \r\n`], { [afterE4]: "B00 King's Pawn" }, []],
        ["a black move number", [table("C20\tOpen Game\t1. e4 1... e5")], { [afterE4E5]: "C20 Open Game" }, []],
        // The same position by a second line, in the same table or the next.
        ["a second name", [table("B00\tFirst\t1. e4", "B00\tSecond\t1. e4")], { [afterE4]: "B00 First" }, []],
        ["a second table", [table("B00\tFirst\t1. e4"), table("B00\tSecond\t1. e4")], { [afterE4]: "B00 First" }, []],
        ["an illegal move", [table("B00\tBad\t1. e5", "B00\tGood\t1. e4")], { [afterE4]: "B00 Good" }, ["B00\tBad\t1. e5"]],
        ["a move number run into its move", [table("B00\tRun\t1.e4")], {}, ["B00\tRun\t1.e4"]],
        ["a dot after a move", [table("B00\tDot\t1. e4.")], {}, ["B00\tDot\t1. e4."]],
        ["a short line", [table("B00\tNo moves", "")], {}, []],
    ]
    for (const [what, texts, want, errors] of cases) {
        const { book, errors: got } = bookOfTables(texts)
        assert.deepEqual(book, want, what)
        assert.deepEqual(got, errors, what)
    }
})

test("a position is named by the first named position walking back from it", () => {
    const cases = [
        ["the start", "", null],
        ["one move", "1. e4", "B00 King's Pawn Game"],
        ["a main line", NAJDORF, "B90 Sicilian Defense: Najdorf Variation"],
        ["one move further in book", `${NAJDORF} 6. Bg5`, "B94 Sicilian Defense: Najdorf Variation"],
        // 1. Nf3 c5 2. e4 is no line of the tables: the position is named.
        ["a transposition", "1. Nf3 c5 2. e4 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6", "B90 Sicilian Defense: Najdorf Variation"],
        ["out of book", `${NAJDORF} 6. a3 e5 7. Nb3 Be7 8. Kd2`, "B90 Sicilian Defense: Najdorf Variation"],
        // After d5xe6 is legal the en passant square is part of the key.
        ["an en passant square that counts", "1. d4 c5 2. d5 e5", "A44 Benoni Defense: Old Benoni"],
    ]
    for (const [what, moves, want] of cases) {
        const game = gameOf(moves)
        assert.equal(openingOf(game.current, book)?.text ?? null, want, what)
    }
    const named = openingOf(gameOf(NAJDORF).current, book)
    assert.deepEqual([named.eco, named.name], ["B90", "Sicilian Defense: Najdorf Variation"])
    // The name of a position on view earlier in the game is its own.
    const game = gameOf(`${NAJDORF} 6. Bg5`)
    game.goTo(1)
    assert.equal(openingOf(game.current, book).text, "B00 King's Pawn Game")
    assert.equal(openingOf(game.current, null), null)
})

test("a key has an en passant square only where a capture on it is legal", () => {
    const afterE4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq"
    assert.equal(openingKey(`${afterE4} e3 0 1`), `${afterE4} -`)
    assert.equal(openingKey(`${afterE4} - 0 1`), `${afterE4} -`)
    assert.equal(book.get(openingKey(`${afterE4} e3 0 1`)), "B00 King's Pawn Game")
    const benoni = "rnbqkbnr/pp1p1ppp/8/2pPp3/3P4/8/PPP1PPPP/RNBQKBNR w KQkq"
    assert.equal(openingKey(`${benoni.replace("3P4", "8")} e6 0 3`), `${benoni.replace("3P4", "8")} e6`)
    assert.equal(openingKey(`  ${afterE4} e3 0 1\n`), `${afterE4} -`)
    assert.equal(openingKey("not a fen"), null)
})

test("the book loads from its JSON, and a failing one gives an error, never a throw", async () => {
    const respond = (status, body) => async () => ({ ok: status === 200, status, json: async () => body })
    const loaded = await loadBook(respond(200, built.book), "data/openings.json")
    assert.equal(loaded.book.size, book.size)
    const failures = [
        [respond(404, null), /HTTP 404/],
        [respond(200, ["B90 x"]), /not a book/],
        [respond(200, { "a b c d": 3 }), /not a book/],
        [respond(200, { "a b c d": ["B90 x"] }), /not a book/],
        [respond(200, { "a b c d": "B90 Name", "e f g h": "Sicilian B90 Najdorf" }), /not a book/],
        [respond(200, { "a b": "B90 Name" }), /not a book/],
        [respond(200, 42), /not a book/],
        [respond(200, true), /not a book/],
        [respond(200, []), /not a book/],
        [respond(200, null), /not a book/],
        [async () => { throw new TypeError("NetworkError") }, /^NetworkError$/],
        [async () => { throw "offline" }, /^offline$/],
        [async () => { throw null }, /^null$/],
        [async () => ({ ok: true, status: 200, json: async () => { throw new SyntaxError("bad JSON") } }), /bad JSON/],
    ]
    for (const [fetchText, error] of failures) {
        const result = await loadBook(fetchText, "data/openings.json")
        assert.equal(result.book, undefined)
        assert.match(result.error, error)
    }
})

test("the PGN of a game made here is tagged with its opening; a loaded game keeps its own tags", () => {
    const tagsOf = (pgn) => Object.fromEntries([...pgn.matchAll(/^\[(\w+) "(.*)"\]$/gm)].map((m) => [m[1], m[2]]))
    Game.openingBook = book
    try {
        const made = gameOf(`${NAJDORF} 6. a3`)
        made.goTo(2) // the tags follow the main line, not the move on view
        const tags = tagsOf(made.pgn())
        assert.equal(tags.ECO, "B90")
        assert.equal(tags.Opening, "Sicilian Defense: Najdorf Variation")
        assert.equal(tagsOf(new Game().pgn()).ECO, undefined)

        const loaded = new Game()
        loaded.loadPgn(`[White "A"]\n[Black "B"]\n\n${NAJDORF} *`)
        assert.equal(tagsOf(loaded.pgn()).ECO, undefined)
        assert.equal(tagsOf(loaded.pgn()).Opening, undefined)
        loaded.loadPgn(`[ECO "B99"]\n[Opening "As the source says"]\n\n${NAJDORF} *`)
        assert.deepEqual([tagsOf(loaded.pgn()).ECO, tagsOf(loaded.pgn()).Opening], ["B99", "As the source says"])
    } finally {
        Game.openingBook = null
    }
    assert.equal(tagsOf(gameOf(NAJDORF).pgn()).ECO, undefined)
})
