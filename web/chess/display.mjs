// What the page shows of the engine's output: scores from White's side,
// speeds, and lines of UCI moves as SAN.
import { readFen, moveFromUci, playMove, turnOf } from "./rules.mjs"

// Score seen from White: {cp} or {mate}, sign flipped when Black is to move.
export function whiteScore(score, sideToMove) {
    if (!score) return null
    const sign = sideToMove === "b" ? -1 : 1
    if (score.mate !== undefined) {
        // "mate 0": the side to move is mated.
        if (score.mate === 0) return { mate: 0, mated: sideToMove }
        return { mate: sign * score.mate }
    }
    return { cp: sign * score.cp }
}

// +0.31 / -1.20 / 0.00 in pawns; #3 / #-2 for mates, all from White's side.
export function formatScore(ws) {
    if (!ws) return ""
    if (ws.mate !== undefined) {
        if (ws.mate === 0) return ws.mated === "w" ? "#-0" : "#0"
        return `#${ws.mate}`
    }
    const pawns = ws.cp / 100
    if (ws.cp === 0) return "0.00"
    return (pawns > 0 ? "+" : "") + pawns.toFixed(2)
}

// A number in pawns for the bar and the graph, mates clamped to +-limit.
export function scoreToPawns(ws, limit = 10) {
    if (!ws) return null
    if (ws.mate !== undefined) {
        if (ws.mate === 0) return ws.mated === "w" ? -limit : limit
        return ws.mate > 0 ? limit : -limit
    }
    return Math.max(-limit, Math.min(limit, ws.cp / 100))
}

// Share of the bar that is White's, from 0 to 1.
export function whiteShare(ws) {
    if (!ws) return 0.5
    if (ws.mate !== undefined) {
        if (ws.mate === 0) return ws.mated === "w" ? 0 : 1
        return ws.mate > 0 ? 1 : 0
    }
    return 1 / (1 + Math.exp(-ws.cp / 250))
}

export function formatNps(nps) {
    if (!Number.isFinite(nps)) return ""
    if (nps >= 1e6) return `${(nps / 1e6).toFixed(2)} Mn/s`
    if (nps >= 1e3) return `${(nps / 1e3).toFixed(1)} kn/s`
    return `${nps} n/s`
}

// UCI moves -> [{uci, text}], each move in SAN with its move number where
// one is written ("1. e4", "e5", "1… e5" for a line that starts with
// Black), stopping at the first move that is not legal there.
export function pvToSanMoves(fen, uciMoves, maxMoves = 16) {
    const read = readFen(fen)
    if (!read.ok) return []
    let pos = read.pos
    const parts = []
    let moveNo = Number(fen.split(" ")[5]) || 1
    for (const [i, uci] of uciMoves.slice(0, maxMoves).entries()) {
        const white = turnOf(pos) === "w"
        const move = moveFromUci(pos, uci)
        if (!move) break
        const played = playMove(pos, move)
        pos = played.pos
        let text = played.san
        if (white) text = `${moveNo}. ${played.san}`
        else if (i === 0) text = `${moveNo}… ${played.san}`
        parts.push({ uci, text })
        if (!white) moveNo++
    }
    return parts
}

// UCI moves -> SAN with move numbers from the given FEN, as one text.
export function pvToSan(fen, uciMoves, maxMoves = 16) {
    return pvToSanMoves(fen, uciMoves, maxMoves).map((p) => p.text).join(" ")
}
