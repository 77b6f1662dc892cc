// The page: a game against the engine or an analysis board, with the engine
// running in a worker (engine-client.mjs) and the rules kept by chess.js.
// This module holds the page's state and wires the controls; the board,
// play and clocks, analysis, files and persistence each have their own.
import { Game, START_FEN } from "./game.mjs"
import { EngineClient } from "./engine-client.mjs"
import { Clocks } from "./clocks.mjs"
import { formatScore, whiteShare } from "./display.mjs"
import { drawGraph, plyFromGraphEvent } from "./graph.mjs"
import { createBoard, enableInput, renderBoard, setOrientation, showArrows } from "./board.mjs"
import { DEFAULT_SETTINGS, fillControls, showSettings } from "./settings.mjs"
import { loadState, saveState } from "./persist.mjs"
import { cancelPlaySearch, checkFlag, engineMovesFor, maybeEngineMove, renderClocks, timeControl } from "./play.mjs"
import { clearInfo, startAnalysis } from "./analysis.mjs"
import { playerTags, wireFiles } from "./files.mjs"
import { BUILD_ID } from "./build-id.mjs"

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
    version: 0, // bumped whenever the game's moves change
    analysis: null, // the analysis search in flight
    playSearch: null, // the engine's search for its move in play mode
    hintSearch: null, // the search for the user's hint
}
if (!restored.state) page.clocks.reset(timeControl(page))

fillControls($)
showSettings($, page.settings)

page.board = createBoard($("board"), page.game.fen(), page.settings.orientation)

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
    clearTimeout(messageTimer)
    if (kind === "info") messageTimer = setTimeout(() => { el.hidden = true }, 6000)
}

page.clearMessage = () => {
    $("message").hidden = true
    $("message").textContent = ""
}

page.save = () => {
    const notice = saveState({ settings: page.settings, game: page.game, clocks: page.clocks })
    if (notice) page.showMessage(notice, "error")
}

// ---- searches ----
page.searchRequest = (ply, go, extra) => ({
    startFen: page.game.startFen === START_FEN ? null : page.game.startFen,
    moves: page.game.moves.slice(0, ply).map((m) => m.uci),
    fen: page.game.fen(ply), ply, version: page.version, go, ...extra,
})

page.clearInfo = () => clearInfo(page)

const resumeSearch = () => {
    if (page.settings.mode === "analyse") startAnalysis(page)
    else maybeEngineMove(page)
}

// Bookkeeping after any move added at the end of the game.
page.afterMove = (mover) => {
    const { game, settings } = page
    page.version++
    if (settings.mode === "play") {
        page.clocks.afterMove(mover, timeControl(page), game.length)
        if (engineMovesFor(page, mover)) Object.assign(game.headers, playerTags(settings))
    }
    game.result = game.ruleResult()
    if (game.result) page.clocks.running = false
    page.render(true)
    resumeSearch()
}

// The engine (re)started: resume whatever the page is doing. A search lost
// with a dead worker is started again by the client itself.
function afterReady() {
    if (page.settings.mode === "play") maybeEngineMove(page)
}

// Clicking a move of an analysis line: the line is played on the board up
// to that move, following the game's own moves where they are the same.
page.playLine = (search, ucis) => {
    const { game } = page
    if (search.version !== page.version || page.settings.mode !== "analyse") return
    game.goTo(search.ply)
    if (game.playLine(ucis)) {
        page.version++
        game.result = game.ruleResult()
    }
    page.render(ucis.length === 1)
    startAnalysis(page)
}

// ---- rendering ----
page.renderEval = (ws) => {
    const bar = $("eval-bar")
    bar.querySelector(".fill").style.height = `${(whiteShare(ws) * 100).toFixed(1)}%`
    bar.dataset.score = ws ? formatScore(ws) : ""
    bar.title = ws ? `Evaluation ${formatScore(ws)} (White's view)` : "No evaluation yet"
}

page.drawGraph = () => drawGraph($("graph"), page.game.scores, page.game.ply, page.game.length)

function renderMoves() {
    const { game } = page
    const list = $("moves")
    list.textContent = ""
    let number = Number(game.startFen.split(" ")[5]) || 1
    let row = null
    game.moves.forEach((m, i) => {
        const ply = i + 1
        if (m.color === "w" || !row) {
            row = document.createElement("li")
            const num = document.createElement("span")
            num.className = "num"
            num.textContent = `${number}.`
            row.append(num)
            if (m.color === "b") {
                const gap = document.createElement("span")
                gap.className = "move gap"
                gap.textContent = "…"
                row.append(gap)
            }
            list.append(row)
        }
        const btn = document.createElement("button")
        btn.type = "button"
        btn.className = "move"
        btn.textContent = m.san
        btn.dataset.ply = String(ply)
        btn.dataset.uci = m.uci
        if (ply === game.ply) btn.classList.add("current")
        row.append(btn)
        if (m.color === "b") {
            number++
            row = null
        }
    })
    const current = list.querySelector(".current")
    if (current) current.scrollIntoView({ block: "nearest" })
}

page.render = (animate = false) => {
    const { game } = page
    renderBoard(page.board, game, animate)
    renderMoves()
    $("fen").textContent = game.fen()
    $("fen").dataset.fen = game.fen()
    const result = $("result")
    result.textContent = game.result ? `${game.result.text} · ${game.result.reason}` : ""
    result.hidden = !game.result
    page.renderEval(game.scores[game.ply])
    page.drawGraph()
    $("takeback").disabled = game.length === 0
    $("turn").textContent = game.result ? "Game over" : `${game.turn() === "w" ? "White" : "Black"} to move`
    renderClocks(page)
    page.save()
}

