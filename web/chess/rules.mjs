// The rules of chess for the page, all from chessops: positions read from
// FEN (fen.mjs: completed, normalised or refused), the legal moves of a
// square, a move played in UCI or SAN, the end of a game by the rules and
// whether a side has the material to mate.
// No rule is checked here that chessops checks itself.
import { san as chessSan, makeSquare, parseSquare, parseUci, makeUci } from "chessops"
import { START_FEN, fenOf, readFen } from "./fen.mjs"

export { START_FEN, fenOf, readFen }

const COLOUR = { white: "w", black: "b" }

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

// True in a checkmate or a stalemate: a position with no move to search,
// whose score the board gives.
export const isFinal = (pos) => pos.isCheckmate() || pos.isStalemate()

// The end of a game by the rules in `pos` (its FEN `fen`), or null:
// {text: the result, reason}. `earlier` holds the FENs of the positions
// before it, the nearest first, back to the last capture or pawn move:
// the ones a repetition is counted among.
export function gameEndOf(pos, fen, earlier = []) {
    const mover = pos.turn === "white" ? "White" : "Black"
    if (pos.isCheckmate()) return { text: pos.turn === "white" ? "0-1" : "1-0", reason: `${mover} is checkmated` }
    if (pos.isStalemate()) return { text: "1/2-1/2", reason: "Stalemate" }
    if (pos.isInsufficientMaterial()) return { text: "1/2-1/2", reason: "Insufficient material" }
    const key = repetitionKey(fen)
    if (earlier.filter((f) => repetitionKey(f) === key).length >= 2) return { text: "1/2-1/2", reason: "Threefold repetition" }
    if (pos.halfmoves >= 100) return { text: "1/2-1/2", reason: "Fifty-move rule" }
    return null
}

// True when `color` cannot mate by any series of legal moves, which makes
// a flag fall of its opponent a draw rather than a loss. Only the material
// is looked at, as over the board: a king alone; a king and one knight
// against a king with nothing but queens (anything else can be made to
// block its own king's flight); bishops of one square colour only, against
// no knight, no pawn and no bishop of the other colour.
export function cannotMate(fen, color) {
    const pieces = []
    fen.split(" ")[0].split("/").forEach((row, r) => {
        let file = 0
        for (const c of row) {
            if (c >= "1" && c <= "8") { file += Number(c); continue }
            pieces.push({ type: c.toLowerCase(), color: c === c.toUpperCase() ? "w" : "b", light: (file + r) % 2 === 0 })
            file++
        }
    })
    const own = pieces.filter((p) => p.color === color && p.type !== "k")
    const theirs = pieces.filter((p) => p.color !== color && p.type !== "k")
    if (own.some((p) => "prq".includes(p.type))) return false
    const knights = own.filter((p) => p.type === "n")
    if (knights.length > 0) {
        return own.length === 1 && theirs.every((p) => p.type === "q")
    }
    if (own.length === 0) return true
    const bishops = pieces.filter((p) => p.type === "b")
    const oneColour = bishops.every((p) => p.light === bishops[0].light)
    return oneColour && !theirs.some((p) => p.type === "n" || p.type === "p")
}
