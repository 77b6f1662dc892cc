// Game review: each position of the main line scored by the engine, each
// score turned into a winning chance, each move judged by the chance it
// lost, an accuracy for each side, and for each marked move the engine's
// better line added as a variation. No page and no engine here: the caller
// brings the engine's results, and everything is written into the game's
// tree (game.mjs), whose main line a review never changes.
//
// The curves are the ones lichess publishes on its accuracy page, Win%
// with its constant fitted to this engine's own centipawns (WIN_PERCENT_K):
//   Win%      = 50 + 50 * (2 / (1 + exp(-0.00486 * centipawns)) - 1)
//   Accuracy% = 103.1668 * exp(-0.04354 * (winBefore - winAfter)) - 3.1669,
//               clamped to 0..100 (100 when the move lost nothing)
// A mate score is a certain win or loss: Win% 100 or 0.
//
// A move is judged by the Win% its player lost (MARK_THRESHOLDS): 5 points
// an inaccuracy (?!, $6), 10 a mistake (?, $2), 15 a blunder (??, $4) --
// lichess's own cut-offs (0.1, 0.2, 0.3 of its -1..1 winning chances). A
// decided position costs nothing: a move after which its player still has
// at least WON_WIN (about +4.5 pawns, or a mate) keeps a won game won, and a
// move from a position where its player had at most LOST_WIN had nothing
// left to lose; neither is marked nor lowers its player's accuracy.
//
// A side's accuracy is lichess's game accuracy: the mean of a
// volatility-weighted mean and a harmonic mean of its moves' accuracies.
// Each move's weight is the spread (population standard deviation,
// clamped to 0.5..12) of White's Win% over a window of positions around it,
// the window floor(moves / 10) positions long, clamped to 2..8, so moves
// in a sharp stretch of the game count for more; the harmonic mean takes
// each accuracy as at least 1. Shown with one decimal: "87.3".
import { isFinal, turnOf } from "./rules.mjs"

// The Win% curve's constant, per centipawn. The published one, 0.00368208,
// is fitted to another engine's centipawns, which run larger than this
// engine's: fitted to the scores and results of 400 of this engine's own
// match games (bench/winpct-fit.mjs), it is 0.00486.
export const WIN_PERCENT_K = 0.00486

export const MARK_THRESHOLDS = { inaccuracy: 5, mistake: 10, blunder: 15 }
export const WON_WIN = 90
export const LOST_WIN = 10

// The marks, worst first, with their NAGs and signs.
export const MARKS = {
    blunder: { nag: 4, sign: "??" },
    mistake: { nag: 2, sign: "?" },
    inaccuracy: { nag: 6, sign: "?!" },
}
const MARK_ORDER = ["blunder", "mistake", "inaccuracy"]

// The mark whose NAG this is, or null.
export const markOfNag = (nag) => MARK_ORDER.find((m) => MARKS[m].nag === nag) ?? null

// The longest better line a review adds, in moves of both sides.
export const REVIEW_LINE_PLIES = 10

const isBlack = (side) => side === "b" || side === "black"

// Win% of `side` ("w"/"white" or "b"/"black") for a score from White's
// side: {cp}, {mate} (mate in n, negative when Black mates), or {mate: 0,
// mated: "w"|"b"} for a position where that side is mated. Null for no
// score, or a mate 0 that does not say who is mated.
export function winPercent(score, side = "w") {
    let white
    if (!score) return null
    if (Number.isInteger(score.mate)) {
        if (score.mate === 0) {
            if (score.mated !== "w" && score.mated !== "b") return null
            white = score.mated === "w" ? 0 : 100
        } else {
            white = score.mate > 0 ? 100 : 0
        }
    } else if (Number.isFinite(score.cp)) {
        white = 50 + 50 * (2 / (1 + Math.exp(-WIN_PERCENT_K * score.cp)) - 1)
    } else {
        return null
    }
    return isBlack(side) ? 100 - white : white
}

// A move's accuracy from its player's Win% before and after it.
export function moveAccuracy(winBefore, winAfter) {
    if (winAfter >= winBefore) return 100
    const raw = 103.1668 * Math.exp(-0.04354 * (winBefore - winAfter)) - 3.1669
    return Math.max(0, Math.min(100, raw))
}

