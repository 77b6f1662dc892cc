// The page's game tree and its rules, without a browser: variations that
// keep the main line, their promotion and deletion undone, PGN in and out
// with variations, comments and NAGs, the bounds on what a PGN may hold,
// the positions a FEN may give, the engine's lines played or added, and
// the stored records the page reads back or refuses.
import { test } from "node:test"
import assert from "node:assert/strict"
import { Game } from "../../web/chess/game.mjs"
import { MAX_NESTING, MAX_PGN_CHARS } from "../../web/chess/pgn.mjs"

const RUY = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O"
const mainLine = (game) => {
    const out = []
    for (let n = game.root; n.children.length; n = n.children[0]) out.push(n.children[0].move.san)
    return out
}

// A game whose variations nest `depth` deep: at each level a move, then
// another move from the same position with a reply, where the next level
// starts.
function nested(depth) {
    const game = new Game()
    const all = () => "abcdefgh".split("").flatMap((f) => "12345678".split("").flatMap((r) => game.legalMoves(f + r)))
        .map((m) => m.from + m.to + (m.promotion || ""))
    for (let i = 0; i < depth; i++) {
        const here = game.current
        const [a, b] = all()
        game.playUci(a)
        game.goToNode(here)
        game.playUci(b)
        game.playUci(all()[0])
    }
    return game
}

test("in analysis a move that is not the next one starts a variation; in play it replaces the moves after it", () => {
    const game = new Game()
    game.loadPgn(`${RUY} 1-0`)
    const whole = mainLine(game)
    game.goTo(6) // after 3... a6
    assert.equal(game.play({ from: "b5", to: "c6" }).san, "Bxc6")
    assert.deepEqual(mainLine(game), whole)
    assert.equal(game.result?.text, "1-0", "a variation leaves the game's result alone")
    assert.deepEqual(game.moves.map((m) => m.san), [...whole.slice(0, 6), "Bxc6"], "the line on view is the variation")
    // The next move of the line is followed, not added twice.
    game.goTo(6)
    game.play("Ba4")
    assert.equal(game.nodeAt(6).children.length, 2)
    assert.equal(game.ply, 7)
    // Play mode: the moves after the position are replaced.
    game.goToNode(game.mainEnd())
    game.goTo(6)
    game.play("Bxc6", { cut: true })
    assert.deepEqual(mainLine(game), [...whole.slice(0, 6), "Bxc6"])
    assert.equal(game.result, null, "a new main line has no result yet")
    assert.equal(game.nodeAt(6).children.length, 1)
})

test("a variation promoted or deleted comes back as it was when undone", () => {
    const game = new Game()
    game.loadPgn("1. e4 e5 (1... c5 2. Nf3) (1... e6 2. d4) 2. Nf3 *")
    const before = game.pgn()
    assert.equal(game.promoteVariation(), null, "the main line has no variation to promote")
    game.goToNode(game.root.children[0].children[2].children[0]) // 2. d4 after 1... e6
    const undoPromote = game.promoteVariation()
    assert.deepEqual(game.root.children[0].children.map((c) => c.move.san), ["e5", "e6", "c5"])
    undoPromote()
    assert.equal(game.pgn(), before)
    assert.equal(game.current.move.san, "d4")
    game.goToNode(game.root.children[0].children[1].children[0]) // 2. Nf3 after 1... c5
    const undoDelete = game.deleteVariation()
    assert.equal(game.current, game.root.children[0], "the view goes to the move it branched from")
    assert.doesNotMatch(game.pgn(), /c5/)
    undoDelete()
    assert.equal(game.pgn(), before)
    assert.equal(game.current.move.san, "Nf3")
})

