// The board editor's position (web/chess/editor.mjs): a FEN read into it
// and written back, its fields refused in words, the castling rights and
// en passant squares a board allows, pieces put and erased, and the
// positions Done refuses (Game.checkFen) with what is wrong.
import { test } from "node:test"
import assert from "node:assert/strict"
import {
    PIECES, emptySetup, epSquares, fenOfSetup, possibleCastling, putPiece, readSetup, squareIndex, squareName,
    startSetup, withCastling, withEp, withTurn,
} from "../../web/chess/editor.mjs"
import { Game } from "../../web/chess/game.mjs"

const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
const boardOf = (fen) => readSetup(fen).setup.board
const setupOf = (fen) => {
    const read = readSetup(fen)
    assert.equal(read.ok, true, `${fen}: ${read.error}`)
    return read.setup
}

test("a FEN is read into the editor and written back, fields left out filled in", () => {
    const cases = [
        // [FEN typed, the editor's FEN]
        [START, START],
        ["r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"],
        // A board under construction: no kings, nothing at all.
        ["8/8/8/8/8/8/8/8 w - - 0 1", "8/8/8/8/8/8/8/8 w - - 0 1"],
        ["8/8/8/8/8/8/8/2Q5 b - - 12 40", "8/8/8/8/8/8/8/2Q5 b - - 12 40"],
        ["r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1"],
        ["  4k3/8/8/8/8/8/8/4K2R  ", "4k3/8/8/8/8/8/8/4K2R w K - 0 1"],
        ["r3k3/8/8/8/8/8/8/R3K2R b", "r3k3/8/8/8/8/8/8/R3K2R b KQq - 0 1"],
        ["4k3/8/8/8/8/8/8/R3K2R w Q", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1"],
        ["4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2"],
    ]
    for (const [typed, fen] of cases) {
        const read = readSetup(typed)
        assert.deepEqual([read.ok, read.notice], [true, null], typed)
        assert.equal(fenOfSetup(read.setup), fen, typed)
    }
    assert.equal(fenOfSetup(startSetup()), START)
    assert.equal(fenOfSetup(emptySetup()), "8/8/8/8/8/8/8/8 w - - 0 1")
    assert.deepEqual(emptySetup().board, new Array(64).fill(null))
    // The board's squares: a1 first, h8 last, pieces by colour and letter.
    const board = boardOf(START)
    assert.deepEqual([board[0], board[4], board[6], board[12], board[59], board[63], board[32]], ["wR", "wK", "wN", "wP", "bQ", "bR", null])
})

test("a bad field of a typed FEN is refused with what is wrong with it", () => {
    const cases = [
        ["", "the text is empty"],
        ["   ", "the text is empty"],
        ["8/8/8/8/8/8/8 w - - 0 1", "the board part is not 8 ranks of 8 squares"],
        ["9/8/8/8/8/8/8/8 w - - 0 1", "the board part is not 8 ranks of 8 squares"],
        ["rnbqkbnr/ppppXppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "the board part is not 8 ranks of 8 squares"],
        [`${START.split(" ")[0]} x KQkq - 0 1`, "the side to move is neither w nor b"],
        [`${START.split(" ")[0]} w KX - 0 1`, "the castling field is not castling rights"],
        [`${START.split(" ")[0]} w KQkq e9 0 1`, "the en passant field is not a square"],
        [`${START.split(" ")[0]} w KQkq - x 1`, "the halfmove clock is not a number"],
        [`${START.split(" ")[0]} w KQkq - 0 y`, "the move number is not a number"],
        [`${START} 7`, "it has too many fields"],
    ]
    for (const [fen, reason] of cases) assert.deepEqual(readSetup(fen), { ok: false, error: `Invalid FEN: ${reason}` }, fen)
})

test("castling rights and an en passant square a typed board does not allow are dropped, with a notice", () => {
    const cases = [
        // [FEN typed, the editor's FEN, the notice]
        ["4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
            "castling rights KQkq became -: a right needs its king and rook at home"],
        ["r3k3/8/8/8/8/8/8/4K2R b KQkq - 0 1", "r3k3/8/8/8/8/8/8/4K2R b Kq - 0 1",
            "castling rights KQkq became Kq: a right needs its king and rook at home"],
        // Rights by a rook's file are no rights of standard chess.
        ["1r2k3/8/8/8/8/8/8/1R2K3 w Bb - 0 1", "1r2k3/8/8/8/8/8/8/1R2K3 w - - 0 1",
            "castling rights Bb became -: a right needs its king and rook at home"],
        // No pawn beside the one that went two squares.
        ["4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3p4/8/8/8/4K3 w - - 0 1",
            "the en passant square d6 was dropped: no pawn has just gone two squares past it with one of the side to move beside it"],
        // A square for the other side to move.
        ["4k3/8/8/8/3Pp3/8/8/4K3 w - d3 0 1", "4k3/8/8/8/3Pp3/8/8/4K3 w - - 0 1",
            "the en passant square d3 was dropped: no pawn has just gone two squares past it with one of the side to move beside it"],
        ["4K3/8/8/8/8/8/8/4k2r w Kk e4 0 1", "4K3/8/8/8/8/8/8/4k2r w - - 0 1",
            "castling rights Kk became -: a right needs its king and rook at home; the en passant square e4 was dropped: no pawn has just gone two squares past it with one of the side to move beside it"],
    ]
    for (const [typed, fen, notice] of cases) {
        const read = readSetup(typed)
        assert.equal(read.ok, true, typed)
        assert.deepEqual([fenOfSetup(read.setup), read.notice], [fen, notice], typed)
    }
})

test("the castling rights a board allows: each king and rook on its start square", () => {
    const cases = [
        ["r3k2r/8/8/8/8/8/8/R3K2R", "KQkq"],
        ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq"],
        ["4k3/8/8/8/8/8/8/R3K2R", "KQ"],
        ["r3k3/8/8/8/8/8/8/4K2R", "Kq"],
        ["4k2r/8/8/8/8/8/8/R3K3", "Qk"],
        // A king off its square, a rook of the other side, a queen in the corner.
        ["r3k2r/8/8/8/8/8/8/R4K1R", "kq"],
        ["4k3/8/8/8/8/8/8/r3K2Q", ""],
        ["R3k2R/8/8/8/8/8/8/4K3", ""],
        ["8/8/8/8/8/8/8/8", ""],
    ]
    for (const [placement, rights] of cases) assert.equal(possibleCastling(boardOf(placement)), rights, placement)
})

test("the en passant squares that make sense for the side to move", () => {
    const cases = [
        // [placement, side to move, the squares]
        ["4k3/8/8/3pP3/8/8/8/4K3", "w", ["d6"]],
        ["4k3/8/8/3pP3/8/8/8/4K3", "b", []],
        ["4k3/8/8/2PpP3/8/8/8/4K3", "w", ["d6"]],
        ["4k3/8/8/PpP1pP2/8/8/8/4K3", "w", ["b6", "e6"]],
        // On the edge files, one neighbour only.
        ["4k3/8/8/pP4Pp/8/8/8/4K3", "w", ["a6", "h6"]],
        ["4k3/8/8/8/pP4Pp/8/8/4K3", "b", ["b3", "g3"]],
        // The square crossed or the one left is taken, the neighbour is not a pawn of the side to move.
        ["4k3/8/3n4/3pP3/8/8/8/4K3", "w", []],
        ["4k3/3n4/8/3pP3/8/8/8/4K3", "w", []],
        ["4k3/8/8/3pp3/8/8/8/4K3", "w", []],
        ["4k3/8/8/3pB3/8/8/8/4K3", "w", []],
        ["4k3/8/8/3P4/8/8/8/4K3", "w", []],
        // The files wrap nowhere: h5 is no neighbour of a4.
        ["4k3/8/8/7P/p7/8/8/4K3", "b", []],
        ["4k3/8/8/p6P/8/8/8/4K3", "w", []],
        ["4k3/8/8/p7/7P/8/8/4K3", "w", []],
        ["4k3/8/P7/7p/8/8/8/4K3", "w", []],
        ["4k3/8/p7/7P/8/8/8/4K3", "w", []],
        ["4k3/8/8/8/7p/P7/8/4K3", "b", []],
    ]
    for (const [placement, turn, squares] of cases) assert.deepEqual(epSquares(boardOf(placement), turn), squares, `${placement} ${turn}`)
})

test("pieces are put, replaced and erased, and rights the board no longer allows go with them", () => {
    let setup = emptySetup()
    for (const [square, piece] of [["e1", "wK"], ["e8", "bK"], ["h1", "wR"], ["a8", "bR"], ["e2", "wP"], ["e2", "wQ"]]) setup = putPiece(setup, square, piece)
    assert.equal(fenOfSetup(setup), "r3k3/8/8/8/8/8/4Q3/4K2R w - - 0 1")
    setup = withCastling(withCastling(setup, "K", true), "q", true)
    // Rights the board does not allow stay off.
    setup = withCastling(withCastling(setup, "Q", true), "k", true)
    assert.equal(setup.castling, "Kq")
    setup = withCastling(setup, "K", false)
    assert.equal(setup.castling, "q")
    setup = withCastling(setup, "K", true)
    // Erasing the rook or moving the king away drops the right.
    const before = setup
    setup = putPiece(setup, "h1", null)
    assert.equal(fenOfSetup(setup), "r3k3/8/8/8/8/8/4Q3/4K3 w q - 0 1")
    assert.equal(fenOfSetup(before), "r3k3/8/8/8/8/8/4Q3/4K2R w Kq - 0 1", "the position before is left as it was")
    setup = putPiece(setup, "e8", null)
    assert.equal(setup.castling, "")
    // A square or a piece that is none changes nothing.
    for (const [square, piece] of [["i1", "wK"], ["e0", null], ["e4", "wX"], ["e4", "K"], ["e4", undefined]]) {
        assert.equal(putPiece(setup, square, piece), setup, `${square} ${piece}`)
    }
    // Every piece of the palette can be put, on the corners too.
    for (const [code] of PIECES) assert.equal(putPiece(emptySetup(), "d4", code).board[27], code, code)
    assert.equal(fenOfSetup(putPiece(putPiece(emptySetup(), "a1", "wN"), "h8", "bB")), "7b/8/8/8/8/8/8/N7 w - - 0 1")
    assert.deepEqual(PIECES, [
        ["wK", "White king"], ["wQ", "White queen"], ["wR", "White rook"], ["wB", "White bishop"], ["wN", "White knight"], ["wP", "White pawn"],
        ["bK", "Black king"], ["bQ", "Black queen"], ["bR", "Black rook"], ["bB", "Black bishop"], ["bN", "Black knight"], ["bP", "Black pawn"],
    ])
    // A right cleared leaves the others as they were.
    const all = setupOf("r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1")
    assert.deepEqual([withCastling(all, "K", false).castling, withCastling(all, "q", false).castling, withCastling(all, "k", true).castling], ["q", "K", "Kkq"])
})

test("the en passant square is one of those that make sense, and goes when they change", () => {
    let setup = setupOf("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1")
    assert.equal(withEp(setup, "e3").ep, "-")
    assert.equal(withEp(setup, "d5").ep, "-")
    setup = withEp(setup, "d6")
    assert.equal(fenOfSetup(setup), "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1")
    assert.equal(withEp(setup, "-").ep, "-")
    assert.equal(withTurn(setup, "b").ep, "-", "the other side to move")
    assert.equal(putPiece(setup, "e5", null).ep, "-", "the pawn that could take is gone")
    assert.equal(putPiece(setup, "d7", "bN").ep, "-", "the square the pawn left is taken")
    assert.equal(withTurn(setup, "x"), setup)
    assert.equal(withTurn(withTurn(setup, "b"), "w").turn, "w")
    assert.equal(fenOfSetup(withTurn(setup, "b")), "4k3/8/8/3pP3/8/8/8/4K3 b - - 0 1")
})

test("square names and numbers", () => {
    const cases = [["a1", 0], ["h1", 7], ["a2", 8], ["e4", 28], ["h8", 63]]
    for (const [name, index] of cases) assert.deepEqual([squareIndex(name), squareName(index)], [index, name])
    for (const bad of ["i1", "a9", "a0", "e44", "xe4", "", "E4"]) assert.equal(squareIndex(bad), -1, bad)
})

test("Done refuses a position no game can reach, with what is wrong, and takes one that is", () => {
    const cases = [
        // [editor's FEN, the reason]
        ["8/8/8/8/8/8/8/8 w - - 0 1", "the board is empty"],
        ["8/8/8/8/8/8/8/4K3 w - - 0 1", "each side needs exactly one king (one white king and one black king): White has 1, Black has 0"],
        ["4k3/8/8/8/8/8/8/3KK3 w - - 0 1", "each side needs exactly one king (one white king and one black king): White has 2, Black has 1"],
        ["3Pk3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on the first or last rank"],
        ["4k3/8/8/8/8/8/8/p3K3 w - - 0 1", "a pawn stands on the first or last rank"],
        ["4k3/8/8/8/8/8/8/4K2r b - - 0 1", "the side not to move is in check"],
        // Two queens and eight pawns: more than promotions give.
        ["4k3/8/8/8/8/8/PPPPPPPP/2QQK3 w - - 0 1", "White has more pieces than promotions could give"],
        // 33 pieces: the start and a queen more.
        ["rnbqkbnr/pppppppp/8/8/3q4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Black has more pieces than promotions could give"],
    ]
    for (const [fen, reason] of cases) {
        const check = Game.checkFen(fenOfSetup(setupOf(fen)))
        assert.deepEqual([check.ok, check.reason], [false, reason], fen)
    }
    const check = Game.checkFen(fenOfSetup(setupOf("r3k3/8/8/8/8/8/4P3/4K2R b Kq - 0 1")))
    assert.deepEqual([check.ok, check.fen, check.notice], [true, "r3k3/8/8/8/8/8/4P3/4K2R b Kq - 0 1", null])
})
