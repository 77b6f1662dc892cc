// Practice from a review without a browser or an engine: the positions
// practised from one side's marks (worst first or in game order,
// inaccuracies with the switch), the words for a game with nothing to
// practise, the verdict on a move from its Win% against the better
// move's, and the progress kept with the game, refused when it does not
// fit the game it comes back with.
import { test } from "node:test"
import assert from "node:assert/strict"
import { Game } from "../../web/chess/game.mjs"
import { applyReview, winPercent } from "../../web/chess/review.mjs"
import {
    PRACTICE_MARGIN, judgePractice, newPractice, practiceFromRecord, practiceItems, practiceRefusal, practiceStatus, practiceTask,
} from "../../web/chess/practice.mjs"

// White: 1. e4 an inaccuracy, 2. Qh5 a mistake, 3. Bc4 a blunder; Black:
// 3... Nf6 a blunder into mate.
const PGN = "1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0"
const RESULTS = [
    { score: { cp: 100 }, best: "d2d4", pv: ["d2d4", "d7d5"] },
    { score: { cp: 30 }, best: "e7e5", pv: ["e7e5"] },
    { score: { cp: 30 }, best: "g1f3", pv: ["g1f3"] },
    { score: { cp: -60 }, best: "b8c6", pv: ["b8c6"] },
    { score: { cp: -60 }, best: "d1f3", pv: ["d1f3", "g8f6"] },
    { score: { cp: -250 }, best: "g7g6", pv: ["g7g6", "h5f3"] },
    { score: { mate: 1 }, best: "h5f7", pv: ["h5f7"] },
    null,
]

function reviewed(pgn = PGN, results = RESULTS) {
    const game = new Game()
    game.loadPgn(pgn)
    applyReview(game, results)
    return game
}

test("the positions practised: one side's marks, worst first or in game order, inaccuracies with the switch", () => {
    const game = reviewed()
    const cases = [
        // [side, order, inaccuracies, plies of the positions]
        ["w", "game", false, [2, 4]],
        ["w", "worst", false, [4, 2]],
        ["w", "game", true, [0, 2, 4]],
        ["w", "worst", true, [4, 2, 0]],
        ["b", "worst", false, [5]],
        ["b", "game", true, [5]],
    ]
    for (const [side, order, inaccuracies, plies] of cases) {
        assert.deepEqual(practiceItems(game, { side, order, inaccuracies }).map((i) => i.ply), plies, `${side} ${order} ${inaccuracies}`)
    }
    const [worst] = practiceItems(game, { side: "w", order: "worst" })
    assert.deepEqual({ uci: worst.uci, san: worst.san, mark: worst.mark }, { uci: "f1c4", san: "Bc4", mark: "blunder" })
    assert.ok(Math.abs(worst.loss - (winPercent({ cp: -60 }) - winPercent({ cp: -250 }))) < 1e-9)
    // Equal losses keep the game's order.
    const even = reviewed("1. e4 e5 2. Qh5 Nc6", [
        { score: { cp: 0 } }, { score: { mate: -1 }, best: "e7e5" }, { score: { cp: 0 }, best: "g1f3" }, { score: { mate: -1 }, best: "b8c6" }, { score: { cp: 0 } },
    ].map((r) => ({ best: "d2d4", pv: [], ...r })))
    assert.deepEqual(practiceItems(even, { side: "w", order: "worst", inaccuracies: true }).map((i) => i.ply), [0, 2])
    // Worst first and without inaccuracies unless asked.
    assert.deepEqual(practiceItems(game, { side: "w" }).map((i) => i.ply), [4, 2])
    // A won game given away by a stalemate: a draw, half the winning chances lost.
    const stalemate = new Game("7k/8/6K1/8/8/8/8/5Q2 w - - 0 1")
    stalemate.play("Qf7")
    applyReview(stalemate, [{ score: { mate: 2 }, best: "f1f8", pv: ["f1f8"] }, null])
    const [given] = practiceItems(stalemate, { side: "w" })
    assert.deepEqual({ ply: given.ply, mark: given.mark, loss: given.loss }, { ply: 0, mark: "blunder", loss: 50 })
    assert.equal(practiceTask("w"), "find a better move for White")
    assert.equal(practiceTask("b"), "find a better move for Black")
})