test("PGN: variations, comments and NAGs survive a round trip and storage", () => {
    const text = '[Event "Study"]\n\n{Before} 1. e4 $1 {Best by test} (1. d4 d5 (1... Nf6 2. c4 {[%eval 0.35]}) 2. c4 $5) 1... e5 $2 2. Nf3 *'
    const game = new Game()
    game.loadPgn(text)
    const out = game.pgn()
    for (const part of [/\{ Before \}/, /1\. e4 \$1 \{ Best by test \}/, /\( 1\. d4 d5 \( 1\.\.\. Nf6 2\. c4 \{ \[%eval 0\.35\] \} \) 2\. c4 \$5 \)/, /1\.\.\. e5 \$2 2\. Nf3/]) {
        assert.match(out, part)
    }
    const again = new Game()
    again.loadPgn(out)
    assert.equal(again.pgn(), out)
    assert.deepEqual(again.root.children[1].children[1].children[0].eval, { cp: 35 }, "the [%eval] becomes the position's score")
    const stored = Game.fromRecord(JSON.parse(JSON.stringify(game.toRecord())))
    assert.equal(stored.pgn(), out)
    assert.equal(stored.nodes().length, game.nodes().length)
})

test("PGN: what is too long, too deep, too big or not chess is refused with a message, the game kept", () => {
    const game = new Game()
    game.loadPgn(RUY)
    const kept = game.pgn()
    const garbage = "1. e4 {" + "x".repeat(MAX_PGN_CHARS) + "}"
    const cases = [
        ["", /empty/],
        ["this is no game", /no tags and no moves/],
        ["1. e4 e5 2. Kxe8", /2\. Kxe8 is not a legal move/],
        [garbage, /too long/],
        [nested(MAX_NESTING + 1).pgn(), /nest deeper than 64/],
        ["1. Nf3 Nf6 2. Ng1 Ng8 ".repeat(1300), /more than 5000 moves/],
        ['[Variant "Atomic"]\n\n1. e4 *', /variant/],
        ['[FEN "r3k3/8/8/8/8/8/3Q4/4K3 w KQq - 0 1"]\n\n1. O-O *', /O-O is not a legal move/],
    ]
    for (const [pgn, why] of cases) {
        assert.throws(() => game.loadPgn(pgn), why, pgn.slice(0, 60))
        assert.equal(game.pgn(), kept)
    }
    // The deepest nesting allowed loads and writes back the same.
    const deep = nested(MAX_NESTING).pgn()
    game.loadPgn(deep)
    assert.equal(game.pgn(), deep)
})

