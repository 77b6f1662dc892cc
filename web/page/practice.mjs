// Practice from the review on the page: the board goes to the position
// before each marked move of one side (chess/practice.mjs picks them and
// judges), the player's move there is searched alone by the engine at the
// review's strength (`go nodes N searchmoves <move>`) and compared with the
// review's score of the position, and the game's tree is never touched: a
// practice move is judged from the position, not played into the game.
// The progress (page.practice.record) is kept with the game across a
// reload (persist.mjs), and dropped once the game on the board changes.
import { mainLine } from "../chess/review.mjs"
import { clientSearcher } from "../chess/review-loop.mjs"
import { judgePractice, newPractice, practiceFromRecord, practiceRefusal, practiceStatus } from "../chess/practice.mjs"
import { pvToSan } from "../chess/display.mjs"
import { START_FEN, moveFromUci, playMove } from "../chess/rules.mjs"
import { FULL_STRENGTH } from "./settings.mjs"
import { REVIEW_ARROW } from "./board.mjs"
import { DEFAULT_STRENGTH, REVIEW_STRENGTHS, reviewShown } from "./review-run.mjs"
import { dropTask, ownsEngine, releaseEngine, takeEngine, taskOf } from "./engine-task.mjs"

const $ = (id) => document.getElementById(id)

// page.practice = {game, record (chess/practice.mjs's), judging (the
// engine task judging a move, or null), verdict ({result, text, better})}

const lineUcis = (game) => mainLine(game).slice(1).map((n) => n.move.uci).join(" ")
const done = (record) => record.at >= record.plies.length
const positionOf = (practice) => mainLine(practice.game)[practice.record.plies[practice.record.at]]
const sanOf = (fen, uci) => pvToSan(fen, [uci]).replace(/^\d+\.(\.\.|…)?\s*/, "")

// Whether the user has chosen a side in practice-side since the page opened.
let sideChosen = false

// The side a practice takes by default: the player's own in a game against
// the engine, else the one chosen in practice-side.
function practiceSide(page) {
    const { mode, colour } = page.settings
    if (!sideChosen && mode === "play" && (colour === "w" || colour === "b")) return colour
    return $("practice-side").value
}

// The record to keep with the game, or null.
export const practiceRecord = (page) => page.practice?.record ?? null

export function wirePractice(page, kept = null) {
    $("practice").addEventListener("click", () => startPractice(page))
    $("practice-side").addEventListener("change", () => { sideChosen = true })
    $("practice-next").addEventListener("click", () => nextPosition(page))
    $("practice-show").addEventListener("click", () => showBetter(page))
    $("practice-exit").addEventListener("click", () => exitPractice(page))
    const record = practiceFromRecord(kept, page.game)
    if (record) {
        page.practice = { game: page.game, record, judging: null, verdict: null }
        if (done(record)) page.practice.verdict = { result: "done", text: practiceStatus(record) }
        else page.game.goToNode(positionOf(page.practice))
    }
}

// Starts the practice of the game on the board from its first position
// (again from the first, for a practice already started).
export function startPractice(page) {
    const { game } = page
    if (taskOf(page, "review")) {
        page.showMessage("A review is running: practise once it has ended.", "error")
        return
    }
    if (!reviewShown(page)) {
        page.showMessage("A game in play is practised once it has ended and been reviewed.", "error")
        return
    }
    const side = practiceSide(page)
    const inaccuracies = $("practice-inaccuracies").checked
    const refusal = practiceRefusal(game, { side, inaccuracies })
    if (refusal) {
        page.showMessage(refusal, "error")
        return
    }
    stopJudging(page)
    // The strength of the review that made the marks; a game reviewed
    // before a reload is judged at the strength chosen now.
    const nodes = game.reviewNodes ?? (REVIEW_STRENGTHS[$("review-strength").value] ?? REVIEW_STRENGTHS[DEFAULT_STRENGTH]).nodes
    const record = newPractice(game, { side, order: $("practice-order").value, inaccuracies, nodes })
    $("practice-side").value = side
    page.practice = { game, record, judging: null, verdict: null }
    // The engine's own analysis would give the answer away.
    dropTask(page)
    page.clearInfo()
    page.clearMessage()
    game.goToNode(positionOf(page.practice))
    page.changed()
    boardInView()
}

