// Keeps the page's state in the browser's localStorage, and nowhere else:
// the settings, the game (start position, its tree of moves with their
// comments, NAGs and scores, tags, result, the move on view) and a clock
// game's clocks. A record of the page's first version (one line of moves)
// is converted; one that is corrupt, from another version of the page or
// not a game this page could have stored is dropped with a notice; a
// browser that gives no storage (private mode, a full quota) leaves the
// page working without it.
import { Game } from "../chess/game.mjs"
import { settingsFromRecord } from "./settings.mjs"
import { clocksFromRecord } from "./clocks.mjs"

export const STORAGE_KEY = "chess-engine-page"
export const STATE_VERSION = 2
// The first version stored the game as one line of UCI moves.
const LINE_VERSION = 1

function storage() {
    try {
        return window.localStorage // throws where the browser forbids it
    } catch {
        return null
    }
}

// {state: {settings, game, clocks, converted} | null, notice: text | null}
export function loadState() {
    const store = storage()
    if (!store) return { state: null, notice: "This browser gives the page no storage: the game will not be kept across a reload." }
    let text
    try {
        text = store.getItem(STORAGE_KEY)
    } catch {
        return { state: null, notice: "This browser gives the page no storage: the game will not be kept across a reload." }
    }
    if (text === null) return { state: null, notice: null }
    try {
        return { state: stateFromText(text), notice: null }
    } catch (e) {
        try { store.removeItem(STORAGE_KEY) } catch { /* nothing kept anyway */ }
        return { state: null, notice: `The saved game could not be restored (${e.message}); the page starts afresh.` }
    }
}

export function stateFromText(text) {
    let record
    try {
        record = JSON.parse(text)
    } catch {
        throw new Error("it is not readable")
    }
    if (!record || typeof record !== "object" || Array.isArray(record)) throw new Error("it is not a record")
    if (record.version !== STATE_VERSION && record.version !== LINE_VERSION) throw new Error("it was saved by another version of the page")
    const known = ["version", "savedAt", "settings", "game", "clocks"]
    const unknown = Object.keys(record).find((k) => !known.includes(k))
    if (unknown) throw new Error(`it has an unknown field (${unknown.slice(0, 20)})`)
    const settings = settingsFromRecord(record.settings)
    const converted = record.version === LINE_VERSION
    const game = converted ? Game.fromLineRecord(record.game) : Game.fromRecord(record.game)
    const clocks = clocksFromRecord(record.clocks, game.length)
    return { settings, game, clocks, converted }
}

let warned = false

// Saves the state; returns a notice the first time the browser refuses.
export function saveState({ settings, game, clocks }) {
    // The clocks as they stand now, the running one included.
    const toMove = game.turn(game.length)
    const record = { version: STATE_VERSION, savedAt: Date.now(), settings, game: game.toRecord(), clocks: clocks.toRecord(toMove) }
    try {
        const store = storage()
        if (!store) throw new Error("no storage")
        store.setItem(STORAGE_KEY, JSON.stringify(record))
        return null
    } catch {
        if (warned) return null
        warned = true
        return "The browser refused to keep the game (private mode or a full storage): it will not survive a reload."
    }
}
