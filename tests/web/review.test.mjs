// Game review without a browser or an engine: the Win% and accuracy
// curves, the judgement of a move (mate scores and decided positions
// included), a review written into the tree from hand-made engine results
// and written over by a second one, long games whose accuracy weighs each
// move by the stretch of play around it, and the annotated PGN that carries
// it out and back in; then the review's searches (review-loop.mjs): results
// kept per position, a deeper review over a shallower one, several
// searchers, and the engine client's.
import { test } from "node:test"
import assert from "node:assert/strict"
import { Game } from "../../web/chess/game.mjs"
import {
    winPercent, moveAccuracy, judgeMove, gameAccuracy, sideAccuracy, applyReview, clearReview, isReviewed,
    reviewSummary, restoreReview, markOfNag, MARKS, MARK_THRESHOLDS, REVIEW_LINE_PLIES,
} from "../../web/chess/review.mjs"
import { nagGlyph } from "../../web/chess/display.mjs"
import { formatEval } from "../../web/chess/pgn.mjs"
import { clientSearcher, searchLine } from "../../web/chess/review-loop.mjs"
import { parseInfo } from "../../web/engine/uci.mjs"
import { isFinal, moveFromUci, playMove } from "../../web/chess/rules.mjs"

const near = (actual, expected, what) => assert.ok(Math.abs(actual - expected) < 0.01, `${what}: ${actual} is not ${expected}`)
const mainLine = (game) => {
    const out = [game.root]
    for (let n = game.root; n.children.length; n = n.children[0]) out.push(n.children[0])
    return out
}
const sans = (node) => {
    const out = []
    for (let n = node; n; n = n.children[0]) out.push(n.move.san)
    return out
}
const NONE = { inaccuracy: 0, mistake: 0, blunder: 0 }

// White leaves its queen en prise (3. d3??) and Black takes it. One result
// per position of the main line, scores from White's side.
const QUEEN = "1. e4 e5 2. Qh5 Nf6 3. d3 Nxh5 *"
const queenResults = (bestAfterNf6 = ["h5e5", "f8e7", "e5g3"]) => [
    { score: { cp: 15 }, best: "e2e4", pv: ["e2e4", "e7e5"] },
    { score: { cp: 30 }, best: "e7e5", pv: ["e7e5"] },
    { score: { cp: 25 }, best: "g1f3", pv: ["g1f3"] },
    { score: { cp: 0 }, best: "b8c6", pv: ["b8c6"] },
    { score: { cp: 20 }, best: bestAfterNf6[0], pv: bestAfterNf6 },
    { score: { cp: -900 }, best: "f6h5", pv: ["f6h5"] },
    { score: { cp: -880 }, best: "g1f3", pv: ["g1f3"] },
]

// A rook ending mated in two: the defender's king moves are forced and lost.
const MATE_FEN = "6k1/8/8/8/8/8/R7/1R4K1 w - - 0 1"
const MATE = `[SetUp "1"]\n[FEN "${MATE_FEN}"]\n\n1. Rb7 Kf8 2. Ra8# 1-0`
const mateResults = [
    { score: { mate: 2 }, best: "b1b7", pv: ["b1b7", "g8f8", "a2a8"] },
    // Seen from here without the mate yet: Rb7 still keeps a won game won,
    // and Kf8 only walks into a mate that was coming.
    { score: { cp: 700 }, best: "g8f8", pv: ["g8f8", "a2a8"] },
    { score: { mate: 1 }, best: "a2a8", pv: ["a2a8"] },
    null,
]

function reviewed(pgn, results) {
    const game = new Game()
    game.loadPgn(pgn)
    const summary = applyReview(game, results)
    return { game, summary }
}

test("Win% and move accuracy follow the published curves, Win% on this engine's scale; a mate is a certain win or loss", () => {
    const wins = [
        // [score from White's side, side, Win%]
        [{ cp: 0 }, "w", 50],
        [{ cp: 100 }, "w", 61.92],
        [{ cp: 100 }, "b", 38.08],
        [{ cp: -300 }, "white", 18.88],
        [{ cp: 452 }, "w", 90.00],
        [{ mate: 5 }, "w", 100],
        [{ mate: 5 }, "b", 0],
        [{ mate: -1 }, "w", 0],
        [{ mate: 0, mated: "w" }, "w", 0],
        [{ mate: 0, mated: "w" }, "black", 100],
    ]
    for (const [score, side, win] of wins) near(winPercent(score, side), win, `${JSON.stringify(score)} for ${side}`)
    assert.equal(winPercent(null), null)
    assert.equal(winPercent({ mate: 0 }), null, "a mate on the board must say who is mated")
    const accuracies = [
        // [Win% before, after, accuracy]
        [50, 50, 100],
        [40, 70, 100],
        [50, 40, 63.58],
        [60, 55, 79.82],
        [100, 0, 0],
    ]
    for (const [before, after, accuracy] of accuracies) near(moveAccuracy(before, after), accuracy, `${before} -> ${after}`)
})

test("a move is marked by the Win% it lost, never for a won game kept won or a lost one lost", () => {
    assert.deepEqual(MARK_THRESHOLDS, { inaccuracy: 5, mistake: 10, blunder: 15 })
    const cases = [
        // [before, after (White's side), mover, mark]
        [{ cp: 30 }, { cp: 20 }, "w", null],
        [{ cp: 30 }, { cp: 80 }, "w", null],
        [{ cp: 30 }, { cp: -40 }, "w", "inaccuracy"],
        [{ cp: 30 }, { cp: -80 }, "w", "mistake"],
        [{ cp: 30 }, { cp: -300 }, "w", "blunder"],
        [{ cp: -30 }, { cp: 40 }, "b", "inaccuracy"],
        [{ cp: -30 }, { cp: -60 }, "b", null],
        // Mates: kept, delayed, lost, walked into, delivered.
        [{ mate: 3 }, { mate: 2 }, "w", null],
        [{ mate: 3 }, { cp: 700 }, "w", null],
        [{ mate: 3 }, { cp: 250 }, "w", "blunder"],
        [{ cp: 0 }, { mate: -3 }, "w", "blunder"],
        [{ mate: -3 }, { mate: 2 }, "b", "blunder"],
        [{ cp: 50 }, { mate: 0, mated: "b" }, "w", null],
        // Already lost: forced moves into the mate cost nothing.
        [{ mate: -4 }, { mate: -1 }, "w", null],
        [{ cp: -900 }, { mate: -2 }, "w", null],
        [{ cp: -600 }, { mate: -3 }, "w", null],
        [{ mate: 2 }, { mate: 1 }, "b", null],
        // Clearly won before and after, though the advantage shrank.
        [{ cp: 2000 }, { cp: 700 }, "w", null],
    ]
    for (const [before, after, mover, mark] of cases) {
        assert.equal(judgeMove(before, after, mover), mark, `${JSON.stringify(before)} -> ${JSON.stringify(after)} by ${mover}`)
    }
})

