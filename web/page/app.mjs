// The page: a game against the engine or an analysis board, with the engine
// running in a worker (engine-client.mjs) and the rules kept by chessops
// (rules.mjs).
// This module holds the page's state and wires the controls; the board,
// play and clocks, analysis, files and persistence each have their own.
import { Game, START_FEN } from "../chess/game.mjs"
import { renderMoveList } from "./movelist.mjs"
import { EngineClient } from "../engine/engine-client.mjs"
import { Clocks, clocksFromRecord } from "./clocks.mjs"
import { formatScore, whiteShare } from "../chess/display.mjs"
import { drawGraph, plyFromGraphEvent } from "./graph.mjs"
import { createBoard, enableInput, renderBoard, setOrientation, showArrows } from "./board.mjs"
import { DEFAULT_SETTINGS, fillControls, showSettings } from "./settings.mjs"
import { loadState, otherTabWrote, saveState } from "./persist.mjs"
import { ENGINE_PACE_MS, cancelPlaySearch, checkFlag, enginesPlayBoth, engineMovesFor, maybeEngineMove, renderClocks, timeControl } from "./play.mjs"
import { clearInfo, clearThinking, startAnalysis as analyseBoard } from "./analysis.mjs"
import { playerTags, wireFiles } from "./files.mjs"
import { BUILD_ID } from "./build-id.mjs"
import { watchOffline } from "./offline.mjs"
import { dropTask, taskOf } from "./engine-task.mjs"
import { isWorthKeeping, newGameId } from "../chess/games.mjs"
import { keepGame, openKept, renderGames, wireKept } from "./kept.mjs"
import { renderAnnotation, wireAnnotation } from "./annotate.mjs"
import { DEFAULT_STRENGTH, cancelReview, nextMarkNode, renderReview, reviewArrows, reviewShown, startReview } from "./review-run.mjs"
import { readMoveText } from "../chess/move-text.mjs"
import { wireKeys } from "./keys.mjs"
import { createSounds, moveSound } from "./sounds.mjs"
import { loadBook, openingOf } from "../chess/openings.mjs"
import { wireEditor } from "./editor.mjs"
import { openLinks, wireShare } from "./share.mjs"
import { wireBoardAccess } from "./board-access.mjs"
import { practiceArrows, practiceMayMove, practiceMove, practiceRecord, renderPractice, wirePractice } from "./practice.mjs"

const $ = (id) => document.getElementById(id)

const STATE_TEXT = {
    loading: "Loading engine…",
    ready: "Engine ready",
    thinking: "Thinking…",
    crashed: "Engine stopped, restarting…",
    stopped: "Engine stopped",
}

// The UCI lines both ways, the newest last, for the engine log panel;
// root-move reports (currmove), many a second, are left out.
const LOG_LINES = 1000
const uciLog = []

// ---- page state ----
const restored = loadState()
const page = {
    settings: restored.state ? restored.state.settings : { ...DEFAULT_SETTINGS },
    game: restored.state ? restored.state.game : new Game(),
    clocks: restored.state ? restored.state.clocks : new Clocks(),
    // The id of the board's game in the list of kept games: putting it
    // aside again updates its entry.
    gameId: restored.state?.gameId ?? newGameId(),
    kept: null, // the list of kept games (kept.mjs), once its store is open
    version: 0, // bumped whenever the game's moves change
    task: null, // what owns the engine (engine-task.mjs)
}
if (!restored.state) page.clocks.reset(timeControl(page))

fillControls($)
showSettings($, page.settings)

page.board = createBoard($("board"), page.game.fen(), page.settings.orientation)

// Sounds wait for the user's first key or pointer press, and stay quiet
// while a review runs.
page.sounds = createSounds({ enabled: () => page.settings.sounds, quiet: () => !!taskOf(page, "review"), counter: $("sound") })

// The sound of the move on view, just played.
page.soundOfMove = () => {
    const { game } = page
    const node = game.current
    if (!node.move) return
    const ended = node === game.mainEnd() ? !!game.result : !!game.ruleResult(node)
    page.sounds.play(moveSound(node.move, ended))
}