test("a game not reviewed, without marks, or with marks of the other side only gets words instead of a practice", () => {
    const quiet = reviewed("1. e4 e5", [{ score: { cp: 30 }, best: "e2e4", pv: [] }, { score: { cp: 30 }, best: "e7e5", pv: [] }, { score: { cp: 30 }, best: "g1f3", pv: [] }])
    const notReviewed = new Game()
    notReviewed.loadPgn(PGN)
    const blackOnly = reviewed("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0", RESULTS.map((r, i) => (i === 0 ? { ...r, score: { cp: 30 } } : i === 3 || i === 4 ? { ...r, score: { cp: 30 } } : i === 5 ? { ...r, score: { cp: 20 } } : r)))
    const whiteOnly = reviewed("1. e4 e5 2. Qh5 Nc6", RESULTS.slice(0, 5))
    const cases = [
        [notReviewed, "w", false, /^Review the game first/],
        [quiet, "w", false, /^The review marked no mistakes or blunders in this game: there is nothing to practise\.$/],
        [quiet, "b", true, /no inaccuracies, mistakes or blunders in this game/],
        [blackOnly, "w", true, /^The review marked no inaccuracies, mistakes or blunders of White, only of Black: choose Black to practise those\.$/],
        [reviewed(), "b", false, null],
        [whiteOnly, "b", true, /^The review marked no inaccuracies, mistakes or blunders of Black, only of White: choose White to practise those\.$/],
        [reviewed(), "w", false, null],
        [blackOnly, "b", false, null],
    ]
    // Without inaccuracies unless asked.
    assert.match(practiceRefusal(quiet, { side: "w" }), /no mistakes or blunders in/)
    for (const [game, side, inaccuracies, words] of cases) {
        const refusal = practiceRefusal(game, { side, inaccuracies })
        if (words) assert.match(refusal ?? "", words)
        else assert.equal(refusal, null)
    }
})

test("a move is found when it keeps its player's Win% within the margin of the better move's, or the game won; the game's move never", () => {
    assert.equal(PRACTICE_MARGIN, 5)
    const cp = (c) => ({ cp: c })
    // The centipawns that lose just under and just over the margin from +100.
    const at = (loss) => Math.log(1 / ((winPercent(cp(100)) - loss) / 100) - 1) / -0.00486
    const cases = [
        // [best, played, side, gameMove, result]
        [cp(100), cp(100), "w", false, "correct"],
        [cp(100), cp(at(4.9)), "w", false, "correct"],
        [cp(100), cp(at(5)), "w", false, "correct"],
        [cp(100), cp(at(5.1)), "w", false, "wrong"],
        [cp(100), cp(300), "w", false, "correct"],
        [cp(100), cp(100), "w", true, "wrong"],
        [cp(-100), cp(-100 + (at(5.1) - 100)), "b", false, "correct"],
        [cp(-100), cp(-at(5.1)), "b", false, "wrong"],
        [cp(-100), { mate: -3 }, "b", false, "correct"],
        [{ mate: 2 }, cp(200), "w", false, "wrong"],
        [{ mate: 2 }, cp(500), "w", false, "correct"],
        [{ mate: 2 }, { mate: 5 }, "w", true, "wrong"],
        [cp(0), { mate: 0, mated: "b" }, "w", false, "correct"],
    ]
    for (const [best, played, side, gameMove, result] of cases) {
        assert.equal(judgePractice({ best, played, side, gameMove })?.result, result, `${JSON.stringify(best)} ${JSON.stringify(played)} ${side} ${gameMove}`)
    }
    const verdict = judgePractice({ best: cp(100), played: cp(0), side: "w" })
    assert.ok(Math.abs(verdict.loss - (winPercent(cp(100)) - 50)) < 1e-9 && verdict.win === 50)
    assert.equal(judgePractice({ best: cp(0), played: cp(100), side: "w" }).loss, 0)
    assert.equal(judgePractice({ best: cp(0), played: cp(0), side: "b" }).result, "correct", "not the game's move unless told")
    assert.equal(judgePractice({ best: cp(100), played: cp(90), side: "w", margin: 1 }).result, "wrong")
    assert.equal(judgePractice({ best: null, played: cp(0), side: "w" }), null)
    assert.equal(judgePractice({ best: cp(0), played: {}, side: "w" }), null)
})

