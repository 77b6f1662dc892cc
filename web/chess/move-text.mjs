// A move typed as text, read in a position: SAN ("Nf3", "exd5", "O-O",
// "0-0-0", "e8=Q", with or without "+"/"#") or coordinates ("g1f3",
// "e7e8q"). A text that is no legal move here gets the reason in words: the
// moves it could mean, the piece that cannot get there, the castling that
// is not allowed. No DOM: the page's move box and the tests use it alike.
import { san as chessSan, makeSquare, parseSquare } from "chessops"
import { moveFromUci, moveFromSan, playMove, uciOf } from "./rules.mjs"

// Longer than any move, with its check mark and a stray space or two.
export const MAX_MOVE_TEXT = 16

const ROLE_OF = { N: "knight", B: "bishop", R: "rook", Q: "queen", K: "king" }
const PROMOTION_OF = { n: "knight", b: "bishop", r: "rook", q: "queen" }
const FORM = "write it as Nf3, exd5, O-O, e8=Q or g1f3"

const refused = (error) => ({ ok: false, error })

// {ok: true, move: {from, to, promotion}, san, uci} for a legal move of
// `pos` (a chessops position), or {ok: false, error}.
export function readMoveText(pos, text) {
    if (typeof text !== "string") return refused("Type a move, as Nf3 or g1f3.")
    if (text.length > MAX_MOVE_TEXT) return refused(`That is too long for a move (at most ${MAX_MOVE_TEXT} characters): ${FORM}.`)
    // Annotations after the move ("!", "?!") and check marks say nothing
    // about which move it is.
    const bare = text.trim().replace(/[+#!?]+$/, "")
    if (!bare) return refused("Type a move, as Nf3 or g1f3.")
    if (/^[a-h][1-8]-?[a-h][1-8][nbrqNBRQ]?$/.test(bare)) return fromCoordinates(pos, bare.replace("-", "").toLowerCase())
    const castle = /^([O0])-\1(-\1)?$/i.exec(bare)
    if (castle) {
        const move = moveFromSan(pos, castle[2] ? "O-O-O" : "O-O")
        return move ? played(pos, move) : refused("castling is not legal here")
    }
    // A lowercase piece letter ("nf3"); "b" stays a file.
    const san = /^[nrqk][a-h1-8x]/.test(bare) ? bare[0].toUpperCase() + bare.slice(1) : bare
    const move = moveFromSan(pos, san)
    if (move) return played(pos, move)
    return whyNot(pos, san, text.trim())
}

function played(pos, move) {
    const { san, uci } = playMove(pos, move)
    return { ok: true, move: { from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }, san, uci }
}

function fromCoordinates(pos, uci) {
    const move = moveFromUci(pos, uci)
    if (move) return played(pos, move)
    const from = uci.slice(0, 2)
    const to = uci.slice(2, 4)
    const piece = pos.board.get(parseSquare(from))
    if (!piece || piece.color !== pos.turn) return refused(`there is no ${pos.turn === "white" ? "White" : "Black"} piece on ${from}`)
    if (!uci[4] && moveFromUci(pos, `${from}${to}q`)) return refused(`say what the pawn becomes: ${["q", "r", "b", "n"].map((p) => uci + p).join(", ")}`)
    if (uci[4] && moveFromUci(pos, `${from}${to}`)) return refused(`only a pawn reaching the last rank is promoted: ${from}${to}`)
    return refused(`the ${piece.role} on ${from} cannot go to ${to} here`)
}

// Every legal move of the side to move, as {role, from, to, move}.
function legalMoves(pos) {
    const out = []
    for (const from of pos.board[pos.turn]) {
        const role = pos.board.get(from).role
        for (const to of pos.dests(from)) {
            const move = { from, to }
            const uci = uciOf(pos, move)
            out.push({ role, from: makeSquare(from), to: uci.slice(2, 4), move })
        }
    }
    return out
}

// The reason a SAN text is no legal move here.
function whyNot(pos, san, shown) {
    const m = /^([NBRQK])?([a-h])?([1-8])?[-x]?([a-h][1-8])(?:=?([nbrqkNBRQK]))?$/.exec(san)
    if (!m) return refused(`"${shown}" is not a move: ${FORM}`)
    const [, letter, file, rank, to, promotionLetter] = m
    const role = letter ? ROLE_OF[letter] : "pawn"
    const reaching = legalMoves(pos).filter((c) => c.role === role && c.to === to)
    if (!reaching.length) return refused(`no ${role} can reach ${to}`)
    // A pawn named by its square alone moves along its file.
    const fromFile = file ?? (role === "pawn" ? to[0] : null)
    const matching = reaching.filter((c) => (!fromFile || c.from[0] === fromFile) && (!rank || c.from[1] === rank))
    const sanOf = (c, promotion) => chessSan.makeSan(pos, { ...c.move, promotion }).replace(/[+#]$/, "")
    if (!matching.length) return refused(`${shown} is not legal here: ${reaching.map((c) => sanOf(c, promotionOf(c, promotionLetter))).join(" or ")}?`)
    if (matching.length > 1) {
        const sans = matching.map((c) => sanOf(c, promotionOf(c, promotionLetter)))
        return refused(`${sans.slice(0, -1).join(", ")} or ${sans.at(-1)}?`)
    }
    const [only] = matching
    const promotes = role === "pawn" && (to[1] === "8" || to[1] === "1")
    if (promotes && !promotionLetter) return refused(`say what the pawn becomes: ${["Q", "R", "B", "N"].map((p) => `${to}=${p}`).join(", ")}`)
    if (!promotes && promotionLetter) return refused(`only a pawn reaching the last rank is promoted: ${sanOf(only)}`)
    if (promotes && !PROMOTION_OF[promotionLetter.toLowerCase()]) return refused("a pawn becomes a queen, a rook, a bishop or a knight")
    const move = { ...only.move, promotion: promotionOf(only, promotionLetter) }
    return pos.isLegal(move) ? played(pos, move) : refused(`${shown} is not legal here`)
}

function promotionOf(candidate, letter) {
    const promotes = candidate.role === "pawn" && (candidate.to[1] === "8" || candidate.to[1] === "1")
    if (!promotes) return undefined
    return PROMOTION_OF[(letter ?? "q").toLowerCase()]
}
