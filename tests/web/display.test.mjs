// What the page shows of the engine's output, without a browser: scores
// from White's side as text, on the bar and on the graph, speeds, and the
// engine's lines as SAN with their move numbers.
import { test } from "node:test"
import assert from "node:assert/strict"
import { formatNps, formatScore, nagGlyph, pvToSan, pvToSanMoves, scoreToPawns, whiteScore, whiteShare } from "../../web/chess/display.mjs"

const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

test("a score from White's side: turned when Black is to move, a mate on the board naming who is mated", () => {
    const cases = [
        // [the engine's score, side to move, from White's side, shown]
        [{ cp: 45 }, "b", { cp: -45 }, "-0.45"],
        [{ cp: -45 }, "b", { cp: 45 }, "+0.45"],
        [{ cp: 45 }, "w", { cp: 45 }, "+0.45"],
        [{ cp: 0 }, "b", { cp: -0 }, "0.00"],
        [{ cp: -1 }, "w", { cp: -1 }, "-0.01"],
        [{ cp: 1234 }, "w", { cp: 1234 }, "+12.34"],
        [{ mate: 4 }, "b", { mate: -4 }, "#-4"],
        [{ mate: -1 }, "b", { mate: 1 }, "#1"],
        [{ mate: 1 }, "w", { mate: 1 }, "#1"],
        [{ mate: 0 }, "w", { mate: 0, mated: "w" }, "#-0"],
        [{ mate: 0 }, "b", { mate: 0, mated: "b" }, "#0"],
    ]
    for (const [score, side, white, shown] of cases) {
        const what = `${JSON.stringify(score)} with ${side} to move`
        assert.deepEqual(whiteScore(score, side), white, what)
        assert.equal(formatScore(white), shown, what)
    }
    assert.equal(whiteScore(null, "w"), null)
    assert.equal(whiteScore(undefined, "b"), null)
    assert.equal(formatScore(null), "")
})

test("the bar and the graph: White's share of the bar from 0 to 1, pawns clamped, a mate at the end of the scale", () => {
    const cases = [
        // [score from White's side, pawns on the graph (limit 10), with limit 4, White's share of the bar]
        [{ cp: 0 }, 0, 0, 0.5],
        [{ cp: 250 }, 2.5, 2.5, 0.7311],
        [{ cp: -250 }, -2.5, -2.5, 0.2689],
        [{ cp: 999 }, 9.99, 4, 0.9820],
        [{ cp: 1500 }, 10, 4, 0.9975],
        [{ cp: -1500 }, -10, -4, 0.0025],
        [{ mate: 3 }, 10, 4, 1],
        [{ mate: -3 }, -10, -4, 0],
        [{ mate: 0, mated: "w" }, -10, -4, 0],
        [{ mate: 0, mated: "b" }, 10, 4, 1],
    ]
    for (const [score, pawns, clamped, share] of cases) {
        const what = JSON.stringify(score)
        assert.equal(scoreToPawns(score), pawns, what)
        assert.equal(scoreToPawns(score, 4), clamped, `${what}, limit 4`)
        assert.ok(Math.abs(whiteShare(score) - share) < 0.0001, `${what}: ${whiteShare(score)}`)
    }
    assert.equal(scoreToPawns(null), null)
    assert.equal(whiteShare(null), 0.5, "no score: an even bar")
})

test("speeds in nodes, thousands or millions a second", () => {
    const cases = [
        [0, "0 n/s"], [999, "999 n/s"], [1000, "1.0 kn/s"], [45678, "45.7 kn/s"],
        [1000000, "1.00 Mn/s"], [2345678, "2.35 Mn/s"], [Number.NaN, ""], [Infinity, ""], [undefined, ""],
    ]
    for (const [nps, shown] of cases) assert.equal(formatNps(nps), shown, String(nps))
})

test("the engine's line in SAN: numbered from the position's own move number, Black's first move with an ellipsis, cut at a move not legal there", () => {
    const cases = [
        // [FEN, UCI moves, at most, SAN moves]
        [START, ["e2e4", "e7e5", "g1f3", "b8c6"], undefined, ["1. e4", "e5", "2. Nf3", "Nc6"]],
        ["r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", ["f1b5", "a7a6"], undefined, ["3. Bb5", "a6"]],
        ["rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", ["e7e5", "g1f3", "b8c6"], undefined, ["1… e5", "2. Nf3", "Nc6"]],
        ["4k3/8/8/8/8/8/8/R3K3 b - - 10 41", ["e8d7", "a1a7", "d7c6"], undefined, ["41… Kd7", "42. Ra7+", "Kc6"]],
        // No move number in the FEN: from 1.
        ["4k3/8/8/8/8/8/8/R3K3 w - -", ["a1a8"], undefined, ["1. Ra8+"]],
        [START, ["e2e4", "e7e5", "g1f3"], 2, ["1. e4", "e5"]],
        [START, ["e2e4", "e2e4", "g1f3"], undefined, ["1. e4"]],
        [START, ["e1g1"], undefined, []],
        [START, [], undefined, []],
        ["not a position", ["e2e4"], undefined, []],
    ]
    for (const [fen, ucis, most, sans] of cases) {
        const what = `${ucis.join(" ")} from ${fen}`
        const moves = pvToSanMoves(fen, ucis, most)
        assert.deepEqual(moves.map((m) => m.text), sans, what)
        assert.deepEqual(moves.map((m) => m.uci), ucis.slice(0, sans.length), what)
        assert.equal(pvToSan(fen, ucis, most), sans.join(" "), what)
    }
    // Sixteen moves at most unless told.
    const shuffle = Array.from({ length: 20 }, (_, i) => ["g1f3", "g8f6", "f3g1", "f6g8"][i % 4])
    assert.equal(pvToSanMoves(START, shuffle).length, 16)
    assert.equal(pvToSanMoves(START, shuffle, 20).at(-1).text, "Ng8")
    assert.equal(pvToSan(START, shuffle).split(" ").filter((w) => w.endsWith(".")).at(-1), "8.")
})

test("every standard NAG shows a sign, never its number, and a meaning of its own; from $14 on White's then Black's, in the same words", () => {
    assert.deepEqual(nagGlyph(0), { sign: "", meaning: "" }, "$0 shows nothing")
    const standard = [...Array.from({ length: 139 }, (_, i) => i + 1), 140, 141, 142, 143, 144, 145, 146]
    const meanings = new Map()
    for (const nag of standard) {
        const { sign, meaning } = nagGlyph(nag)
        assert.ok(sign && sign !== `$${nag}`, `$${nag} shows ${sign}`)
        assert.ok(/[a-z]{3}/.test(meaning.replace(/^(White|Black) /, "")), `$${nag} means "${meaning}"`)
        assert.equal(meanings.get(meaning), undefined, `$${nag} means what $${meanings.get(meaning)} means`)
        meanings.set(meaning, nag)
    }
    // The pairs: Black's sign is White's, turned where it points to a side.
    const turned = { "⩲": "⩱", "±": "∓", "+−": "−+" }
    for (let nag = 14; nag <= 139; nag += 2) {
        const white = nagGlyph(nag)
        const black = nagGlyph(nag + 1)
        assert.match(white.meaning, /^White /, `$${nag}`)
        assert.equal(black.meaning, white.meaning.replace(/^White /, "Black "), `$${nag + 1}`)
        assert.equal(black.sign, turned[white.sign] ?? white.sign, `$${nag + 1}`)
    }
    assert.deepEqual(nagGlyph(147), { sign: "$147", meaning: "annotation $147" })
})
