// Reading the engine's output for the page (web/engine/uci.mjs, web/chess/display.mjs): info lines as the
// engine writes them, and scores turned to White's side.
import { test } from "node:test"
import assert from "node:assert/strict"
import { parseBestmove, parseInfo, parseOption } from "../../web/engine/uci.mjs"
import { formatScore, pvToSan, whiteScore } from "../../web/chess/display.mjs"

test("info lines are read in the engine's spacing", () => {
    const cases = [
        ["info  nps 123456 depth 7 seldepth 9 score cp 31 nodes 40000 pv e2e4 e7e5 ",
            { nps: 123456, depth: 7, seldepth: 9, score: { cp: 31 }, nodes: 40000, pv: ["e2e4", "e7e5"] }],
        ["info  nps 5 depth 3 seldepth 3 score mate -3 nodes 9 time 12 pv h1h8 ",
            { nps: 5, depth: 3, seldepth: 3, score: { mate: -3 }, nodes: 9, time: 12, pv: ["h1h8"] }],
        ["info  nps 0 depth 1 seldepth 0 score mate 0 nodes 0 pv ",
            { nps: 0, depth: 1, seldepth: 0, score: { mate: 0 }, nodes: 0, pv: [] }],
        ["info depth 9 currmove g1f3 currmovenumber 4", null],
        ["info string hello pv e2e4", null],
        ["bestmove e2e4", null],
    ]
    for (const [line, expected] of cases) {
        const got = parseInfo(line)
        if (expected === null) assert.equal(got, null, line)
        else for (const [k, v] of Object.entries(expected)) assert.deepEqual(got[k], v, `${k} of ${line}`)
    }
})

test("bestmove is read with or without a trailing blank", () => {
    assert.equal(parseBestmove("bestmove e7e8q"), "e7e8q")
    assert.equal(parseBestmove("bestmove 0000 "), "0000")
    assert.equal(parseBestmove("info depth 1"), null)
})

test("option lines are read with their names, types and ranges", () => {
    const cases = [
        ["option name Hash type spin default 1 min 1 max 1024", { name: "Hash", type: "spin", default: 1, min: 1, max: 1024 }],
        ["option name Move Overhead type spin default 10 min 0 max 5000", { name: "Move Overhead", type: "spin", default: 10, min: 0, max: 5000 }],
        ["option name Clock Manager type check default false", { name: "Clock Manager", type: "check", default: false }],
        ["option name Ponder type check default true ", { name: "Ponder", type: "check", default: true }],
        ["option name Book File type string default book.bin", { name: "Book File", type: "string", default: "book.bin" }],
        ["id name Vorel", null],
        ["uciok ", null],
    ]
    for (const [line, expected] of cases) assert.deepEqual(parseOption(line), expected, line)
})

test("scores are shown in pawns or mates from White's side", () => {
    const cases = [
        // [engine score, side to move, shown]
        [{ cp: 31 }, "w", "+0.31"],
        [{ cp: 31 }, "b", "-0.31"],
        [{ cp: -120 }, "w", "-1.20"],
        [{ cp: -120 }, "b", "+1.20"],
        [{ cp: 0 }, "b", "0.00"],
        [{ cp: 5 }, "w", "+0.05"],
        [{ mate: 2 }, "w", "#2"],
        [{ mate: 2 }, "b", "#-2"],
        [{ mate: -3 }, "w", "#-3"],
        [{ mate: -3 }, "b", "#3"],
    ]
    for (const [score, side, shown] of cases) {
        assert.equal(formatScore(whiteScore(score, side)), shown, `${JSON.stringify(score)} with ${side} to move`)
    }
})

test("a principal variation is written in SAN with move numbers", () => {
    const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    assert.equal(pvToSan(start, ["e2e4", "e7e5", "g1f3"]), "1. e4 e5 2. Nf3")
    const black = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"
    assert.equal(pvToSan(black, ["e7e5", "g1f3"]), "1… e5 2. Nf3")
    assert.equal(pvToSan("7k/P7/8/8/8/8/8/K7 w - - 0 1", ["a7a8n"]), "1. a8=N")
    // An illegal move ends the line.
    assert.equal(pvToSan(start, ["e2e4", "e2e4", "g1f3"]), "1. e4")
})
