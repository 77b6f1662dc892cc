// A move typed into the page's move box: SAN or coordinates, read in a
// position into the move it names, or refused with the reason in words.
import { test } from "node:test"
import assert from "node:assert/strict"
import { readFen } from "../../web/chess/fen.mjs"
import { readMoveText } from "../../web/chess/move-text.mjs"

const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
// White: castling both ways, knights on b3 and f3 (both reach d2), a pawn
// on e4 that takes on d5, a pawn on a7 that promotes (also by taking b8).
const OPEN = "1n2k2r/P4ppp/8/3p4/4P3/1N3N2/8/R3K2R w KQk - 0 1"
// Black to move, in check from the queen on e2: no castling.
const CHECKED = "r3k2r/8/8/8/8/8/4Q3/4K3 b kq - 0 1"
// White: knights on b1, b3 and f3 all reach d2; rooks on a1 and a4 both
// reach a3; the knight on b3 also reaches c1.
const CROWDED = "4k3/8/8/8/R7/1N3N2/8/RN2K3 w - - 0 1"
// Black to move, a pawn on b2 that promotes on b1 or by taking a1.
const BLACK_PAWN = "4k3/8/8/8/8/8/1p6/N3K3 b - - 0 1"
const pos = (fen) => readFen(fen).pos

test("a typed move is read as the move it names", () => {
    const cases = [
        [START, "Nf3", "g1f3", "Nf3"],
        [START, "g1f3", "g1f3", "Nf3"],
        [START, "e4", "e2e4", "e4"],
        [START, "e2-e4", "e2e4", "e4"],
        [START, "nf3", "g1f3", "Nf3"],
        [START, "  Nf3  ", "g1f3", "Nf3"],
        [START, "  Nf3           ", "g1f3", "Nf3"],
        [OPEN, "exd5", "e4d5", "exd5"],
        [OPEN, "O-O", "e1g1", "O-O"],
        [OPEN, "0-0", "e1g1", "O-O"],
        [OPEN, "o-o", "e1g1", "O-O"],
        [OPEN, "O-O-O", "e1c1", "O-O-O"],
        [OPEN, "0-0-0", "e1c1", "O-O-O"],
        [OPEN, "e1g1", "e1g1", "O-O"],
        [OPEN, "a8=Q", "a7a8q", "a8=Q"],
        [OPEN, "a8=Q+", "a7a8q", "a8=Q"],
        [OPEN, "a8N", "a7a8n", "a8=N"],
        [OPEN, "a8=b", "a7a8b", "a8=B"],
        [BLACK_PAWN, "b1=n", "b2b1n", "b1=N"],
        [OPEN, "axb8=R", "a7b8r", "axb8=R+"],
        [OPEN, "a7a8q", "a7a8q", "a8=Q"],
        [OPEN, "a7b8N", "a7b8n", "axb8=N"],
        [OPEN, "Nbd2", "b3d2", "Nbd2"],
        [OPEN, "Nfd2!?", "f3d2", "Nfd2"],
        [OPEN, "Nb3d2", "b3d2", "Nbd2"],
        [CHECKED, "Kd8", "e8d8", "Kd8"],
        [CHECKED, "Qe2#", null, null],
    ]
    for (const [fen, text, uci, san] of cases) {
        const read = readMoveText(pos(fen), text)
        if (uci === null) {
            assert.equal(read.ok, false, text)
            continue
        }
        assert.equal(read.ok, true, `${text}: ${read.error}`)
        assert.equal(read.uci, uci, text)
        assert.equal(read.san, san, text)
        assert.deepEqual(read.move, { from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }, text)
    }
})