test("FEN: fewer fields completed, castling rights kept only with their rook, impossible setups refused", () => {
    const cases = [
        // [FEN, the FEN taken or a refusal, what the notice says]
        ["8/8/8/8/8/8/8/K6k", "8/8/8/8/8/8/8/K6k w - - 0 1", /completed/],
        ["r3k2r/8/8/8/8/8/8/R3K2R", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", /completed/],
        ["r3k3/8/8/8/8/8/3Q4/4K3 b", "r3k3/8/8/8/8/8/3Q4/4K3 b q - 0 1", /completed/],
        ["r3k3/8/8/8/8/8/3Q4/4K3 w KQq - 0 1", "r3k3/8/8/8/8/8/3Q4/4K3 w q - 0 1", /castling rights KQq became q/],
        // The engine castles only with the king on e1 or e8.
        ["4k3/8/8/8/8/8/8/RK5R", "4k3/8/8/8/8/8/8/RK5R w - - 0 1", /completed/],
        ["5k2/8/8/8/8/8/8/5K1R w K - 0 1", "5k2/8/8/8/8/8/8/5K1R w - - 0 1", /castling rights K became -/],
        ["r3k2r/8/8/8/8/8/8/R3K2R w QkKq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", null],
        ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", null],
        ["k7/8/8/8/8/8/8/R6K w - - 0 1", /side not to move is in check/],
        ["8/8/8/8/8/8/8/8 w - - 0 1", /empty/],
        ["8/8/8/8/8/8/8/K6K w - - 0 1", /one king/],
        ["P6k/8/8/8/8/8/8/K7 w - - 0 1", /pawn/],
        ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", /side to move/],
        ["not a position", /Invalid FEN/],
        // Ten queens and no pawn: more than promotions give.
        ["k7/8/8/8/8/2QQQQQQ/8/QQQQ3K b - - 0 1", /more pieces than promotions/],
        ["k7/8/8/8/8/3QQQQQ/8/QQQQ3K b - - 0 1", "k7/8/8/8/8/3QQQQQ/8/QQQQ3K b - - 0 1", null],
    ]
    for (const [fen, taken, notice] of cases) {
        const check = Game.checkFen(fen)
        if (taken instanceof RegExp) {
            assert.equal(check.ok, false, fen)
            assert.match(check.error, taken, fen)
            continue
        }
        assert.equal(check.ok, true, `${fen}: ${check.error}`)
        assert.equal(check.fen, taken)
        if (notice) assert.match(check.notice, notice, fen)
        else assert.equal(check.notice, null, fen)
    }
    // No castling move is offered where the right was dropped.
    assert.deepEqual(new Game("r3k3/8/8/8/8/8/3Q4/4K3 w KQq - 0 1").legalMoves("e1").map((m) => m.to).sort(), ["d1", "e2", "f1", "f2"])
    assert.equal(new Game("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1").playUci("e1g1").san, "O-O")
})

test("the end by the rules: mate, stalemate, repetition along the line, the fifty-move rule", () => {
    const cases = [
        ["rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2", ["d8h4"], "White is checkmated"],
        ["k7/8/8/8/8/8/8/2Q4K w - - 0 1", ["h1g1"], null],
        ["k7/8/8/2Q5/8/8/8/7K w - - 0 1", ["c5b6"], "Stalemate"],
        ["k7/8/8/8/8/8/8/4K2N w - - 0 1", ["e1e2"], "Insufficient material"],
        ["k7/8/8/8/8/8/8/4K2R w - - 0 1", ["h1h2", "a8b8", "h2h1", "b8a8", "h1h2", "a8b8", "h2h1", "b8a8"], "Threefold repetition"],
        ["k7/8/8/8/8/8/8/4K2R w - - 99 80", ["h1h2"], "Fifty-move rule"],
    ]
    for (const [fen, moves, reason] of cases) {
        const game = new Game(fen)
        for (const uci of moves) assert.ok(game.playUci(uci), `${uci} after ${fen}`)
        assert.equal(game.ruleResult()?.reason ?? null, reason, fen)
    }
})

test("a take-back in play ends the game where it went back to: the variations from there go too", () => {
    const game = new Game()
    game.loadPgn("1. e4 e5 2. Nf3 (2. Nc3 Nf6) 2... Nc6 *")
    game.undo(2)
    assert.deepEqual(game.moves.map((m) => m.san), ["e4", "e5", "Nc3", "Nf6"], "in analysis the variation becomes the line")
    const play = new Game()
    play.loadPgn("1. e4 e5 2. Nf3 (2. Nc3 Nf6) 2... Nc6 *")
    play.undo(2, { toEnd: true })
    assert.deepEqual(play.moves.map((m) => m.san), ["e4", "e5"])
    assert.equal(play.current, play.mainEnd())
})

// A stored game as the page keeps it: 1. e4 e5 (1... c5) 2. Nf3, the view on e5.
const RECORD = {
    startFen: "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    nodes: [
        { p: -1, uci: "e2e4", c: ["open"], t: 0 },
        { p: 0, uci: "e7e5", n: [1], e: { cp: 20 }, k: true, m: "mistake" },
        { p: 1, uci: "g1f3", e: { mate: 3 } },
        { p: 0, uci: "c7c5", s: ["or"], r: true },
    ],
    current: 1,
    headers: { White: "Ann", Black: "Bo" },
    result: { text: "1/2-1/2", reason: "agreed" },
    comments: ["a game"],
    rootEval: { cp: 15 },
    accuracy: { white: 0, black: 100 },
}
const withNode = (i, change) => ({ ...RECORD, nodes: RECORD.nodes.map((e, j) => (j === i ? { ...e, ...change } : e)) })