// The position to solve and the practice's panel under it in sight: its
// controls are far below the board on a small screen.
function boardInView() {
    $("board").scrollIntoView({ block: "nearest" })
    $("practice-panel").scrollIntoView({ block: "nearest" })
}

// Leaves the practice; the game stays as it is, at the position on view.
export function exitPractice(page) {
    if (!page.practice) return
    stopJudging(page)
    page.practice = null
    page.changed()
    page.resume()
}

function stopJudging(page) {
    const judging = page.practice?.judging
    if (!judging) return
    page.practice.judging = null
    if (ownsEngine(page, judging)) dropTask(page)
}

function nextPosition(page) {
    const practice = page.practice
    if (!practice || done(practice.record)) return
    stopJudging(page)
    practice.record.at++
    practice.verdict = done(practice.record) ? { result: "done", text: practiceStatus(practice.record) } : null
    if (!done(practice.record)) page.game.goToNode(positionOf(practice))
    page.changed()
    if (!done(practice.record)) boardInView()
}

// Whether the board takes a move now: only at the position to solve, and
// not while the last one is being judged.
export function practiceMayMove(page) {
    const practice = page.practice
    if (done(practice.record) || practice.judging) return false
    if (page.game.current !== positionOf(practice)) {
        page.showMessage("Practice judges moves at the position to solve only: go back to it, press Next or Exit practice.")
        return false
    }
    return true
}

// A search of the practice's that another task took the engine from: the
// move is left unjudged, to be made again.
function dropped(practice, judging) {
    judging.searches.abort()
    if (practice.judging !== judging) return
    practice.judging = null
    practice.verdict = null
}

function setVerdict(page, verdict) {
    page.practice.verdict = verdict
    page.render()
}

// A move of the player ({from, to, promotion}, as the board and the move
// box give it) at the position to solve: judged, never played into the game.
export function practiceMove(page, move) {
    const practice = page.practice
    page.render()
    if (!practiceMayMove(page)) return
    const node = positionOf(practice)
    const chessMove = moveFromUci(node.pos, move.from + move.to + (move.promotion || ""))
    if (!chessMove) {
        page.showMessage("Not a legal move", "error")
        return
    }
    const { san, uci } = playMove(node.pos, chessMove)
    page.clearMessage()
    if (uci === node.children[0].move.uci) {
        setVerdict(page, { result: "wrong", text: `${san} is the move played in the game: find a better one.` })
        return
    }
    const { game, record } = practice
    const judging = { uci, searches: new AbortController() }
    const search = clientSearcher(page.engine, {
        startFen: game.startFen === START_FEN ? null : game.startFen,
        go: `go nodes ${record.nodes} searchmoves ${uci}`,
        options: { ...FULL_STRENGTH, MultiPV: "1" },
    })
    takeEngine(page, "practice", () => judging, () => dropped(practice, judging))
    practice.judging = judging
    setVerdict(page, { result: null, text: `Judging ${san}…` })
    search({ index: node.ply, node, moves: game.ucisTo(node) }, {
        signal: judging.searches.signal,
        onResult: (found) => {
            if (page.practice !== practice || practice.judging !== judging) return
            releaseEngine(page, judging)
            practice.judging = null
            const verdict = judgePractice({ best: node.eval, played: found.score, side: record.side })
            if (!verdict) {
                setVerdict(page, null)
                page.showMessage(`The engine gave no score to compare ${san} with; try again.`, "error")
                return
            }
            const points = `${verdict.loss.toFixed(1)} points of Win%`
            if (verdict.result === "correct") {
                if (!record.found.includes(node.ply)) record.found.push(node.ply)
                setVerdict(page, { result: "correct", text: `${san} is right: it gives up ${points} against the best move.` })
                page.changed()
            } else {
                setVerdict(page, { result: "wrong", text: `${san} is not it: it gives up ${points} against the best move; try again.` })
            }
        },
        onError: (error) => {
            if (page.practice !== practice || practice.judging !== judging) return
            releaseEngine(page, judging)
            practice.judging = null
            setVerdict(page, null)
            page.showMessage(`The engine could not judge ${san}: ${error.message}.`, "error")
        },
    })
}