test("a text that is no legal move here is refused with the reason", () => {
    const cases = [
        [OPEN, "Nd2", /^Nbd2 or Nfd2\?$/],
        [START, "Nd4", /^no knight can reach d4$/],
        [START, "Ke2", /^no king can reach e2$/],
        [START, "Bc4", /^no bishop can reach c4$/],
        [START, "Qh5", /^no queen can reach h5$/],
        [OPEN, "d5", /^d5 is not legal here: exd5\?$/],
        [OPEN, "Rb2", /^no rook can reach b2$/],
        [OPEN, "Nc3d2", /^Nc3d2 is not legal here: Nbd2 or Nfd2\?$/],
        [CROWDED, "Nd2", /^N1d2, Nb3d2 or Nfd2\?$/],
        [CROWDED, "R7a3", /^R7a3 is not legal here: R1a3 or R4a3\?$/],
        [OPEN, "N1c1", /^N1c1 is not legal here: Nc1\?$/],
        // The pawn that can get there, named with its promotion (a queen
        // unless told) and without the check mark.
        [OPEN, "b8", /^b8 is not legal here: axb8=Q\?$/],
        [OPEN, "b8=R", /^b8=R is not legal here: axb8=R\?$/],
        [OPEN, "b8N", /^b8N is not legal here: axb8=N\?$/],
        [OPEN, "b8=B", /^b8=B is not legal here: axb8=B\?$/],
        [BLACK_PAWN, "a1", /^a1 is not legal here: bxa1=Q\?$/],
        [CHECKED, "O-O", /^castling is not legal here$/],
        [CHECKED, "0-0-0", /^castling is not legal here$/],
        [START, "O-O", /^castling is not legal here$/],
        [OPEN, "a8", /say what the pawn becomes: a8=Q, a8=R, a8=B, a8=N/],
        [BLACK_PAWN, "b1", /^say what the pawn becomes: b1=Q, b1=R, b1=B, b1=N$/],
        [OPEN, "a7a8", /^say what the pawn becomes: a7a8q, a7a8r, a7a8b, a7a8n$/],
        [START, "e4=Q", /^only a pawn reaching the last rank is promoted: e4$/],
        [CROWDED, "R1a3=Q", /^only a pawn reaching the last rank is promoted: R1a3$/],
        [OPEN, "Nc1=Q", /^only a pawn reaching the last rank is promoted: Nc1$/],
        [START, "e2e4q", /^only a pawn reaching the last rank is promoted: e2e4$/],
        [START, "g1f3q", /^only a pawn reaching the last rank is promoted: g1f3$/],
        [START, "e2e5q", /^the pawn on e2 cannot go to e5 here$/],
        [OPEN, "a8=K", /a pawn becomes a queen, a rook, a bishop or a knight/],
        [START, "e2e5", /the pawn on e2 cannot go to e5/],
        [START, "e7e5", /no White piece on e7/],
        [CHECKED, "e2e1", /^there is no Black piece on e2$/],
        [START, "hello", /not a move: write it as Nf3/],
        [START, " hello ", /^"hello" is not a move: write it as Nf3/],
        // Two moves, a move number, a stray mark or space: not one move.
        [START, "Nf3 Nc6", /^"Nf3 Nc6" is not a move/],
        [START, "e2e4e5", /^"e2e4e5" is not a move/],
        [START, "1.e4", /^"1.e4" is not a move/],
        [START, "+e4", /^"\+e4" is not a move/],
        [START, "N f3", /^"N f3" is not a move/],
        [OPEN, "OO-O", /^"OO-O" is not a move/],
        [OPEN, "O-OO", /^"O-OO" is not a move/],
        [START, "", /^Type a move/],
        [START, "   ", /^Type a move/],
        [START, null, /^Type a move/],
        [START, 42, /^Type a move/],
        [START, "e4".repeat(5000), /too long for a move \(at most 16 characters\)/],
        [START, "Nf3 ".repeat(4) + "x", /too long/],
    ]
    for (const [fen, text, error] of cases) {
        const read = readMoveText(pos(fen), text)
        const shown = String(text).slice(0, 20)
        assert.equal(read.ok, false, `${shown} was read as ${read.uci}`)
        assert.match(read.error, error, shown)
        assert.equal(read.move, undefined)
    }
})