test("a stored game is read back whole, and a record the page could not have stored is refused with why", () => {
    const game = Game.fromRecord(structuredClone(RECORD))
    const [e4, e5, nf3, c5] = game.nodes()
    assert.deepEqual([e4.comments, e4.clock, e5.nags, e5.eval, e5.evalInPgn, e5.mark, nf3.eval, nf3.evalInPgn, c5.startingComments, c5.reviewAdded],
        [["open"], 0, [1], { cp: 20 }, true, "mistake", { mate: 3 }, false, ["or"], true])
    assert.deepEqual([game.current, game.headers, game.result, game.comments, game.root.eval, game.accuracy],
        [e5, { White: "Ann", Black: "Bo" }, { text: "1/2-1/2", reason: "agreed" }, ["a game"], { cp: 15 }, { white: 0, black: 100 }])
    assert.deepEqual(game.toRecord(), RECORD)
    // A record of an older page: no tags, result, comments nor review; the
    // view at the start; an [%eval] still in a comment marks the score as the game's.
    const old = Game.fromRecord({ startFen: RECORD.startFen, current: -1, nodes: [
        { p: -1, uci: "d2d4", c: ["[%eval 0.3] fine"], e: { cp: 30 } }, { p: 0, uci: "d7d5", e: { cp: 25 } },
        { p: 1, uci: "c2c4", c: ["[%eval 0.2]", "a [%eval 0.2] b [%clk 0:01:00] c"] }] })
    assert.deepEqual([old.current, old.headers, old.result, old.comments, old.accuracy, old.fromPgn], [old.root, {}, null, [], null, false])
    assert.deepEqual(old.nodes().map((n) => [n.comments, n.evalInPgn, n.clock]), [[["fine"], true, null], [[], false, null], [["a b c"], false, 60000]])
    assert.deepEqual(Game.fromRecord({ ...RECORD, accuracy: { white: null, black: 87.5 } }).accuracy, { white: null, black: 87.5 })

    const cases = [
        // [the record, what the message says]
        [null, "the stored game is not a game record"],
        ["1. e4", "the stored game is not a game record"],
        [{ ...RECORD, startFen: 7 }, "the stored game is not a game record"],
        [{ ...RECORD, nodes: "e2e4" }, "the stored game is not a game record"],
        [{ ...RECORD, startFen: "8/8/8/8/8/8/8/8 w - - 0 1" }, "the stored game starts from a bad position (Invalid FEN: the board is empty)"],
        [withNode(0, { uci: "e2e5" }), "the stored game has an illegal move (e2e5)"],
        [withNode(3, { uci: "e7e5" }), "the stored game has an illegal move (e7e5)"],
        [withNode(0, { uci: "e2e5e2e5e2e5" }), "the stored game has an illegal move (e2e5e2e5)"],
        [{ ...RECORD, nodes: [...RECORD.nodes, null] }, "the stored game's moves are not moves"],
        [{ ...RECORD, nodes: [...RECORD.nodes, "e2e4"] }, "the stored game's moves are not moves"],
        ...[
            { p: 0.5 }, { p: -2 }, { p: 3 }, { p: "0" }, { uci: 5 }, { c: "open" }, { c: [1] }, { s: "or" }, { s: [2] },
            { e: null }, { n: 1 }, { n: [1.5] }, { n: [1, "2"] }, { e: 20 }, { e: { cp: 1.5 } }, { e: {} }, { r: 1 }, { k: 1 }, { m: "great" }, { t: -1 }, { t: 1.5 },
        ].map((change) => [withNode(3, change), "the stored game's moves are not moves"]),
        [{ ...RECORD, current: 4 }, "the stored game's ply is out of range"],
        [{ ...RECORD, current: -2 }, "the stored game's ply is out of range"],
        [{ ...RECORD, current: 0.5 }, "the stored game's ply is out of range"],
        [{ ...RECORD, headers: ["White"] }, "the stored game's tags are not text"],
        [{ ...RECORD, headers: "White" }, "the stored game's tags are not text"],
        [{ ...RECORD, headers: { White: 1 } }, "the stored game's tags are not text"],
        [{ ...RECORD, result: "1-0" }, "the stored game's result is not a result"],
        [{ ...RECORD, result: { text: "2-0", reason: "won" } }, "the stored game's result is not a result"],
        [{ ...RECORD, result: { text: "1-0" } }, "the stored game's result is not a result"],
        [{ ...RECORD, comments: "a game" }, "the stored game's comments are not text"],
        [{ ...RECORD, comments: [1] }, "the stored game's comments are not text"],
        [{ ...RECORD, rootEval: { cp: "15" } }, "the stored game's review is not a review"],
        [{ ...RECORD, rootEval: null }, "the stored game's review is not a review"],
        [{ ...RECORD, accuracy: null }, "the stored game's review is not a review"],
        [{ ...RECORD, accuracy: { white: 100.5, black: 50 } }, "the stored game's review is not a review"],
        [{ ...RECORD, accuracy: { white: 50, black: -0.5 } }, "the stored game's review is not a review"],
        [{ ...RECORD, accuracy: { white: "50", black: 50 } }, "the stored game's review is not a review"],
        [{ ...RECORD, accuracy: { white: 50 } }, "the stored game's review is not a review"],
    ]
    for (const [record, message] of cases) {
        assert.throws(() => Game.fromRecord(record), (e) => e.message === message, JSON.stringify(record)?.slice(0, 200))
    }
})