page.engine = new EngineClient({
    options: { Hash: page.settings.hash },
    version: BUILD_ID,
    onState: (state, detail) => {
        const el = $("engine-state")
        el.textContent = STATE_TEXT[state]
        el.dataset.state = state
        $("stop").disabled = state !== "thinking"
        if (state === "crashed" || state === "stopped") {
            let text = state === "crashed"
                ? `The engine stopped (${detail}). Restarting it; the game is kept.`
                : `The engine stopped (${detail}) and is not started again; the game is kept. Reload the page to try again.`
            // A Hash the worker could not allocate would kill it again.
            if (page.settings.hash !== DEFAULT_SETTINGS.hash) {
                page.settings.hash = DEFAULT_SETTINGS.hash
                page.engine.setOption("Hash", page.settings.hash)
                $("hash").value = String(page.settings.hash)
                text += ` Hash set back to ${page.settings.hash} MB.`
                page.save()
            }
            if (window.pageIsolation && window.pageIsolation.text) text = window.pageIsolation.text
            page.showMessage(text, "error")
        }
        if (state === "ready") afterReady()
    },
    onDropped: (request, reason) => {
        // Kept as the page's search of this position, so that it is not
        // asked for again until the game moves on.
        request.dropped = true
        page.showMessage(`The engine failed twice on this position (${reason}); that search is dropped.`, "error")
    },
    onSend: (line) => logLine(`> ${line}`),
    onLine: (line) => { if (!line.includes(" currmove ")) logLine(`< ${line}`) },
    onLog: (message) => console.warn(`engine: ${message}`),
})

function logLine(text) {
    uciLog.push(text)
    if (uciLog.length > LOG_LINES) uciLog.splice(0, uciLog.length - LOG_LINES)
    if ($("uci-log").open && !logLine.queued) {
        logLine.queued = true
        requestAnimationFrame(() => {
            logLine.queued = false
            $("uci-log-text").textContent = uciLog.join("\n")
        })
    }
}

// ---- messages ----
let messageTimer = null
page.showMessage = (text, kind = "info") => {
    const el = $("message")
    el.textContent = text
    el.dataset.kind = kind
    el.hidden = false
    page.undo = null
    clearTimeout(messageTimer)
    if (kind === "info") messageTimer = setTimeout(() => { el.hidden = true }, 6000)
    // A notice answering a control out of its sight (Load PGN, far down a
    // phone's page) is brought into view; one about the board leaves the
    // page still.
    const by = document.activeElement
    const box = el.getBoundingClientRect()
    if (by && by !== document.body && !by.closest("#board") && (box.bottom < 0 || box.top > window.innerHeight)) {
        el.scrollIntoView({ block: "nearest" })
    }
}

page.clearMessage = () => {
    $("message").hidden = true
    $("message").textContent = ""
    page.undo = null
}

// A notice of something the user did that threw moves or a game away,
// with a button that brings them back (until the next notice).
const UNDO_MS = 20000
page.offerUndo = (text, undo) => {
    page.showMessage(text)
    const button = document.createElement("button")
    button.type = "button"
    button.id = "message-undo"
    button.textContent = "Undo"
    $("message").append(" ", button)
    page.undo = undo
    clearTimeout(messageTimer)
    messageTimer = setTimeout(() => page.clearMessage(), UNDO_MS)
}

$("message").addEventListener("click", (e) => {
    if (!e.target.closest("#message-undo") || !page.undo) return
    const undo = page.undo
    page.clearMessage()
    undo()
})

// Storing follows the changes, not the drawing: at most once a second
// (SAVE_MS), and at once when the page is hidden or closed.
const SAVE_MS = 1000
let lastSaved = 0
let saveTimer = null
page.saveNow = () => {
    clearTimeout(saveTimer)
    saveTimer = null
    lastSaved = Date.now()
    // A tab whose board another tab took over keeps its own game in the
    // list, until the user acts in it again.
    if (page.boardElsewhere && !document.hasFocus()) {
        keepGame(page, boardEntry())
        return
    }
    page.boardElsewhere = false
    const notice = saveState({ settings: page.settings, game: page.game, clocks: page.clocks, gameId: page.gameId, practice: practiceRecord(page) })
    if (notice) page.showMessage(notice, "error")
}
page.save = () => {
    if (saveTimer) return
    saveTimer = setTimeout(page.saveNow, Math.max(0, lastSaved + SAVE_MS - Date.now()))
}

// ---- searches ----
page.searchRequest = (ply, go, extra) => {
    const node = page.game.nodeAt(ply)
    return {
        startFen: page.game.startFen === START_FEN ? null : page.game.startFen,
        moves: page.game.ucisTo(node), fen: node.fen, ply, node, version: page.version, go, ...extra,
    }
}

