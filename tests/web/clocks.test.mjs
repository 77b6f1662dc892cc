// The clocks of a game in play and the stored state of the board: time once
// spent is never given back (a take-back, a pause between two engines'
// moves, a reload), and every state the page writes is one it reads back,
// whatever the user did before (a seeded walk of the page's own edits).
import { test } from "node:test"
import assert from "node:assert/strict"
import { Game } from "../../web/chess/game.mjs"
import { Clocks, clocksFromRecord } from "../../web/page/clocks.mjs"
import { DEFAULT_SETTINGS } from "../../web/page/settings.mjs"
import { loadState, saveState } from "../../web/page/persist.mjs"

// Date.now under the test's hand.
function withTime(body) {
    const real = Date.now
    let now = 1_000_000
    Date.now = () => now
    try {
        return body((ms) => { now += ms })
    } finally {
        Date.now = real
    }
}

const BLITZ = { kind: "clock", base: 180000, inc: 2000 }

test("a take-back charges the time used and gives none back; at the start position no clock runs", () => withTime((pass) => {
    const clocks = new Clocks()
    clocks.reset(BLITZ)
    pass(5000)
    clocks.afterMove("w", BLITZ) // the first move: no clock ran before it
    pass(3000)
    clocks.afterMove("b", BLITZ)
    assert.deepEqual([clocks.w, clocks.b], [182000, 179000])
    // White thinks 25 s, then takes back its move and the reply.
    pass(25000)
    clocks.takeBack("w", false)
    assert.equal(clocks.remaining("w", "w"), 157000, "White's 25 s stay spent")
    assert.equal(clocks.remaining("b", "w"), 179000)
    pass(1000)
    assert.equal(clocks.remaining("w", "w"), 156000, "and its clock runs on")
    // Back at the start position nothing runs.
    clocks.takeBack("w", true)
    pass(60000)
    assert.equal(clocks.remaining("w", "w"), 156000)
    assert.equal(clocks.running, false)
}))

test("a pause before an engine's move is not on its clock, and gives it nothing", () => withTime((pass) => {
    const clocks = new Clocks()
    clocks.reset(BLITZ)
    clocks.afterMove("w", BLITZ, { startIn: 800 })
    pass(500)
    assert.equal(clocks.remaining("b", "b"), 180000, "the pause is not counted")
    pass(1300)
    assert.equal(clocks.remaining("b", "b"), 179000, "the clock runs once the pause is over")
    clocks.afterMove("b", BLITZ)
    assert.equal(clocks.b, 181000)
}))

test("stored clocks say how long the page was away; a record of the earlier shape still reads", () => withTime((pass) => {
    const clocks = new Clocks()
    clocks.reset(BLITZ)
    clocks.afterMove("w", BLITZ)
    pass(4000)
    const record = JSON.parse(JSON.stringify(clocks.toRecord("b")))
    assert.equal(record.b, 176000)
    pass(30000)
    const back = clocksFromRecord(record)
    assert.equal(back.away, 30000)
    assert.equal(back.remaining("b", "b"), 176000, "the figure stored; the page decides whom the time away counts against")
    back.charge("b", back.away)
    assert.equal(back.remaining("b", "b"), 146000)
    const earlier = clocksFromRecord({ w: 1000, b: 2000, running: true, history: [{ w: 0, b: 0 }, null] })
    assert.deepEqual([earlier.w, earlier.b, earlier.away], [1000, 2000, 0])
    for (const bad of [{ w: -1, b: 0, running: false }, { w: 0, b: 0, running: "yes" }, { w: 0, b: 0, running: false, at: "now" }]) {
        assert.throws(() => clocksFromRecord(bad), /not clocks/, JSON.stringify(bad))
    }
}))

// A small seeded generator (mulberry32), so that a failure replays.
function random(seed) {
    let a = seed >>> 0
    return () => {
        a = (a + 0x6d2b79f5) >>> 0
        let t = a
        t = Math.imul(t ^ (t >>> 15), t | 1)
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296
    }
}

// What the page does to a game and its clocks, one step at a time: moves
// at the end and from earlier positions, take-backs, the view moved, a
// variation promoted or deleted, a game loaded.
function step(game, clocks, pick) {
    const at = () => game.turn(game.mainEnd().ply)
    const actions = [
        () => {
            const moves = game.current.pos ? [...allMoves(game)] : []
            if (!moves.length) return "no move"
            const move = moves[Math.floor(pick() * moves.length)]
            const played = game.play(move)
            if (played && game.onMainLine(game.current) && game.atEnd()) clocks.afterMove(played.color, BLITZ)
            return `play ${move.from}${move.to}`
        },
        () => { clocks.takeBack(at(), false); game.undo(1 + Math.floor(pick() * 2)); return "take back" },
        () => { game.goTo(Math.floor(pick() * (game.length + 1))); return "go to" },
        () => { game.promoteVariation(); return "promote" },
        () => { game.deleteVariation(); return "delete" },
        () => { game.goToNode(game.mainEnd()); return "end" },
        () => { clocks.pause(at()); return "analyse" },
    ]
    return actions[Math.floor(pick() * actions.length)]()
}

function* allMoves(game) {
    for (const file of "abcdefgh") for (const rank of "12345678") yield* game.legalMoves(file + rank)
}

test("every state the page stores reads back as it was, whatever was done before", () => {
    const kept = new Map()
    globalThis.window = { localStorage: {
        getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, String(v)), removeItem: (k) => kept.delete(k),
    } }
    try {
        for (let seed = 1; seed <= 40; seed++) {
            const pick = random(seed)
            const game = new Game()
            const clocks = new Clocks()
            clocks.reset(BLITZ)
            const done = []
            for (let i = 0; i < 60; i++) {
                done.push(step(game, clocks, pick))
                if (i % 6 !== 5) continue
                assert.equal(saveState({ settings: { ...DEFAULT_SETTINGS }, game, clocks }), null)
                const { state, notice } = loadState()
                assert.equal(notice, null, `seed ${seed}, after: ${done.join(", ")}`)
                assert.deepEqual(state.game.toRecord(), game.toRecord(), `seed ${seed}`)
            }
        }
    } finally {
        delete globalThis.window
    }
})

test("an en passant square that needs the other side to move is dropped with a notice that says so", () => {
    const cases = [
        ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1", /en passant square e3 was dropped: it needs Black to move/],
        ["rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq d6 0 1", /en passant square d6 was dropped: it needs White to move/],
        ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", null],
    ]
    for (const [fen, notice] of cases) {
        const read = Game.checkFen(fen)
        assert.equal(read.ok, true, fen)
        if (notice) assert.match(read.notice ?? "", notice, fen)
        else assert.equal(read.notice, null, fen)
    }
})