// The Win% a move cost its player (`mover`), from the scores (White's
// side) before and after it: never below 0, and 0 in a decided position.
export function moveLoss(before, after, mover) {
    const from = winPercent(before, mover)
    const to = winPercent(after, mover)
    if (from === null || to === null) return 0
    if (to >= WON_WIN || from <= LOST_WIN) return 0
    return Math.max(0, from - to)
}

// The mark of a move ("inaccuracy", "mistake", "blunder") or null.
export function judgeMove(before, after, mover) {
    const loss = moveLoss(before, after, mover)
    return MARK_ORDER.find((m) => loss >= MARK_THRESHOLDS[m]) ?? null
}

// Accuracy of each side, {white, black}, each a number from 0 to 100 or
// null when that side made no move. `scores` are the main line's scores
// from White's side, [0] the start position; `firstMover` the side to move
// there. A missing start score is taken as the next position's (the first
// move then costs nothing); every other score must be there.
export function gameAccuracy(scores, firstMover = "w") {
    const list = [scores[0] ?? scores[1], ...scores.slice(1)]
    const moves = list.length - 1
    const wins = list.map((s) => winPercent(s, "w"))
    if (wins.some((w) => w === null)) throw new Error("a position of the line has no score")
    const size = Math.max(2, Math.min(8, Math.floor(moves / 10)))
    const bySide = { white: [], black: [] }
    for (let i = 0; i < moves; i++) {
        const start = Math.max(0, i - (size - 2))
        const weight = Math.max(0.5, Math.min(12, spread(wins.slice(start, start + size))))
        const mover = isBlack(firstMover) === (i % 2 === 0) ? "b" : "w"
        const loss = moveLoss(list[i], list[i + 1], mover)
        bySide[mover === "w" ? "white" : "black"].push({ accuracy: moveAccuracy(100, 100 - loss), weight })
    }
    const of = (entries) => {
        if (!entries.length) return null
        const weighted = entries.reduce((s, e) => s + e.accuracy * e.weight, 0) / entries.reduce((s, e) => s + e.weight, 0)
        const harmonic = entries.length / entries.reduce((s, e) => s + 1 / Math.max(1, e.accuracy), 0)
        return (weighted + harmonic) / 2
    }
    return { white: of(bySide.white), black: of(bySide.black) }
}

// One side's accuracy ("w"/"white" or "b"/"black"), as gameAccuracy.
export function sideAccuracy(scores, side, firstMover = "w") {
    const both = gameAccuracy(scores, firstMover)
    return isBlack(side) ? both.black : both.white
}

// An accuracy as it is shown and written in a PGN tag: "87.3".
export const formatAccuracy = (accuracy) => accuracy.toFixed(1)

function spread(values) {
    const mean = values.reduce((s, v) => s + v, 0) / values.length
    return Math.sqrt(values.reduce((s, v) => s + (v - mean) ** 2, 0) / values.length)
}

// ---- the review in the game's tree ----

// The score a position stands at for judging: a checkmate or a stalemate
// speaks for itself (no engine searches it, and nothing is stored for it);
// any other position has its stored score.
function scoreOf(node) {
    if (node.pos.isCheckmate()) return { mate: 0, mated: turnOf(node.pos) }
    if (node.pos.isStalemate()) return { cp: 0 }
    return node.eval
}

// The main line's nodes, [0] the start: what a review searches and judges.
export function mainLine(game) {
    const line = [game.root]
    for (let n = game.root; n.children.length; n = n.children[0]) line.push(n.children[0])
    return line
}

// True when every move of the main line has a score after it (but a final
// mate or stalemate, which needs none): a reviewed game, or a PGN with
// [%eval] on every move.
export function isReviewed(game) {
    const line = mainLine(game)
    return line.length > 1 && line.slice(1).every((n) => n.eval || isFinal(n.pos))
}

