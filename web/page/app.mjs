// The page: a game against the engine or an analysis board, with the engine
// running in a worker (engine-client.mjs) and the rules kept by chess.js.
import { Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE } from "cm-chessboard/src/Chessboard.js"
import { Markers, MARKER_TYPE } from "cm-chessboard/src/extensions/markers/Markers.js"
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from "cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js"
import { Game, START_FEN } from "./game.mjs"
import { EngineClient } from "./engine-client.mjs"
import { formatNps, formatScore, pvToSan, whiteScore, whiteShare } from "./display.mjs"
import { drawGraph, plyFromGraphEvent } from "./graph.mjs"

const $ = (id) => document.getElementById(id)

const LAST_MOVE = { class: "marker-last-move", slice: "markerSquare" }
const CHECK = { class: "marker-check", slice: "markerCircleFilled" }
const DEFAULT_HASH = 32

const STATE_TEXT = {
    loading: "Loading engine…",
    ready: "Engine ready",
    thinking: "Thinking…",
    crashed: "Engine stopped, restarting…",
}

// ---- page state ----
const game = new Game()
let mode = "play" // "play" | "analyse"
let version = 0 // bumped whenever the game's moves change
let analysis = null // the analysis search in flight
let playSearch = null // the engine's search for its move in play mode
const clocks = { w: 0, b: 0, history: [], turnStart: 0, running: false }

const board = new Chessboard($("board"), {
    position: game.fen(),
    assetsUrl: "./lib/cm-chessboard/assets/",
    style: { borderType: BORDER_TYPE.none, pieces: { file: "pieces/standard.svg" }, animationDuration: 200 },
    extensions: [{ class: Markers, props: { autoMarkers: MARKER_TYPE.frame } }, { class: PromotionDialog }],
})

const engine = new EngineClient({
    hash: DEFAULT_HASH,
    onState: (state, detail) => {
        const el = $("engine-state")
        el.textContent = STATE_TEXT[state]
        el.dataset.state = state
        $("stop").disabled = state !== "thinking"
        if (state === "crashed") {
            let text = `The engine stopped (${detail}). Restarting it; the game is kept.`
            // A Hash the worker could not allocate would kill it again.
            if (engine.hash !== DEFAULT_HASH) {
                engine.hash = DEFAULT_HASH
                $("hash").value = String(DEFAULT_HASH)
                text += ` Hash set back to ${DEFAULT_HASH} MB.`
            }
            showMessage(text, "error")
        }
        if (state === "ready") afterReady()
    },
})

// ---- settings ----
function timeControl() {
    const [kind, value] = $("time-control").value.split(":")
    if (kind === "mt") return { kind: "movetime", ms: Number(value) }
    const [base, inc] = value.split("+").map(Number)
    return { kind: "clock", base: base * 1000, inc: inc * 1000 }
}

function userColour() {
    return $("colour").value // "w", "b" or "none" (engine against engine)
}

function engineMovesFor(side) {
    const c = userColour()
    return c === "none" || c !== side
}

// ---- messages ----
let messageTimer = null
function showMessage(text, kind = "info") {
    const el = $("message")
    el.textContent = text
    el.dataset.kind = kind
    el.hidden = false
    clearTimeout(messageTimer)
    if (kind === "info") messageTimer = setTimeout(() => { el.hidden = true }, 6000)
}

function clearMessage() {
    $("message").hidden = true
    $("message").textContent = ""
}

// ---- clocks ----
function resetClocks() {
    const tc = timeControl()
    clocks.running = false
    if (tc.kind === "clock") {
        clocks.w = clocks.b = tc.base
    } else {
        clocks.w = clocks.b = 0
    }
    clocks.history = [{ w: clocks.w, b: clocks.b }]
    clocks.turnStart = performance.now()
}

function clockRemaining(side) {
    let t = clocks[side]
    if (clocks.running && game.turn(game.length) === side) t -= performance.now() - clocks.turnStart
    return t
}

