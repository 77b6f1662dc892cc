// Reviewing the game on the board: each position of its main line searched
// once by the engine (one line, full strength, a fixed node count by the
// strength chosen), the progress shown with an estimate of the time left,
// and the review written into the game (review.mjs) once every position has
// its result. Results are kept by FEN for the page's life, so a second
// review, or a game sharing an opening, searches only what is new. A
// cancelled review leaves the game as it was and keeps what it found.
// The main line is never changed by a review: one whose main line moved
// meanwhile is given up.
import { applyReview, reviewSummary, MARKS } from "../chess/review.mjs"
import { whiteScore, pvToSan } from "../chess/display.mjs"
import { FULL_STRENGTH } from "./settings.mjs"
import { START_FEN } from "../chess/rules.mjs"
import { REVIEW_ARROW } from "./board.mjs"

const $ = (id) => document.getElementById(id)

// Nodes a position is searched for at each strength, chosen so that a
// 40-move game takes about 10 s, 30 s and 90 s in the browser (README).
export const REVIEW_STRENGTHS = {
    quick: { nodes: 200000, label: "Quick" },
    normal: { nodes: 1000000, label: "Normal" },
    deep: { nodes: 3000000, label: "Deep" },
}
export const DEFAULT_STRENGTH = "quick"

// FEN -> {nodes, score (White's side), best, pv}: a position's result, used
// again by any review that asks for no more nodes than it had.
const known = new Map()

const isFinal = (node) => node.pos.isCheckmate() || node.pos.isStalemate()

function mainLine(game) {
    const line = [game.root]
    for (let n = game.root; n.children.length; n = n.children[0]) line.push(n.children[0])
    return line
}

const lineUcis = (game) => mainLine(game).slice(1).map((n) => n.move.uci)

// Whether the Review button may start one now: in analysis, or once a game
// in play has ended; never while a review runs.
export function reviewAllowed(page) {
    if (page.review) return false
    return page.settings.mode === "analyse" || !!page.game.result
}

// Starts a review of the game on the board at a strength of
// REVIEW_STRENGTHS. Refuses, with a notice, a game with no moves and a
// game in play; an analysis running is stopped first.
export function startReview(page, strength) {
    const { game } = page
    if (page.review) return
    if (!reviewAllowed(page) || page.playSearch) {
        page.showMessage("A game in play is reviewed once it has ended.", "error")
        return
    }
    if (page.engine.state === "stopped") {
        page.showMessage("The engine is stopped, so nothing can be reviewed; reload the page to start it again.", "error")
        return
    }
    const line = mainLine(game)
    if (line.length < 2) {
        page.showMessage("There is no move to review: play or load a game first.", "error")
        return
    }
    const nodes = (REVIEW_STRENGTHS[strength] ?? REVIEW_STRENGTHS[DEFAULT_STRENGTH]).nodes
    const review = {
        game, nodes, line, ucis: lineUcis(game), results: [], queue: [],
        searched: 0, reused: 0, searchMs: 0, search: null,
    }
    line.forEach((node, i) => {
        if (isFinal(node)) {
            review.results[i] = null
            return
        }
        const kept = known.get(node.fen)
        if (kept && kept.nodes >= nodes) {
            review.results[i] = kept
            review.reused++
        } else {
            review.queue.push(i)
        }
    })
    review.total = review.queue.length + review.reused
    // The engine is the review's until it ends: the analysis stops.
    page.engine.cancel()
    page.analysis = null
    page.hintSearch = null
    page.review = review
    page.clearInfo()
    page.clearMessage()
    page.render()
    searchNext(page, review)
}

// Stops the review at once; what it found stays known for the next one,
// and the game is left as it was. `quiet` (a caller that is about to
// replace the game or start its own search) leaves the notices, the screen
// and the engine alone.
export function cancelReview(page, quiet = false) {
    const review = page.review
    if (!review) return
    page.review = null
    if (review.search) review.search.cancelled = true
    page.engine.cancel()
    showProgress(review, "cancelled")
    if (!quiet) {
        const done = review.searched + review.reused
        page.showMessage(`Review cancelled after ${done} of ${review.total} positions; their results are kept for the next review. The game is unchanged.`)
        page.render()
        page.resume()
    }
}

function searchNext(page, review) {
    if (page.review !== review) return
    if (!review.queue.length) {
        finish(page, review)
        return
    }
    const i = review.queue[0]
    const node = review.line[i]
    const turn = node.fen.split(" ")[1]
    const started = performance.now()
    let last = null
    showProgress(review)
    review.search = page.engine.search({
        kind: "review",
        startFen: review.game.startFen === START_FEN ? null : review.game.startFen,
        moves: review.ucis.slice(0, i), fen: node.fen, ply: i, node, version: page.version,
        go: `go nodes ${review.nodes}`,
        // One line at full strength, whatever the page's own settings are:
        // the next analysis or move sends its own again.
        options: { ...FULL_STRENGTH, MultiPV: "1" },
        onInfo: (info, search) => {
            if (search !== review.search || info.currmove || (info.multipv ?? 1) !== 1 || !info.score) return
            // An exact score is kept over a bound; a bound only until then.
            if (info.bound && last?.exact) return
            last = { score: whiteScore(info.score, turn), pv: info.pv.length ? info.pv : last?.pv ?? [], exact: !info.bound }
        },
        onBest: (best, search) => {
            if (search !== review.search || page.review !== review) return
            if (!last || best === "0000") {
                fail(page, review, `the engine gave no score for the position after ${i} half-moves`)
                return
            }
            const result = { nodes: review.nodes, score: last.score, best, pv: last.pv[0] === best ? last.pv : [best] }
            known.set(node.fen, result)
            review.results[i] = result
            review.queue.shift()
            review.searched++
            review.searchMs += performance.now() - started
            searchNext(page, review)
        },
        onError: (error, search) => {
            if (search === review.search) fail(page, review, error.message)
        },
    })
}