page.clearInfo = () => clearInfo(page)

const resumeSearch = () => {
    if (page.settings.mode === "analyse") startAnalysis(page)
    else maybeEngineMove(page)
}
page.resume = resumeSearch
page.reviewArrows = () => (page.practice ? practiceArrows(page) : reviewArrows(page))
// While a practice runs the engine judges its moves; an analysis would
// give the answers away.
const startAnalysis = (p) => { if (!p.practice) analyseBoard(p) }

// Bookkeeping after any move added at the end of the game.
page.afterMove = (mover) => {
    const { game, settings } = page
    if (settings.mode === "play") {
        // Between two engines each move waits for a person's eye: the next
        // clock starts only once the pause is over.
        const pace = enginesPlayBoth(page) ? ENGINE_PACE_MS : 0
        page.clocks.afterMove(mover, timeControl(page), { startIn: pace })
        page.paceUntil = Date.now() + pace
        // The mover's clock after the move, for the PGN's [%clk].
        const end = game.mainEnd()
        if (timeControl(page).kind === "clock" && end.move?.color === mover) end.clock = page.clocks[mover]
        if (engineMovesFor(page, mover)) Object.assign(game.headers, playerTags(settings))
    }
    // The game's result is its main line's: a variation leaves it alone.
    if (!game.result) game.result = game.ruleResult(game.mainEnd())
    if (game.result) page.clocks.running = false
    page.soundOfMove()
    page.changed({ moves: true, animate: true })
    page.announceMove()
    resumeSearch()
}

// The engine (re)started: resume whatever the page is doing. A search lost
// with a dead worker is started again by the client itself.
function afterReady() {
    if (page.settings.mode === "play" && !page.editing) maybeEngineMove(page)
}

// Clicking a move of an analysis line: the line is played on the board up
// to that move, following the game's own moves where they are the same.
page.playLine = (search, ucis) => {
    const { game } = page
    if (search.version !== page.version || page.settings.mode !== "analyse") return
    game.goToNode(search.node)
    const added = game.playLine(ucis)
    if (added && !game.result) game.result = game.ruleResult(game.mainEnd())
    if (added) page.soundOfMove()
    page.changed({ moves: added, animate: ucis.length === 1 })
    if (added) page.announceMove()
    startAnalysis(page)
}

// ---- rendering ----
// Whether the engine's thinking (its scores, depths, lines, the bar and the
// graph) is on view: always in analysis, in play only when asked.
page.thinkingShown = () => page.settings.mode !== "play" || page.settings.thinking

page.renderEval = (ws) => {
    const bar = $("eval-bar")
    if (!page.thinkingShown()) {
        bar.querySelector(".fill").style.height = "50%"
        bar.dataset.score = ""
        bar.title = "The engine keeps its thinking to itself in play (Show its thinking shows it)"
        return
    }
    bar.querySelector(".fill").style.height = `${(whiteShare(ws) * 100).toFixed(1)}%`
    bar.dataset.score = ws ? formatScore(ws) : ""
    bar.title = ws ? `Evaluation ${formatScore(ws)} (White's view)` : "No evaluation yet"
}

// A reviewed game shows its scores and marks once it is over, in play too;
// during a game in play a review's marks stay hidden.
page.drawGraph = () => {
    const { game } = page
    const review = reviewShown(page)
    const shown = page.thinkingShown() || (!!game.accuracy && review)
    const marks = shown && review ? game.line.filter((n) => n.mark).map((n) => ({ ply: n.ply, mark: n.mark })) : []
    drawGraph($("graph"), shown ? game.scores : [], game.ply, game.length, marks)
}

// The nodes of the move list's buttons, by their data-node id.
let listedNodes = new Map()

function renderMoves() {
    listedNodes = renderMoveList($("moves"), page.game, { review: reviewShown(page) })
    // A review running needs the main line as it is.
    const inVariation = !!page.game.variationStart() && !taskOf(page, "review")
    $("promote-variation").disabled = !inVariation
    $("delete-variation").disabled = !inVariation
}