// Called after a move is added at the end of the game in play mode.
function clockAfterMove(mover) {
    const tc = timeControl()
    if (tc.kind !== "clock") return
    const now = performance.now()
    if (clocks.running) clocks[mover] -= now - clocks.turnStart
    clocks[mover] += tc.inc
    // The clocks run from the first move on.
    clocks.running = true
    clocks.turnStart = now
    clocks.history[game.length] = { w: clocks.w, b: clocks.b }
}

function formatClock(ms) {
    const t = Math.max(0, ms)
    const s = t / 1000
    if (s < 10) return `0:0${s.toFixed(1)}`
    const total = Math.floor(s)
    const h = Math.floor(total / 3600)
    const m = Math.floor((total % 3600) / 60)
    const sec = String(total % 60).padStart(2, "0")
    return h ? `${h}:${String(m).padStart(2, "0")}:${sec}` : `${m}:${sec}`
}

function renderClocks() {
    const tc = timeControl()
    for (const side of ["w", "b"]) {
        const el = $(side === "w" ? "clock-white" : "clock-black")
        const label = side === "w" ? "White" : "Black"
        if (tc.kind !== "clock") {
            el.querySelector(".time").textContent = `${tc.ms / 1000} s/move`
            el.classList.remove("running", "low")
        } else {
            const left = clockRemaining(side)
            el.querySelector(".time").textContent = formatClock(left)
            el.classList.toggle("running", clocks.running && mode === "play" && !game.result && game.turn(game.length) === side)
            el.classList.toggle("low", left < 10000)
        }
        el.querySelector(".who").textContent = label + (mode === "play" && engineMovesFor(side) ? " · engine" : mode === "play" ? " · you" : "")
    }
}

function tick() {
    if (mode === "play" && clocks.running && !game.result && timeControl().kind === "clock") {
        const side = game.turn(game.length)
        if (clockRemaining(side) <= 0) {
            clocks[side] = 0
            clocks.running = false
            const other = side === "w" ? "b" : "w"
            const winnerCannotMate = Game.cannotMate(game.fen(game.length), other)
            const loser = side === "w" ? "White" : "Black"
            game.result = winnerCannotMate
                ? { text: "1/2-1/2", reason: `${loser} lost on time, but the opponent cannot mate` }
                : { text: side === "w" ? "0-1" : "1-0", reason: `${loser} lost on time` }
            cancelPlaySearch()
            render()
            return
        }
    }
    renderClocks()
}
setInterval(tick, 100)

// ---- engine searches ----
function searchRequest(ply, go, handlers) {
    const moves = game.moves.slice(0, ply).map((m) => m.uci)
    const fen = game.fen(ply)
    return {
        startFen: game.startFen === START_FEN ? null : game.startFen,
        moves, fen, ply, version, go, ...handlers,
    }
}

function showInfo(info, search) {
    // A root-move report carries the depth being searched, not the line's:
    // the panel shows finished iterations only.
    if (search.version !== version || info.currmove) return
    const ws = whiteScore(info.score, search.fen.split(" ")[1])
    if (ws && !info.bound) {
        game.scores[search.ply] = ws
        if (search.ply === game.ply) renderEval(ws)
        drawGraph($("graph"), game.scores, game.ply, game.length)
    }
    $("depth").textContent = info.depth !== undefined ? `${info.depth}${info.seldepth ? "/" + info.seldepth : ""}` : $("depth").textContent
    if (ws) $("score").textContent = formatScore(ws)
    if (info.nps !== undefined) $("nps").textContent = formatNps(info.nps)
    if (info.pv.length) $("pv").textContent = pvToSan(search.fen, info.pv)
}

function clearInfo() {
    for (const id of ["depth", "score", "nps", "pv"]) $(id).textContent = ""
    $("bestmove").textContent = ""
}

