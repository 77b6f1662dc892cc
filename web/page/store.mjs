// The kept games in the browser's IndexedDB, through the idb library: the
// store that the list of chess/games.mjs runs on. One database, one object
// store of entries keyed by their id. Every failure comes back as an Error
// whose message a user can read (a full quota, storage refused, a newer
// page in another tab); nothing here throws anything else.
//
// Tabs: a tab that opens a newer version of the database must not wait on
// this one, so this tab closes its connection as soon as it is asked
// (`blocking`). Its next call opens the database again, which works when
// the other tab only deleted or reopened it, and otherwise tells that a
// newer page took over.
import { openDB } from "idb"
import { createMemoryAdapter } from "../chess/games.mjs"

export const DB_NAME = "chess-engine-page-games"
// Raised with each change of the object stores; upgrade() below takes a
// database of any earlier version to this one.
export const DB_VERSION = 1
export const STORE_NAME = "games"

export const NEWER_PAGE_TEXT = "A newer version of the page, open in another tab, has taken over the kept games: reload this tab to use them."

// The text a user can act on for an IndexedDB failure.
export function storageMessage(e) {
    switch (e && e.name) {
        case "QuotaExceededError":
            return "The browser's storage for this page is full: the game was not kept. Delete some kept games, or give the site more room."
        case "VersionError":
            return NEWER_PAGE_TEXT
        case "SecurityError":
            return "This browser refuses the page storage for its kept games (private browsing or a site setting)."
        default:
            return `The kept games could not be read or written (${(e && e.name) || "error"}: ${(e && e.message) || e}).`
    }
}

// The store of kept games, open: {getAll, get, put, delete, count, close},
// each returning a promise. Rejects with a readable Error when the
// database cannot be opened. onNotice(text) hears of what happens later
// between tabs: this tab let go for a newer one, another tab holds up this
// one's upgrade, the browser closed the database.
export async function openGameStore({ name = DB_NAME, onNotice = () => {} } = {}) {
    let connection = null // a promise of the open database; null when closed

    function connect() {
        const opening = openDB(name, DB_VERSION, {
            upgrade(db, oldVersion) {
                if (oldVersion < 1) db.createObjectStore(STORE_NAME, { keyPath: "id" })
            },
            blocking(currentVersion, blockedVersion, event) {
                event.target.close()
                if (connection === opening) connection = null
                onNotice(blockedVersion === null
                    ? "Another tab deleted the page's kept games."
                    : "A newer version of the page was opened in another tab; it keeps the games from now on.")
            },
            blocked() {
                onNotice("Another tab of the page holds the kept games open: close or reload it to open them here.")
            },
            // The next call finds the connection closed and opens another.
            terminated() {
                onNotice("The browser closed the page's storage of kept games; it is opened again when next needed.")
            },
        })
        opening.catch(() => { if (connection === opening) connection = null })
        return opening
    }

    // One call on the database. A connection closed under it (by the
    // browser, or by this tab letting another take over) is opened again,
    // once.
    async function run(work) {
        for (let attempt = 0; ; attempt++) {
            try {
                connection = connection ?? connect()
                return await work(await connection)
            } catch (e) {
                if (e && e.name === "InvalidStateError" && attempt === 0) {
                    connection = null
                    continue
                }
                throw new Error(storageMessage(e), { cause: e })
            }
        }
    }

    await run(() => null)
    return {
        getAll: () => run((db) => db.getAll(STORE_NAME)),
        get: (id) => run((db) => db.get(STORE_NAME, id)),
        put: (entry) => run((db) => db.put(STORE_NAME, entry)),
        delete: (id) => run((db) => db.delete(STORE_NAME, id)),
        count: () => run((db) => db.count(STORE_NAME)),
        close: async () => {
            const open = connection
            connection = null
            if (open) (await open.catch(() => null))?.close()
        },
    }
}

function hasIndexedDB() {
    try {
        return !!globalThis.indexedDB // a sandboxed frame may throw here
    } catch {
        return false
    }
}

// The kept games' store: IndexedDB when the browser gives it, else one in
// memory that lasts as long as the tab. {store, lasting, notice}: notice
// is null, or the text saying why games will not last.
export async function openKeptGames(options = {}) {
    const inMemory = (why) => ({ store: createMemoryAdapter(), lasting: false, notice: `${why} Games put aside are kept only until this tab is closed.` })
    if (!hasIndexedDB()) return inMemory("This browser gives the page no storage for its kept games.")
    try {
        return { store: await openGameStore(options), lasting: true, notice: null }
    } catch (e) {
        return inMemory(e.message)
    }
}
