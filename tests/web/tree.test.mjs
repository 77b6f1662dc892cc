// The page's game tree and its rules, without a browser: variations that
// keep the main line, their promotion and deletion undone, PGN in and out
// with variations, comments and NAGs, the bounds on what a PGN may hold,
// and the positions a FEN may give.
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
