// Practice from a review: the positions before one side's marked moves,
// each to be solved again ("find a better move for White"). No page and
// no engine here: the page brings the engine's score of the player's move
// and this module says whether it was found.
//
// A move counts as found when it keeps its player's Win% (the review's
// own curve, review.mjs) within PRACTICE_MARGIN points of the better
// move's, or keeps the game won as the review counts it (WON_WIN or more).
// The move played in the game never counts: it is what is being practised.
import { MARKS, WON_WIN, mainLine, moveLoss, winPercent } from "./review.mjs"

export const PRACTICE_MARGIN = 5
export const PRACTICE_ORDERS = ["worst", "game"]
export const PRACTICE_SIDES = ["w", "b"]

const SIDE_NAMES = { w: "White", b: "Black" }
const MARK_ORDER = Object.keys(MARKS)

// The marks practised: mistakes and blunders, inaccuracies too when asked.
export const practisedMarks = (inaccuracies) => (inaccuracies ? MARK_ORDER : MARK_ORDER.filter((m) => m !== "inaccuracy"))

// What a position asks of the player: "find a better move for White".
export const practiceTask = (side) => `find a better move for ${SIDE_NAMES[side]}`

// The score a position after a marked move stands at, as the review
// judges it: a stalemate is a draw (a checkmate is never a marked move's).
const scoreOf = (node) => (node.pos.isStalemate() ? { cp: 0 } : node.eval)

// The positions to practise, [{ply, uci, san, mark, loss}]: `ply` the
// position's place on the main line (0 the start), `uci`/`san` the move
// played there in the game, `mark` its mark, `loss` the Win% it cost.
// Worst first (the greater loss; the sort is stable, so the earlier move
// of two equal ones) or in game order.
export function practiceItems(game, { side, order = "worst", inaccuracies = false }) {
    const marks = practisedMarks(inaccuracies)
    const line = mainLine(game)
    const items = []
    for (let i = 1; i < line.length; i++) {
        const node = line[i]
        if (node.move.color !== side || !marks.includes(node.mark)) continue
        items.push({ ply: i - 1, uci: node.move.uci, san: node.move.san, mark: node.mark, loss: moveLoss(scoreOf(line[i - 1]), scoreOf(node), side) })
    }
    if (order === "worst") items.sort((a, b) => b.loss - a.loss)
    return items
}

// Why a practice cannot start, in words, or null when it can: a game not
// reviewed, one with no marked move of the kinds practised, or one whose
// marks are all the other side's.
export function practiceRefusal(game, { side, inaccuracies = false }) {
    if (!game.accuracy) return "Review the game first: practice takes its positions from the review's marks."
    const kinds = inaccuracies ? "inaccuracies, mistakes or blunders" : "mistakes or blunders"
    if (practiceItems(game, { side, inaccuracies }).length) return null
    const other = side === "w" ? "b" : "w"
    if (practiceItems(game, { side: other, inaccuracies }).length) {
        return `The review marked no ${kinds} of ${SIDE_NAMES[side]}, only of ${SIDE_NAMES[other]}: choose ${SIDE_NAMES[other]} to practise those.`
    }
    return `The review marked no ${kinds} in this game: there is nothing to practise.`
}

// The verdict on a move: {result: "correct" | "wrong", loss (Win% points
// below the better move, never below 0), win (the player's Win% after
// it)}. `best` and `played` are scores from White's side; `gameMove`
// whether it is the move played in the game (always wrong). Null when a
// score is missing.
export function judgePractice({ best, played, side, gameMove = false, margin = PRACTICE_MARGIN }) {
    const from = winPercent(best, side)
    const to = winPercent(played, side)
    if (from === null || to === null) return null
    const loss = Math.max(0, from - to)
    const found = !gameMove && (loss <= margin || to >= WON_WIN)
    return { result: found ? "correct" : "wrong", loss, win: to }
}

// ---- the progress, as it is kept with the game ----

// A new practice: {side, order, inaccuracies, nodes, moves (the main line's
// UCI moves, to tell the game), plies (the positions, in order), at (the
// one on view; plies.length once done), found, shown (plies)}.
export function newPractice(game, { side, order, inaccuracies, nodes }) {
    return {
        side, order, inaccuracies: !!inaccuracies, nodes, moves: lineUcis(game),
        plies: practiceItems(game, { side, order, inaccuracies }).map((item) => item.ply),
        at: 0, found: [], shown: [],
    }
}

const lineUcis = (game) => mainLine(game).slice(1).map((n) => n.move.uci).join(" ")

// A kept practice checked against the game it was kept with: a copy of it,
// or null when it is not a practice of this game's review as it stands
// (another game, other marks, a record that does not read).
export function practiceFromRecord(record, game) {
    // Anything but a record fails the checks of its fields.
    if (!record) return null
    const { side, order, inaccuracies, nodes, moves, plies, at, found, shown } = record
    if (!PRACTICE_SIDES.includes(side) || !PRACTICE_ORDERS.includes(order) || typeof inaccuracies !== "boolean") return null
    if (!Number.isInteger(nodes) || nodes < 1 || moves !== lineUcis(game) || !game.accuracy) return null
    // The positions are the ones this review gives, as numbers; what was
    // found or shown is among them.
    if (![plies, found, shown].every((list) => Array.isArray(list) && list.every(Number.isInteger))) return null
    const expected = practiceItems(game, { side, order, inaccuracies }).map((item) => item.ply)
    if (plies.join(" ") !== expected.join(" ") || !plies.length) return null
    if (!Number.isInteger(at) || at < 0 || at > plies.length) return null
    const ofPractice = (list) => list.every((p) => plies.includes(p))
    if (!ofPractice(found) || !ofPractice(shown)) return null
    return { side, order, inaccuracies, nodes, moves, plies: [...plies], at, found: [...found], shown: [...shown] }
}

// Where a practice stands, in words: "2 of 3: find a better move for
// White", or the end's summary once done.
export function practiceStatus(practice) {
    const total = practice.plies.length
    if (practice.at >= total) {
        const found = practice.found.length
        return `Practice done: ${found} of ${total} ${total === 1 ? "position" : "positions"} found.`
    }
    return `${practice.at + 1} of ${total}: ${practiceTask(practice.side)}`
}
