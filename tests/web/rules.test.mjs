// The page's own rules, without a browser: who can still mate after a flag
// fall, what a clock shows, and which stored states the page takes back;
// then the rules of a position (rules.mjs): moves in UCI and SAN, the moves
// from a square, and the end of a game by the rules.
import { test } from "node:test"
import assert from "node:assert/strict"
import { Game } from "../../web/chess/game.mjs"
import {
    START_FEN, cannotMate, checkedKingSquare, fenOf, gameEndOf, isFinal, legalMovesFrom, moveFromSan, moveFromUci, playMove, readFen,
    repetitionKey, turnOf, uciOf,
} from "../../web/chess/rules.mjs"
import { Clocks, formatClock } from "../../web/page/clocks.mjs"
import { settingsFromRecord, DEFAULT_SETTINGS } from "../../web/page/settings.mjs"
import {
    loadState, otherTabWrote, saveState, stateFromText, unreadableTexts, STATE_VERSION, STORAGE_KEY, TAB_ID, UNREADABLE_KEY,
} from "../../web/page/persist.mjs"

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

// A localStorage over a Map, as window.localStorage for `run`.
function withStorage(run) {
    const kept = new Map()
    globalThis.window = { localStorage: {
        getItem: (k) => kept.get(k) ?? null, setItem: (k, v) => kept.set(k, String(v)), removeItem: (k) => kept.delete(k),
    } }
    try {
        return run(kept)
    } finally {
        delete globalThis.window
    }
}

// A tree with all a record holds: tags, result, a variation, comments,
// NAGs and scores.
function richGame() {
    const game = new Game()
    game.loadPgn('[White "Ann"]\n[Black "Bob"]\n\n1. e4 { [%eval 0.3] } e5 (1... c5 {Sicilian} $1) 2. Nf3 $2 Nc6 1-0')
    game.goTo(2)
    return game
}

test("a record of the page's earlier versions converts once, losing nothing, and then carries its kept game's id", () => {
    const game = richGame()
    const v2 = {
        version: 2, savedAt: 5, settings: { level: "900", mode: "analyse", hint: true }, game: game.toRecord(),
        clocks: { w: 1000, b: 2000, running: false, history: [{ w: 0, b: 0 }] },
    }
    const v1 = { ...v2, version: 1, game: { startFen: game.startFen, moves: ["e2e4", "e7e5"], headers: { White: "Ann" }, result: null, ply: 1 } }
    withStorage((kept) => {
        for (const [record, fromVersion] of [[v2, 2], [v1, 1]]) {
            kept.set(STORAGE_KEY, JSON.stringify(record))
            const { state, notice } = loadState()
            assert.equal(notice, null)
            assert.deepEqual([state.fromVersion, state.gameId, state.converted], [fromVersion, null, fromVersion === 1])
            if (fromVersion === 2) assert.deepEqual(state.game.toRecord(), v2.game)
            assert.deepEqual([state.clocks.w, state.clocks.b, state.settings.hint], [1000, 2000, true])
            const pgn = state.game.pgn()
            assert.equal(saveState({ ...state, gameId: `kept-${fromVersion}` }), null)
            const stored = JSON.parse(kept.get(STORAGE_KEY))
            assert.deepEqual([stored.version, stored.gameId, stored.tabId], [STATE_VERSION, `kept-${fromVersion}`, TAB_ID])
            assert.deepEqual(stored.settings, state.settings)
            const again = loadState().state
            assert.deepEqual([again.fromVersion, again.gameId], [STATE_VERSION, `kept-${fromVersion}`])
            assert.equal(again.game.pgn(), pgn)
            assert.deepEqual(again.game.toRecord(), state.game.toRecord())
        }
    })
    assert.throws(() => stateFromText(JSON.stringify({ ...v2, version: STATE_VERSION, gameId: 7 })), /id/)
})

test("a record of a newer page is left alone: never written over, and the page starts afresh", () => {
    const newer = JSON.stringify({ version: STATE_VERSION + 1, savedAt: 1, boards: [] })
    const save = () => saveState({ settings: { ...DEFAULT_SETTINGS }, game: richGame(), clocks: new Clocks(), gameId: null })
    withStorage((kept) => {
        kept.set(STORAGE_KEY, newer)
        const { state, notice } = loadState()
        assert.equal(state, null)
        assert.match(notice, /newer version/)
        assert.match(save(), /newer version/)
        assert.equal(save(), null) // said once
        assert.equal(kept.get(STORAGE_KEY), newer)
        assert.equal(kept.has(UNREADABLE_KEY), false)
        // Written by a newer page in another tab after this one started.
        kept.clear()
        assert.equal(save(), null)
        kept.set(STORAGE_KEY, newer)
        save()
        assert.equal(kept.get(STORAGE_KEY), newer)
    })
})