// Writes a review into the game's tree. `results[i]` is the engine's
// result for the main line's position i ([0] the start): {score: from
// White's side as node.eval holds it, best: a UCI move, pv: UCI moves from
// that position, best first}; null or absent for a final mate or
// stalemate. Each position's score becomes its node's eval; each move is
// judged (node.mark); for each marked move the engine's line (pv, at most
// REVIEW_LINE_PLIES moves) is added after the other moves from the
// position before it, flagged reviewAdded, unless a variation already
// starts with that move. A previous review's marks and variations go
// first (clearReview); the user's variations, comments and NAGs stay.
// Returns the summary (reviewSummary). Throws, leaving the game as it was,
// when a position that needs a score has none.
export function applyReview(game, results) {
    const line = mainLine(game)
    line.forEach((node, i) => {
        if (!isFinal(node.pos) && !winPercentOk(results[i]?.score)) {
            throw new Error(`the review has no score for the position after ${i} moves`)
        }
    })
    clearReview(game)
    line.forEach((node, i) => {
        if (!isFinal(node.pos)) Object.assign(node, { eval: copyScore(results[i].score), evalInPgn: true })
    })
    for (let i = 1; i < line.length; i++) {
        const node = line[i]
        node.mark = judgeMove(scoreOf(line[i - 1]), scoreOf(node), node.move.color)
        if (!node.mark) continue
        const result = results[i - 1]
        const pv = (result.pv?.length ? result.pv : [result.best]).filter(Boolean).slice(0, REVIEW_LINE_PLIES)
        if (!pv.length || pv[0] === node.move.uci) continue
        const start = game.addLine(line[i - 1], pv)
        if (start) {
            start.reviewAdded = true
            // The better move keeps the position's score.
            if (!start.eval && !isFinal(start.pos)) Object.assign(start, { eval: copyScore(result.score), evalInPgn: true })
        }
    }
    const accuracy = gameAccuracy(line.map(scoreOf), turnOf(game.root.pos))
    game.accuracy = { white: roundAccuracy(accuracy.white), black: roundAccuracy(accuracy.black) }
    return reviewSummary(game)
}

const winPercentOk = (score) => winPercent(score) !== null
const copyScore = (s) => (Number.isInteger(s.mate) ? { mate: s.mate } : { cp: Math.round(s.cp) })
const roundAccuracy = (a) => (a === null ? null : Math.round(a * 10) / 10)

// Takes a review out of the game: every variation it added, every mark,
// the accuracy, and the main line's [%eval]s from the PGN (which would
// make it a reviewed game again when read back). The scores stay on the
// positions for the graph; the user's variations, comments and NAGs stay.
// A view inside a removed variation goes to the move it branched from.
export function clearReview(game) {
    for (const node of game.nodes()) {
        if (!node.reviewAdded || !node.parent) continue
        for (let n = game.current; n; n = n.parent) {
            if (n === node) {
                game.goToNode(node.parent)
                break
            }
        }
        const siblings = node.parent.children
        const at = siblings.indexOf(node)
        if (at > 0) siblings.splice(at, 1)
    }
    for (const node of game.nodes()) node.mark = null
    for (const node of mainLine(game)) node.evalInPgn = false
    game.accuracy = null
    game.goToNode(game.current)
}

// Marks the moves of a game whose main line carries a score on every move
// (a loaded PGN) from those scores, as a review would have, and sets its
// accuracy: `tagged` ({white, black}, from the PGN's tags) when given, else
// reckoned from the scores. A move's NAG that is the mark's becomes the
// mark (it is written back from it); other NAGs stay the user's. Returns
// whether the game counts as reviewed.
export function restoreReview(game, tagged = null) {
    if (!isReviewed(game)) return false
    const line = mainLine(game)
    for (let i = 1; i < line.length; i++) {
        const node = line[i]
        node.mark = judgeMove(scoreOf(line[i - 1]), scoreOf(node), node.move.color)
        if (node.mark) node.nags = node.nags.filter((nag) => nag !== MARKS[node.mark].nag)
    }
    const reckoned = gameAccuracy(line.map(scoreOf), turnOf(game.root.pos))
    game.accuracy = {
        white: tagged?.white ?? roundAccuracy(reckoned.white),
        black: tagged?.black ?? roundAccuracy(reckoned.black),
    }
    return true
}

// What a review found: {accuracy: {white, black} (numbers, or null for a
// side without a move), counts: {white, black} each {inaccuracy, mistake,
// blunder}, thresholds: MARK_THRESHOLDS}; null for a game not reviewed.
export function reviewSummary(game) {
    if (!game.accuracy) return null
    const counts = { white: { inaccuracy: 0, mistake: 0, blunder: 0 }, black: { inaccuracy: 0, mistake: 0, blunder: 0 } }
    for (const node of mainLine(game).slice(1)) {
        if (node.mark) counts[node.move.color === "w" ? "white" : "black"][node.mark]++
    }
    return { accuracy: { ...game.accuracy }, counts, thresholds: { ...MARK_THRESHOLDS } }
}
