// Play mode: the engine's moves at the chosen level, the clocks and their
// flag fall, and the hint for the user's move.
import { Game } from "../chess/game.mjs"
import { formatClock } from "./clocks.mjs"
import { pvToSan } from "../chess/display.mjs"
import { FULL_STRENGTH, levelOptions, parseTimeControl } from "./settings.mjs"
import { HINT_ARROW, showArrows } from "./board.mjs"
import { showInfo } from "./analysis.mjs"
import { dropTask, ownsEngine, releaseEngine, takeEngine, taskOf } from "./engine-task.mjs"

const $ = (id) => document.getElementById(id)

// The longest a hint search takes.
const HINT_MS = 1000

export function timeControl(page) {
    return parseTimeControl(page.settings.timeControl)
}

// The pause before each move of a game between two engines, so that a
// person can follow it; the clocks do not run during it.
export const ENGINE_PACE_MS = 800

export const enginesPlayBoth = (page) => page.settings.colour === "none"

export function engineMovesFor(page, side) {
    const c = page.settings.colour
    return c === "none" || c !== side
}

export function renderClocks(page) {
    const { game, clocks, settings } = page
    const tc = timeControl(page)
    const toMove = game.turn(game.length)
    for (const side of ["w", "b"]) {
        const el = $(side === "w" ? "clock-white" : "clock-black")
        const label = side === "w" ? "White" : "Black"
        if (tc.kind !== "clock") {
            el.querySelector(".time").textContent = `${tc.ms / 1000} s/move`
            el.classList.remove("running", "low")
        } else {
            const left = clocks.remaining(side, toMove)
            el.querySelector(".time").textContent = formatClock(left)
            el.classList.toggle("running", clocks.running && settings.mode === "play" && !game.result && toMove === side)
            el.classList.toggle("low", left < 10000)
        }
        const who = settings.mode !== "play" ? "" : engineMovesFor(page, side) ? " · engine" : " · you"
        el.querySelector(".who").textContent = label + who
    }
}

// Ends the game when the clock of the side to move has run out. By the
// rules it loses, unless its opponent could not mate by any series of
// legal moves: then it is a draw.
export function checkFlag(page) {
    const { game, clocks, settings } = page
    if (settings.mode !== "play" || !clocks.running || game.result || timeControl(page).kind !== "clock") return false
    const side = game.turn(game.length)
    if (clocks.remaining(side, side) > 0) return false
    clocks[side] = 0
    clocks.running = false
    const other = side === "w" ? "b" : "w"
    const loser = side === "w" ? "White" : "Black"
    game.result = Game.cannotMate(game.fen(game.length), other)
        ? { text: "1/2-1/2", reason: `${loser} lost on time, but the opponent cannot mate` }
        : { text: side === "w" ? "0-1" : "1-0", reason: `${loser} lost on time` }
    cancelPlaySearch(page)
    return true
}

export function cancelPlaySearch(page) {
    if (taskOf(page, "move") || taskOf(page, "hint")) dropTask(page)
}

function goCommand(page) {
    const tc = timeControl(page)
    if (tc.kind === "movetime") return `go movetime ${tc.ms}`
    const toMove = page.game.turn(page.game.length)
    const w = Math.max(1, Math.round(page.clocks.remaining("w", toMove)))
    const b = Math.max(1, Math.round(page.clocks.remaining("b", toMove)))
    return `go wtime ${w} btime ${b} winc ${tc.inc} binc ${tc.inc}`
}

// In play mode, lets the engine move when the side to move at the end of
// the game is its own; on the user's turn, looks for a hint if asked to.
export function maybeEngineMove(page) {
    const { game } = page
    if (page.settings.mode !== "play" || game.result) return
    const ply = game.length
    if (!engineMovesFor(page, game.turn(ply))) {
        maybeHint(page)
        return
    }
    // Searching this position already (or given up on it after deaths).
    const moving = taskOf(page, "move")
    if (moving && moving.version === page.version && moving.ply === ply) return
    const wait = (page.paceUntil ?? 0) - Date.now()
    if (wait > 0 && enginesPlayBoth(page)) {
        clearTimeout(page.paceTimer)
        page.paceTimer = setTimeout(() => maybeEngineMove(page), wait)
        return
    }
    page.clearInfo()
    takeEngine(page, "move", () => page.engine.search(page.searchRequest(ply, goCommand(page), {
        kind: "play",
        // On a clock the engine's clock manager spends it by the time left
        // and the increment; a fixed time per move needs none.
        options: {
            ...levelOptions(page.settings.level), MultiPV: "1",
            "Clock Manager": timeControl(page).kind === "clock" ? "true" : "false",
        },
        onInfo: (info, search) => showInfo(page, info, search),
        onBest: (best, search) => {
            if (!ownsEngine(page, search)) return
            releaseEngine(page, search)
            if (search.version !== page.version || page.settings.mode !== "play" || game.result) return
            if (best === "0000") {
                game.result = game.ruleResult()
                page.changed()
                return
            }
            game.goTo(game.length)
            const played = game.playUci(best, { cut: true })
            if (!played) {
                page.showMessage(`The engine sent a move that is not legal here: ${best}`, "error")
                return
            }
            // The position after the engine's move keeps its search score
            // until a later search scores it.
            const end = game.nodeAt(game.length)
            if (!end.eval) end.eval = end.parent.eval
            page.afterMove(played.color)
        },
    })))
}

// The hint: the engine's best move for the user, searched at full strength
// for a moment, drawn as an arrow and named beside the lines.
export function maybeHint(page) {
    const { game } = page
    if (!page.settings.hint || page.settings.mode !== "play" || game.result || !game.atEnd()) return
    if (engineMovesFor(page, game.turn(game.length))) return
    // A hint found keeps the slot, idle, so that it is not asked for again
    // until the game moves on.
    const hint = taskOf(page, "hint")
    if (hint && hint.version === page.version) return
    page.clearInfo()
    $("hint-move").textContent = "Hint: thinking…"
    takeEngine(page, "hint", () => page.engine.search(page.searchRequest(game.length, `go movetime ${HINT_MS}`, {
        kind: "hint",
        options: { ...FULL_STRENGTH, MultiPV: "1" },
        onInfo: (info, search) => showInfo(page, info, search),
        onBest: (best, search) => {
            if (!ownsEngine(page, search) || search.version !== page.version) return
            if (best === "0000") return
            $("hint-move").textContent = `Hint: ${pvToSan(search.fen, [best])}`
            showArrows(page.board, [{ uci: best, type: HINT_ARROW }])
        },
    })))
}