setInterval(() => {
    if (checkFlag(page)) page.render()
    else renderClocks(page)
}, 100)

// ---- board input ----
function userMayMove(ply) {
    if (page.settings.mode === "analyse") return true
    if (page.game.result && ply === page.game.length) return false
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
    if (!userMayMove(game.ply)) {
        page.render()
        return
    }
    if (!game.atEnd() && page.settings.mode === "play") {
        cancelPlaySearch(page)
        // Playing on from an earlier position: the clocks go back with it.
        page.clocks.backTo(game.ply)
    }
    const played = game.play(move)
    if (!played) {
        page.render()
        page.showMessage("Not a legal move", "error")
        return
    }
    page.clearMessage()
    page.afterMove(played.color)
}

enableInput(page.board, {
    where: () => ({ ply: page.game.ply, version: page.version }),
    mayMoveAt: userMayMove,
    legalMoves: (square) => page.game.legalMoves(square),
    fen: () => page.game.fen(),
    onMove: userMove,
    onRefused: (text) => page.showMessage(text),
})

// ---- navigation ----
function goToPly(ply) {
    const before = page.game.ply
    page.game.goTo(ply)
    if (page.game.ply === before) return
    page.render(Math.abs(page.game.ply - before) === 1)
    if (page.settings.mode === "analyse") startAnalysis(page)
}

$("moves").addEventListener("click", (e) => {
    const btn = e.target.closest("button.move")
    if (btn) goToPly(Number(btn.dataset.ply))
})

$("graph").addEventListener("click", (e) => {
    const ply = plyFromGraphEvent($("graph"), e, page.game.length)
    if (ply !== null) goToPly(ply)
})

document.addEventListener("keydown", (e) => {
    if (e.target.closest && e.target.closest("input, textarea, select")) return
    if (e.altKey || e.ctrlKey || e.metaKey) return
    const target = { ArrowLeft: page.game.ply - 1, ArrowRight: page.game.ply + 1, Home: 0, End: page.game.length }[e.key]
    if (target === undefined) return
    e.preventDefault()
    goToPly(target)
})

// ---- games ----
function dropSearches() {
    page.engine.cancel()
    page.playSearch = null
    page.analysis = null
    page.hintSearch = null
}

function orientToUser() {
    const wanted = page.settings.colour === "b" ? "black" : "white"
    if (page.settings.orientation !== wanted) {
        page.settings.orientation = wanted
        setOrientation(page.board, wanted)
    }
}

// Replaces the game (a new one, or one loaded from PGN) and starts afresh.
page.replaceGame = (next) => {
    dropSearches()
    page.game = next
    page.version++
    page.engine.newGameNext()
    page.clocks.reset(timeControl(page))
    clearInfo(page)
    orientToUser()
    page.render()
    resumeSearch()
}

page.newGame = (fen) => {
    page.clearMessage()
    page.replaceGame(new Game(fen))
}

$("new-game").addEventListener("click", () => page.newGame())

$("takeback").addEventListener("click", () => {
    const { game } = page
    if (game.length === 0) return
    let count = 1
    if (page.settings.mode === "play" && page.settings.colour !== "none") {
        // Back to the last position where it is the user's turn.
        count = engineMovesFor(page, game.turn(game.length)) ? 1 : 2
    }
    dropSearches()
    game.undo(count)
    page.version++
    page.clocks.backTo(game.length)
    clearInfo(page)
    page.render()
    resumeSearch()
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
        page.game.goTo(page.game.length)
        if (timeControl(page).kind === "clock" && page.game.length > 0 && !page.game.result) page.clocks.resume()
    }
    page.render()
    resumeSearch()
}

function showMode() {
    const mode = page.settings.mode
    $("mode-play").setAttribute("aria-pressed", String(mode === "play"))
    $("mode-analyse").setAttribute("aria-pressed", String(mode === "analyse"))
    document.body.dataset.mode = mode
}

$("mode-play").addEventListener("click", () => setMode("play"))
$("mode-analyse").addEventListener("click", () => setMode("analyse"))

$("stop").addEventListener("click", () => page.engine.stop())

$("colour").addEventListener("change", () => {
    page.settings.colour = $("colour").value
    orientToUser()
    if (page.settings.mode === "play") {
        if ((page.playSearch && !engineMovesFor(page, page.game.turn(page.game.length))) || page.hintSearch) cancelPlaySearch(page)
        maybeEngineMove(page)
    }
    page.render()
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
    if (page.settings.mode === "analyse" && page.analysis) startAnalysis(page)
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
    if (!page.settings.hint && page.hintSearch) {
        cancelPlaySearch(page)
        clearInfo(page)
    }
    showArrows(page.board, [])
    maybeEngineMove(page)
    page.save()
})

$("uci-log").addEventListener("toggle", () => {
    if ($("uci-log").open) $("uci-log-text").textContent = uciLog.join("\n")
})

wireFiles(page)

// The clocks as they stand when the tab is hidden or closed.
document.addEventListener("visibilitychange", () => page.save())
window.addEventListener("pagehide", () => page.save())

// ---- start ----
showMode()
setOrientation(page.board, page.settings.orientation)
page.render()
if (restored.notice) page.showMessage(restored.notice, "error")
else if (restored.state && page.game.length > 0) page.showMessage(`Game restored: ${page.game.length} half-moves.`)

const isolation = window.pageIsolation || { state: "isolated" }
if (isolation.state === "reloading") {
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