test("a game stored by the page's first version (one line of moves) is read back, or refused with why", () => {
    const line = { startFen: RECORD.startFen, moves: ["e2e4", "e7e5", "g1f3"], headers: { Event: "Old" }, result: { text: "1-0", reason: "resigned" }, ply: 3 }
    const game = Game.fromLineRecord(line)
    assert.deepEqual([game.moves.map((m) => m.san), game.ply, game.headers, game.result], [["e4", "e5", "Nf3"], 3, { Event: "Old" }, { text: "1-0", reason: "resigned" }])
    assert.deepEqual([Game.fromLineRecord({ ...line, ply: 0 }).ply, Game.fromLineRecord({ ...line, moves: [], ply: 0 }).length], [0, 0])
    const cases = [
        [null, "the stored game is not a game record"],
        [[], "the stored game is not a game record"],
        [{ ...line, startFen: null }, "the stored game is not a game record"],
        [{ ...line, moves: "e2e4" }, "the stored game is not a game record"],
        [{ ...line, moves: ["e2e4", 5] }, "the stored game is not a game record"],
        [{ ...line, moves: ["e2e4", "e2e4"] }, "the stored game has an illegal move (e2e4)"],
        [{ ...line, moves: ["e2e4", "e7e5e7e5e7e5"] }, "the stored game has an illegal move (e7e5e7e5)"],
        [{ ...line, ply: 4 }, "the stored game's ply is out of range"],
        [{ ...line, ply: -1 }, "the stored game's ply is out of range"],
        [{ ...line, ply: 1.5 }, "the stored game's ply is out of range"],
        [{ ...line, headers: { Event: null } }, "the stored game's tags are not text"],
    ]
    for (const [record, message] of cases) {
        assert.throws(() => Game.fromLineRecord(record), (e) => e.message === message, JSON.stringify(record))
    }
})

test("the engine's lines: one played from the position on view follows the moves there; one added beside them leaves the view", () => {
    const game = new Game()
    game.loadPgn("1. e4 e5 2. Nf3 *")
    game.goTo(1)
    // Clicking a move of a line: the moves already there are followed.
    assert.equal(game.playLine(["e7e5", "g1f3"]), false, "nothing new: only the view moves")
    assert.deepEqual([game.ply, game.current.move.san, game.nodes().length], [3, "Nf3", 3])
    game.goTo(1)
    assert.equal(game.playLine(["e7e5", "b1c3", "g8f6", "e1e8", "d2d4"]), true, "a line is played as far as it is legal")
    assert.deepEqual(game.moves.map((m) => m.san), ["e4", "e5", "Nc3", "Nf6"])
    assert.deepEqual(mainLine(game), ["e4", "e5", "Nf3"], "the main line stays")
    assert.deepEqual(game.ucisTo(game.current), ["e2e4", "e7e5", "b1c3", "g8f6"], "the moves the engine is given")
    assert.deepEqual(game.ucisTo(game.root), [])
    // A review's better line beside the move played.
    const at = game.nodeAt(2)
    const view = game.current
    assert.equal(game.addLine(at, ["g1f3"]), null, "a line that starts with a move there is left alone")
    assert.equal(game.addLine(at, []), null)
    assert.equal(game.addLine(at, ["e1e3"]), null, "no legal move, no line")
    const first = game.addLine(at, ["d2d4", "e5d4", "d1d4", "a1a8"])
    assert.deepEqual([first.move.san, first.children[0].move.san, first.children[0].children[0].move.san, first.children[0].children[0].children.length],
        ["d4", "exd4", "Qxd4", 0])
    assert.deepEqual(at.children.map((c) => c.move.san), ["Nf3", "Nc3", "d4"])
    assert.equal(game.current, view, "the view stays where it was")
})