// The opening of the position on view, from the book of opening names. The
// book is fetched the first time a name is wanted (the standard start has
// none); one that fails to load leaves the names out and says so in the
// element's title. A PGN exported once it is here carries the game's opening.
const openings = { state: "none", book: null }
function renderOpening() {
    const el = $("opening")
    const node = page.game.current
    if (openings.state === "none" && !(node === page.game.root && page.game.startFen === START_FEN)) {
        openings.state = "loading"
        loadBook((url) => fetch(url), `data/openings.json?v=${BUILD_ID}`).then(({ book, error }) => {
            openings.state = book ? "loaded" : "failed"
            openings.book = book ?? null
            Game.openingBook = openings.book
            if (error) el.title = `Opening names are not available (${error})`
            renderOpening()
        })
    }
    el.textContent = openingOf(node, openings.book)?.text ?? ""
}

page.render = (animate = false) => {
    const { game } = page
    // The board editor, while open, has the board to itself.
    if (!page.editing) renderBoard(page.board, game, animate)
    renderMoves()
    $("fen").textContent = game.fen()
    $("fen").dataset.fen = game.fen()
    renderOpening()
    const result = $("result")
    result.textContent = game.result ? `${game.result.text} · ${game.result.reason}` : ""
    result.hidden = !game.result
    page.renderEval(game.scores[game.ply])
    page.drawGraph()
    $("takeback").disabled = game.length === 0
    $("turn").textContent = game.result ? "Game over" : `${game.turn() === "w" ? "White" : "Black"} to move`
    renderClocks(page)
    renderReview(page)
    renderPractice(page)
    renderAnnotation(page)
    if (!taskOf(page, "analysis") && !page.editing) showArrows(page.board, page.reviewArrows())
}

// The one path of every change to the game, its view or its clocks: the
// screen drawn again and the state stored (page.save: at most once a
// second). `moves`: the game's moves changed, so that a search of the
// position before is stale (page.version).
page.changed = ({ moves = false, animate = false } = {}) => {
    if (moves) page.version++
    page.render(animate)
    page.save()
    // Every finished game goes into the list, and again as it changes.
    const finished = `${page.gameId} ${page.version}`
    if (page.game.result && page.finishedKept !== finished) {
        page.finishedKept = finished
        keepGame(page, boardEntry())
    }
}

// The board's game as the list keeps it: a game in play with its clocks.
function boardEntry() {
    const { game, settings } = page
    const clocked = settings.mode === "play" && timeControl(page).kind === "clock"
    return { game, id: page.gameId, clocks: clocked ? page.clocks.toRecord(game.turn(game.length)) : null, mode: settings.mode }
}

// The clocks shown ten times a second; a running clock is stored each
// second too, so that a crash gives no time back.
// A clock that falls under LOW_CLOCK_MS on its side's turn sounds once, and
// again only after it has been above it (a new game, a new time control).
const LOW_CLOCK_MS = 10000
const lowClock = { w: false, b: false }
function soundLowClock() {
    if (page.settings.mode !== "play" || !page.clocks.running || timeControl(page).kind !== "clock") return
    const toMove = page.game.turn(page.game.length)
    for (const side of ["w", "b"]) {
        const low = page.clocks.remaining(side, toMove) < LOW_CLOCK_MS
        if (low && !lowClock[side] && side === toMove && !engineMovesFor(page, side)) page.sounds.play("low")
        lowClock[side] = low
    }
}

setInterval(() => {
    if (checkFlag(page)) {
        page.sounds.play("end")
        page.changed()
    } else renderClocks(page)
    soundLowClock()
    if (page.clocks.running && page.settings.mode === "play") page.save()
}, 100)

// ---- board input ----
// In play the board takes moves only at the game's last position: one made
// while looking back would cut the moves after it (and their clock time).
function userMayMove(ply) {
    if (page.practice) return practiceMayMove(page)
    if (taskOf(page, "review")) return false
    if (page.settings.mode === "analyse") return true
    if (page.game.result || ply !== page.game.length) {
        if (ply !== page.game.length) page.showMessage("In play, moves are made at the game's last position: press End, or analyse to try another move here.")
        return false
    }
    return !engineMovesFor(page, page.game.turn(ply))
}

function userMove(move, start) {
    const { game } = page
    // The move belongs to the position where the input began; if the game
    // has moved on since (the engine replied, the view changed), drop it.
    if (start.ply !== game.ply || start.version !== page.version) {
        page.render()
        page.showMessage("The position changed while you were moving; your move was not played.")
        return
    }
    if (page.practice) return practiceMove(page, move)
    if (!userMayMove(game.ply)) {
        page.render()
        return
    }
    // In analysis a move from an earlier position starts a variation and
    // the main line stays.
    const played = game.play(move)
    if (!played) {
        page.render()
        page.showMessage("Not a legal move", "error")
        return
    }
    page.clearMessage()
    page.afterMove(played.color)
}

