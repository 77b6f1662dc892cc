// The words a screen reader speaks for the board: square names from a FEN,
// a piece picked up with its targets, every kind of move from its SAN, and
// the end of a game.
import { test } from "node:test"
import assert from "node:assert/strict"
import { moveWords, pickUpWords, pieceWords, piecesOfFen, resultWords, squareWords } from "../../web/page/speech.mjs"

const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

test("the pieces of a FEN by square, and each square's name", () => {
    const start = piecesOfFen(START)
    assert.equal(Object.keys(start).length, 32)
    assert.deepEqual([start.a1, start.e1, start.d8, start.g8, start.h2, start.c7], ["wr", "wk", "bq", "bn", "wp", "bp"])
    assert.equal(start.e4, undefined)
    // Gaps of every length, and the last file of a row.
    assert.deepEqual(piecesOfFen("7k/8/8/3pP3/8/8/8/K6R b - - 0 1"), { h8: "bk", d5: "bp", e5: "wp", a1: "wk", h1: "wr" })
    assert.deepEqual(piecesOfFen("1k6/8/8/8/8/8/8/R1K5 w - - 0 1"), { b8: "bk", a1: "wr", c1: "wk" })
    const cases = [
        ["e4", "wn", [], "e4, white knight"],
        ["e4", undefined, [], "e4, empty"],
        ["d8", "bq", [], "d8, black queen"],
        ["a1", "wr", ["picked up"], "a1, white rook, picked up"],
        ["e5", "bp", ["last move"], "e5, black pawn, last move"],
        ["h1", "bk", ["picked up", "last move"], "h1, black king, picked up, last move"],
        ["c3", "wb", [], "c3, white bishop"],
        ["f6", null, ["last move"], "f6, empty, last move"],
    ]
    for (const [square, piece, notes, want] of cases) assert.equal(squareWords(square, piece, notes), want)
    assert.equal(squareWords("b2", "wp"), "b2, white pawn")
    assert.equal(pieceWords(""), "")
})

test("a piece picked up says where it may go, while that is short", () => {
    const cases = [
        [["g1", "wn", ["f3", "h3"]], "picked up white knight on g1, to f3 or h3"],
        [["e7", "bp", ["e6"]], "picked up black pawn on e7, to e6"],
        [["d1", "wq", ["d2", "d3", "d4"]], "picked up white queen on d1, to d2, d3 or d4"],
        [["a1", "wr", ["a2", "a3", "a4", "a5"]], "picked up white rook on a1, to a2, a3, a4 or a5"],
        [["d4", "bq", ["a1", "b2", "c3", "e5", "f6"]], "picked up black queen on d4, 5 squares to go to"],
        [["e1", "wk", []], "picked up white king on e1"],
    ]
    for (const [[square, piece, targets], want] of cases) assert.equal(pickUpWords(square, piece, targets), want)
})

test("each kind of move in words, for either side", () => {
    const cases = [
        [{ san: "e4", color: "w" }, {}, "White: pawn e4"],
        [{ san: "Nf3", color: "w" }, {}, "White: knight f3"],
        [{ san: "exd5+", color: "b" }, {}, "Black: pawn from e takes d5, check"],
        [{ san: "exd6", color: "w" }, { enPassant: true }, "White: pawn from e takes d6 en passant"],
        [{ san: "Nbd2", color: "w" }, {}, "White: knight from b to d2"],
        [{ san: "R1xa3", color: "b" }, {}, "Black: rook from 1 takes a3"],
        [{ san: "Qh4xe1#", color: "b" }, {}, "Black: queen from h4 takes e1, checkmate"],
        [{ san: "Bxc6", color: "w" }, { enPassant: true }, "White: bishop takes c6"],
        [{ san: "Kxf2", color: "b" }, {}, "Black: king takes f2"],
        [{ san: "O-O", color: "w" }, {}, "White: castles king side"],
        [{ san: "O-O-O+", color: "b" }, {}, "Black: castles queen side, check"],
        [{ san: "0-0", color: "b" }, {}, "Black: castles king side"],
        [{ san: "e8=Q#", color: "w" }, {}, "White: pawn e8, promotes to queen, checkmate"],
        [{ san: "gxf1=N+", color: "b" }, {}, "Black: pawn from g takes f1, promotes to knight, check"],
        [{ san: "a8=R", color: "w" }, {}, "White: pawn a8, promotes to rook"],
        [{ san: "b1=B", color: "b" }, {}, "Black: pawn b1, promotes to bishop"],
        [{ san: "Nf3!?", color: "w" }, {}, "White: knight f3"],
        [{ san: "e8Q", color: "w" }, {}, "White: pawn e8, promotes to queen"],
        // A text that is no SAN is spoken as it is written.
        [{ san: "--", color: "w" }, {}, "White: --"],
        [{ san: "Pe4", color: "w" }, {}, "White: Pe4"],
        [{ san: "Nf3z", color: "b" }, {}, "Black: Nf3z"],
    ]
    for (const [move, options, want] of cases) assert.equal(moveWords(move, options), want, move.san)
    assert.equal(moveWords({ san: "d4", color: "w" }), "White: pawn d4", "no options")
})

test("the end of a game in words", () => {
    const cases = [
        [{ text: "1-0", reason: "Black is checkmated" }, "Game over: White wins. Black is checkmated."],
        [{ text: "0-1", reason: "White lost on time" }, "Game over: Black wins. White lost on time."],
        [{ text: "1/2-1/2", reason: "Stalemate" }, "Game over: Draw. Stalemate."],
        [{ text: "1-0", reason: "" }, "Game over: White wins."],
        [{ text: "*", reason: "Unknown" }, "Game over: *. Unknown."],
    ]
    for (const [result, want] of cases) assert.equal(resultWords(result), want)
})