function startAnalysis() {
    engine.cancel()
    playSearch = null
    analysis = null
    clearInfo()
    const chess = game.chessAt(game.ply)
    if (chess.isGameOver()) {
        $("pv").textContent = chess.isCheckmate() ? "Checkmate: no moves." : "No search: the game is over here."
        return
    }
    analysis = engine.search(searchRequest(game.ply, "go infinite", {
        onInfo: showInfo,
        onBest: (best, search) => {
            if (search !== analysis) return
            analysis = null
            const san = pvToSan(search.fen, [best])
            $("bestmove").textContent = best === "0000" ? "No legal move" : `Best move: ${san}`
        },
    }))
}

function cancelPlaySearch() {
    if (playSearch) {
        playSearch = null
        engine.cancel()
    }
}

function goCommand() {
    const tc = timeControl()
    if (tc.kind === "movetime") return `go movetime ${tc.ms}`
    const w = Math.max(1, Math.round(clockRemaining("w")))
    const b = Math.max(1, Math.round(clockRemaining("b")))
    return `go wtime ${w} btime ${b} winc ${tc.inc} binc ${tc.inc}`
}

// In play mode, lets the engine move when the side to move at the end of
// the game is its own.
function maybeEngineMove() {
    if (mode !== "play" || game.result) return
    const ply = game.length
    const side = game.turn(ply)
    if (!engineMovesFor(side)) return
    if (playSearch && playSearch.version === version && playSearch.ply === ply) return
    clearInfo()
    playSearch = engine.search(searchRequest(ply, goCommand(), {
        onInfo: showInfo,
        onBest: (best, search) => {
            if (search !== playSearch) return
            playSearch = null
            if (search.version !== version || mode !== "play" || game.result) return
            if (best === "0000") {
                game.result = game.ruleResult()
                render()
                return
            }
            game.goTo(game.length)
            const played = game.playUci(best)
            if (!played) {
                showMessage(`The engine sent a move that is not legal here: ${best}`, "error")
                return
            }
            // The position after the engine's move keeps its search score
            // until a later search scores it.
            if (!game.scores[game.length]) game.scores[game.length] = game.scores[game.length - 1]
            afterMove(played.color)
        },
    }))
}

// Bookkeeping after any move added at the end of the game.
function afterMove(mover) {
    version++
    if (mode === "play") clockAfterMove(mover)
    game.result = game.ruleResult()
    if (game.result) clocks.running = false
    render(true)
    if (mode === "play") maybeEngineMove()
    else startAnalysis()
}

// The engine (re)started: resume whatever the page is doing.
// A search lost with a dead worker is started again by the client itself.
function afterReady() {
    if (mode === "play") maybeEngineMove()
}

// ---- rendering ----
function renderEval(ws) {
    const share = whiteShare(ws)
    const bar = $("eval-bar")
    bar.querySelector(".fill").style.height = `${(share * 100).toFixed(1)}%`
    bar.dataset.score = ws ? formatScore(ws) : ""
    bar.title = ws ? `Evaluation ${formatScore(ws)} (White's view)` : "No evaluation yet"
}

