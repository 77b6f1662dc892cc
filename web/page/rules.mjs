// The rules of chess for the page, all from chessops: positions read from
// FEN (fen.mjs: completed, normalised or refused), the legal moves of a
// square, a move played in UCI or SAN, and the end of a game by the rules.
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
