// Reading a FEN for the engine (web/chess/fen.mjs), as the page's FEN box
// and the npm package's checkedFen take it: the FEN kept, what the notice
// says was completed or dropped, the castling rights dropped by letter,
// and the reason a FEN is refused, each in the words the user reads.
import { test } from "node:test"
import assert from "node:assert/strict"
import { readFen } from "../../web/chess/fen.mjs"

const KINGS = "4k3/8/8/8/8/8/8/4K3"

test("a FEN of fewer fields is completed, and the notice names each field filled in", () => {
    const cases = [
        // [FEN, the FEN taken, the notice]
        ["4k3/8/8/8/8/8/8/5K1R", "4k3/8/8/8/8/8/8/5K1R w - - 0 1",
            "the FEN was completed (White to move, castling where king and rook stand at home, no en passant square, move counters)"],
        ["r3k2r/8/8/8/8/8/8/R3K2R b", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
            "the FEN was completed (castling where king and rook stand at home, no en passant square, move counters)"],
        ["4k3/8/8/8/8/8/8/4K2R w K", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "the FEN was completed (no en passant square, move counters)"],
        ["4k3/8/8/8/8/8/8/4K2R w K -", "4k3/8/8/8/8/8/8/4K2R w K - 0 1", "the FEN was completed (move counters)"],
        ["4k3/8/8/8/8/8/8/4K2R w K - 3", "4k3/8/8/8/8/8/8/4K2R w K - 3 1", "the FEN was completed (move counters)"],
        ["  4k3/8/8/8/8/8/8/4K2R \t w  K -  7   40 \n", "4k3/8/8/8/8/8/8/4K2R w K - 7 40", null],
    ]
    for (const [fen, taken, notice] of cases) {
        const read = readFen(fen)
        assert.equal(read.ok, true, `${fen}: ${read.error}`)
        assert.deepEqual([read.fen, read.notice, read.castlingDropped], [taken, notice, ""], fen)
    }
})