function renderMoves() {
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

function renderBoard(animate) {
    board.setPosition(game.fen(), animate)
    board.removeMarkers(LAST_MOVE)
    board.removeMarkers(CHECK)
    const last = game.lastMove()
    if (last) {
        board.addMarker(LAST_MOVE, last.from)
        board.addMarker(LAST_MOVE, last.to)
    }
    const checked = game.checkedKing()
    if (checked) board.addMarker(CHECK, checked)
}

function render(animate = false) {
    renderBoard(animate)
    renderMoves()
    $("fen").textContent = game.fen()
    $("fen").dataset.fen = game.fen()
    const result = $("result")
    if (game.result) {
        result.textContent = `${game.result.text} · ${game.result.reason}`
        result.hidden = false
    } else {
        result.textContent = ""
        result.hidden = true
    }
    renderEval(game.scores[game.ply])
    drawGraph($("graph"), game.scores, game.ply, game.length)
    $("takeback").disabled = game.length === 0
    const turn = game.turn()
    $("turn").textContent = game.result ? "Game over" : `${turn === "w" ? "White" : "Black"} to move`
    renderClocks()
}

// ---- board input ----
function userMayMove(ply) {
    if (mode === "analyse") return true
    if (game.result && ply === game.length) return false
    return !engineMovesFor(game.turn(ply))
}

function onBoardInput(event) {
    switch (event.type) {
        case INPUT_EVENT_TYPE.moveInputStarted: {
            if (!userMayMove(game.ply)) return false
            const moves = game.legalMoves(event.squareFrom)
            if (moves.length === 0) return false
            board.addLegalMovesMarkers(moves)
            return true
        }
        case INPUT_EVENT_TYPE.validateMoveInput: {
            board.removeLegalMovesMarkers()
            const moves = game.legalMoves(event.squareFrom).filter((m) => m.to === event.squareTo)
            if (moves.length === 0) {
                const own = board.getPiece(event.squareTo)
                const mover = board.getPiece(event.squareFrom)
                if (!(own && mover && own[0] === mover[0])) showMessage(`Not a legal move: ${event.squareFrom}-${event.squareTo}`)
                return false
            }
            if (moves[0].promotion) {
                const colour = moves[0].color === "w" ? COLOR.white : COLOR.black
                board.showPromotionDialog(event.squareTo, colour, (result) => {
                    if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
                        userMove({ from: event.squareFrom, to: event.squareTo, promotion: result.piece.charAt(1) })
                    } else {
                        board.setPosition(game.fen(), true)
                    }
                })
                return true
            }
            const from = event.squareFrom
            const to = event.squareTo
            board.state.moveInputProcess.then(() => userMove({ from, to }))
            return true
        }
        case INPUT_EVENT_TYPE.moveInputCanceled:
            board.removeLegalMovesMarkers()
            return undefined
        default:
            return undefined
    }
}

function userMove(move) {
    if (!userMayMove(game.ply)) {
        render()
        return
    }
    const branching = !game.atEnd()
    if (branching && mode === "play") {
        cancelPlaySearch()
        // Playing on from an earlier position: the clocks go back with it.
        const snap = clocks.history[game.ply]
        if (snap) Object.assign(clocks, { w: snap.w, b: snap.b })
        clocks.history.length = game.ply + 1
        clocks.turnStart = performance.now()
    }
    const played = game.play(move)
    if (!played) {
        render()
        showMessage("Not a legal move", "error")
        return
    }
    clearMessage()
    afterMove(played.color)
}

board.enableMoveInput(onBoardInput)

// ---- navigation ----
function goToPly(ply) {
    const before = game.ply
    game.goTo(ply)
    if (game.ply === before) return
    render(Math.abs(game.ply - before) === 1)
    if (mode === "analyse") startAnalysis()
}

$("moves").addEventListener("click", (e) => {
    const btn = e.target.closest("button.move")
    if (btn) goToPly(Number(btn.dataset.ply))
})

$("graph").addEventListener("click", (e) => {
    const ply = plyFromGraphEvent($("graph"), e, game.length)
    if (ply !== null) goToPly(ply)
})

document.addEventListener("keydown", (e) => {
    if (e.target.closest && e.target.closest("input, textarea, select")) return
    if (e.altKey || e.ctrlKey || e.metaKey) return
    const target = { ArrowLeft: game.ply - 1, ArrowRight: game.ply + 1, Home: 0, End: game.length }[e.key]
    if (target === undefined) return
    e.preventDefault()
    goToPly(target)
})

// ---- controls ----
function setMode(next) {
    if (next === mode) return
    mode = next
    $("mode-play").setAttribute("aria-pressed", String(mode === "play"))
    $("mode-analyse").setAttribute("aria-pressed", String(mode === "analyse"))
    document.body.dataset.mode = mode
    engine.cancel()
    playSearch = null
    analysis = null
    clearInfo()
    if (mode === "analyse") {
        clocks.running = false
        startAnalysis()
    } else {
        game.goTo(game.length)
        if (timeControl().kind === "clock" && game.length > 0 && !game.result) {
            clocks.running = true
            clocks.turnStart = performance.now()
        }
        maybeEngineMove()
    }
    render()
}

