// The kept games: every game the user finished or put aside, in a list to
// open, delete (with an undo) and export as one PGN. This is the list's
// logic over a small store given from outside, so that it runs the same on
// the page's IndexedDB (page/store.mjs) and in memory (below: for Node and
// for a browser that gives no IndexedDB). A store is
//   getAll() → every value, get(id) → the value or undefined,
//   put(value) (by value.id, adding or replacing), delete(id), count()
// each returning a promise, and may fail (a full quota, storage refused)
// with an Error whose message a user can read. The list's own methods
// never fail: they resolve to {ok: false, error} instead.
//
// An entry: {id, savedAt (ms), game (Game.toRecord()), clocks (a clocks
// record or null), mode ("play" | "analyse"), summary: {white, black,
// result ("1-0", "0-1", "1/2-1/2", "*"), date ("2024.05.01"), moves (plies
// of the main line)}}.
import { Game, START_FEN } from "./game.mjs"

// The most games kept. A full list refuses another game rather than drop
// one the user kept.
export const GAME_LIMIT = 1000
export const MODES = ["play", "analyse"]
const RESULTS = ["1-0", "0-1", "1/2-1/2", "*"]

export function newGameId() {
    const random = globalThis.crypto
    // randomUUID is there only for pages served over https or localhost.
    if (random.randomUUID) return random.randomUUID()
    return Array.from(random.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, "0")).join("")
}

// A day as a PGN Date tag writes it, in the user's time zone.
function pgnDate(ms) {
    const d = new Date(ms)
    const pad = (n) => String(n).padStart(2, "0")
    return `${d.getFullYear()}.${pad(d.getMonth() + 1)}.${pad(d.getDate())}`
}

// What the list shows of a game without reading its moves. A game played
// on the page with no Date tag is dated the day it is kept (`now`); one
// loaded from a PGN without the tag has an unknown date.
export function summaryOf(game, { now = Date.now() } = {}) {
    return {
        white: game.headers.White ?? "?",
        black: game.headers.Black ?? "?",
        result: game.result ? game.result.text : "*",
        date: game.headers.Date ?? (game.fromPgn ? "????.??.??" : pgnDate(now)),
        moves: game.mainEnd().ply,
    }
}

export function entryOf(game, { id = newGameId(), clocks = null, mode = "play", now = Date.now() } = {}) {
    return { id, savedAt: now, game: game.toRecord(), clocks, mode, summary: summaryOf(game, { now }) }
}

// An empty board from the start position is nothing to keep; a position set
// up by hand is, moves or not.
export function isWorthKeeping(game) {
    return game.root.children.length > 0 || game.startFen !== START_FEN
}

const isText = (v) => typeof v === "string"
const isRecord = (v) => !!v && typeof v === "object" && !Array.isArray(v)

// What is wrong with a stored value, or null for an entry the list can
// show and open. Fields a later version of the page adds are let be.
export function entryProblem(v) {
    if (!isRecord(v)) return "it is not a record"
    if (!isText(v.id) || !v.id) return "it has no id"
    if (!Number.isFinite(v.savedAt)) return "it has no time it was kept"
    if (!MODES.includes(v.mode)) return "its mode is not play or analyse"
    if (v.clocks !== null && !isRecord(v.clocks)) return "its clocks are not a record"
    const s = v.summary
    const summaryOk = isRecord(s) && isText(s.white) && isText(s.black) && RESULTS.includes(s.result) && isText(s.date)
        && Number.isInteger(s.moves) && s.moves >= 0
    if (!summaryOk) return "its summary is not a summary"
    try {
        Game.fromRecord(v.game)
    } catch (e) {
        return e.message
    }
    return null
}

const newestFirst = (a, b) => b.savedAt - a.savedAt || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0)

// The PGN of an entry: its game's, a game of the page's with no Date tag
// dated by the summary (its own PGN would give the day of the export).
export function pgnOfEntry(entry) {
    const game = Game.fromRecord(entry.game)
    if (!game.headers.Date && !game.fromPgn) game.headers.Date = entry.summary.date
    return game.pgn()
}

const fullText = (limit) => `The list of kept games is full (${limit.toLocaleString("en")} games): delete some to keep another.`

