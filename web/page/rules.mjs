// The rules of chess for the page, all from chessops: positions read from
// FEN (completed, normalised or refused), the legal moves of a square, a
// move played in UCI or SAN, and the end of a game by the rules. No rule is
// checked here that chessops checks itself; what it lets through and the
// engine cannot take (material no promotion produces) is refused here.
import { Chess, fen as chessFen, san as chessSan, makeSquare, parseSquare, parseUci, makeUci } from "chessops"

export const START_FEN = chessFen.INITIAL_FEN

const COLOUR = { white: "w", black: "b" }

// Why chessops refuses a FEN or a setup, in words.
const REASONS = {
    ERR_BOARD: "the board part is not 8 ranks of 8 squares",
    ERR_POCKETS: "the board part is not 8 ranks of 8 squares",
    ERR_TURN: "the side to move is neither w nor b",
    ERR_CASTLING: "the castling field is not castling rights",
    ERR_EP_SQUARE: "the en passant field is not a square",
    ERR_HALFMOVES: "the halfmove clock is not a number",
    ERR_FULLMOVES: "the move number is not a number",
    ERR_FEN: "it has too many fields",
    ERR_EMPTY: "the board is empty",
    ERR_KINGS: "each side needs exactly one king",
    ERR_OPPOSITE_CHECK: "the side not to move is in check",
    ERR_PAWNS_ON_BACKRANK: "a pawn stands on the first or last rank",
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

// Reads a FEN: {ok: true, pos, fen, notice} or {ok: false, error}. A FEN of
// fewer fields is completed (White to move, castling where king and rook
// stand at home, no en passant square, 0 1); castling rights without
// their king and rook are dropped; `notice` says what was changed.
export function readFen(text) {
    const given = String(text).trim().split(/\s+/).filter(Boolean)
    if (given.length === 0) return { ok: false, error: "Invalid FEN: the text is empty" }
    if (given.length > 6) return { ok: false, error: `Invalid FEN: ${REASONS.ERR_FEN}` }
    const fields = [...given]
    const completed = []
    if (fields.length < 2) { fields.push("w"); completed.push("White to move") }
    if (fields.length < 3) { fields.push("KQkq"); completed.push("castling where king and rook stand at home") }
    if (fields.length < 4) { fields.push("-"); completed.push("no en passant square") }
    if (fields.length < 6) { fields.splice(4, 2, fields[4] ?? "0", fields[5] ?? "1"); completed.push("move counters") }
    const setup = chessFen.parseFen(fields.join(" "))
    if (setup.isErr) return { ok: false, error: `Invalid FEN: ${REASONS[setup.error.message] ?? setup.error.message}` }
    const made = Chess.fromSetup(setup.value)
    if (made.isErr) return { ok: false, error: `Invalid FEN: ${REASONS[made.error.message] ?? made.error.message}` }
    const pos = made.value
    const material = materialError(pos)
    if (material) return { ok: false, error: `Invalid FEN: ${material}` }
    const fen = fenOf(pos)
    const notices = []
    if (completed.length) notices.push(`the FEN was completed (${completed.join(", ")})`)
    const asked = fields[2]
    const kept = fen.split(" ")[2]
    if (given.length >= 3 && asked !== kept) notices.push(`castling rights ${asked} became ${kept}: a right needs its king and rook at home`)
    return { ok: true, pos, fen, notice: notices.length ? notices.join("; ") : null }
}

// The side to move as "w" or "b".
export const turnOf = (pos) => COLOUR[pos.turn]

// A UCI move ("e1g1" for castling, as the engine writes it) as a chessops
// move legal in `pos`, or null.
export function moveFromUci(pos, uci) {
    if (typeof uci !== "string" || !/^[a-h][1-8][a-h][1-8][nbrq]?$/.test(uci)) return null
    const move = parseUci(uci)
    const piece = pos.board.get(move.from)
    // chessops castles by moving the king onto its own rook.
    if (piece && piece.role === "king" && Math.abs(move.to - move.from) === 2) {
        const side = move.to > move.from ? "h" : "a"
        const rook = pos.castles.rook[pos.turn][side]
        if (rook !== undefined) move.to = rook
    }
    return pos.isLegal(move) ? move : null
}

// The UCI text of a chessops move, castling as a two-square king move.
export function uciOf(pos, move) {
    const piece = pos.board.get(move.from)
    const target = pos.board.get(move.to)
    if (piece && piece.role === "king" && target && target.color === piece.color) {
        const file = move.to > move.from ? "g" : "c"
        return makeSquare(move.from) + file + makeSquare(move.from)[1]
    }
    return makeUci(move)
}

// A SAN move as a chessops move legal in `pos`, or null.
export function moveFromSan(pos, san) {
    return chessSan.parseSan(pos, san) ?? null
}

// Plays a legal move on a copy of `pos`: {pos, san, uci, from, to, color,
// promotion} of the move.
export function playMove(pos, move) {
    const uci = uciOf(pos, move)
    const after = pos.clone()
    const san = chessSan.makeSanAndPlay(after, move)
    return { pos: after, san, uci, from: uci.slice(0, 2), to: uci.slice(2, 4), color: turnOf(pos), promotion: uci[4] }
}

// The legal moves from a square as {from, to, color, promotion}, one per
// promotion piece, castling as the king's two-square move.
export function legalMovesFrom(pos, square) {
    const from = parseSquare(square)
    if (from === undefined) return []
    const piece = pos.board.get(from)
    if (!piece || piece.color !== pos.turn) return []
    const moves = []
    for (const to of pos.dests(from)) {
        const uci = uciOf(pos, { from, to })
        const last = uci[3] === "8" || uci[3] === "1"
        const promotions = piece.role === "pawn" && last ? ["q", "r", "b", "n"] : [undefined]
        for (const promotion of promotions) moves.push({ from: square, to: uci.slice(2, 4), color: turnOf(pos), promotion })
    }
    return moves
}

// The square of the king of the side to move when it is in check, or null.
export function checkedKingSquare(pos) {
    if (!pos.isCheck()) return null
    const king = pos.board.kingOf(pos.turn)
    return king === undefined ? null : makeSquare(king)
}

// The position part of a FEN that repetitions compare.
export const repetitionKey = (fen) => fen.split(" ").slice(0, 4).join(" ")