test("moves: a move object without its squares is no move; a move played at the end of the line on view extends it", () => {
    const game = new Game()
    for (const move of [null, {}, { from: "e2" }, { to: "e4" }, "", "Ke2"]) assert.equal(game.play(move), null, JSON.stringify(move))
    assert.equal(game.nodes().length, 0)
    game.play("e4")
    game.play("e5")
    game.goTo(0)
    game.play({ from: "d2", to: "d4" })
    assert.deepEqual([game.moves.map((m) => m.san), game.atEnd()], [["d4"], true], "a variation from the start")
    // Following the main line's move again from the variation's position.
    game.goTo(0)
    game.play("e4")
    assert.deepEqual([game.moves.map((m) => m.san), game.ply, game.atEnd()], [["e4", "e5"], 1, false], "the line on view is the main line again")
    game.goTo(2)
    game.play("Nf3")
    assert.deepEqual([game.moves.map((m) => m.san), game.ply, game.atEnd()], [["e4", "e5", "Nf3"], 3, true])
    // A promotion as the page's dialog gives it.
    const promote = new Game("7k/P7/8/8/8/8/8/K7 w - - 0 1")
    assert.equal(promote.play({ from: "a7", to: "a8", promotion: "n" }).san, "a8=N")
    assert.deepEqual([promote.lastMove().promotion, promote.turn(), promote.fen()], ["n", "b", "N6k/8/8/8/8/8/8/K7 b - - 0 1"])
    assert.equal(promote.lastMove(0), null)
})

test("a score the analysis shows is not the game's: it is neither written to the PGN nor stored as the game's", () => {
    const game = new Game()
    game.play("e4")
    game.play("e5")
    const [e4, e5] = game.nodes()
    game.root.eval = { cp: 20 }
    e4.eval = { cp: 30 }
    e5.eval = { mate: 4 }
    assert.deepEqual(game.scores, [{ cp: 20 }, { cp: 30 }, { mate: 4 }], "the graph's scores")
    assert.doesNotMatch(game.pgn(), /%eval/)
    const record = game.toRecord()
    assert.deepEqual([record.rootEval, record.nodes.map((e) => e.k)], [undefined, [undefined, undefined]])
    assert.doesNotMatch(Game.fromRecord(record).pgn(), /%eval/)
    assert.throws(() => new Game("8/8/8/8/8/8/8/8 w - - 0 1"), (e) => e.message === "Invalid FEN: the board is empty")
})

test("what the board shows of a position on the line: its FEN, the last move, the king in check", () => {
    const game = new Game()
    for (const san of ["e4", "f5", "Qh5+"]) game.play(san)
    assert.deepEqual([game.checkedKing(), game.checkedKing(2), game.lastMove().san, game.lastMove(1).san, game.turn(), game.turn(0)], ["e8", null, "Qh5+", "e4", "b", "w"])
    assert.deepEqual([game.fen(0), game.fen(1)], [RECORD.startFen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"])
})

test("a review's line moved up among the variations stays the review's until it becomes the main line", () => {
    const game = new Game()
    game.loadPgn("1. e4 e5 ( 1... c5 ) ( 1... d5 { Review: better line } 2. exd5 ) *")
    const d5 = game.root.children[0].children[2]
    assert.equal(d5.reviewAdded, true)
    game.goToNode(d5.children[0])
    game.promoteVariation()
    assert.deepEqual([game.root.children[0].children.map((c) => c.move.san), d5.reviewAdded], [["e5", "d5", "c5"], true])
    const undo = game.promoteVariation()
    assert.deepEqual([game.root.children[0].children.map((c) => c.move.san), d5.reviewAdded], [["d5", "e5", "c5"], false])
    undo()
    assert.equal(d5.reviewAdded, true)
})
