// The page's own rules, without a browser: who can still mate after a flag
// fall, what a clock shows, and which stored states the page takes back.
import { test } from "node:test"
import assert from "node:assert/strict"
import { Game } from "../../web/chess/game.mjs"
import { Clocks, formatClock } from "../../web/page/clocks.mjs"
import { settingsFromRecord, DEFAULT_SETTINGS } from "../../web/page/settings.mjs"
import { loadState, saveState, stateFromText, STATE_VERSION } from "../../web/page/persist.mjs"

test("a flag fall is a draw only when the other side could never mate", () => {
    const cases = [
        // [FEN, side that still has time, it cannot mate]
        ["8/8/8/4k3/8/8/8/4K3 w - - 0 1", "w", true], // bare kings
        ["8/8/8/4k3/8/8/8/4KN2 w - - 0 1", "w", true], // knight against a bare king
        ["8/8/8/4k3/8/8/8/4KB2 w - - 0 1", "w", true], // bishop against a bare king
        ["8/8/8/4k3/4p3/8/8/4KN2 w - - 0 1", "w", false], // knight against a pawn: its promotion can block
        ["8/8/8/4k3/8/8/8/4KNq1 w - - 0 1", "w", true], // knight against a queen alone
        ["8/8/8/4k3/8/8/8/3rKN2 w - - 0 1", "w", false], // knight against a rook
        ["8/8/8/4k3/8/8/8/2b1KB2 w - - 0 1", "w", false], // bishops of opposite colours
        ["8/8/8/4k3/8/8/8/3bKB2 w - - 0 1", "w", true], // bishops of one colour
        ["8/8/8/4k3/8/8/8/3nKB2 w - - 0 1", "w", false], // bishop against a knight
        ["8/8/8/4k3/8/8/8/3NKB2 w - - 0 1", "w", false], // bishop and knight
        ["8/8/8/4k3/8/8/8/3NKN2 w - - 0 1", "w", false], // two knights
        ["8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", "w", false], // a pawn
        ["8/8/8/4k3/8/8/8/4K3 b - - 0 1", "b", true], // Black's side, bare king
        ["8/8/8/4kn2/8/8/4P3/4K3 b - - 0 1", "b", false], // Black's knight against White's pawn
    ]
    for (const [fen, side, expected] of cases) assert.equal(Game.cannotMate(fen, side), expected, `${fen} (${side})`)
})

test("the clock never shows more time than is left", () => {
    const cases = [
        [0, "0:00.0"], [-5, "0:00.0"], [99, "0:00.0"], [9949, "0:09.9"], [9950, "0:09.9"], [9999, "0:09.9"],
        [10000, "0:10"], [59999, "0:59"], [60000, "1:00"], [3599999, "59:59"], [3600000, "1:00:00"],
    ]
    for (const [ms, shown] of cases) assert.equal(formatClock(ms), shown, String(ms))
})

test("a PGN whose FEN tag no game reaches is refused, and the game is kept", () => {
    const game = new Game()
    game.play("e4")
    const pgns = [
        '[SetUp "1"]\n[FEN "k7/8/8/8/8/8/8/R6K w - - 0 1"]\n\n*', // the side not to move is in check
        '[SetUp "1"]\n[FEN "8/8/8/8/8/8/8/K6k w - - 0 1"]\n\n*', // fine: kings far apart
    ]
    assert.throws(() => game.loadPgn(pgns[0]), /FEN tag is refused/)
    assert.equal(game.length, 1)
    game.loadPgn(pgns[1])
    assert.equal(game.startFen, "8/8/8/8/8/8/8/K6k w - - 0 1")
})

test("stored settings: unknown fields and wrong types are refused, ranges clamped", () => {
    assert.deepEqual(settingsFromRecord({}), DEFAULT_SETTINGS)
    const clamped = [
        [{ level: "500" }, "level", "900"], [{ level: 3000 }, "level", "max"], [{ level: "1300" }, "level", "1200"],
        [{ level: "1900" }, "level", "max"], [{ level: "max" }, "level", "max"], [{ level: "strong" }, "level", DEFAULT_SETTINGS.level],
        [{ multipv: 9 }, "multipv", 5], [{ multipv: 0 }, "multipv", 1], [{ multipv: 2.5 }, "multipv", 1],
        [{ hash: 48 }, "hash", 32], [{ timeControl: "mt:1" }, "timeControl", "mt:1000"],
    ]
    for (const [raw, field, value] of clamped) assert.equal(settingsFromRecord(raw)[field], value, JSON.stringify(raw))
    for (const raw of [{ colour: 1 }, { hint: "yes" }, { sound: true }, [], null]) {
        assert.throws(() => settingsFromRecord(raw), Error, JSON.stringify(raw))
    }
})