function orientToUser() {
    const c = userColour()
    const wanted = c === "b" ? COLOR.black : COLOR.white
    if (board.getOrientation() !== wanted) setOrientation(wanted)
}

function setOrientation(colour) {
    board.setOrientation(colour)
    document.body.dataset.orientation = colour
}

function newGame(fen) {
    engine.cancel()
    playSearch = null
    analysis = null
    game.reset(fen)
    version++
    engine.newGameNext()
    resetClocks()
    clearInfo()
    clearMessage()
    orientToUser()
    render()
    if (mode === "analyse") startAnalysis()
    else maybeEngineMove()
}

$("new-game").addEventListener("click", () => newGame())

$("takeback").addEventListener("click", () => {
    if (game.length === 0) return
    let count = 1
    if (mode === "play" && userColour() !== "none") {
        // Back to the last position where it is the user's turn.
        count = engineMovesFor(game.turn(game.length)) ? 1 : 2
    }
    cancelPlaySearch()
    engine.cancel()
    analysis = null
    game.undo(count)
    version++
    const snap = clocks.history[game.length]
    clocks.history.length = game.length + 1
    if (snap) Object.assign(clocks, { w: snap.w, b: snap.b })
    clocks.turnStart = performance.now()
    if (game.length === 0) clocks.running = false
    clearInfo()
    render()
    if (mode === "analyse") startAnalysis()
    else maybeEngineMove()
})

$("flip").addEventListener("click", () => {
    setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white)
})

$("mode-play").addEventListener("click", () => setMode("play"))
$("mode-analyse").addEventListener("click", () => setMode("analyse"))

$("stop").addEventListener("click", () => engine.stop())

$("colour").addEventListener("change", () => {
    orientToUser()
    if (mode === "play") {
        if (playSearch && !engineMovesFor(game.turn(game.length))) cancelPlaySearch()
        maybeEngineMove()
    }
    render()
})

$("time-control").addEventListener("change", () => {
    resetClocks()
    if (timeControl().kind === "clock" && game.length > 0 && mode === "play" && !game.result) {
        clocks.running = true
        showMessage("Both clocks were set to the new time control.")
    }
    renderClocks()
})

$("hash").addEventListener("change", () => {
    const mb = Number($("hash").value)
    engine.setHash(mb)
    // The new size applies between searches: an analysis is restarted.
    if (mode === "analyse" && analysis) startAnalysis()
    showMessage(`Hash: ${mb} MB`)
})

$("load-fen").addEventListener("click", () => {
    const check = Game.checkFen($("fen-input").value)
    if (!check.ok) {
        showMessage(`${check.error.replace(/^Invalid FEN: /, "Invalid FEN: ")}. The game on the board is kept.`, "error")
        return
    }
    newGame(check.fen)
    showMessage("Position loaded.")
})

$("fen-input").addEventListener("keydown", (e) => {
    if (e.key === "Enter") $("load-fen").click()
})

$("export-pgn").addEventListener("click", () => {
    const out = $("pgn-output")
    out.value = game.pgn()
    out.hidden = false
    out.focus()
    out.select()
})

$("load-pgn").addEventListener("click", () => {
    const text = $("pgn-input").value
    const copy = new Game()
    try {
        copy.loadPgn(text)
    } catch (e) {
        showMessage(`${e.message}. The game on the board is kept.`, "error")
        return
    }
    engine.cancel()
    playSearch = null
    analysis = null
    game.reset(copy.startFen)
    for (const m of copy.moves) game.play(m.san)
    game.headers = copy.headers
    game.result = copy.result
    version++
    engine.newGameNext()
    resetClocks()
    clearInfo()
    render()
    showMessage(`Game loaded: ${game.length} half-moves.`)
    if (mode === "analyse") startAnalysis()
    else maybeEngineMove()
})

// ---- start ----
document.body.dataset.mode = mode
resetClocks()
orientToUser()
render()
engine.start()
