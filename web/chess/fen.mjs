// FENs the engine can take, read by chessops: a FEN of fewer fields is
// completed, castling rights the engine cannot use are dropped (and said
// so), and impossible setups are refused with the reason. Shared by the page
// and the npm package, so that both hand the engine the same positions.
// What chessops checks is not checked again here; what it lets through and
// the engine cannot take (material no promotion produces, castling with a
// king or rook off its home square) is.
import { Chess, SquareSet, fen as chessFen, makeSquare } from "chessops"

export const START_FEN = chessFen.INITIAL_FEN

// Why chessops refuses a FEN or a setup, in words.
export const REASONS = {
    ERR_BOARD: "the board part is not 8 ranks of 8 squares",
    ERR_POCKETS: "the board part is not 8 ranks of 8 squares",
    ERR_TURN: "the side to move is neither w nor b",
    ERR_CASTLING: "the castling field is not castling rights",
    ERR_EP_SQUARE: "the en passant field is not a square",
    ERR_HALFMOVES: "the halfmove clock is not a number",
    ERR_FULLMOVES: "the move number is not a number",
    ERR_FEN: "it has too many fields",
    ERR_EMPTY: "the board is empty",
    ERR_OPPOSITE_CHECK: "the side not to move is in check",
    ERR_PAWNS_ON_BACKRANK: "a pawn stands on the first or last rank",
}

function kingsReason(board) {
    const kings = (color) => board.pieces(color, "king").size()
    return `each side needs exactly one king (one white king and one black king): White has ${kings("white")}, Black has ${kings("black")}`
}

export const fenOf = (pos) => chessFen.makeFen(pos.toSetup())

// More of a piece than a side starts with comes only from promoting its
// pawns: refuse a side with more pieces than its pawns could have become.
// The engine's move list has room for the moves of any such side.
function materialError(pos) {
    for (const color of ["white", "black"]) {
        const count = (role) => pos.board.pieces(color, role).size()
        const pawns = count("pawn")
        const promoted = Math.max(0, count("queen") - 1) + Math.max(0, count("rook") - 2)
            + Math.max(0, count("bishop") - 2) + Math.max(0, count("knight") - 2)
        if (pawns + promoted > 8) return `${color === "white" ? "White" : "Black"} has more pieces than promotions could give`
    }
    return null
}

// The engine castles only as in standard chess: the king on e1 (e8), the
// rook in the corner. The rights of a setup that stand so, as the letter of
// each corner.
const CORNERS = [["K", 7, 4, "white"], ["Q", 0, 4, "white"], ["k", 63, 60, "black"], ["q", 56, 60, "black"]]
function homeRights(board, rights) {
    let kept = SquareSet.empty()
    for (const [, rook, king, color] of CORNERS) {
        const stands = (square, role) => board.get(square)?.role === role && board.get(square)?.color === color
        if (rights.has(rook) && stands(rook, "rook") && stands(king, "king")) kept = kept.with(rook)
    }
    return kept
}
const letters = (rights) => CORNERS.filter(([, rook]) => rights.has(rook)).map(([letter]) => letter).join("")
    + [...rights].filter((s) => !CORNERS.some(([, rook]) => rook === s)).map(makeSquare).join("")

// An en passant square says that the pawn of the side NOT to move has just
// gone two squares: on the third rank Black is to move, on the sixth White.
// One that says the other side is to move is dropped (chessops keeps only
// a square a pawn can take on), and the notice says why.
function epForOtherSide(square, turn) {
    const rank = /^[a-h][36]$/.test(square) ? square[1] : null
    if (!rank || (rank === "3") === (turn === "b")) return null
    return `the en passant square ${square} was dropped: it needs ${rank === "3" ? "Black" : "White"} to move`
}

// Reads a FEN: {ok: true, pos, fen, notice, castlingDropped} or {ok: false,
// error, reason}. A FEN of fewer fields is completed (White to move,
// castling where king and rook stand at home, no en passant square, 0 1);
// castling rights without their king and rook at home are dropped, and
// castlingDropped names them ("" when none was); `notice` says what was
// changed; `reason` is the refusal's why alone.
export function readFen(text) {
    const refuse = (reason) => ({ ok: false, error: `Invalid FEN: ${reason}`, reason })
    const given = String(text).trim().split(/\s+/).filter(Boolean)
    if (given.length === 0) return refuse("the text is empty")
    if (given.length > 6) return refuse(REASONS.ERR_FEN)
    const fields = [...given]
    const completed = []
    if (fields.length < 2) { fields.push("w"); completed.push("White to move") }
    if (fields.length < 3) { fields.push("KQkq"); completed.push("castling where king and rook stand at home") }
    if (fields.length < 4) { fields.push("-"); completed.push("no en passant square") }
    if (fields.length < 6) { fields.splice(4, 2, fields[4] ?? "0", fields[5] ?? "1"); completed.push("move counters") }
    const parsed = chessFen.parseFen(fields.join(" "))
    if (parsed.isErr) return refuse(REASONS[parsed.error.message] ?? parsed.error.message)
    const setup = parsed.value
    const asked = setup.castlingRights
    const made = Chess.fromSetup({ ...setup, castlingRights: homeRights(setup.board, asked) })
    if (made.isErr) return refuse(made.error.message === "ERR_KINGS" ? kingsReason(setup.board) : REASONS[made.error.message] ?? made.error.message)
    const pos = made.value
    const material = materialError(pos)
    if (material) return refuse(material)
    const fen = fenOf(pos)
    const dropped = given.length >= 3 ? asked.diff(pos.castles.castlingRights) : SquareSet.empty()
    const notices = []
    if (completed.length) notices.push(`the FEN was completed (${completed.join(", ")})`)
    if (dropped.nonEmpty()) notices.push(`castling rights ${fields[2]} became ${fen.split(" ")[2]}: a right needs its king and rook at home`)
    const wrongSide = epForOtherSide(fields[3], fields[1])
    if (wrongSide) notices.push(wrongSide)
    return { ok: true, pos, fen, notice: notices.length ? notices.join("; ") : null, castlingDropped: letters(dropped) }
}