// The better move and its line: the review's line from the position, else
// one search of it at the review's strength.
function showBetter(page) {
    const practice = page.practice
    if (!practice || done(practice.record) || practice.judging) return
    const node = positionOf(practice)
    const shown = (pv) => {
        if (!practice.record.shown.includes(node.ply)) practice.record.shown.push(node.ply)
        const line = pvToSan(node.fen, pv)
        practice.verdict = { result: practice.verdict?.result ?? null, text: `The better move is ${sanOf(node.fen, pv[0])}: ${line}`, better: pv[0] }
        page.changed()
    }
    const added = node.children.find((c) => c.reviewAdded)
    if (added) {
        const pv = []
        for (let n = added; n && pv.length < 10; n = n.children[0]) pv.push(n.move.uci)
        shown(pv)
        return
    }
    const { game, record } = practice
    const judging = { searches: new AbortController() }
    const search = clientSearcher(page.engine, {
        startFen: game.startFen === START_FEN ? null : game.startFen,
        go: `go nodes ${record.nodes}`,
        options: { ...FULL_STRENGTH, MultiPV: "1" },
    })
    takeEngine(page, "practice", () => judging, () => dropped(practice, judging))
    practice.judging = judging
    setVerdict(page, { result: null, text: "Looking for the better move…" })
    const end = () => {
        releaseEngine(page, judging)
        practice.judging = null
    }
    search({ index: node.ply, node, moves: game.ucisTo(node) }, {
        signal: judging.searches.signal,
        onResult: (found) => {
            if (page.practice !== practice || practice.judging !== judging) return
            end()
            shown(found.pv.length ? found.pv : [found.best])
        },
        onError: (error) => {
            if (page.practice !== practice || practice.judging !== judging) return
            end()
            setVerdict(page, null)
            page.showMessage(`The engine could not find the better move: ${error.message}.`, "error")
        },
    })
}

// The arrow of the better move once shown; nothing else while practising.
export function practiceArrows(page) {
    const better = page.practice?.verdict?.better
    return better ? [{ uci: better, type: REVIEW_ARROW }] : []
}

// The practice's controls, status and verdict. A practice whose game is no
// longer the one on the board, whose main line changed, or whose game is
// being reviewed again (its marks may change), ends.
export function renderPractice(page) {
    const practice = page.practice
    const gone = practice && (practice.game !== page.game || practice.record.moves !== lineUcis(page.game))
    if (gone || (practice && taskOf(page, "review"))) {
        stopJudging(page)
        page.practice = null
    }
    const on = page.practice
    document.body.classList.toggle("practising", !!on)
    $("practice").disabled = !!taskOf(page, "review") || !reviewShown(page)
    $("practice-panel").hidden = !on
    const status = $("practice-status")
    const result = $("practice-result")
    status.textContent = on && !done(on.record) ? practiceStatus(on.record) : ""
    const verdict = on?.verdict
    result.textContent = verdict?.text ?? ""
    if (verdict?.result) result.dataset.result = verdict.result
    else delete result.dataset.result
    if (verdict?.better) result.dataset.better = verdict.better
    else delete result.dataset.better
    $("practice-next").disabled = !on || done(on.record)
    $("practice-show").disabled = !on || done(on.record) || !!on.judging
    $("practice-exit").disabled = !on
    // The review's note names the better move: not while practising.
    if (on) $("review-note").textContent = ""
}