// The list over a store. Every method resolves, never rejects:
//   list()            {ok, entries (newest first), skipped (unreadable values)}
//   get(id)           {ok, entry (null when there is none)}
//   put(entry)        {ok, added (false: an entry of that id was updated)};
//                     refused with {ok: false, full: true, error} when a new
//                     entry finds the list full, {ok: false, refused: true,
//                     error} for a value that is not an entry
//   restore(entry)    put back an entry that remove() gave
//   putMany(entries)  {ok, added, updated, leftOut, error (the first reason
//                     one was left out, or null)}
//   remove(id)        {ok, entry (the value removed, or null)}
//   count()           {ok, count (unreadable values too: they take room)}
//   exportAll(pgnOf)  {ok, text, count, skipped}: every kept game as one
//                     PGN text, the games newest first and a blank line
//                     between two
// and {ok: false, error} when the store fails.
export function createGameList(store, { limit = GAME_LIMIT } = {}) {
    // Reading a game's record replays its moves; a value read before and
    // found sound is not replayed again while its text is the same.
    const sound = new Map()
    const problemOf = (value) => {
        const text = JSON.stringify(value)
        if (isRecord(value) && sound.get(value.id) === text) return null
        const problem = entryProblem(value)
        if (!problem) sound.set(value.id, text)
        return problem
    }
    const guarded = (work) => async (...args) => {
        try {
            return await work(...args)
        } catch (e) {
            return { ok: false, error: e instanceof Error ? e.message : String(e) }
        }
    }

    async function list() {
        const entries = []
        let skipped = 0
        for (const value of await store.getAll()) {
            if (problemOf(value)) skipped++
            else entries.push(value)
        }
        return { ok: true, entries: entries.sort(newestFirst), skipped }
    }

    async function get(id) {
        const value = await store.get(id)
        if (value === undefined) return { ok: true, entry: null }
        const problem = problemOf(value)
        return problem ? { ok: false, error: `The kept game cannot be opened: ${problem}.` } : { ok: true, entry: value }
    }

    async function put(entry) {
        const problem = entryProblem(entry)
        if (problem) return { ok: false, refused: true, error: `The game cannot be kept: ${problem}.` }
        const known = (await store.get(entry.id)) !== undefined
        if (!known && (await store.count()) >= limit) return { ok: false, full: true, error: fullText(limit) }
        await store.put(entry)
        return { ok: true, added: !known }
    }

    async function putMany(entries) {
        const report = { ok: true, added: 0, updated: 0, leftOut: 0, error: null }
        for (const [i, entry] of entries.entries()) {
            const done = await guarded(put)(entry)
            if (done.ok) {
                report[done.added ? "added" : "updated"]++
                continue
            }
            report.error = report.error ?? done.error
            if (done.full || done.refused) {
                report.leftOut++
                continue
            }
            // The store failed: none of the rest is tried.
            return { ...report, ok: false, leftOut: report.leftOut + entries.length - i }
        }
        return report
    }

    async function remove(id) {
        const value = await store.get(id)
        if (value === undefined) return { ok: true, entry: null }
        await store.delete(id)
        sound.delete(id)
        return { ok: true, entry: value }
    }

    async function count() {
        return { ok: true, count: await store.count() }
    }

    async function exportAll(pgnOf = pgnOfEntry) {
        const { entries, skipped } = await list()
        const texts = []
        let failed = 0
        for (const entry of entries) {
            try {
                texts.push(pgnOf(entry).trim())
            } catch {
                failed++
            }
        }
        return { ok: true, text: texts.length ? `${texts.join("\n\n")}\n` : "", count: texts.length, skipped: skipped + failed }
    }

    return {
        limit,
        list: guarded(list), get: guarded(get), put: guarded(put), restore: guarded(put), putMany: guarded(putMany),
        remove: guarded(remove), count: guarded(count), exportAll: guarded(exportAll),
    }
}

// A store in memory, for Node and for a browser that gives the page no
// IndexedDB: its games last as long as the tab. Values are copied in and
// out, as IndexedDB does, so that no caller's object is the stored one.
export function createMemoryAdapter(values = []) {
    const kept = new Map()
    const putValue = (value) => {
        if (!isRecord(value) || !isText(value.id)) throw new Error("A kept game needs an id.")
        kept.set(value.id, structuredClone(value))
    }
    for (const value of values) putValue(value)
    return {
        getAll: async () => [...kept.values()].map((v) => structuredClone(v)),
        get: async (id) => (kept.has(id) ? structuredClone(kept.get(id)) : undefined),
        put: async (value) => putValue(value),
        delete: async (id) => { kept.delete(id) },
        count: async () => kept.size,
        close: async () => {},
    }
}