test("a stored text the page cannot read is moved aside before it starts afresh", () => {
    const good = { version: STATE_VERSION, savedAt: 1, settings: {}, game: new Game().toRecord(), clocks: null }
    const unreadable = [
        ["{not json", /not readable/],
        ['"a text"', /not a record/],
        [JSON.stringify({ ...good, version: 0 }), /another version/],
        [JSON.stringify({ ...good, extra: 1 }), /unknown field/],
        [JSON.stringify({ ...good, game: { ...good.game, nodes: [{ p: -1, uci: "e2e5" }], current: 0 } }), /illegal move/],
    ]
    withStorage((kept) => {
        for (const [i, [text, why]] of unreadable.entries()) {
            kept.set(STORAGE_KEY, text)
            const { state, notice } = loadState()
            assert.equal(state, null, text)
            assert.match(notice, why, text)
            assert.match(notice, /kept aside/, text)
            assert.equal(kept.has(STORAGE_KEY), false, text)
            // Each text moved aside is kept with the ones before it.
            assert.deepEqual(unreadableTexts().map((x) => x.text), unreadable.slice(0, i + 1).map(([t]) => t))
        }
        // One written over the record after the page started goes aside too.
        kept.set(STORAGE_KEY, "{another")
        assert.equal(saveState({ settings: { ...DEFAULT_SETTINGS }, game: richGame(), clocks: new Clocks(), gameId: "g" }), null)
        assert.equal(unreadableTexts().at(-1).text, "{another")
        assert.equal(loadState().state.gameId, "g")
        // A list moved aside that is itself not readable is kept as it is.
        kept.set(UNREADABLE_KEY, "[spoilt")
        kept.set(STORAGE_KEY, "{third")
        loadState()
        assert.deepEqual(unreadableTexts().map((x) => x.text), ["[spoilt", "{third"])
        // A full storage: nothing moves aside, and no save writes over the
        // text until it can.
        const spoilt = JSON.stringify({ ...good, extra: 2 })
        kept.set(STORAGE_KEY, spoilt)
        const setItem = window.localStorage.setItem
        window.localStorage.setItem = () => { throw new DOMException("full", "QuotaExceededError") }
        assert.doesNotMatch(loadState().notice, /kept aside/)
        assert.match(saveState({ settings: { ...DEFAULT_SETTINGS }, game: richGame(), clocks: new Clocks() }), /refused/)
        window.localStorage.setItem = setItem
        assert.equal(kept.get(STORAGE_KEY), spoilt)
        saveState({ settings: { ...DEFAULT_SETTINGS }, game: richGame(), clocks: new Clocks() })
        assert.equal(unreadableTexts().at(-1).text, spoilt)
        assert.equal(loadState().state.game.pgn(), richGame().pgn())
    })
})

test("a storage event tells another tab's write of the board from this tab's own", () => {
    const record = (tabId) => JSON.stringify({ version: STATE_VERSION, tabId })
    const events = [
        [{ key: STORAGE_KEY, newValue: record("another-tab") }, true],
        [{ key: STORAGE_KEY, newValue: record(TAB_ID) }, false],
        [{ key: STORAGE_KEY, newValue: "{unreadable" }, true],
        [{ key: STORAGE_KEY, newValue: null }, false], // removed
        [{ key: null, newValue: null }, false], // storage cleared
        [{ key: UNREADABLE_KEY, newValue: "[]" }, false],
    ]
    withStorage(() => {
        for (const [event, other] of events) assert.equal(otherTabWrote(event), other, JSON.stringify(event))
        const elsewhere = { key: STORAGE_KEY, newValue: record("another-tab"), storageArea: {} } // sessionStorage
        assert.equal(otherTabWrote(elsewhere), false)
    })
})

// ---- the rules of a position (rules.mjs) ----

const posOf = (fen) => readFen(fen).pos
const CASTLING = "r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w KQkq - 0 1"