test("the progress is kept as a record that comes back only with its own game's review", () => {
    const game = reviewed()
    const practice = newPractice(game, { side: "w", order: "worst", inaccuracies: false, nodes: 200000 })
    assert.deepEqual(practice, {
        side: "w", order: "worst", inaccuracies: false, nodes: 200000, moves: "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7",
        plies: [4, 2], at: 0, found: [], shown: [],
    })
    assert.equal(practiceStatus(practice), "1 of 2: find a better move for White")
    const half = { ...practice, at: 1, found: [4] }
    assert.deepEqual(practiceFromRecord(JSON.parse(JSON.stringify(half)), game), half)
    assert.equal(practiceStatus(half), "2 of 2: find a better move for White")
    assert.equal(practiceStatus({ ...half, at: 2 }), "Practice done: 1 of 2 positions found.")
    assert.equal(practiceStatus({ side: "b", plies: [5], at: 1, found: [] }), "Practice done: 0 of 1 position found.")
    assert.deepEqual(practiceFromRecord({ ...half, at: 2, shown: [2] }, game), { ...half, at: 2, shown: [2] })
    const other = new Game()
    other.loadPgn("1. d4 d5")
    const notReviewed = new Game()
    notReviewed.loadPgn(PGN)
    const refused = [
        [null, game], ["text", game], [[half], game], [half, other], [half, notReviewed],
        [{ ...half, side: "x" }, game], [{ ...half, order: "best" }, game], [{ ...half, inaccuracies: 1 }, game],
        [{ ...half, nodes: 0 }, game], [{ ...half, nodes: "200000" }, game], [{ ...half, moves: "e2e4" }, game],
        [{ ...half, plies: [2, 4] }, game], [{ ...half, plies: "4 2" }, game], [{ ...half, inaccuracies: true }, game],
        [{ ...half, at: 3 }, game], [{ ...half, at: -1 }, game], [{ ...half, at: 0.5 }, game],
        [{ ...half, found: [3] }, game], [{ ...half, shown: [-2] }, game], [{ ...half, found: null }, game],
        [{ ...half, shown: [1.5] }, game], [{ ...half, side: "b", plies: [] }, reviewed("1. e4 e5", [{ score: { cp: 30 }, best: "e2e4", pv: [] }, { score: { cp: 30 }, best: "e7e5", pv: [] }, { score: { cp: 30 }, best: "g1f3", pv: [] }])],
    ]
    for (const [record, g] of refused) assert.equal(practiceFromRecord(record, g), null, JSON.stringify(record))
    // Black's, in game order, at its start and at the least of nodes.
    const black = newPractice(game, { side: "b", order: "game", inaccuracies: true, nodes: 1 })
    assert.deepEqual(practiceFromRecord(black, game), { ...black, plies: [5], at: 0 })
    const white = newPractice(game, { side: "w", order: "game", inaccuracies: false, nodes: 1 })
    assert.deepEqual(practiceFromRecord(white, game), { ...white, plies: [2, 4] })
    for (const bad of [{ ...black, inaccuracies: "yes" }, { ...white, order: "best" }, { ...black, side: "w" }, { ...half, plies: ["4", 2] }, { ...black, nodes: 0.5 }]) {
        assert.equal(practiceFromRecord(bad, game), null, JSON.stringify(bad))
    }
    // The copy is the practice's own.
    const back = practiceFromRecord(half, game)
    back.found.push(2)
    assert.deepEqual(half.found, [4])
})