const boardInput = {
    where: () => ({ ply: page.game.ply, version: page.version }),
    mayMoveAt: userMayMove,
    legalMoves: (square) => page.game.legalMoves(square),
    fen: () => page.game.fen(),
    onMove: userMove,
    onRefused: (text) => page.showMessage(text),
}
enableInput(page.board, boardInput)
// The same moves from the keyboard, on the board's grid of squares.
wireBoardAccess(page, boardInput, $("announce"), $("engine-state"), $("result"))

// ---- the move box ----
// A move typed as SAN or coordinates, played as a move made on the board.
$("move-input").addEventListener("keydown", (e) => {
    if (e.key !== "Enter") return
    e.preventDefault()
    const box = $("move-input")
    const { game } = page
    const refuse = (text) => {
        box.setAttribute("aria-invalid", "true")
        page.showMessage(text, "error")
    }
    if (taskOf(page, "review")) return refuse("A review is running: moves wait for its end.")
    if (page.settings.mode === "play" && game.ply === game.length) {
        if (game.result) return refuse("The game is over: analyse to try other moves.")
        if (engineMovesFor(page, game.turn())) return refuse("It is the engine's turn.")
    }
    const read = readMoveText(game.current.pos, box.value)
    if (!read.ok) return refuse(`${read.error[0].toUpperCase()}${read.error.slice(1)}`)
    const before = page.version
    userMove(read.move, { ply: game.ply, version: page.version })
    if (page.version !== before) {
        box.value = ""
        box.removeAttribute("aria-invalid")
    }
})
$("move-input").addEventListener("input", () => $("move-input").removeAttribute("aria-invalid"))

// ---- navigation ----
// In play the line on view is the game's main line, the one played on:
// its variations (from analysis) are looked at in analysis.
function goToNode(node) {
    const before = page.game.current
    if (!node || node === before) return
    if (page.settings.mode === "play" && !page.game.onMainLine(node)) {
        page.showMessage("In play the game's own moves are on view: analyse to look at its variations.")
        return
    }
    page.game.goToNode(node)
    page.changed({ animate: node.parent === before || before.parent === node })
    if (page.settings.mode === "analyse") startAnalysis(page)
}

// A step along the line on view (the arrow keys, Home, End, the graph):
// the line stays on view, so that Right after stepping back out of a
// variation goes back into it.
function goToPly(ply) {
    const { game } = page
    const before = game.current
    const node = game.nodeAt(ply)
    if (node === before) return
    game.goTo(ply)
    page.changed({ animate: node.parent === before || before.parent === node })
    if (page.settings.mode === "analyse") startAnalysis(page)
}

$("moves").addEventListener("click", (e) => {
    const btn = e.target.closest("button.move[data-node]")
    if (btn) goToNode(listedNodes.get(Number(btn.dataset.node)))
})

$("graph").addEventListener("click", (e) => {
    const ply = plyFromGraphEvent($("graph"), e, page.game.length)
    if (ply !== null) goToPly(ply)
})

document.addEventListener("keydown", (e) => {
    if (e.target.closest && e.target.closest("input, textarea, select")) return
    if (e.altKey || e.ctrlKey || e.metaKey) return
    // Up and Down go to the move's neighbours among the moves from its
    // position: the main line's move and its variations.
    const here = page.game.current
    if ((e.key === "ArrowUp" || e.key === "ArrowDown") && here.parent && here.parent.children.length > 1) {
        const siblings = here.parent.children
        const i = siblings.indexOf(here) + (e.key === "ArrowDown" ? 1 : -1)
        e.preventDefault()
        if (i >= 0 && i < siblings.length) goToNode(siblings[i])
        announceStep(here)
        return
    }
    const target = { ArrowLeft: page.game.ply - 1, ArrowRight: page.game.ply + 1, Home: 0, End: page.game.length }[e.key]
    if (target === undefined) return
    e.preventDefault()
    goToPly(target)
    announceStep(here)
})

// A step through the moves by key is spoken, so that a listener knows
// where the board now is: the move on view, or the start.
function announceStep(before) {
    const now = page.game.current
    if (now === before || !page.announce) return
    if (now.move) page.announceMove()
    else page.announce("Start of the game")
}