test("moves in UCI: castling as the engine writes it, promotions, and anything not legal there refused", () => {
    const cases = [
        // [FEN, UCI, SAN played, or null when refused]
        [CASTLING, "e1g1", "O-O"],
        [CASTLING, "e1c1", "O-O-O"],
        ["r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R b KQkq - 0 1", "e8g8", "O-O"],
        ["r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R b KQkq - 0 1", "e8c8", "O-O-O"],
        ["r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w Kkq - 0 1", "e1c1", null], // no right to castle long
        ["r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/R3K2R w - - 0 1", "e1g1", null],
        [CASTLING, "e1f1", "Kf1"],
        // A king that takes is no castling, whichever way it goes.
        ["4k3/8/8/8/8/8/3pp3/4K3 w - - 0 1", "e1d2", "Kxd2"],
        ["4k3/8/8/8/8/8/3pp3/4K3 w - - 0 1", "e1e2", "Kxe2"],
        ["4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", "a8=Q+"],
        ["4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", "a8=N"],
        ["4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", null], // a promotion needs its piece
        [START_FEN, "e2e4", "e4"],
        [START_FEN, "e2e5", null],
        [START_FEN, "e7e5", null], // not White's piece
        [START_FEN, "e2e4q", null],
        [START_FEN, "E2E4", null],
        [START_FEN, "e2e4 ", null],
        [START_FEN, " e2e4", null],
        [START_FEN, "xe2e4", null],
        [START_FEN, "i2i4", null],
        [START_FEN, "e0e4", null],
        [START_FEN, "e2", null],
        [START_FEN, "e2e4k", null],
        [START_FEN, null, null],
        [START_FEN, ["e2e4"], null], // a list is not a move, even one that reads as one
    ]
    for (const [fen, uci, san] of cases) {
        const pos = posOf(fen)
        const move = moveFromUci(pos, uci)
        if (san === null) {
            assert.equal(move, null, `${uci} in ${fen}`)
            continue
        }
        const played = playMove(pos, move)
        assert.deepEqual([played.san, played.uci, played.from, played.to, played.promotion], [san, uci, uci.slice(0, 2), uci.slice(2, 4), uci[4]], `${uci} in ${fen}`)
        assert.equal(played.color, turnOf(pos))
        assert.equal(uciOf(pos, move), uci, "written back as the engine writes it")
        assert.equal(fenOf(pos), readFen(fen).fen, "the position played from is left as it was")
    }
    // The position after castling: king and rook on their squares.
    assert.equal(fenOf(playMove(posOf(CASTLING), moveFromUci(posOf(CASTLING), "e1c1")).pos), "r3k2r/pppq1ppp/8/8/8/8/PPPQ1PPP/2KR3R b kq - 1 1")
    assert.deepEqual([turnOf(posOf(START_FEN)), turnOf(posOf(CASTLING.replace(" w ", " b ")))], ["w", "b"])
    // SAN: what it names or null.
    assert.equal(uciOf(posOf(CASTLING), moveFromSan(posOf(CASTLING), "O-O-O")), "e1c1")
    for (const san of ["Kd2", "e5", "Nf3", "", "xx"]) assert.equal(moveFromSan(posOf(CASTLING), san), null, san)
})

test("the moves from a square: none from an empty or the other side's square, four for each promotion, castling as the king's two squares", () => {
    const to = (pos, square) => legalMovesFrom(pos, square).map((m) => m.to + (m.promotion ?? ""))
    const cases = [
        // [FEN, square, the moves' targets]
        [CASTLING, "e1", ["c1", "d1", "f1", "g1", "e2"]],
        [START_FEN, "g1", ["f3", "h3"]],
        [START_FEN, "e4", []],
        [START_FEN, "e7", []],
        [START_FEN, "z9", []],
        [START_FEN, "", []],
        ["1n2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", ["a8q", "a8r", "a8b", "a8n", "b8q", "b8r", "b8b", "b8n"]],
        ["4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2", ["a1q", "a1r", "a1b", "a1n"]],
        // A pawn on the seventh with a move that does not promote: none here,
        // but a pawn moving to its third rank is no promotion.
        ["4k3/8/8/8/8/8/P7/4K3 w - - 0 1", "a2", ["a3", "a4"]],
        ["4k3/8/8/8/8/8/p7/4K3 w - - 0 1", "a2", []],
    ]
    for (const [fen, square, targets] of cases) {
        assert.deepEqual(to(posOf(fen), square).sort(), [...targets].sort(), `${square} in ${fen}`)
        for (const m of legalMovesFrom(posOf(fen), square)) assert.deepEqual([m.from, m.color], [square, turnOf(posOf(fen))])
    }
})