test("a side's accuracy: 100 for moves that lose nothing, lower for the side that blundered, none for a side without a move", () => {
    const even = [{ cp: 20 }, { cp: 20 }, { cp: 20 }, { cp: 20 }]
    assert.deepEqual(gameAccuracy(even), { white: 100, black: 100 })
    // Three moves: windows of two positions; White's second move drops to
    // -3.00 in a window spread wide enough to weigh the most (12), its
    // first in a flat one (0.5); the weighted and harmonic means averaged.
    const drop = moveAccuracy(50, winPercent({ cp: -300 }))
    const weighted = (100 * 0.5 + drop * 12) / 12.5
    const harmonic = 2 / (1 / 100 + 1 / drop)
    const three = gameAccuracy([{ cp: 0 }, { cp: 0 }, { cp: 0 }, { cp: -300 }])
    near(three.white, (weighted + harmonic) / 2, "White's accuracy")
    assert.equal(three.black, 100)
    const scores = queenResults().map((r) => r.score)
    const both = gameAccuracy(scores)
    assert.ok(both.white < 70 && both.black > 95, JSON.stringify(both))
    assert.equal(sideAccuracy(scores, "w"), both.white)
    assert.equal(sideAccuracy(scores, "black"), both.black)
    // From a position with Black to move, Black's moves are the even ones.
    assert.deepEqual(gameAccuracy([{ cp: 0 }, { cp: 300 }], "b"), { white: null, black: gameAccuracy([{ cp: 0 }, { cp: -300 }], "w").white })
    assert.throws(() => gameAccuracy([{ cp: 0 }, null, { cp: 0 }]), /no score/)
})

test("a review of a queen left en prise: one blunder, its better line as the review's variation, the main line kept", () => {
    const { game, summary } = reviewed(QUEEN, queenResults())
    const line = mainLine(game)
    assert.deepEqual(sans(game.root.children[0]), ["e4", "e5", "Qh5", "Nf6", "d3", "Nxh5"], "the main line is unchanged")
    assert.deepEqual(line.map((n) => n.eval), queenResults().map((r) => r.score))
    assert.deepEqual(line.slice(1).map((n) => n.mark), [null, null, null, null, "blunder", null])
    assert.deepEqual(summary.counts, { white: { ...NONE, blunder: 1 }, black: NONE })
    assert.ok(summary.accuracy.black > summary.accuracy.white, JSON.stringify(summary.accuracy))
    assert.match(String(summary.accuracy.white), /^\d+(\.\d)?$/, "one decimal")
    assert.deepEqual(summary.thresholds, MARK_THRESHOLDS)
    const better = line[4].children[1]
    assert.equal(better.reviewAdded, true)
    assert.deepEqual(sans(better), ["Qxe5+", "Be7", "Qg3"])
    assert.deepEqual(better.eval, { cp: 20 }, "the better move keeps the position's score")
    assert.equal(game.nodes().filter((n) => n.reviewAdded).length, 1, "only marked moves get a line")
    assert.ok(isReviewed(game))
})