// The previous marked move of a review on the main line before the one on
// view (the last again before the first): the position before it.
function previousMarkNode(game) {
    const marked = []
    for (let n = game.root; n.children.length; n = n.children[0]) if (n.children[0].mark) marked.push(n.children[0])
    if (!marked.length) return null
    let at = game.current
    while (!game.onMainLine(at)) at = at.parent
    const before = marked.filter((n) => n.parent.ply < at.ply)
    return (before.at(-1) ?? marked.at(-1)).parent
}

function changeLines(delta) {
    if (page.settings.mode !== "analyse") return
    const select = $("multipv")
    const next = Math.max(1, Math.min(select.options.length, page.settings.multipv + delta))
    if (next === page.settings.multipv) return
    select.value = String(next)
    select.dispatchEvent(new Event("change"))
}

wireKeys({
    flip: () => $("flip").click(),
    analysis: () => {
        if (page.settings.mode !== "analyse" || taskOf(page, "review")) return
        if (taskOf(page, "analysis")) page.engine.stop()
        else startAnalysis(page)
    },
    moreLines: () => changeLines(1),
    fewerLines: () => changeLines(-1),
    moveBox: () => $("move-input").focus(),
    nextMark: () => { if (!$("review-next").disabled) $("review-next").click() },
    previousMark: () => { if (!$("review-next").disabled) goToNode(previousMarkNode(page.game)) },
}, $("help"), $("help-list"))
$("help-open").addEventListener("click", () => $("help").showModal())

// A variation's promotion or deletion, each with its undo.
function editVariation(edit, text) {
    const undo = edit()
    if (!undo) return
    page.changed({ moves: true })
    if (page.settings.mode === "analyse") startAnalysis(page)
    page.offerUndo(text, () => {
        undo()
        page.changed({ moves: true })
        if (page.settings.mode === "analyse") startAnalysis(page)
    })
}

// ---- review ----
$("review").addEventListener("click", () => startReview(page, $("review-strength").value))
$("review-cancel").addEventListener("click", () => cancelReview(page))
$("review-next").addEventListener("click", () => goToNode(nextMarkNode(page.game)))
$("review-strength").value = DEFAULT_STRENGTH
$("review-engines").addEventListener("change", () => {
    page.settings.reviewEngines = $("review-engines").value
    page.save()
})

$("promote-variation").addEventListener("click", () => editVariation(() => page.game.promoteVariation(), "Variation promoted."))
$("delete-variation").addEventListener("click", () => editVariation(() => page.game.deleteVariation(), "Variation deleted."))

// ---- games ----
const dropSearches = () => dropTask(page)

function orientToUser() {
    const wanted = page.settings.colour === "b" ? "black" : "white"
    if (page.settings.orientation !== wanted) {
        page.settings.orientation = wanted
        setOrientation(page.board, wanted)
    }
}

// Replaces the game on the board (a new one, one loaded from FEN or PGN,
// one opened from the list) and puts the one before aside in the list of
// kept games, with a notice whose Undo brings it back. `id`, `clocks`,
// `mode`: those of a kept game opened; `quiet`: no Undo offered.
page.replaceGame = (next, text, { id = newGameId(), clocks = null, mode = null, quiet = false } = {}) => {
    const previous = boardEntry()
    dropSearches()
    page.game = next
    page.gameId = id
    page.engine.newGameNext()
    if (mode && mode !== page.settings.mode) {
        page.settings.mode = mode
        showMode()
    }
    if (page.settings.mode === "play" && !next.onMainLine(next.current)) next.goToNode(next.mainEnd())
    if (clocks) page.clocks = clocksFromRecord(clocks)
    else page.clocks.reset(timeControl(page))
    if (page.settings.mode === "analyse") page.clocks.pause(next.turn(next.length))
    clearInfo(page)
    orientToUser()
    page.changed({ moves: true })
    resumeSearch()
    const kept = isWorthKeeping(previous.game)
    if (kept) keepGame(page, previous)
    else renderGames(page)
    if (!kept || quiet) {
        if (text) page.showMessage(text)
        return
    }
    page.offerUndo(`${text ?? "New game."} The game before is in the list of games.`, () => {
        page.replaceGame(previous.game, "The game before is back.", { ...previous, quiet: true })
    })
}