test("the end of a game by the rules: mate for either side, stalemate, bare material, a third repetition, fifty moves", () => {
    const REPEATED = "4k3/8/8/8/8/8/8/R3K3 w - - 4 10"
    const later = (fen, halfmoves, move) => fen.replace(/ \d+ \d+$/, ` ${halfmoves} ${move}`)
    const cases = [
        // [FEN, earlier positions, the end or null]
        ["rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", [], { text: "0-1", reason: "White is checkmated" }],
        ["R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", [], { text: "1-0", reason: "Black is checkmated" }],
        ["k7/8/1Q6/8/8/8/8/7K b - - 0 1", [], { text: "1/2-1/2", reason: "Stalemate" }],
        ["k7/8/8/8/8/8/8/6NK b - - 0 1", [], { text: "1/2-1/2", reason: "Insufficient material" }],
        [REPEATED, [later(REPEATED, 2, 9), later(REPEATED, 0, 8)], { text: "1/2-1/2", reason: "Threefold repetition" }],
        [REPEATED, [later(REPEATED, 2, 9)], null],
        // The same pieces with another side to move, or another right to castle, are other positions.
        [REPEATED, [REPEATED.replace(" w ", " b "), later(REPEATED, 0, 8).replace(" w ", " b ")], null],
        ["r3k3/8/8/8/8/8/8/R3K3 w Q - 4 10", ["r3k3/8/8/8/8/8/8/R3K3 w - - 2 9", "r3k3/8/8/8/8/8/8/R3K3 w - - 0 8"], null],
        [later(REPEATED, 100, 60), [], { text: "1/2-1/2", reason: "Fifty-move rule" }],
        [later(REPEATED, 99, 60), [], null],
        [START_FEN, [], null],
    ]
    for (const [fen, earlier, end] of cases) {
        const pos = posOf(fen)
        assert.deepEqual(gameEndOf(pos, fen, earlier), end, fen)
        assert.equal(isFinal(pos), end !== null && /checkmated|Stalemate/.test(end.reason), fen)
    }
    assert.equal(repetitionKey(REPEATED), "4k3/8/8/8/8/8/8/R3K3 w - -")
    // The king in check, by square; none when not in check.
    const checks = [
        ["rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", "e1"],
        ["R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", "g8"],
        ["k7/8/1Q6/8/8/8/8/7K b - - 0 1", null],
        [START_FEN, null],
    ]
    for (const [fen, square] of checks) assert.equal(checkedKingSquare(posOf(fen)), square, fen)
})

test("who can still mate: read from the pieces alone, for either side and either square colour", () => {
    const cases = [
        // [FEN, side, it cannot mate]
        ["8/8/8/4k3/8/8/8/4K1B1 w - - 0 1", "w", true], // a dark-squared bishop alone
        ["8/8/8/4k3/8/8/8/3BKB2 w - - 0 1", "w", true], // two bishops, both on light squares
        ["8/8/8/4k3/8/8/8/4KBB1 w - - 0 1", "w", false], // bishops of both colours
        ["8/8/8/4k3/8/8/8/B3KB2 w - - 0 1", "w", false],
        ["2b5/8/8/4k3/8/8/8/4KB2 w - - 0 1", "w", true], // the other side's bishop on the same colour
        ["1b6/8/8/4k3/8/8/8/4KB2 w - - 0 1", "w", false],
        ["8/8/8/4k3/8/8/8/4KB1r w - - 0 1", "w", true], // a bishop against a rook: the rook cannot block
        ["8/8/8/4k3/8/8/8/4KQ2 w - - 0 1", "w", false],
        ["8/8/8/4k3/8/8/8/4KR2 w - - 0 1", "w", false],
        ["8/8/8/4k3/8/8/8/4KNn1 w - - 0 1", "w", false], // a knight against a knight
        ["8/8/8/4k3/8/8/8/4KNq1 w - - 0 1", "b", false], // Black's queen mates
        ["8/8/8/4kn2/8/8/8/4K3 w - - 0 1", "b", true],
        ["8/8/8/4kb2/8/8/8/4K3 w - - 0 1", "b", true],
        ["8/8/8/4kb2/8/8/P7/4K3 w - - 0 1", "b", false],
        ["8/8/8/4k3/8/8/8/4K3 w - - 0 1", "b", true],
        ["8/8/8/4kp2/8/8/8/4K3 w - - 0 1", "w", true], // a bare king against a pawn
        ["8/8/8/4kn2/8/8/8/4K3 w - - 0 1", "w", true], // a bare king against a knight
        ["8/8/8/4kp2/8/8/8/4K3 w - - 0 1", "b", false],
    ]
    for (const [fen, side, expected] of cases) assert.equal(cannotMate(fen, side), expected, `${fen} (${side})`)
})
