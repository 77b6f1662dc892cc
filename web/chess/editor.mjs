// The board editor's position, apart from any page: a board of 64 squares
// (a1 = 0, b1 = 1, … h8 = 63), each null or a piece as its colour and
// letter ("wK", "bP"), the side to move, the castling rights, the en
// passant square and the move counters. It is read from and written to
// FEN, and pieces are put and erased on it. Castling rights and an en
// passant square the board does not allow are dropped as it changes, so
// that the editor never offers one. Whether a game can reach the position
// is for Game.checkFen to say, once the editing is done.
import { fen as chessFen } from "chessops"
import { REASONS } from "./fen.mjs"

const FILES = "abcdefgh"

// The pieces of the editor's palette, in its order, with their names.
export const PIECES = [
    ["wK", "White king"], ["wQ", "White queen"], ["wR", "White rook"], ["wB", "White bishop"], ["wN", "White knight"], ["wP", "White pawn"],
    ["bK", "Black king"], ["bQ", "Black queen"], ["bR", "Black rook"], ["bB", "Black bishop"], ["bN", "Black knight"], ["bP", "Black pawn"],
]
const PIECE_CODES = new Set(PIECES.map(([code]) => code))

export const squareName = (index) => FILES[index % 8] + (Math.floor(index / 8) + 1)
export function squareIndex(name) {
    const m = /^([a-h])([1-8])$/.exec(String(name))
    return m ? FILES.indexOf(m[1]) + 8 * (Number(m[2]) - 1) : -1
}

// Each castling right as its FEN letter, with the squares its king and
// rook stand on at the start.
const CASTLING = [["K", "wK", 4, "wR", 7], ["Q", "wK", 4, "wR", 0], ["k", "bK", 60, "bR", 63], ["q", "bK", 60, "bR", 56]]

// The castling rights the board allows: those whose king and rook stand on
// their start squares, as FEN letters in FEN order ("" for none).
export function possibleCastling(board) {
    return CASTLING.filter(([, king, kingAt, rook, rookAt]) => board[kingAt] === king && board[rookAt] === rook)
        .map(([letter]) => letter).join("")
}

// The en passant squares that make sense with `turn` to move: the square a
// pawn of the other side has just crossed going two squares (it stands in
// front, the square it left and the one crossed are empty), with a pawn of
// the side to move beside it that can take it.
export function epSquares(board, turn) {
    const white = turn === "w"
    const [pawn, taker] = white ? ["bP", "wP"] : ["wP", "bP"]
    const crossedRank = white ? 5 : 2 // 0-based: the sixth rank, the third
    const step = white ? 8 : -8
    const squares = []
    for (let file = 0; file < 8; file++) {
        const crossed = crossedRank * 8 + file
        const standing = crossed - step
        const left = crossed + step
        const takers = [file - 1, file + 1].filter((f) => f >= 0 && f < 8).map((f) => standing - file + f)
        if (board[standing] === pawn && !board[crossed] && !board[left] && takers.some((s) => board[s] === taker)) {
            squares.push(squareName(crossed))
        }
    }
    return squares
}

// A position with its castling rights and en passant square cut to what
// its board allows.
function fitted(setup) {
    const possible = possibleCastling(setup.board)
    const castling = [...possible].filter((letter) => setup.castling.includes(letter)).join("")
    const ep = epSquares(setup.board, setup.turn).includes(setup.ep) ? setup.ep : "-"
    return { ...setup, castling, ep }
}

export const emptySetup = () => ({ board: new Array(64).fill(null), turn: "w", castling: "", ep: "-", halfmoves: 0, fullmoves: 1 })

export const startSetup = () => readSetup(chessFen.INITIAL_FEN).setup

// The FEN of the editor's position.
export function fenOfSetup(setup) {
    const ranks = []
    for (let rank = 7; rank >= 0; rank--) {
        let text = ""
        let empty = 0
        for (let file = 0; file < 8; file++) {
            const piece = setup.board[rank * 8 + file]
            if (!piece) { empty++; continue }
            if (empty) text += empty
            empty = 0
            text += piece[0] === "w" ? piece[1] : piece[1].toLowerCase()
        }
        ranks.push(empty ? text + empty : text)
    }
    return `${ranks.join("/")} ${setup.turn} ${setup.castling || "-"} ${setup.ep} ${setup.halfmoves} ${setup.fullmoves}`
}

// `piece` ("wQ") put on the square named, or the square emptied (null).
export function putPiece(setup, square, piece) {
    const index = squareIndex(square)
    if (index < 0 || (piece !== null && !PIECE_CODES.has(piece))) return setup
    const board = [...setup.board]
    board[index] = piece
    return fitted({ ...setup, board })
}

export const withTurn = (setup, turn) => (turn === "w" || turn === "b" ? fitted({ ...setup, turn }) : setup)

// A castling right set or cleared; one the board does not allow stays off.
export function withCastling(setup, letter, on) {
    const rest = setup.castling.replace(letter, "")
    return fitted({ ...setup, castling: on ? rest + letter : rest })
}

export const withEp = (setup, square) => fitted({ ...setup, ep: square })

// Reads a FEN typed into the editor: {ok: true, setup, notice} or
// {ok: false, error}. The position need not be one a game can reach (no
// kings yet is fine), but each field must be what its place says. Fields
// left out are filled in (White to move, castling where king and rook
// stand at home, no en passant square, 0 1). Castling rights without their
// king and rook at home and an en passant square that makes no sense are
// dropped, and the notice says so.
export function readSetup(text) {
    const refuse = (reason) => ({ ok: false, error: `Invalid FEN: ${reason}` })
    const given = String(text).split(/\s+/).filter(Boolean)
    if (given.length === 0) return refuse("the text is empty")
    if (given.length > 6) return refuse(REASONS.ERR_FEN)
    const parsed = chessFen.parseFen(given.join(" "))
    if (parsed.isErr) return refuse(REASONS[parsed.error.message] ?? parsed.error.message)
    const read = parsed.value
    const board = new Array(64).fill(null)
    for (const [square, piece] of read.board) {
        board[square] = (piece.color === "white" ? "w" : "b") + (piece.role === "knight" ? "N" : piece.role[0].toUpperCase())
    }
    const asked = given[2] ?? possibleCastling(board)
    const setup = {
        board,
        turn: read.turn === "white" ? "w" : "b",
        castling: asked,
        ep: given[3] ?? "-",
        halfmoves: read.halfmoves,
        fullmoves: read.fullmoves,
    }
    const made = fitted(setup)
    const notices = []
    if (asked !== "-" && made.castling.length !== asked.length) {
        notices.push(`castling rights ${asked} became ${made.castling || "-"}: a right needs its king and rook at home`)
    }
    if (made.ep !== setup.ep) notices.push(`the en passant square ${setup.ep} was dropped: no pawn has just gone two squares past it with one of the side to move beside it`)
    return { ok: true, setup: made, notice: notices.length ? notices.join("; ") : null }
}