test("castling rights the engine cannot use are dropped and named, each by its letter", () => {
    const cases = [
        // [FEN, the FEN taken, castlingDropped, the notice]
        ["r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "", null],
        ["r3k2r/8/8/8/8/8/8/R3K2R w kqKQ - 0 1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "", null],
        // Each corner without its rook: the letters in the FEN's order.
        ["4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", "KQkq",
            "castling rights KQkq became -: a right needs its king and rook at home"],
        ["r3k3/8/8/8/8/8/3Q4/4K3 w KQq - 0 1", "r3k3/8/8/8/8/8/3Q4/4K3 w q - 0 1", "KQ",
            "castling rights KQq became q: a right needs its king and rook at home"],
        ["4k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", "4k2r/8/8/8/8/8/8/R3K3 w Qk - 0 1", "Kq",
            "castling rights KQkq became Qk: a right needs its king and rook at home"],
        // A piece in the corner that is not the side's rook.
        ["4k3/8/8/8/8/8/8/4K2r w K - 0 1", "4k3/8/8/8/8/8/8/4K2r w - - 0 1", "K",
            "castling rights K became -: a right needs its king and rook at home"],
        ["4k3/8/8/8/8/8/8/4K2B w K - 0 1", "4k3/8/8/8/8/8/8/4K2B w - - 0 1", "K",
            "castling rights K became -: a right needs its king and rook at home"],
        // The king off e1: its rights go, though its rook stands in the corner.
        ["4k3/8/8/8/8/8/8/5K1R w K - 0 1", "4k3/8/8/8/8/8/8/5K1R w - - 0 1", "K",
            "castling rights K became -: a right needs its king and rook at home"],
        // Completed and a right dropped: both said, in that order.
        ["4k3/8/8/8/8/8/8/5K1R w K", "4k3/8/8/8/8/8/8/5K1R w - - 0 1", "K",
            "the FEN was completed (no en passant square, move counters); castling rights K became -: a right needs its king and rook at home"],
        // The king beside its rook, with the other king or another piece on
        // e1: a right chessops would keep (as Chess960 castling).
        ["8/8/8/8/8/8/8/4k1KR w K - 0 1", "8/8/8/8/8/8/8/4k1KR w - - 0 1", "K",
            "castling rights K became -: a right needs its king and rook at home"],
        ["k7/8/8/8/8/8/8/4Q1KR w K - 0 1", "k7/8/8/8/8/8/8/4Q1KR w - - 0 1", "K",
            "castling rights K became -: a right needs its king and rook at home"],
        // Rights by a rook's file (as Chess960 writes them): named by square.
        ["1r2k3/8/8/8/8/8/8/1R2K3 w Bb - 0 1", "1r2k3/8/8/8/8/8/8/1R2K3 w - - 0 1", "b1b8",
            "castling rights Bb became -: a right needs its king and rook at home"],
        ["1r2k2r/8/8/8/8/8/8/1R2K2R w KBkb - 0 1", "1r2k2r/8/8/8/8/8/8/1R2K2R w Kk - 0 1", "b1b8",
            "castling rights KBkb became Kk: a right needs its king and rook at home"],
    ]
    for (const [fen, taken, dropped, notice] of cases) {
        const read = readFen(fen)
        assert.equal(read.ok, true, `${fen}: ${read.error}`)
        assert.deepEqual([read.fen, read.castlingDropped, read.notice], [taken, dropped, notice], fen)
    }
})

test("an en passant square for the side not to move is dropped, and the notice says who would have to move", () => {
    const cases = [
        [`${KINGS} w - e3 0 1`, "the en passant square e3 was dropped: it needs Black to move"],
        [`${KINGS} b - e6 0 1`, "the en passant square e6 was dropped: it needs White to move"],
        // The right side to move but no pawn to take: chessops drops it quietly.
        [`${KINGS} b - e3 0 1`, null],
        [`${KINGS} w - d6 0 1`, null],
        ["4k3/8/8/8/8/8/8/4K3 w KQ e3 0 1", "castling rights KQ became -: a right needs its king and rook at home; the en passant square e3 was dropped: it needs Black to move"],
    ]
    for (const [fen, notice] of cases) {
        const read = readFen(fen)
        assert.equal(read.ok, true, fen)
        assert.equal(read.fen.split(" ")[3], "-", fen)
        assert.equal(read.notice, notice, fen)
    }
})

test("a FEN that is refused says why, in the reason and in the error", () => {
    const cases = [
        ["", "the text is empty"],
        [" \n\t ", "the text is empty"],
        [`${KINGS} w - - 0 1 9`, "it has too many fields"],
        ["8/8/8 w - - 0 1", "the board part is not 8 ranks of 8 squares"],
        [`${KINGS}/8 w - - 0 1`, "the board part is not 8 ranks of 8 squares"],
        [`${KINGS} x - - 0 1`, "the side to move is neither w nor b"],
        [`${KINGS} w KQxz - 0 1`, "the castling field is not castling rights"],
        [`${KINGS} w - z9 0 1`, "the en passant field is not a square"],
        [`${KINGS} w - - x 1`, "the halfmove clock is not a number"],
        [`${KINGS} w - - 0 y`, "the move number is not a number"],
        ["8/8/8/8/8/8/8/8 w - - 0 1", "the board is empty"],
        ["KK6/8/8/8/8/8/8/8 w - - 0 1", "each side needs exactly one king (one white king and one black king): White has 2, Black has 0"],
        ["4k3/8/8/8/8/8/8/8 w - - 0 1", "each side needs exactly one king (one white king and one black king): White has 0, Black has 1"],
        ["k7/8/8/8/8/8/8/R6K w - - 0 1", "the side not to move is in check"],
        ["P6k/8/8/8/8/8/8/K7 w - - 0 1", "a pawn stands on the first or last rank"],
    ]
    for (const [fen, reason] of cases) {
        assert.deepEqual(readFen(fen), { ok: false, error: `Invalid FEN: ${reason}`, reason }, JSON.stringify(fen))
    }
})

test("more of a piece than the side's pawns could have become is refused; as many is taken", () => {
    const cases = [
        // [FEN, refused with the side named, or null: taken]
        ["4k3/8/8/8/8/8/PPPPPPPP/QQ2K3 w - - 0 1", "White"],
        ["4k3/8/8/8/8/8/PPPPPPPP/RRR1K3 w - - 0 1", "White"],
        ["4k3/8/8/8/8/8/PPPPPPPP/BBB1K3 w - - 0 1", "White"],
        ["4k3/8/8/8/8/8/PPPPPPPP/NNN1K3 w - - 0 1", "White"],
        ["4kqqq/pppppppp/8/8/8/8/8/4K3 w - - 0 1", "Black"],
        ["3rkrr1/pppppppp/8/8/8/8/8/4K3 w - - 0 1", "Black"],
        // One pawn fewer makes room for one piece more, of any kind.
        ["4k3/8/8/8/8/8/PPPPPPP1/QQ2K3 w - - 0 1", null],
        ["4k3/8/8/8/8/8/PPPPPPP1/RRR1K3 w - - 0 1", null],
        ["4k3/8/8/8/8/8/PPPPPPP1/BBB1K3 w - - 0 1", null],
        ["4k3/8/8/8/8/8/PPPPPPP1/NNN1K3 w - - 0 1", null],
        ["4kqq1/ppppppp1/8/8/8/8/8/4K3 w - - 0 1", null],
        // Two of each of rook, bishop and knight and one queen are the start's.
        ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", null],
        // Nine queens (the start's and eight promoted) and no pawn are taken.
        ["k7/8/8/8/8/1QQQQQQQ/8/QQ5K b - - 0 1", null],
        ["k7/8/8/8/8/QQQQQQQQ/8/QQ5K b - - 0 1", "White"],
    ]
    for (const [fen, side] of cases) {
        const read = readFen(fen)
        if (side) assert.equal(read.reason, `${side} has more pieces than promotions could give`, fen)
        else assert.equal(read.ok, true, `${fen}: ${read.error}`)
    }
})
