// Reading the engine's UCI output and turning it into what the page shows.
import { Chess } from "chess.js"

// Parses an "info ..." line. Returns null for lines without a score or pv
// (currmove reports, strings), else {depth, seldepth, score, nodes, nps, time, pv}
// where score is {cp: n} or {mate: n} from the side to move's point of view.
export function parseInfo(line) {
    const t = line.trim().split(/\s+/)
    if (t[0] !== "info" || t.includes("string")) return null
    const info = { pv: [] }
    for (let i = 1; i < t.length; i++) {
        switch (t[i]) {
            case "depth": case "seldepth": case "nodes": case "nps": case "time": case "hashfull": case "multipv":
                info[t[i]] = Number(t[++i])
                break
            case "score":
                if (t[i + 1] === "cp") info.score = { cp: Number(t[i + 2]) }
                else if (t[i + 1] === "mate") info.score = { mate: Number(t[i + 2]) }
                i += 2
                while (t[i + 1] === "lowerbound" || t[i + 1] === "upperbound") info.bound = t[++i]
                break
            case "pv":
                info.pv = t.slice(i + 1)
                i = t.length
                break
            case "currmove": case "currmovenumber":
                info.currmove = true
                i++
                break
            default:
                break
        }
    }
    if (!info.score && info.pv.length === 0) return null
    return info
}

// "bestmove e2e4 [ponder ...]" -> "e2e4" (or "0000"); null for other lines.
export function parseBestmove(line) {
    const t = line.trim().split(/\s+/)
    return t[0] === "bestmove" ? (t[1] || "0000") : null
}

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

// UCI moves -> SAN with move numbers from the given FEN, stopping at the
// first move that is not legal there.
export function pvToSan(fen, uciMoves, maxMoves = 16) {
    const chess = new Chess(fen)
    const parts = []
    let moveNo = Number(fen.split(" ")[5]) || 1
    for (const [i, uci] of uciMoves.slice(0, maxMoves).entries()) {
        const white = chess.turn() === "w"
        let move
        try {
            move = chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] })
        } catch {
            break
        }
        if (white) parts.push(`${moveNo}. ${move.san}`)
        else parts.push(i === 0 ? `${moveNo}… ${move.san}` : move.san)
        if (!white) moveNo++
    }
    return parts.join(" ")
}

export function moveToUci(move) {
    return move.from + move.to + (move.promotion || "")
}