function fail(page, review, reason) {
    if (page.review !== review) return
    cancelReview(page, true)
    page.render()
    page.resume()
    page.showMessage(`The review stopped: ${reason}. The game is unchanged.`, "error")
}

function finish(page, review) {
    page.review = null
    review.search = null
    showProgress(review, "done")
    const { game } = page
    const same = game === review.game && lineUcis(game).join(" ") === review.ucis.join(" ")
    if (!same) {
        page.showMessage("The game's moves changed during the review, so it was not written in; review again.", "error")
        page.resume()
        return
    }
    let summary
    try {
        summary = applyReview(game, review.results)
    } catch (e) {
        page.showMessage(`The review could not be written in: ${e.message}. The game is unchanged.`, "error")
        page.resume()
        return
    }
    page.version++
    page.render()
    page.resume()
    const marks = (side) => Object.values(summary.counts[side]).reduce((s, n) => s + n, 0)
    const count = marks("white") + marks("black")
    page.showMessage(`Review done: ${count === 1 ? "1 move" : `${count} moves`} marked; ${review.searched} positions searched, ${review.reused} known from before.`)
}

// The progress bar and the line under it: positions done, and the time
// left reckoned from the searches so far.
function showProgress(review, state = "running") {
    const bar = $("review-progress")
    const done = review.searched + review.reused
    bar.max = Math.max(1, review.total)
    bar.value = state === "done" ? bar.max : done
    bar.dataset.state = state
    bar.dataset.searched = String(review.searched)
    bar.dataset.reused = String(review.reused)
    bar.hidden = false
    let text = `${done} of ${review.total} positions`
    if (state === "done") text = `Reviewed: ${review.searched} positions searched, ${review.reused} known from before`
    else if (state === "cancelled") text = `Cancelled: ${done} of ${review.total} positions done`
    else if (review.searched > 0) text += ` · about ${Math.ceil((review.searchMs / review.searched) * review.queue.length / 1000)} s left`
    else text += " · estimating the time left…"
    $("review-status").textContent = text
}

// ---- the review on view ----

// The better move for the marked move played from the position on view:
// the line the review added, else the result known for the position.
function betterMove(page) {
    const here = page.game.current
    const next = here.children[0]
    if (!next || !next.mark || !page.game.onMainLine(next)) return null
    const added = here.children.find((c) => c.reviewAdded)
    if (added) return { uci: added.move.uci, node: next }
    const kept = known.get(here.fen)
    return kept && kept.best !== next.move.uci ? { uci: kept.best, node: next } : null
}

// The review's arrow on the board: the better move where a marked move was
// played.
export function reviewArrows(page) {
    const better = betterMove(page)
    return better ? [{ uci: better.uci, type: REVIEW_ARROW }] : []
}

const MARK_WORDS = { blunder: "Blunder", mistake: "Mistake", inaccuracy: "Inaccuracy" }

// The review's figures, its buttons and the note on the move on view.
export function renderReview(page) {
    const running = !!page.review
    $("review").disabled = !reviewAllowed(page)
    $("review-strength").disabled = running
    $("review-cancel").disabled = !running
    const summary = reviewSummary(page.game)
    $("review-summary").hidden = !summary
    if (summary) {
        for (const side of ["white", "black"]) {
            const a = summary.accuracy[side]
            $(`accuracy-${side}`).textContent = a === null ? "–" : a.toFixed(1)
            for (const mark of Object.keys(MARKS)) {
                $("review-summary").querySelector(`.mark-count[data-side="${side}"][data-mark="${mark}"]`).textContent = String(summary.counts[side][mark])
            }
        }
    }
    $("review-next").disabled = !summary || !markedMoves(page.game).length
    const better = betterMove(page)
    const note = $("review-note")
    if (better) {
        const san = pvToSan(page.game.current.fen, [better.uci]).replace(/^\d+\.(\.\.|…)?\s*/, "")
        note.textContent = `${MARK_WORDS[better.node.mark]} next (${better.node.move.san}${MARKS[better.node.mark].sign}); better was ${san}.`
    } else {
        note.textContent = ""
    }
}

function markedMoves(game) {
    return mainLine(game).slice(1).filter((n) => n.mark)
}

// Goes to the position before the next marked move of the main line after
// the one on view (the first again after the last).
export function nextMarkNode(game) {
    const marked = markedMoves(game)
    if (!marked.length) return null
    let at = game.current
    while (!game.onMainLine(at)) at = at.parent
    const after = marked.find((n) => n.parent.ply > at.ply)
    return (after ?? marked[0]).parent
}
