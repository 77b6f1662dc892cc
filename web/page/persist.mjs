// Keeps the game on the board in the browser's localStorage: the settings,
// the game (start position, its tree of moves with their comments, NAGs
// and scores, tags, result, the move on view), a clock game's clocks, and
// the id of its entry in the list of kept games (chess/games.mjs), so that
// putting it aside again updates that entry. localStorage, not IndexedDB:
// its write is synchronous, so the last one always finishes as the page is
// hidden or closed.
// Records of the page's earlier versions are converted. Nothing stored is
// thrown away: a record of a newer version is left alone (this page starts
// afresh and never writes over it), and a text this page cannot read is
// moved to UNREADABLE_KEY first. A browser that gives no storage (private
// mode, a full quota) leaves the page working without it.
import { Game } from "../chess/game.mjs"
import { settingsFromRecord } from "./settings.mjs"
import { clocksFromRecord } from "./clocks.mjs"

export const STORAGE_KEY = "chess-engine-page"
export const UNREADABLE_KEY = "chess-engine-page-unreadable"
export const STATE_VERSION = 3
// The first version stored the game as one line of UCI moves; the second
// as a tree, with no id in the list of kept games.
const LINE_VERSION = 1
const TREE_VERSION = 2

// This tab's id, in each record it writes, so that a tab can tell another
// tab's writes from its own (otherTabWrote).
export const TAB_ID = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`

const NO_STORAGE = "This browser gives the page no storage: the game will not be kept across a reload."
const NEWER_TEXT = "The game kept in this browser was saved by a newer version of the page. This one leaves it alone and keeps nothing: reload to get the newer page."

function storage() {
    try {
        return window.localStorage // throws where the browser forbids it
    } catch {
        return null
    }
}

// The version of a stored text, or null when it is not a record with one.
function versionOf(text) {
    try {
        const record = JSON.parse(text)
        return record && typeof record === "object" && Number.isInteger(record.version) ? record.version : null
    } catch {
        return null
    }
}

// Moves a text this page cannot read to UNREADABLE_KEY, after any moved
// there before: [{movedAt, reason, text}]. Returns whether it was moved.
function moveAside(store, text, reason) {
    try {
        const aside = unreadableTexts(store)
        aside.push({ movedAt: Date.now(), reason, text })
        store.setItem(UNREADABLE_KEY, JSON.stringify(aside))
        store.removeItem(STORAGE_KEY)
        return true
    } catch {
        return false
    }
}

// The texts moved aside, oldest first; [] when none (or no storage).
export function unreadableTexts(store = storage()) {
    const text = store?.getItem(UNREADABLE_KEY) ?? null
    if (text === null) return []
    try {
        const list = JSON.parse(text)
        if (Array.isArray(list) && list.every((x) => x && typeof x.text === "string")) return list
    } catch { /* kept as it is, below */ }
    return [{ movedAt: null, reason: "the list of texts moved aside was not readable", text }]
}

// A text loadState could not read nor move aside (a full storage): no save
// writes over it before it is moved.
let notMoved = null

// {state: {settings, game, clocks, gameId, converted, fromVersion, practice} | null,
// notice: text | null}
export function loadState() {
    const store = storage()
    if (!store) return { state: null, notice: NO_STORAGE }
    let text
    try {
        text = store.getItem(STORAGE_KEY)
    } catch {
        return { state: null, notice: NO_STORAGE }
    }
    if (text === null) return { state: null, notice: null }
    if (versionOf(text) > STATE_VERSION) return { state: null, notice: NEWER_TEXT }
    try {
        return { state: stateFromText(text), notice: null }
    } catch (e) {
        const kept = moveAside(store, text, e.message)
        if (!kept) notMoved = text
        const where = kept ? " Its text is kept aside in this browser's storage." : ""
        return { state: null, notice: `The saved game could not be restored (${e.message}); the page starts afresh.${where}` }
    }
}

// practice: a practice from the game's review under way (page/practice.mjs,
// which checks it against the game); absent in older records.
const KNOWN_FIELDS = ["version", "savedAt", "tabId", "gameId", "settings", "game", "clocks", "practice"]

// `converted`: the game came from the first version's line of moves.
export function stateFromText(text) {
    let record
    try {
        record = JSON.parse(text)
    } catch {
        throw new Error("it is not readable")
    }
    if (!record || typeof record !== "object" || Array.isArray(record)) throw new Error("it is not a record")
    if (![STATE_VERSION, TREE_VERSION, LINE_VERSION].includes(record.version)) throw new Error("it was saved by another version of the page")
    const unknown = Object.keys(record).find((k) => !KNOWN_FIELDS.includes(k))
    if (unknown) throw new Error(`it has an unknown field (${unknown.slice(0, 20)})`)
    const gameId = record.gameId ?? null
    if (gameId !== null && (typeof gameId !== "string" || !gameId)) throw new Error("its kept game's id is not an id")
    const settings = settingsFromRecord(record.settings)
    const converted = record.version === LINE_VERSION
    const game = converted ? Game.fromLineRecord(record.game) : Game.fromRecord(record.game)
    const clocks = clocksFromRecord(record.clocks)
    // A practice that does not fit the game is dropped by the page, the game kept.
    return { settings, game, clocks, gameId, converted, fromVersion: record.version, practice: record.practice ?? null }
}

// Each notice once: the page saves every second while a clock runs.
const warned = new Set()
const warnOnce = (text) => {
    if (warned.has(text)) return null
    warned.add(text)
    return text
}

// Saves the state; gameId: the id of the game's entry in the list of kept
// games, or null. Returns a notice the first time the browser refuses, or
// the first time a record of a newer page is found (which is never
// written over); null otherwise.
export function saveState({ settings, game, clocks, gameId = null, practice = null }) {
    // The clocks as they stand now, the running one included.
    const toMove = game.turn(game.length)
    const record = {
        version: STATE_VERSION, savedAt: Date.now(), tabId: TAB_ID, gameId,
        settings, game: game.toRecord(), clocks: clocks.toRecord(toMove),
    }
    if (practice) record.practice = practice
    try {
        const store = storage()
        if (!store) throw new Error("no storage")
        const stored = store.getItem(STORAGE_KEY)
        if (stored !== null) {
            const version = versionOf(stored)
            if (version > STATE_VERSION) return warnOnce(NEWER_TEXT)
            if (version === null || stored === notMoved) {
                if (!moveAside(store, stored, "it is not readable")) throw new Error("not moved aside")
                notMoved = null
            }
        }
        store.setItem(STORAGE_KEY, JSON.stringify(record))
        return null
    } catch {
        return warnOnce("The browser refused to keep the game (private mode or a full storage): it will not survive a reload.")
    }
}

// Whether a `storage` event tells that another tab wrote the game on the
// board (a change this tab did not make and will write over at its next
// save). A record removed, or another key, is not such a write.
export function otherTabWrote(event) {
    if (event.key !== STORAGE_KEY || event.newValue === null) return false
    if (event.storageArea && event.storageArea !== storage()) return false
    try {
        return JSON.parse(event.newValue).tabId !== TAB_ID
    } catch {
        return true
    }
}
