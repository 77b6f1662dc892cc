// Reviewing the game on the board: each position of its main line searched
// once by the engine (review-loop.mjs; one line, full strength, a fixed
// node count by the strength chosen), the progress shown with an estimate
// of the time left, and the review written into the game (review.mjs) once
// every position has its result. Results are kept by FEN for the page's life, so a second
// review, or a game sharing an opening, searches only what is new. A
// cancelled review leaves the game as it was and keeps what it found.
// The main line is never changed by a review: one whose main line moved
// meanwhile is given up.
// A review runs on several engines at once (review-pool.mjs): the page's
// own engine and, by the review-engines setting, extra ones started for
// the review and quit at its end. Every engine searches each position
// from a cleared table with the same Hash, so the marks are the same
// whatever the number of engines.
import { applyReview, mainLine, reviewSummary, MARKS } from "../chess/review.mjs"
import { searchLine } from "../chess/review-loop.mjs"
import { freshSearcher, reviewEngineCount, searchPool, secondsLeft } from "../chess/review-pool.mjs"
import { EngineClient } from "../engine/engine-client.mjs"
import { pvToSan } from "../chess/display.mjs"
import { FULL_STRENGTH } from "./settings.mjs"
import { START_FEN, isFinal } from "../chess/rules.mjs"
import { REVIEW_ARROW } from "./board.mjs"
import { ownsEngine, releaseEngine, takeEngine, taskOf } from "./engine-task.mjs"

const $ = (id) => document.getElementById(id)

// Nodes a position is searched for at each strength, chosen so that a
// 40-move game takes about 10 s, 30 s and 90 s in the browser (docs/measurements/2026-review-timing.md).
export const REVIEW_STRENGTHS = {
    quick: { nodes: 200000, label: "Quick" },
    normal: { nodes: 1000000, label: "Normal" },
    deep: { nodes: 3000000, label: "Deep" },
}
export const DEFAULT_STRENGTH = "quick"

// The Hash (MB) of every engine of a review, the page's own included for
// the review's searches: small, so that eight engines fit in under 300 MB
// (docs/web.md), and the same on all, since the table's size changes a
// search at a fixed node count.
export const REVIEW_HASH = 16

// FEN -> {nodes, score (White's side), best, pv}: a position's result, used
// again by any review that asks for no more nodes than it had.
const known = new Map()

// The game whose review the progress bar and the line under it show: a
// review's figures are cleared once another game is on the board.
let progressOf = null

const lineUcis = (game) => mainLine(game).slice(1).map((n) => n.move.uci)

// Whether a review's marks, lines and figures are on view: in analysis,
// and once a game in play has ended; never during a game in play.
export const reviewShown = (page) => page.settings.mode === "analyse" || !!page.game.result

// Whether the Review button may start one now: in analysis, or once a game
// in play has ended; never while a review runs.
export function reviewAllowed(page) {
    if (taskOf(page, "review")) return false
    return page.settings.mode === "analyse" || !!page.game.result
}