// A kept game onto the board: one in play goes on with its clocks as they
// were kept (no time given back), a finished one is for analysis.
function openEntry(entry) {
    if (entry.id === page.gameId) {
        page.showMessage("That game is the one on the board.")
        return
    }
    let game
    try {
        game = Game.fromRecord(entry.game)
    } catch (e) {
        page.showMessage(`The kept game cannot be opened: ${e.message}.`, "error")
        return
    }
    const mode = game.result || entry.mode === "analyse" ? "analyse" : "play"
    const { white, black } = entry.summary
    page.replaceGame(game, `Game opened: ${white} – ${black}.`, { id: entry.id, clocks: mode === "play" ? entry.clocks : null, mode })
}

page.newGame = (fen, text) => {
    page.clearMessage()
    page.replaceGame(new Game(fen), text)
}

$("new-game").addEventListener("click", () => page.newGame())

$("takeback").addEventListener("click", () => {
    const { game } = page
    if (game.length === 0) return
    // A finished game is not resumed: Take back moves it to analysis, where
    // moves are taken back with an Undo and no clock runs.
    const finished = page.settings.mode === "play" && !!game.result
    if (finished) setMode("analyse")
    const play = page.settings.mode === "play"
    let count = 1
    if (play && page.settings.colour !== "none") {
        // Back to the last position where it is the user's turn.
        count = engineMovesFor(page, game.turn(game.length)) ? 1 : 2
    }
    // The move taken back may be the only copy of a line (in analysis), or
    // hold variations made in analysis (in play): the notice offers them
    // back.
    const kept = game.toRecord()
    const before = game.nodes().length
    const thinking = game.turn(game.length)
    dropSearches()
    game.undo(count, { toEnd: play })
    const lostVariations = before - game.nodes().length > count
    // The time used stays used: the clocks run on from what they show.
    if (play && timeControl(page).kind === "clock") page.clocks.takeBack(thinking, game.length === 0)
    clearInfo(page)
    page.changed({ moves: true })
    resumeSearch()
    if (!play || lostVariations) {
        const text = finished ? "The game is over, so it went to analysis to take the move back; nothing resumes its clocks."
            : play ? "Moves taken back, with the variations that followed them." : "Move taken back."
        page.offerUndo(text, () => {
            dropSearches()
            page.game = Game.fromRecord(kept)
            if (page.settings.mode === "play") page.game.goToNode(page.game.mainEnd())
            clearInfo(page)
            page.changed({ moves: true })
            resumeSearch()
        })
    }
})

$("flip").addEventListener("click", () => {
    page.settings.orientation = page.settings.orientation === "white" ? "black" : "white"
    setOrientation(page.board, page.settings.orientation)
    page.save()
})

// ---- settings ----
function setMode(next) {
    if (next === page.settings.mode) return
    page.settings.mode = next
    showMode()
    dropSearches()
    clearInfo(page)
    const toMove = page.game.turn(page.game.length)
    if (next === "analyse") {
        page.clocks.pause(toMove)
    } else {
        page.game.goToNode(page.game.mainEnd())
        if (timeControl(page).kind === "clock" && page.game.length > 0 && !page.game.result) page.clocks.resume()
    }
    page.changed()
    resumeSearch()
}

function showMode() {
    const mode = page.settings.mode
    $("mode-play").setAttribute("aria-pressed", String(mode === "play"))
    $("mode-analyse").setAttribute("aria-pressed", String(mode === "analyse"))
    document.body.dataset.mode = mode
    document.body.dataset.thinking = page.thinkingShown() ? "shown" : "hidden"
}

$("mode-play").addEventListener("click", () => setMode("play"))
$("mode-analyse").addEventListener("click", () => setMode("analyse"))

// Stop during a review cancels it: a search cut short is not a result.
$("stop").addEventListener("click", () => (taskOf(page, "review") ? cancelReview(page) : page.engine.stop()))

$("colour").addEventListener("change", () => {
    page.settings.colour = $("colour").value
    orientToUser()
    if (page.settings.mode === "play") {
        if ((taskOf(page, "move") && !engineMovesFor(page, page.game.turn(page.game.length))) || taskOf(page, "hint")) cancelPlaySearch(page)
        maybeEngineMove(page)
    }
    page.changed()
})

$("level").addEventListener("change", () => {
    page.settings.level = $("level").value
    page.save()
})

$("time-control").addEventListener("change", () => {
    page.settings.timeControl = $("time-control").value
    page.clocks.reset(timeControl(page))
    if (timeControl(page).kind === "clock" && page.game.length > 0 && page.settings.mode === "play" && !page.game.result) {
        page.clocks.resume()
        page.showMessage("Both clocks were set to the new time control.")
    }
    renderClocks(page)
    page.save()
})

