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

// ---- annotation glyphs ----
// What a NAG shows and means: {sign, meaning}. $1-$6 judge the move (the
// signs a review's marks use too); the others are shown as the symbols
// annotators print where there is one, else as a short word, each with
// its meaning in words for a title. $0 shows nothing.
const MOVE_GLYPHS = [
    ["!", "good move"], ["?", "poor move"], ["!!", "very good move"],
    ["??", "very poor move"], ["!?", "interesting move"], ["?!", "questionable move"],
]
const SINGLE_GLYPHS = {
    7: ["□", "forced move"], 8: ["□", "the only reasonable move"], 9: ["worst", "the worst move"],
    10: ["=", "drawish position"], 11: ["=", "equal chances, quiet position"], 12: ["=", "equal chances, active position"],
    13: ["∞", "unclear position"],
    140: ["∆", "with the idea"], 141: ["against", "aimed against"], 142: ["better", "better is"],
    143: ["worse", "worse is"], 144: ["same", "equivalent is"], 145: ["RR", "editorial comment"], 146: ["N", "novelty"],
}
// From $14 on the NAGs come in pairs, White's then Black's: [the first
// NAG, its sign, what is said of the side]; Black's sign is White's but
// where it points the other way.
const SIDE_GLYPHS = [
    [14, "⩲", "has a slight advantage"], [16, "±", "has a moderate advantage"], [18, "+−", "has a decisive advantage"],
    [20, "+−", "has a crushing advantage (the other side should resign)"], [22, "⨀", "is in zugzwang"],
    [24, "○", "has a slight space advantage"], [26, "○", "has a moderate space advantage"],
    [28, "○", "has a decisive space advantage"],
    [30, "⟳", "has a slight lead in development"], [32, "⟳", "has a moderate lead in development"],
    [34, "⟳", "has a decisive lead in development"], [36, "↑", "has the initiative"], [38, "↑", "has a lasting initiative"],
    [40, "→", "has the attack"], [42, "no comp.", "has insufficient compensation for the material"],
    [44, "=∞", "has sufficient compensation for the material"], [46, "=∞", "has more than enough compensation for the material"],
    [48, "centre", "has a slight advantage in the centre"], [50, "centre", "has a moderate advantage in the centre"],
    [52, "centre", "has a decisive advantage in the centre"], [54, "kingside", "has a slight advantage on the kingside"],
    [56, "kingside", "has a moderate advantage on the kingside"], [58, "kingside", "has a decisive advantage on the kingside"],
    [60, "queenside", "has a slight advantage on the queenside"], [62, "queenside", "has a moderate advantage on the queenside"],
    [64, "queenside", "has a decisive advantage on the queenside"], [66, "weak rank", "has a vulnerable first rank"],
    [68, "safe rank", "has a well protected first rank"], [70, "weak king", "has a poorly protected king"],
    [72, "safe king", "has a well protected king"], [74, "king −", "has a poorly placed king"], [76, "king +", "has a well placed king"],
    [78, "pawns −−", "has a very weak pawn structure"], [80, "pawns −", "has a moderately weak pawn structure"],
    [82, "pawns +", "has a moderately strong pawn structure"], [84, "pawns ++", "has a very strong pawn structure"],
    [86, "knight −", "has a poorly placed knight"], [88, "knight +", "has a well placed knight"],
    [90, "bishop −", "has a poorly placed bishop"], [92, "bishop +", "has a well placed bishop"], [94, "rook −", "has a poorly placed rook"], [96, "rook +", "has a well placed rook"],
    [98, "queen −", "has a poorly placed queen"], [100, "queen +", "has a well placed queen"],
    [102, "pieces −", "has poor coordination of the pieces"], [104, "pieces +", "has good coordination of the pieces"],
    [106, "opening −−", "played the opening very poorly"], [108, "opening −", "played the opening poorly"],
    [110, "opening +", "played the opening well"], [112, "opening ++", "played the opening very well"],
    [114, "middlegame −−", "played the middlegame very poorly"], [116, "middlegame −", "played the middlegame poorly"],
    [118, "middlegame +", "played the middlegame well"], [120, "middlegame ++", "played the middlegame very well"],
    [122, "ending −−", "played the ending very poorly"], [124, "ending −", "played the ending poorly"],
    [126, "ending +", "played the ending well"], [128, "ending ++", "played the ending very well"],
    [130, "counterplay", "has slight counterplay"], [132, "⇆", "has moderate counterplay"], [134, "⇆", "has decisive counterplay"],
    [136, "time", "has moderate time pressure"], [138, "⊕", "has severe time pressure"],
]
const BLACK_SIGNS = { "+−": "−+", "±": "∓", "⩲": "⩱" }
const GLYPHS = new Map([
    [0, { sign: "", meaning: "" }],
    ...MOVE_GLYPHS.map(([sign, meaning], i) => [i + 1, { sign, meaning }]),
    ...Object.entries(SINGLE_GLYPHS).map(([nag, [sign, meaning]]) => [Number(nag), { sign, meaning }]),
    ...SIDE_GLYPHS.flatMap(([nag, sign, said]) => [
        [nag, { sign, meaning: `White ${said}` }],
        [nag + 1, { sign: BLACK_SIGNS[sign] ?? sign, meaning: `Black ${said}` }],
    ]),
])

// {sign, meaning} of a NAG; one without a meaning here shows as its number.
export function nagGlyph(nag) {
    return GLYPHS.get(nag) ?? { sign: `$${nag}`, meaning: `annotation $${nag}` }
}