test("a game that ends in mate: the forced moves and the mating moves are not marked, and nothing is scored after the mate", () => {
    const { game, summary } = reviewed(MATE, mateResults)
    assert.deepEqual(mainLine(game).slice(1).map((n) => n.mark), [null, null, null])
    assert.deepEqual(summary.counts, { white: NONE, black: NONE })
    assert.deepEqual(summary.accuracy, { white: 100, black: 100 })
    assert.equal(game.mainEnd().eval, null)
    assert.ok(isReviewed(game), "the final mate needs no score")
    assert.match(game.pgn(), /\{ \[%eval #2\] \} 1\. Rb7 \{ \[%eval 7\.00\] \} Kf8 \{ \[%eval #1\] \} 2\. Ra8# 1-0/)
    // A mate walked into is the loser's blunder, seen from the position.
    const { game: fool } = reviewed("1. f3 e5 2. g4 Qh4# 0-1", [
        { score: { cp: 15 } }, { score: { cp: -20 } }, { score: { cp: -30 } }, { score: { mate: -1 }, best: "d8h4", pv: ["d8h4"] }, null,
    ])
    assert.deepEqual(mainLine(fool).slice(1).map((n) => n.mark), [null, null, "blunder", null])
})

test("a second review replaces the first's variations and marks and keeps the user's", () => {
    const game = new Game()
    game.loadPgn("1. e4 e5 2. Qh5 Nf6 3. d3 (3. Qh3 { mine }) 3... Nxh5 $1 { well taken } *")
    applyReview(game, queenResults())
    const afterNf6 = mainLine(game)[4]
    assert.deepEqual(afterNf6.children.map((c) => [c.move.san, c.reviewAdded]), [["d3", false], ["Qh3", false], ["Qxe5+", true]])
    game.goToNode(afterNf6.children[2].children[0]) // on view: inside the first review's line
    const second = queenResults(["h5e2", "b8c6"])
    // Now 2. Qh5 lost ground.
    second[1] = { score: { cp: 110 }, best: "e7e5", pv: ["e7e5"] }
    second[2] = { score: { cp: 110 }, best: "g1f3", pv: ["g1f3"] }
    const summary = applyReview(game, second)
    assert.deepEqual(afterNf6.children.map((c) => [c.move.san, c.reviewAdded]), [["d3", false], ["Qh3", false], ["Qe2", true]])
    assert.deepEqual(mainLine(game).slice(1).map((n) => n.mark), [null, null, "mistake", null, "blunder", null])
    assert.deepEqual(mainLine(game)[2].children.map((c) => [c.move.san, c.reviewAdded]), [["Qh5", false], ["Nf3", true]])
    assert.deepEqual(summary.counts.white, { ...NONE, mistake: 1, blunder: 1 })
    assert.equal(game.current, afterNf6, "the view leaves the removed line for the move it branched from")
    const last = game.mainEnd()
    assert.deepEqual([last.nags, last.comments], [[1], ["well taken"]])
    // Cleared: no review left, the user's variation still there.
    clearReview(game)
    assert.equal(reviewSummary(game), null)
    assert.equal(game.nodes().filter((n) => n.reviewAdded || n.mark).length, 0)
    assert.deepEqual(afterNf6.children.map((c) => c.move.san), ["d3", "Qh3"])
    // A review that lacks a score is refused and changes nothing.
    applyReview(game, queenResults())
    const before = game.pgn()
    assert.throws(() => applyReview(game, queenResults().slice(0, 5)), /no score/)
    assert.equal(game.pgn(), before)
    // A review's line the user makes the main line is the user's from then
    // on, even back among the variations.
    game.goToNode(afterNf6.children[2])
    game.promoteVariation()
    game.promoteVariation()
    assert.doesNotMatch(game.pgn(), /Review: better line/)
    game.goToNode(afterNf6.children[1])
    game.promoteVariation()
    clearReview(game)
    assert.deepEqual(afterNf6.children.map((c) => c.move.san), ["d3", "Qxe5+", "Qh3"])
})

test("annotated PGN: evals, marks, better lines and accuracy go out and come back the same", () => {
    const source = "{ Casual } 1. e4 e5 2. Qh5 { [%clk 0:03:00] } Nf6 3. d3 (3. Qh3 { mine }) 3... Nxh5 $1 { well taken } *"
    const { game } = reviewed(source, queenResults())
    const out = game.pgn()
    const accuracy = reviewSummary(game).accuracy
    for (const part of [
        new RegExp(`\\[WhiteAccuracy "${accuracy.white.toFixed(1)}"\\]`), new RegExp(`\\[BlackAccuracy "${accuracy.black.toFixed(1)}"\\]`),
        /\{ \[%eval 0\.15\] \} \{ Casual \} 1\. e4 \{ \[%eval 0\.30\] \}/,
        /2\. Qh5 \{ \[%eval 0\.00\] \} \{ \[%clk 0:03:00\] \}/,
        /3\. d3 \$4 \{ \[%eval -9\.00\] \} \( 3\. Qh3 \{ mine \} \) \( 3\. Qxe5\+ \{ \[%eval 0\.20\] \} \{ Review: better line \} Be7 4\. Qg3 \)/,
        /3\.\.\. Nxh5 \$1 \{ \[%eval -8\.80\] \} \{ well taken \}/,
    ]) assert.match(out, part)
    const back = new Game()
    back.loadPgn(out)
    assert.equal(back.pgn(), out, "written again, nothing doubled")
    const of = (g) => g.nodes().map((n) => [n.move.san, n.eval, n.mark, n.reviewAdded, n.nags, n.comments])
    assert.deepEqual(of(back), of(game))
    assert.deepEqual(back.root.eval, game.root.eval)
    assert.deepEqual(back.comments, ["Casual"])
    assert.deepEqual(reviewSummary(back), reviewSummary(game))
    // Stored and read again, the review is the same.
    const stored = Game.fromRecord(JSON.parse(JSON.stringify(back.toRecord())))
    assert.equal(stored.pgn(), out)
    assert.deepEqual(reviewSummary(stored), reviewSummary(game))
    // A review after loading still tells its lines from the user's.
    clearReview(back)
    assert.deepEqual(mainLine(back)[4].children.map((c) => c.move.san), ["d3", "Qh3"])
    const cleared = new Game()
    cleared.loadPgn(back.pgn())
    assert.equal(reviewSummary(cleared), null, "a cleared review is not read back as one")
})

test("[%eval] text: from White's side in pawns or as a mate, nothing for a mate on the board", () => {
    const cases = [
        [{ cp: 35 }, "0.35"],
        [{ cp: -120 }, "-1.20"],
        [{ cp: 0 }, "0.00"],
        [{ cp: 1234 }, "12.34"],
        [{ mate: 3 }, "#3"],
        [{ mate: -2 }, "#-2"],
        [{ mate: 0, mated: "w" }, null],
        [null, null],
    ]
    for (const [score, text] of cases) assert.equal(formatEval(score), text, JSON.stringify(score))
    // Scores of the game's record are written, nothing after a final
    // stalemate; the analysis's passing scores are not.
    const game = new Game("k7/8/8/2Q5/8/8/8/7K w - - 0 1")
    game.playUci("c5b6")
    Object.assign(game.mainEnd(), { eval: { cp: 0 }, evalInPgn: true })
    Object.assign(game.root, { eval: { mate: 1 }, evalInPgn: true })
    assert.match(game.pgn(), /\{ \[%eval #1\] \} 1\. Qb6 \*/)
    const analysed = new Game()
    analysed.loadPgn("1. e4 e5 *")
    for (const node of [analysed.root, ...analysed.nodes()]) node.eval = { cp: 20 }
    assert.match(analysed.pgn(), /\n1\. e4 e5 \*/)
})

test("an outside PGN with [%eval] on every move counts as reviewed; its NAGs are kept", () => {
    const outside = [
        '[Event "Rated blitz"]',
        '[WhiteAccuracy "41.0"]',
        "",
        "1. e4 { [%eval 0.3] [%clk 0:03:00] } 1... e5 { [%eval 0.25] } 2. Qh5 $1 { [%eval 0.00,20] } 2... Nf6 { [%eval 0.2] }",
        "3. d3 $2 { [%eval -9.0] } { (0.20 → -9.00) Blunder. Qxe5+ was best. } 3... Nxh5 { [%eval -8.8] } *",
    ].join("\n")
    const game = new Game()
    game.loadPgn(outside)
    assert.ok(isReviewed(game))
    assert.deepEqual(mainLine(game).slice(1).map((n) => n.mark), [null, null, null, null, "blunder", null])
    const d3 = mainLine(game)[5]
    assert.deepEqual(d3.nags, [2], "another tool's ? stays beside the review's ??")
    assert.deepEqual(d3.comments, ["(0.20 → -9.00) Blunder. Qxe5+ was best."])
    assert.deepEqual(mainLine(game)[3].nags, [1])
    assert.deepEqual([mainLine(game)[1].comments, mainLine(game)[1].clock], [[], 180000], "the [%clk] is the move's clock")
    const summary = reviewSummary(game)
    assert.equal(summary.accuracy.white, 41, "a tagged accuracy is read")
    assert.ok(summary.accuracy.black > 90, "an untagged one is reckoned from the scores")
    assert.match(game.pgn(), /3\. d3 \$2 \{ \[%eval -9\.00\] \}/, "the user's move NAG is written, not the mark's beside it")
    // One move without [%eval]: not a review; nothing is marked or reckoned.
    const partial = new Game()
    partial.loadPgn("1. e4 { [%eval 0.3] } e5 2. d3 { [%eval 0.1] } *")
    assert.equal(isReviewed(partial), false)
    assert.equal(reviewSummary(partial), null)
    assert.deepEqual(partial.nodes().map((n) => n.mark), [null, null, null])
    assert.doesNotMatch(partial.pgn(), /Accuracy/)
})

// ---- the review's searches (review-loop.mjs) ----

const gameOf = (pgn) => {
    const game = new Game()
    game.loadPgn(pgn)
    return game
}

// A searcher that answers each position from `answers` (by its index in
// the line; an Error fails the search) a moment later, as an engine would,
// and keeps what it was asked in `asked`. One whose signal aborts never
// answers.
function tableSearcher(answers, asked = []) {
    return (position, { signal, onResult, onError }) => {
        asked.push(position)
        const timer = setTimeout(() => {
            const answer = answers[position.index]
            if (answer instanceof Error) onError(answer)
            else onResult(answer)
        }, 1)
        signal.addEventListener("abort", () => clearTimeout(timer))
    }
}

// The figures of a progress report, without the time spent.
const counts = ({ done, total, searched, reused, left }) => ({ done, total, searched, reused, left })

test("a review's searches: known results with enough nodes reused, the rest searched and kept, a final mate not searched", async () => {
    const game = gameOf(QUEEN)
    const line = mainLine(game)
    const answers = queenResults()
    // Known from before: the start and the position after 3. d3 with at
    // least the nodes asked for, the position after 1... e5 with fewer.
    const start = { nodes: 5000, score: { cp: 11 }, best: "d2d4", pv: ["d2d4"] }
    const afterD3 = { nodes: 1000, score: { cp: -905 }, best: "f6h5", pv: ["f6h5"] }
    const known = new Map([[line[0].fen, start], [line[5].fen, afterD3], [line[2].fen, { nodes: 999, score: { cp: 0 }, best: "a2a3", pv: [] }]])
    const asked = []
    const progress = []
    const results = await searchLine(line, { nodes: 1000, known, searchers: [tableSearcher(answers, asked)], onProgress: (p) => progress.push(p) })
    assert.deepEqual(asked.map((p) => p.index), [1, 2, 3, 4, 6])
    assert.deepEqual(asked.map((p) => p.node), [1, 2, 3, 4, 6].map((i) => line[i]))
    assert.deepEqual(asked[2].moves, ["e2e4", "e7e5", "d1h5"], "a position is given with the moves to it")
    assert.equal(results[0], start)
    assert.equal(results[5], afterD3)
    for (const i of [1, 2, 3, 4, 6]) assert.deepEqual(results[i], { nodes: 1000, ...answers[i] }, `position ${i}`)
    assert.deepEqual(line.map((n) => known.get(n.fen)), results, "each new result kept, the one with fewer nodes replaced")
    assert.deepEqual(progress.map(counts), [0, 1, 2, 3, 4, 5].map((searched) => ({ done: 2 + searched, total: 7, searched, reused: 2, left: 5 - searched })))
    assert.ok(progress.every((p) => p.searchMs >= 0))
    // What applyReview takes: 3. d3 is the blunder.
    assert.deepEqual(applyReview(game, results).counts.white, { ...NONE, blunder: 1 })

    // The mate on the board is neither searched nor given a result; a
    // second review of the same game asks for nothing.
    const mate = mainLine(gameOf(MATE))
    const mateAsked = []
    const mateKnown = new Map()
    const found = await searchLine(mate, { nodes: 10, known: mateKnown, searchers: [tableSearcher(mateResults, mateAsked)] })
    assert.deepEqual(mateAsked.map((p) => p.index), [0, 1, 2])
    assert.deepEqual(found, [...mateResults.slice(0, 3).map((r) => ({ nodes: 10, ...r })), null])
    assert.equal(mateKnown.size, 3)
    const again = []
    assert.deepEqual(await searchLine(mate, { nodes: 10, known: mateKnown, searchers: [tableSearcher(mateResults, again)], onProgress: (p) => progress.push(p) }), found)
    assert.deepEqual(again, [])
    assert.deepEqual(counts(progress.at(-1)), { done: 3, total: 3, searched: 0, reused: 3, left: 0 })
})

test("a review cancelled half-way rejects with the reason, drops the running search and keeps what it found", async () => {
    const line = mainLine(gameOf(QUEEN))
    const answers = queenResults()
    // A searcher answered by hand.
    const running = []
    const searcher = (position, how) => running.push({ position, ...how })
    const answer = () => running.at(-1).onResult(answers[running.at(-1).position.index])
    const reasons = [
        ["a reason given", new DOMException("enough", "AbortError"), (e) => e.message === "enough"],
        ["the signal's own", undefined, (e) => e.name === "AbortError"],
    ]
    for (const [name, reason, rejection] of reasons) {
        running.length = 0
        const known = new Map()
        const controller = new AbortController()
        const review = searchLine(line, { nodes: 100, known, searchers: [searcher], signal: controller.signal })
        answer()
        answer()
        assert.equal(running.length, 3, name)
        controller.abort(reason)
        await assert.rejects(review, rejection, name)
        assert.equal(running[2].signal.aborted, true, `${name}: the running search is dropped`)
        assert.deepEqual([...known.keys()], [line[0].fen, line[1].fen], name)
        // Its answer, come too late, changes nothing.
        answer()
        assert.equal(running.length, 3, name)
        assert.equal(known.size, 2, name)
    }
    // A signal aborted before the start: nothing is searched.
    await assert.rejects(searchLine(line, { nodes: 100, searchers: [searcher], signal: AbortSignal.abort() }), { name: "AbortError" })
    assert.equal(running.length, 3)
})

test("a review ends at a search that fails, or at a progress report that throws, keeping what was found", async () => {
    const line = mainLine(gameOf(QUEEN))
    const broken = new Error("the engine gave no score")
    const thrown = new Error("the caller's own fault")
    const failures = [
        // [what fails, answers, onProgress, error, positions asked]
        ["the fourth search", queenResults().map((r, i) => (i === 3 ? broken : r)), () => {}, broken, [0, 1, 2, 3]],
        ["the third report", queenResults(), (p) => { if (p.searched === 2) throw thrown }, thrown, [0, 1]],
        ["the first report", queenResults(), () => { throw thrown }, thrown, []],
    ]
    for (const [name, answers, onProgress, error, expected] of failures) {
        const asked = []
        const known = new Map()
        await assert.rejects(searchLine(line, { nodes: 100, known, searchers: [tableSearcher(answers, asked)], onProgress }), (e) => e === error, name)
        // A moment for a search wrongly left running to answer.
        await new Promise((resolve) => setTimeout(resolve, 20))
        assert.deepEqual(asked.map((p) => p.index), expected, name)
        const found = expected.filter((i) => !(answers[i] instanceof Error))
        assert.deepEqual([...known.keys()], found.map((i) => line[i].fen), name)
    }
})

// An engine client that answers only when told, as the engine would with
// these info lines and this best move; it notes whether each search was
// asked for from within the answer to the one before.
function handClient() {
    const client = {
        requests: [], cancels: 0, answering: false,
        search(request) {
            client.requests.push({ ...request, askedInAnswer: client.answering, request })
            return request
        },
        cancel() { client.cancels++ },
        answer(lines, best) {
            const { request } = client.requests.at(-1)
            for (const line of lines) request.onInfo(parseInfo(line), request)
            client.answering = true
            request.onBest(best, request)
            client.answering = false
        },
    }
    return client
}

test("the engine client's searcher: the position sent with its moves, line 1's score from White's side, the next search asked for at once", async () => {
    const game = gameOf('[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 Kd7 2. e5 *')
    const line = mainLine(game)
    const client = handClient()
    const options = { UCI_LimitStrength: "false", MultiPV: "1" }
    const search = clientSearcher(client, { startFen: game.startFen, go: "go nodes 50", options })
    const review = searchLine(line, { nodes: 50, searchers: [search] })
    // What the engine says of each position, and what is kept of it.
    const answers = [
        // An exact score is kept over a later bound, with its line.
        [["info depth 3 multipv 1 score cp 40 pv e2e4 e8d7", "info depth 4 multipv 1 score cp 90 lowerbound pv e2e3"], "e2e4",
            { score: { cp: 40 }, best: "e2e4", pv: ["e2e4", "e8d7"] }],
        // Black to move: the score turned to White's side; a bound stands
        // until an exact score comes; line 2 is not line 1.
        [["info depth 2 multipv 1 score cp -30 upperbound pv e8d7", "info depth 2 multipv 2 score cp 500 pv e8f7"], "e8d7",
            { score: { cp: 30 }, best: "e8d7", pv: ["e8d7"] }],
        // A line that does not start with the best move is not its line;
        // a report without moves keeps the line before.
        [["info depth 5 multipv 1 score mate 9 pv e4e5 d7e6", "info depth 6 multipv 1 score mate 8"], "e1d2",
            { score: { mate: 8 }, best: "e1d2", pv: ["e1d2"] }],
        [["info depth 1 score cp -80 pv d7e6"], "d7e6", { score: { cp: 80 }, best: "d7e6", pv: ["d7e6"] }],
    ]
    for (const [k, [lines, best]] of answers.entries()) {
        assert.equal(client.requests.length, k + 1, `position ${k} asked for`)
        client.answer(lines, best)
    }
    const results = await review
    answers.forEach(([, , result], k) => assert.deepEqual(results[k], { nodes: 50, ...result }, `position ${k}`))
    const ucis = ["e2e4", "e8d7", "e4e5"]
    assert.deepEqual(client.requests.map((r) => [r.startFen, r.moves, r.go, r.options]), [0, 1, 2, 3].map((i) => [game.startFen, ucis.slice(0, i), "go nodes 50", options]))
    // Between two searches the client is never left without one, which
    // would have it send the caller's own options back in between.
    assert.deepEqual(client.requests.map((r) => r.askedInAnswer), [false, true, true, true])
    assert.equal(client.cancels, 0)

    // No score, or no move: the search fails and says where.
    for (const [lines, best] of [[[], "e2e4"], [["info depth 1 score cp 0 pv e2e4"], "0000"]]) {
        const failing = handClient()
        const failed = searchLine(line.slice(0, 2), { nodes: 1, searchers: [clientSearcher(failing, { startFen: null, go: "go depth 1", options: {} })] })
        failing.answer(["info depth 1 score cp 10 pv e2e4"], "e2e4")
        failing.answer(lines, best)
        await assert.rejects(failed, /the engine gave no score for the position after 1 half-moves/)
        assert.equal(failing.cancels, 0, "a search that has ended is not cancelled")
    }

    // Cancelled: the running search is dropped in the client at once.
    const cancelled = handClient()
    const controller = new AbortController()
    const stopped = searchLine(line, { nodes: 1, signal: controller.signal, searchers: [clientSearcher(cancelled, { startFen: null, go: "go depth 1", options: {} })] })
    cancelled.answer(["info depth 1 score cp 10 pv e2e4"], "e2e4")
    controller.abort()
    assert.equal(cancelled.cancels, 1)
    assert.deepEqual(cancelled.requests.map((r) => r.request.cancelled), [undefined, true])
    await assert.rejects(stopped, { name: "AbortError" })
})

// ---- long games, a move that throws everything away, Black's side, deeper reviews ----

// A game of `plies` moves made by a fixed rule (the (7k+3)th legal move at
// ply k, none that ends the game), so that a long game needs no PGN here.
function madeGame(plies) {
    const game = new Game()
    const squares = [..."abcdefgh"].flatMap((f) => [..."12345678"].map((r) => f + r))
    const uci = (m) => m.from + m.to + (m.promotion ?? "")
    for (let k = 0; k < plies; k++) {
        const pos = game.current.pos
        const playable = squares.flatMap((s) => game.legalMoves(s)).filter((m) => !isFinal(playMove(pos, moveFromUci(pos, uci(m))).pos))
        game.play(playable[(7 * k + 3) % playable.length])
    }
    return game
}

// Results for a line of `plies` moves, level but for one move, `at` (its
// index, 0 the first move), after which the mover is lost (-10 pawns).
const droppedAt = (plies, at) => Array.from({ length: plies + 1 }, (_, i) => {
    const lost = at % 2 === 0 ? -1000 : 1000
    return { score: { cp: i <= at ? 0 : lost } }
})

test("a long game: the one move that threw it away weighs as much as the moves of its window, the window a tenth of the game, 2 to 8", () => {
    // Win% of the side that threw it away: 50 before, 0.77 after.
    const thrown = moveAccuracy(50, winPercent({ cp: -1000 }))
    const cases = [
        // [plies, the move thrown (0 first), its side, the window, the
        // mover's moves the drop is in the window of: weight 12 (the rest
        // 0.5)]
        [19, 10, "white", 2, 1],
        [40, 20, "white", 4, 2],
        [41, 21, "black", 4, 2],
        [59, 20, "white", 5, 2],
        [60, 20, "white", 6, 3],
        [64, 31, "black", 6, 3],
        [70, 30, "white", 7, 3],
        [80, 20, "white", 8, 4],
        [100, 40, "white", 8, 4],
    ]
    const games = new Map()
    for (const [plies, at, side, window, heavy] of cases) {
        const what = `${plies} plies, move ${at} thrown away`
        // The moves from the one thrown to the end of its window.
        assert.equal(heavy, Math.floor((window - 2) / 2) + 1, what)
        const own = Math.ceil((plies - (side === "white" ? 0 : 1)) / 2)
        const weighted = (100 * (0.5 * (own - heavy) + 12 * (heavy - 1)) + thrown * 12) / (0.5 * (own - heavy) + 12 * heavy)
        const harmonic = own / ((own - 1) / 100 + 1 / thrown)
        const expected = Math.round(((weighted + harmonic) / 2) * 10) / 10
        if (!games.has(plies)) games.set(plies, madeGame(plies))
        const game = games.get(plies)
        const summary = applyReview(game, droppedAt(plies, at))
        const other = side === "white" ? "black" : "white"
        assert.deepEqual(summary.accuracy, { [side]: expected, [other]: 100 }, what)
        assert.deepEqual(summary.counts, { [side]: { ...NONE, blunder: 1 }, [other]: NONE }, what)
        assert.equal(mainLine(game)[at + 1].mark, "blunder", what)
        assert.equal(mainLine(game)[at + 1].move.color, side[0], what)
    }
})

// White, a queen and a rook up, lets its back rank go: 1. Qh4?? Rd1#.
const BACK_RANK = `[SetUp "1"]\n[FEN "3r2k1/R4ppp/8/8/3Q4/8/5PPP/6K1 w - - 0 1"]\n\n1. Qh4 Rd1# 0-1`

test("a move that turns a won game into a mate is worth nothing; its side's accuracy counts it as 1 in the harmonic mean", () => {
    assert.equal(moveAccuracy(winPercent({ cp: 1400 }), winPercent({ mate: -1 })), 0)
    // The published curve reaches 0 at a loss of 80 Win% and stays there.
    const curve = [[100, 20.5, 0.1], [100, 19.5, 0], [95, 0, 0], [100, 0, 0]]
    for (const [before, after, accuracy] of curve) {
        const got = moveAccuracy(before, after)
        assert.ok(accuracy === 0 ? got === 0 : got > 0 && got < accuracy, `${before} -> ${after}: ${got}`)
    }
    const game = gameOf(BACK_RANK)
    const summary = applyReview(game, [{ score: { cp: 1400 }, best: "d4d8", pv: ["d4d8"] }, { score: { mate: -1 } }, null])
    // Weighted mean 0; harmonic mean of an accuracy taken as 1: 1.
    assert.deepEqual(summary.accuracy, { white: 0.5, black: 100 })
    assert.deepEqual(summary.counts, { white: { ...NONE, blunder: 1 }, black: NONE })
    assert.deepEqual(mainLine(game).slice(1).map((n) => n.mark), ["blunder", null])
    assert.deepEqual(sans(mainLine(game)[0].children[1]), ["Qxd8#"])
    assert.equal(mainLine(game)[0].children[1].eval, null, "a better move that mates is not given the score before it")
    assert.equal(game.mainEnd().eval, null, "nothing is scored after the mate")
    // Written and read back: the same accuracy, and Black's mate unmarked.
    const back = gameOf(game.pgn())
    assert.match(game.pgn(), /\[WhiteAccuracy "0\.5"\]/)
    assert.deepEqual(reviewSummary(back), summary)
    // The same review from Black's side: Black throws a won game away.
    const black = gameOf(`[SetUp "1"]\n[FEN "6k1/5ppp/8/3q4/8/8/r4PPP/3R2K1 b - - 0 1"]\n\n1... Qh5 2. Rd8# 1-0`)
    const mirrored = applyReview(black, [{ score: { cp: -1400 } }, { score: { mate: 1 } }, null])
    assert.deepEqual(mirrored.accuracy, { white: 100, black: 0.5 })
    assert.deepEqual(mirrored.counts, { white: NONE, black: { ...NONE, blunder: 1 } })
})

test("Black's moves are judged from Black's side: a score that rises for White is Black's loss, one that falls is Black's gain", () => {
    // 1. e4 e5 2. Nf3 Nc6: Black's 1... e5 is a mistake, 2... Nc6 wins it back.
    const results = [{ score: { cp: 20 } }, { score: { cp: 30 }, best: "b8c6", pv: ["b8c6"] }, { score: { cp: 140 } }, { score: { cp: 140 } }, { score: { cp: 20 } }]
    const game = gameOf("1. e4 e5 2. Nf3 Nc6 *")
    const summary = applyReview(game, results)
    assert.deepEqual(mainLine(game).slice(1).map((n) => n.mark), [null, "mistake", null, null])
    assert.deepEqual(summary.counts, { white: NONE, black: { ...NONE, mistake: 1 } })
    assert.equal(summary.accuracy.white, 100)
    assert.ok(summary.accuracy.black < 90, JSON.stringify(summary.accuracy))
    assert.deepEqual(sans(mainLine(game)[1].children[1]), ["Nc6"], "Black's better move, as a variation of Black's")
    // The same game with the colours swapped (Black to move first, every
    // score turned) gives each side the other's accuracy.
    const scores = results.map((r) => r.score)
    const swapped = gameAccuracy(scores.map((s) => ({ cp: -s.cp })), "b")
    near(swapped.white, gameAccuracy(scores).black, "White's, swapped")
    near(swapped.black, gameAccuracy(scores).white, "Black's, swapped")
    assert.equal(Math.round(swapped.white * 10) / 10, summary.accuracy.black)
    // Mates from Black's side: a mate found for Black keeps Black's Win% at 100.
    const mates = [
        // [score from White's side, Win% for White, for Black]
        [{ mate: -3 }, 0, 100],
        [{ mate: 3 }, 100, 0],
        [{ mate: 0, mated: "b" }, 100, 0],
        [{ cp: -452 }, 10, 90],
    ]
    for (const [score, white, blackWin] of mates) {
        near(winPercent(score, "w"), white, `${JSON.stringify(score)} for White`)
        near(winPercent(score, "b"), blackWin, `${JSON.stringify(score)} for Black`)
    }
})

test("a deeper review searches again every position an earlier one searched with fewer nodes, and its results replace theirs", async () => {
    // Quick (200000 nodes) sees nothing wrong with 3. d3; Deep (3000000)
    // sees the queen go.
    const QUICK = 200000
    const DEEP = 3000000
    const NORMAL = 1000000
    const game = gameOf(QUEEN)
    const line = mainLine(game)
    const quickAnswers = queenResults().map((r, i) => (i === 5 ? { ...r, score: { cp: 10 } } : r))
    const deepAnswers = queenResults()
    const known = new Map()
    const review = async (nodes, answers) => {
        const asked = []
        const results = await searchLine(line, { nodes, known, searchers: [tableSearcher(answers, asked)] })
        return { asked: asked.map((p) => p.index), summary: applyReview(game, results) }
    }
    const quick = await review(QUICK, quickAnswers)
    assert.deepEqual(quick.asked, [0, 1, 2, 3, 4, 5, 6])
    assert.deepEqual(quick.summary.counts.white, NONE)
    const deep = await review(DEEP, deepAnswers)
    assert.deepEqual(deep.asked, [0, 1, 2, 3, 4, 5, 6], "every position searched again, deeper")
    assert.deepEqual(deep.summary.counts.white, { ...NONE, blunder: 1 })
    assert.deepEqual(line.map((n) => known.get(n.fen)), deepAnswers.map((r) => ({ nodes: DEEP, ...r })), "the deeper results kept")
    assert.deepEqual(line[5].eval, { cp: -900 })
    // Asked again for fewer nodes, or as many: the deep results stand and
    // nothing is searched.
    for (const nodes of [QUICK, NORMAL, DEEP]) {
        const again = await review(nodes, quickAnswers)
        assert.deepEqual(again.asked, [], `${nodes} nodes`)
        assert.deepEqual(again.summary, deep.summary, `${nodes} nodes`)
        assert.deepEqual(line.map((n) => known.get(n.fen).nodes), line.map(() => DEEP), `${nodes} nodes`)
    }
})

test("what a review cannot read is no score: no Win%, no judgement, and a review that brings one is refused", () => {
    for (const score of [{}, { cp: Number.NaN }, { cp: Infinity }, { cp: "12" }, { mate: 1.5 }, { mate: "3" }]) {
        assert.equal(winPercent(score), null, JSON.stringify(score))
        assert.equal(winPercent(score, "b"), null, JSON.stringify(score))
    }
    // A move with a score missing on either side is not judged.
    for (const [before, after] of [[null, { cp: -900 }], [{ cp: 900 }, null], [{ cp: 0 }, {}], [{ mate: 0 }, { cp: -900 }]]) {
        assert.equal(judgeMove(before, after, "w"), null, `${JSON.stringify(before)} -> ${JSON.stringify(after)}`)
        assert.equal(judgeMove(before, after, "b"), null, `${JSON.stringify(before)} -> ${JSON.stringify(after)} by Black`)
    }
    const game = gameOf(QUEEN)
    const before = game.pgn()
    const spoilt = queenResults().map((r, i) => (i === 3 ? { ...r, score: { cp: Number.NaN } } : r))
    assert.throws(() => applyReview(game, spoilt), /no score for the position after 3 moves/)
    assert.equal(game.pgn(), before)
    assert.equal(reviewSummary(game), null)
})

test("a review's marks are the NAGs $6, $2 and $4, shown with the signs those NAGs show everywhere", () => {
    const cases = [
        // [NAG, mark]
        [4, "blunder"], [2, "mistake"], [6, "inaccuracy"], [1, null], [3, null], [5, null], [0, null], [undefined, null],
    ]
    for (const [nag, mark] of cases) {
        assert.equal(markOfNag(nag), mark, `$${nag}`)
        if (mark) assert.deepEqual(MARKS[mark], { nag, sign: nagGlyph(nag).sign }, mark)
    }
    assert.deepEqual(Object.values(MARKS).map((m) => m.sign), ["??", "?", "?!"])
})

test("throwing a won game away by stalemate is a blunder, the stalemate scored by the board; a side without a move has no accuracy", () => {
    const game = new Game("k7/8/8/2Q5/8/8/8/7K w - - 0 1")
    game.playUci("c5b6")
    const summary = applyReview(game, [{ score: { mate: 2 }, best: "h1g2", pv: [] }, null])
    assert.deepEqual(mainLine(game).slice(1).map((n) => n.mark), ["blunder"])
    assert.deepEqual(summary.counts.white, { ...NONE, blunder: 1 })
    assert.equal(summary.accuracy.black, null)
    assert.ok(summary.accuracy.white < 50, JSON.stringify(summary.accuracy))
    // The best move alone, with no line after it, is the better line.
    assert.deepEqual(game.root.children.map((c) => [c.move.san, c.reviewAdded]), [["Qb6", false], ["Kg2", true]])
    assert.equal(game.mainEnd().eval, null, "a stalemate is scored by the board, not by a stored score")
    assert.match(game.pgn(), /\[WhiteAccuracy "\d+\.\d"\]/)
    assert.doesNotMatch(game.pgn(), /BlackAccuracy/)
})

test("a better line is cut at ten moves and at its first move that is not legal there", () => {
    assert.equal(REVIEW_LINE_PLIES, 10)
    const knights = ["g1f3", "g8f6", "f3g1", "f6g8"]
    const long = Array.from({ length: 14 }, (_, i) => knights[i % 4])
    const cases = [
        // [the engine's line from the start, the better line added]
        [long, 10],
        [["g1f3", "g8f6", "e2e5", "f6g8"], 2],
        [["d2d4", "d7d5"], 2],
    ]
    for (const [pv, plies] of cases) {
        const game = gameOf("1. e4 e5 *")
        applyReview(game, [{ score: { cp: 50 }, best: pv[0], pv }, { score: { cp: -300 } }, { score: { cp: -300 } }])
        const added = game.root.children[1]
        assert.equal(added.reviewAdded, true, pv.join(" "))
        assert.equal(sans(added).length, plies, pv.join(" "))
        assert.deepEqual(added.eval, { cp: 50 }, "the better move keeps the position's score")
        assert.equal(added.children[0].eval, null, "the moves after it have none")
    }
})

test("clearing a review leaves the view where it is, and keeps a review's line that a take-back left as the game's own", () => {
    const game = gameOf(QUEEN)
    applyReview(game, queenResults())
    const line = mainLine(game)
    game.goToNode(line[2])
    clearReview(game)
    assert.equal(game.current, line[2], "the view on the main line stays")
    applyReview(game, queenResults())
    game.goToNode(line[4].children[1].children[0])
    game.goToNode(line[6])
    applyReview(game, queenResults(["h5e2"]))
    assert.equal(game.current, line[6])
    // Taken back to before 3. d3: the review's 3. Qe2 is the only move left.
    game.undo(2)
    assert.deepEqual(line[4].children.map((c) => [c.move.san, c.reviewAdded]), [["Qe2", true]])
    clearReview(game)
    assert.deepEqual(line[4].children.map((c) => c.move.san), ["Qe2"])
})

test("a loaded PGN's scores give back its review: true for a reviewed game with or without accuracy tags, false otherwise", () => {
    const reviewedPgn = "1. e4 { [%eval 0.3] } e5 { [%eval 0.25] } 2. Qh5 { [%eval 0.0] } Nf6 { [%eval 0.2] } 3. d3 { [%eval -9.0] } Nxh5 { [%eval -8.8] } *"
    const game = gameOf(reviewedPgn)
    game.accuracy = null
    assert.equal(restoreReview(game), true)
    assert.deepEqual(mainLine(game).slice(1).map((n) => n.mark), [null, null, null, null, "blunder", null])
    const reckoned = { ...game.accuracy }
    assert.ok(reckoned.white < reckoned.black, JSON.stringify(reckoned))
    assert.equal(restoreReview(game, { white: 12.5 }), true)
    assert.deepEqual(game.accuracy, { white: 12.5, black: reckoned.black })
    assert.equal(restoreReview(game, { black: 0 }), true)
    assert.deepEqual(game.accuracy, { white: reckoned.white, black: 0 })
    const partial = gameOf("1. e4 { [%eval 0.3] } e5 2. d3 { [%eval 0.1] } *")
    assert.equal(restoreReview(partial), false)
    assert.equal(partial.accuracy, null)
    assert.equal(restoreReview(new Game()), false, "a game without moves is not reviewed")
})

// ---- the review's searches, several at once and by an engine client ----

// A searcher that answers after `delay` ms, from `answers` by index.
function slowSearcher(answers, delay, asked) {
    return (position, { signal, onResult }) => {
        asked.push(position.index)
        const timer = setTimeout(() => onResult(answers[position.index]), delay)
        signal.addEventListener("abort", () => clearTimeout(timer))
    }
}

test("several searchers share a review's positions: each position searched once, the review done when the last answers", async () => {
    const line = mainLine(gameOf(QUEEN))
    const answers = queenResults()
    const slow = []
    const quick = []
    const progress = []
    const results = await searchLine(line, {
        nodes: 10, searchers: [slowSearcher(answers, 40, slow), slowSearcher(answers, 1, quick)], onProgress: (p) => progress.push(counts(p)),
    })
    assert.deepEqual(results, answers.map((r) => ({ nodes: 10, ...r })))
    assert.deepEqual([...slow, ...quick].sort(), [0, 1, 2, 3, 4, 5, 6])
    assert.ok(slow.length >= 1 && quick.length >= 1, `${slow} / ${quick}`)
    assert.deepEqual(progress.at(-1), { done: 7, total: 7, searched: 7, reused: 0, left: 0 })
    // A search failing at once ends the review before the next searcher starts.
    const failing = (position, { onError }) => onError(new Error("engine gone"))
    const idle = []
    await assert.rejects(searchLine(line, { nodes: 10, searchers: [failing, slowSearcher(answers, 1, idle)] }), /engine gone/)
    assert.deepEqual(idle, [])
})

test("a searcher heard twice for one position is heard once; the caller's signal is let go when the review ends", async () => {
    const line = mainLine(gameOf(QUEEN))
    const answers = queenResults()
    // Answers, then answers again or fails, for each position.
    for (const [name, again] of [["answers twice", (how, i) => how.onResult(answers[(i + 1) % 7])], ["answers, then fails", (how) => how.onError(new Error("late"))]]) {
        const asked = []
        const known = new Map()
        const progress = []
        const stammering = (position, how) => {
            asked.push(position.index)
            setTimeout(() => {
                how.onResult(answers[position.index])
                again(how, position.index)
            }, 1)
        }
        const results = await searchLine(line, { nodes: 10, known, searchers: [stammering], onProgress: (p) => progress.push(counts(p)) })
        assert.deepEqual(results, answers.map((r) => ({ nodes: 10, ...r })), name)
        assert.deepEqual(asked, [0, 1, 2, 3, 4, 5, 6], name)
        assert.deepEqual(progress.map((p) => p.searched), [0, 1, 2, 3, 4, 5, 6, 7], name)
    }
    // A signal that counts its listeners: none left once the review ends,
    // whichever way it ends.
    const listening = () => {
        const listeners = new Set()
        return { aborted: false, listeners, addEventListener: (_, f) => listeners.add(f), removeEventListener: (type, f) => { if (type === "abort") listeners.delete(f) } }
    }
    const done = listening()
    await searchLine(line, { nodes: 10, signal: done, searchers: [tableSearcher(answers)] })
    assert.equal(done.listeners.size, 0, "after the review is done")
    const failed = listening()
    await assert.rejects(searchLine(line, { nodes: 10, signal: failed, searchers: [tableSearcher(answers.map((r, i) => (i === 2 ? new Error("no") : r)))] }), /no/)
    assert.equal(failed.listeners.size, 0, "after the review failed")
})

test("the time a review spent searching is the sum of its searches' times", async () => {
    const line = mainLine(gameOf(QUEEN))
    const answers = queenResults()
    // A clock that moves only when a search takes time: 5 ms each.
    const now = performance.now
    let clock = 1000
    performance.now = () => clock
    try {
        const timed = (position, { onResult }) => setTimeout(() => {
            clock += 5
            onResult(answers[position.index])
        }, 1)
        const progress = []
        await searchLine(line, { nodes: 10, searchers: [timed], onProgress: (p) => progress.push(p.searchMs) })
        assert.deepEqual(progress, [0, 5, 10, 15, 20, 25, 30, 35])
    } finally {
        performance.now = now
    }
})

test("the engine client's searcher hears only its own search: reports, best moves and errors of another are not its own", async () => {
    const game = gameOf('[SetUp "1"]\n[FEN "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"]\n\n1. e4 Kd7 2. e5 *')
    const line = mainLine(game).slice(0, 3)
    const stale = {}
    const searcherOf = (client) => clientSearcher(client, { startFen: game.startFen, go: "go nodes 5", options: {} })
    const client = handClient()
    const review = searchLine(line, { nodes: 5, searchers: [searcherOf(client)] })
    const fromAnother = (lines, best) => {
        const { request } = client.requests.at(-1)
        for (const text of lines) request.onInfo(parseInfo(text), stale)
        if (best) request.onBest(best, stale)
    }
    // Another search's best move does not end this one.
    fromAnother([], "e1f2")
    assert.equal(client.requests.length, 1)
    // A line, a deeper report without moves (the line is kept), another
    // search's report (not taken), then the best move.
    const { request } = client.requests[0]
    for (const text of ["info depth 3 multipv 1 score cp 40 pv e2e4 e8d7 e4e5", "info depth 4 multipv 1 score cp 45"]) request.onInfo(parseInfo(text), request)
    fromAnother(["info depth 9 multipv 1 score cp 900 pv e1f2"])
    client.answer([], "e2e4")
    // A first report without moves: the best move alone is the line.
    client.answer(["info depth 1 multipv 1 score cp -20"], "e8d7")
    client.answer(["info depth 1 multipv 1 score cp 35 pv d7e6"], "d7e6")
    const results = await review
    assert.deepEqual(results.map((r) => [r.score, r.best, r.pv]), [
        [{ cp: 45 }, "e2e4", ["e2e4", "e8d7", "e4e5"]],
        [{ cp: 20 }, "e8d7", ["e8d7"]],
        [{ cp: 35 }, "d7e6", ["d7e6"]],
    ])
    assert.equal(client.cancels, 0)
    // Another search's error is not this one's; this one's ends the review.
    const failing = handClient()
    const failed = searchLine(line, { nodes: 5, searchers: [searcherOf(failing)] })
    failing.answer(["info depth 1 multipv 1 score cp 10 pv e2e4"], "e2e4")
    const second = failing.requests[1].request
    second.onError(new Error("not mine"), stale)
    second.onError(new Error("the engine stopped"), second)
    await assert.rejects(failed, /the engine stopped/)
    assert.equal(failing.requests.length, 2)
    assert.equal(failing.cancels, 0, "a search that failed is not cancelled")
})