test("a stored state is taken back whole, or not at all", () => {
    const tree = new Game()
    tree.loadPgn("1. e4 e5 (1... c5 2. Nf3 {Sicilian} $1) 2. Nf3 *")
    const good = {
        version: STATE_VERSION, savedAt: 1, settings: { level: "900", mode: "analyse" },
        game: tree.toRecord(),
        clocks: { w: 1000, b: 2000, running: true, history: [{ w: 0, b: 0 }] },
    }
    const state = stateFromText(JSON.stringify(good))
    assert.equal(state.settings.level, "900")
    assert.equal(state.game.pgn(), tree.pgn())
    assert.equal(state.converted, false)
    assert.equal(state.clocks.b, 2000)
    // The first version's record, one line of moves, is converted.
    const line = {
        ...good, version: 1,
        game: { startFen: "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", moves: ["e2e4", "e7e5"], headers: {}, result: null, ply: 1 },
    }
    const converted = stateFromText(JSON.stringify(line))
    assert.equal(converted.converted, true)
    assert.deepEqual(converted.game.moves.map((m) => m.uci), ["e2e4", "e7e5"])
    assert.equal(converted.game.ply, 1)
    const node = (i, change) => ({ ...good, game: { ...good.game, nodes: good.game.nodes.map((e, k) => (k === i ? { ...e, ...change } : e)) } })
    const bad = [
        ["{not json", /not readable/],
        [JSON.stringify({ ...good, version: 0 }), /another version/],
        [JSON.stringify({ ...good, version: STATE_VERSION + 1 }), /another version/],
        [JSON.stringify({ ...good, extra: 1 }), /unknown field/],
        [JSON.stringify({ ...good, game: { ...good.game, startFen: "8/8/8/8/8/8/8/8 w - - 0 1" } }), /bad position/],
        [JSON.stringify(node(1, { uci: "e2e4" })), /illegal move/],
        [JSON.stringify(node(1, { p: 1 })), /not moves/], // a parent after its child
        [JSON.stringify(node(1, { e: { cp: "1" } })), /not moves/],
        [JSON.stringify({ ...good, game: { ...good.game, current: good.game.nodes.length } }), /ply/],
        [JSON.stringify({ ...line, game: { ...line.game, moves: ["e2e4", "e2e4"] } }), /illegal move/],
        [JSON.stringify({ ...line, game: { ...line.game, ply: 7 } }), /ply/],
        [JSON.stringify({ ...good, clocks: { ...good.clocks, w: "1000" } }), /clocks/],
        [JSON.stringify({ ...good, settings: { level: [] } }), /wrong type/],
    ]
    for (const [text, why] of bad) assert.throws(() => stateFromText(text), why, text)
})

test("a finished game is stored and restored with its tags, result and the ply on view", () => {
    const kept = new Map()
    globalThis.window = { localStorage: {
        getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, String(v)), removeItem: (k) => kept.delete(k),
    } }
    const tags = '[Event "Club night"]\n[Site "Here"]\n[Date "2024.05.01"]\n[Round "3"]\n[White "Ann"]\n[Black "Bob"]\n'
    const resigned = new Game()
    resigned.loadPgn(`${tags}[TimeControl "180+2"]\n\n1. e4 e5 2. Nf3 Nc6 0-1`)
    resigned.goTo(2)
    const mated = new Game()
    for (const san of ["f3", "e5", "g4", "Qh4#"]) mated.play(san)
    mated.headers = { Event: "Blitz", Date: "2024.05.02", White: "Cy", Black: "Di" }
    mated.result = mated.ruleResult()
    try {
        for (const game of [resigned, mated]) {
            assert.equal(saveState({ settings: { ...DEFAULT_SETTINGS }, game, clocks: new Clocks() }), null)
            const { state, notice } = loadState()
            assert.equal(notice, null)
            assert.equal(state.game.pgn(), game.pgn())
            assert.equal(state.game.ply, game.ply)
        }
    } finally {
        delete globalThis.window
    }
})