$("hash").addEventListener("change", () => {
    page.settings.hash = Number($("hash").value)
    page.engine.setOption("Hash", page.settings.hash)
    // The new size applies between searches: an analysis is restarted.
    if (page.settings.mode === "analyse" && taskOf(page, "analysis")) startAnalysis(page)
    page.showMessage(`Hash: ${page.settings.hash} MB`)
    page.save()
})

$("multipv").addEventListener("change", () => {
    page.settings.multipv = Number($("multipv").value)
    if (page.settings.mode === "analyse") startAnalysis(page)
    page.save()
})

$("hint").addEventListener("change", () => {
    page.settings.hint = $("hint").checked
    if (!page.settings.hint && taskOf(page, "hint")) {
        cancelPlaySearch(page)
        clearInfo(page)
    }
    showArrows(page.board, [])
    maybeEngineMove(page)
    page.save()
})

$("sound").addEventListener("change", () => {
    page.settings.sounds = $("sound").checked
    page.save()
})

$("show-thinking").addEventListener("change", () => {
    page.settings.thinking = $("show-thinking").checked
    showMode()
    if (!page.thinkingShown()) clearThinking(page)
    page.changed()
})

$("uci-log").addEventListener("toggle", () => {
    if ($("uci-log").open) $("uci-log-text").textContent = uciLog.join("\n")
})

wireFiles(page)
wireKept(page, openEntry)
wireAnnotation(page)
wireEditor(page)
wireShare(page)
wirePractice(page, restored.state?.practice)

// Another tab of the page wrote its game over this one's: this tab's game
// goes to the list, and the notice says so once.
window.addEventListener("storage", (e) => {
    if (!otherTabWrote(e) || page.boardElsewhere) return
    page.boardElsewhere = true
    keepGame(page, boardEntry())
    page.showMessage("The page is open in another tab, which now keeps the board across a reload; this tab's game is kept in the list of games.")
})

// The game and the clocks as they stand when the tab is hidden or closed.
document.addEventListener("visibilitychange", () => { if (document.visibilityState === "hidden") page.saveNow() })
window.addEventListener("pagehide", () => page.saveNow())

// A clock that ran while the page was closed: the time away counts against
// the player whose turn it was (a player could otherwise think with the
// page closed); an engine could not think meanwhile, so its clock goes on
// from where it stood.
function chargeTimeAway() {
    const { game, clocks } = page
    if (page.settings.mode !== "play" || timeControl(page).kind !== "clock" || !clocks.running || game.result) return null
    const side = game.turn(game.length)
    if (engineMovesFor(page, side) || clocks.away < 1000) return null
    clocks.charge(side, clocks.away)
    return `Your clock ran while the page was closed (${Math.round(clocks.away / 1000)} s).`
}

// ---- start ----
if (page.settings.mode === "play" && !page.game.onMainLine(page.game.current)) page.game.goToNode(page.game.mainEnd())
const awayNotice = restored.state ? chargeTimeAway() : null
showMode()
setOrientation(page.board, page.settings.orientation)
page.render()
// Stored at once, so that a refusal of the storage is known before the
// notices of the start.
page.saveNow()
if (restored.notice) page.showMessage(restored.notice, "error")
else if (restored.state && restored.state.converted) page.showMessage(`Game restored from the page's earlier version: ${page.game.mainEnd().ply} half-moves.`)
else if (restored.state && page.game.length > 0) page.showMessage(`Game restored: ${page.game.mainEnd().ply} half-moves.${awayNotice ? ` ${awayNotice}` : ""}`)

const isolation = window.pageIsolation || { state: "isolated" }
if (!isolation.inert) openKept(page)
if (!isolation.inert) watchOffline(page, BUILD_ID)
if (isolation.inert) {
    // Opened from disk: the notice says how to serve the page; no engine.
} else if (isolation.state === "reloading") {
    // The service worker reloads the page once it is in place; if that
    // does not happen, say so rather than wait for ever.
    setTimeout(() => {
        if (window.pageIsolation.state === "reloading") {
            page.showMessage("The page is still waiting for its service worker; reload it to try again.", "error")
        }
    }, 15000)
} else {
    page.engine.start()
    // A restored analysis goes on; its search waits for the engine.
    if (page.settings.mode === "analyse") startAnalysis(page)
}
// A link to a position or a game, once the page can take one.
if (!isolation.inert && isolation.state !== "reloading") openLinks(page)