// Starts a review of the game on the board at a strength of
// REVIEW_STRENGTHS. Refuses, with a notice, a game with no moves and a
// game in play; an analysis running is stopped first.
export function startReview(page, strength) {
    const { game } = page
    if (taskOf(page, "review")) return
    if (!reviewAllowed(page) || taskOf(page, "move")) {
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
    const toSearch = line.filter((n) => !isFinal(n.pos) && !(known.get(n.fen)?.nodes >= nodes)).length
    const count = reviewEngineCount(page.settings.reviewEngines ?? "auto", navigator.hardwareConcurrency, toSearch)
    const review = { game, nodes, ucis: lineUcis(game), progress: null, searches: new AbortController(), extras: [], pool: null }
    // The engine is the review's until it ends: the analysis stops. A task
    // that takes the engine from it cancels it, leaving the screen alone.
    takeEngine(page, "review", () => review, () => stopReview(review, "cancelled"))
    page.clearInfo()
    page.clearMessage()
    page.render()
    // The extra engines: no restart, a lost one's positions go to the
    // others.
    for (let k = 1; k < count; k++) {
        const extra = new EngineClient({ options: { Hash: REVIEW_HASH }, version: page.engine.version, baseUrl: page.engine.baseUrl, maxRestarts: 0 })
        review.extras.push(extra)
        extra.start()
    }
    const clients = [page.engine, ...review.extras]
    const request = {
        startFen: game.startFen === START_FEN ? null : game.startFen,
        go: `go nodes ${nodes}`,
        // One line at full strength, whatever the page's own settings are:
        // the next analysis or move sends its own again.
        options: { ...FULL_STRENGTH, MultiPV: "1", Hash: String(REVIEW_HASH) },
    }
    review.pool = searchPool(clients.map((client) => freshSearcher(client, request)), {
        lost: (error, k) => clients[k].state === "stopped",
    })
    searchLine(line, {
        nodes, known, searchers: review.pool.searchers, signal: review.searches.signal,
        onProgress: (progress) => {
            review.progress = progress
            if (ownsEngine(page, review)) showProgress(review)
        },
    }).then(
        (results) => finish(page, review, results),
        (error) => fail(page, review, error.message),
    )
}

// Stops the review at once; what it found stays known for the next one,
// and the game is left as it was. `quiet` (a caller that is about to
// replace the game or start its own search) leaves the notices, the screen
// and the engine alone.
export function cancelReview(page, quiet = false) {
    const review = taskOf(page, "review")
    if (!review) return
    releaseEngine(page, review)
    page.engine.cancel()
    stopReview(review, "cancelled")
    if (!quiet) {
        const { done, total } = review.progress
        page.showMessage(`Review cancelled after ${done} of ${total} positions; their results are kept for the next review. The game is unchanged.`)
        page.render()
        page.resume()
    }
}

// A review stopped before its end: its searches dropped, its progress
// shown as it stood.
function stopReview(review, state) {
    review.searches.abort()
    quitExtras(review)
    showProgress(review, state)
}

// The review's extra engines are quit once it ends.
function quitExtras(review) {
    for (const extra of review.extras) {
        extra.cancel()
        extra.quit()
    }
    review.extras = []
}

function fail(page, review, reason) {
    if (!ownsEngine(page, review)) return
    cancelReview(page, true)
    page.render()
    page.resume()
    page.showMessage(`The review stopped: ${reason}. The game is unchanged.`, "error")
}

function finish(page, review, results) {
    if (!ownsEngine(page, review)) return
    releaseEngine(page, review)
    quitExtras(review)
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
        summary = applyReview(game, results)
    } catch (e) {
        page.showMessage(`The review could not be written in: ${e.message}. The game is unchanged.`, "error")
        page.resume()
        return
    }
    // Practice judges moves at the strength the marks were made at.
    game.reviewNodes = review.nodes
    page.changed({ moves: true })
    page.resume()
    const marks = (side) => Object.values(summary.counts[side]).reduce((s, n) => s + n, 0)
    const count = marks("white") + marks("black")
    const { searched, reused } = review.progress
    page.showMessage(`Review done: ${count === 1 ? "1 move" : `${count} moves`} marked; ${searched} positions searched, ${reused} known from before.`)
}

// The progress bar and the line under it: positions done, and the time
// left reckoned from the searches so far.
function showProgress(review, state = "running") {
    const { done, total, searched, reused, left, searchMs } = review.progress
    const bar = $("review-progress")
    progressOf = review.game
    bar.max = Math.max(1, total)
    bar.value = state === "done" ? bar.max : done
    bar.dataset.state = state
    bar.dataset.searched = String(searched)
    bar.dataset.reused = String(reused)
    const engines = review.pool ? review.pool.alive() : 1
    bar.dataset.engines = String(engines)
    bar.hidden = false
    let text = `${done} of ${total} positions`
    if (engines > 1 && state === "running") text += ` · ${engines} engines`
    const seconds = secondsLeft({ searched, left, searchMs }, engines)
    if (state === "done") text = `Reviewed: ${searched} positions searched, ${reused} known from before`
    else if (state === "cancelled") text = `Cancelled: ${done} of ${total} positions done`
    else if (seconds !== null) text += ` · about ${seconds} s left`
    else text += " · estimating the time left…"
    $("review-status").textContent = text
}

// Takes the progress off the page, as it was before any review.
function clearProgress() {
    const bar = $("review-progress")
    progressOf = null
    bar.hidden = true
    bar.value = 0
    bar.max = 1
    for (const key of ["state", "searched", "reused", "engines"]) delete bar.dataset[key]
    $("review-status").textContent = ""
}

// ---- the review on view ----

// The better move for the marked move played from the position on view:
// the line the review added, else the result known for the position.
function betterMove(page) {
    if (!reviewShown(page)) return null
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
    const running = !!taskOf(page, "review")
    if (progressOf && progressOf !== page.game) clearProgress()
    $("review").disabled = !reviewAllowed(page)
    $("review-strength").disabled = running
    $("review-engines").disabled = running
    $("review-cancel").disabled = !running
    const summary = reviewShown(page) ? reviewSummary(page.game) : null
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
