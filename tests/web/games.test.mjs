// The list of kept games, without a browser: the same cases run on the
// store in memory and on the page's IndexedDB store (over fake-indexeddb):
// updates by id, newest first, the bound, remove and restore, one PGN of
// every game, unreadable entries skipped and counted. Then what only
// IndexedDB has: a newer tab's upgrade is not held up by this one, and a
// browser with no IndexedDB falls back to memory with a notice. Last, the
// entries themselves: what is refused and why, what an entry holds by
// default, its id without randomUUID, and the store in memory's copies.
// Both packages live in web/node_modules, out of reach of a bare import
// from here: fake-indexeddb/auto and chessops's PGN module by their path.
import "../../web/node_modules/fake-indexeddb/auto/index.mjs"
import { test } from "node:test"
import assert from "node:assert/strict"
import forceCloseDatabase from "../../web/node_modules/fake-indexeddb/build/esm/forceCloseDatabase.js"
import { parsePgn } from "../../web/node_modules/chessops/dist/esm/pgn.js"
import { Game } from "../../web/chess/game.mjs"
import {
    GAME_LIMIT, createGameList, createMemoryAdapter, entryOf, isWorthKeeping, newGameId, summaryOf,
} from "../../web/chess/games.mjs"
import { DB_VERSION, NEWER_PAGE_TEXT, STORE_NAME, openGameStore, openKeptGames, storageMessage } from "../../web/page/store.mjs"

const SETUP = "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"

function gameOf(pgn) {
    const game = new Game()
    game.loadPgn(pgn)
    return game
}

// A game played on the page to its end.
function played(sans) {
    const game = new Game()
    for (const san of sans) game.play(san)
    game.result = game.ruleResult()
    return game
}

// Three games unlike each other: one from a PGN with tags, a variation and
// comments; one played on the page to mate, with no tags; a set-up
// position with no moves.
const fixtures = () => [
    gameOf('[White "Ann"]\n[Black "Bob"]\n[Date "2024.05.01"]\n\n1. e4 e5 (1... c5 {Sicilian}) 2. Nf3 $1 Nc6 *'),
    played(["f3", "e5", "g4", "Qh4#"]),
    new Game(SETUP),
]
// Kept at noon on 2020.06.15, a minute apart.
const KEPT_AT = new Date(2020, 5, 15, 12).getTime()
const entriesOf = (games) => games.map((game, i) => entryOf(game, { id: `g${i}`, now: KEPT_AT + i * 60000 }))

let dbCount = 0
const stores = [
    ["in memory", async () => createMemoryAdapter()],
    ["IndexedDB", async () => openGameStore({ name: `games-test-${++dbCount}` })],
]

const cases = [
    ["a game put aside again updates its entry by id: no copy", async (store) => {
        const list = createGameList(store)
        const game = gameOf("1. e4 e5 *")
        assert.deepEqual(await list.put(entryOf(game, { id: "a", now: 1 })), { ok: true, added: true })
        game.play("Nf3")
        assert.deepEqual(await list.put(entryOf(game, { id: "a", now: 2, mode: "analyse" })), { ok: true, added: false })
        const { entries } = await list.list()
        assert.equal(entries.length, 1)
        assert.equal(entries[0].summary.moves, 3)
        assert.equal(entries[0].mode, "analyse")
        assert.equal((await list.count()).count, 1)
    }],
    ["the list is newest first", async (store) => {
        const list = createGameList(store)
        const [a, b, c] = entriesOf(fixtures())
        for (const [entry, at] of [[a, 30], [b, 10], [c, 20]]) await list.put({ ...entry, savedAt: at })
        assert.deepEqual((await list.list()).entries.map((e) => e.id), ["g0", "g2", "g1"])
    }],
    ["a full list refuses a new game and keeps every one it has", async (store) => {
        const list = createGameList(store, { limit: 3 })
        const game = gameOf("1. d4 *")
        const many = Array.from({ length: 5 }, (_, i) => entryOf(game, { id: `m${i}`, now: i }))
        const report = await list.putMany([...many, { ...many[0], savedAt: 9 }])
        assert.deepEqual(report, { ok: true, added: 3, updated: 1, leftOut: 2, error: report.error })
        assert.match(report.error, /full \(3 games\)/)
        const refused = await list.put(entryOf(game, { id: "late" }))
        assert.equal(refused.ok, false)
        assert.equal(refused.full, true)
        assert.match(refused.error, /full/)
        // Updating a kept game needs no room.
        assert.equal((await list.put({ ...many[1], savedAt: 50 })).ok, true)
        assert.deepEqual((await list.list()).entries.map((e) => e.id).sort(), ["m0", "m1", "m2"])
    }],
    ["a removed game comes back whole", async (store) => {
        const list = createGameList(store)
        const kept = entriesOf(fixtures())
        await list.putMany(kept)
        const removed = await list.remove("g0")
        assert.deepEqual(removed, { ok: true, entry: kept[0] })
        assert.deepEqual((await list.list()).entries.map((e) => e.id), ["g2", "g1"])
        assert.deepEqual(await list.remove("g0"), { ok: true, entry: null })
        assert.deepEqual(await list.restore(removed.entry), { ok: true, added: true })
        assert.deepEqual((await list.get("g0")).entry, kept[0])
        assert.equal(Game.fromRecord((await list.get("g0")).entry.game).pgn(), fixtures()[0].pgn())
    }],
    ["every kept game is exported as one PGN", async (store) => {
        const list = createGameList(store)
        const games = fixtures()
        await list.putMany(entriesOf(games))
        const { text, count, skipped } = await list.exportAll()
        assert.deepEqual([count, skipped], [3, 0])
        const parsed = parsePgn(text)
        assert.equal(parsed.length, 3)
        const newestFirst = [...games].reverse()
        for (const [i, read] of parsed.entries()) {
            assert.equal([...read.moves.mainline()].length, newestFirst[i].mainEnd().ply, `game ${i}`)
        }
        assert.equal(parsed[0].headers.get("FEN"), SETUP)
        assert.equal(parsed[1].headers.get("Result"), "0-1")
        assert.equal(parsed[2].headers.get("White"), "Ann")
        // A game of the page's with no Date tag is dated the day it was kept.
        assert.equal(parsed[1].headers.get("Date"), "2020.06.15")
        assert.deepEqual(await createGameList(createMemoryAdapter()).exportAll(), { ok: true, text: "", count: 0, skipped: 0 })
    }],
    ["an unreadable entry is skipped and counted, and hides no other", async (store) => {
        const list = createGameList(store)
        const [good, other] = entriesOf(fixtures())
        await list.putMany([good, other])
        assert.equal((await list.list()).skipped, 0)
        const bad = [
            { ...good, id: "illegal", game: { ...good.game, nodes: [{ p: -1, uci: "e2e5" }], current: 0 } },
            { ...good, id: "no-time", savedAt: "yesterday" },
            { ...good, id: "no-mode", mode: "blitz" },
            { ...good, id: "no-summary", summary: { ...good.summary, moves: -1 } },
            { id: "bare" },
            // A kept game spoilt after it was read once.
            { ...other, game: { ...other.game, startFen: "8/8/8/8/8/8/8/8 w - - 0 1" } },
        ]
        for (const value of bad) await store.put(value)
        const { entries, skipped } = await list.list()
        assert.deepEqual(entries.map((e) => e.id), ["g0"])
        assert.equal(skipped, bad.length)
        assert.equal((await list.count()).count, bad.length + 1)
        assert.deepEqual({ ...(await list.exportAll()), text: null }, { ok: true, text: null, count: 1, skipped: bad.length })
        assert.match((await list.get("illegal")).error, /illegal move/)
        const refused = await list.put(bad[2])
        assert.equal(refused.refused, true)
        assert.match(refused.error, /mode/)
    }],
]

// A comment before a variation's first move is the variation's own.
const ASIDE = '[White "Ann"]\n\n1. e4 e5 (1... {why not} d5 2. exd5) 2. Nf3 { and on } *'

cases.push(
    ["a game is kept with what its PGN said: a comment before a variation's first move stays there, through the list and its export", async (store) => {
        const list = createGameList(store)
        const game = gameOf(ASIDE)
        const entry = entryOf(game, { id: "aside", now: KEPT_AT })
        assert.deepEqual(await list.put(entry), { ok: true, added: true })
        assert.deepEqual(await list.get("aside"), { ok: true, entry })
        assert.deepEqual(await list.count(), { ok: true, count: 1 })
        const kept = (await list.get("aside")).entry
        const back = Game.fromRecord(kept.game)
        assert.equal(back.pgn(), game.pgn())
        assert.match(back.pgn(), /1\. e4 e5 \( \{ why not \} 1\.\.\. d5 2\. exd5 \) 2\. Nf3 \{ and on \} \*/)
        const { text } = await list.exportAll()
        assert.equal(text, `${game.pgn().trim()}\n`)
        // A PGN's game that gave no date is exported with none.
        assert.match(text, /\[Date "\?\?\?\?\.\?\?\.\?\?"\]/)
        const variation = parsePgn(text)[0].moves.children[0].children[1]
        assert.deepEqual([variation.data.san, variation.data.startingComments], ["d5", ["why not"]])
    }],
    ["a list of two has room for two: the third is refused until one goes", async (store) => {
        const list = createGameList(store, { limit: 2 })
        const game = gameOf("1. c4 *")
        assert.equal(list.limit, 2)
        for (const id of ["z", "y"]) assert.deepEqual(await list.put(entryOf(game, { id, now: 1 })), { ok: true, added: true }, id)
        const full = await list.put(entryOf(game, { id: "x", now: 2 }))
        assert.deepEqual(full, { ok: false, full: true, error: "The list of kept games is full (2 games): delete some to keep another." })
        assert.deepEqual(await list.put(entryOf(game, { id: "z", now: 3 })), { ok: true, added: false })
        assert.equal((await list.remove("y")).entry.id, "y")
        assert.deepEqual(await list.put(entryOf(game, { id: "x", now: 4 })), { ok: true, added: true })
        // Games kept at the same moment are listed by id.
        await list.put(entryOf(game, { id: "z", now: 4 }))
        assert.deepEqual((await list.list()).entries.map((e) => [e.id, e.savedAt]), [["x", 4], ["z", 4]])
        const many = createGameList(createMemoryAdapter(), { limit: 100 })
        const ids = Array.from({ length: 40 }, (_, i) => `m${String(i).padStart(2, "0")}`)
        await many.putMany([...ids].reverse().map((id, i) => entryOf(game, { id, now: i % 3 === 0 ? 7 : 5 })))
        // Kept newest first (7 before 5), each moment's games by id.
        const at7 = (_, k) => (39 - k) % 3 === 0
        const expected = [...ids.filter(at7), ...ids.filter((id, k) => !at7(id, k))]
        assert.deepEqual((await many.list()).entries.map((e) => e.id), expected)
        assert.deepEqual(await list.get("y"), { ok: true, entry: null })
    }],
)

for (const [kind, open] of stores) {
    for (const [name, run] of cases) {
        test(`${kind}: ${name}`, async () => {
            const store = await open()
            try {
                await run(store)
            } finally {
                await store.close()
            }
        })
    }
}

test("what a kept game shows, and which games are worth keeping", () => {
    const set = new Game(SETUP)
    const cases = [
        [new Game(), false], // the start position, no moves
        [gameOf('[White "Ann"]\n\n*'), false], // tags alone
        [gameOf("1. e4 *"), true],
        [set, true], // a position set up by hand
    ]
    for (const [game, worth] of cases) assert.equal(isWorthKeeping(game), worth, game.pgn())
    const mated = gameOf('[White "Cy"]\n[Black "Di"]\n[Date "2024.05.02"]\n\n1. f3 e5 (1... d6) 2. g4 Qh4# 0-1')
    // On view, a variation shorter than the main line: the moves counted
    // are the main line's.
    mated.goToNode(mated.root.children[0].children[1])
    assert.equal(mated.length, 2)
    assert.deepEqual(summaryOf(mated), { white: "Cy", black: "Di", result: "0-1", date: "2024.05.02", moves: 4 })
    const when = new Date(2023, 0, 9, 12).getTime()
    assert.deepEqual(summaryOf(set, { now: when }), { white: "?", black: "?", result: "*", date: "2023.01.09", moves: 0 })
    // A PGN's game that gives no date has none.
    assert.equal(summaryOf(gameOf("1. d4 *"), { now: when }).date, "????.??.??")
    const entry = entryOf(mated, { id: "x", clocks: { w: 1, b: 2, running: false, at: 3 }, mode: "play", now: when })
    assert.deepEqual(entry, { id: "x", savedAt: when, game: mated.toRecord(), clocks: { w: 1, b: 2, running: false, at: 3 }, mode: "play", summary: summaryOf(mated, { now: when }) })
    assert.notEqual(newGameId(), newGameId())
    assert.equal(GAME_LIMIT, 1000)
    assert.equal(createGameList(createMemoryAdapter()).limit, 1000)
})

// A raw IndexedDB open of `name` at `version`. `how` resolves with how it
// went first, "open" or "blocked"; `db` with the database once open.
function openRaw(name, version, upgrade = () => {}) {
    const request = indexedDB.open(name, version)
    request.onupgradeneeded = () => upgrade(request.result)
    const db = new Promise((resolve, reject) => {
        request.onsuccess = () => resolve(request.result)
        request.onerror = () => reject(request.error)
    })
    const how = Promise.race([db.then(() => "open"), new Promise((resolve) => { request.onblocked = () => resolve("blocked") })])
    return { how, db }
}

test("a newer tab's upgrade is not held up: this tab lets go and says a newer page took over", async () => {
    const name = `games-test-${++dbCount}`
    const notices = []
    const store = await openGameStore({ name, onNotice: (text) => notices.push(text) })
    const list = createGameList(store)
    await list.put(entryOf(gameOf("1. e4 *"), { id: "a" }))
    const newer = openRaw(name, DB_VERSION + 1, (db) => db.createObjectStore("more"))
    try {
        assert.equal(await newer.how, "open")
        assert.match(notices.join(" "), /newer version/)
        // The newer page has the games, and this tab says so rather than
        // fail without a reason.
        const read = await list.list()
        assert.deepEqual(read, { ok: false, error: NEWER_PAGE_TEXT })
        const db = await newer.db
        const games = await new Promise((resolve) => {
            const request = db.transaction(STORE_NAME).objectStore(STORE_NAME).getAll()
            request.onsuccess = () => resolve(request.result)
        })
        assert.deepEqual(games.map((g) => g.id), ["a"])
    } finally {
        await store.close()
        if ((await newer.how) === "open") (await newer.db).close()
    }
})

test("a connection closed under the store is opened again at the next call", async () => {
    // The raw connections the store opens, to close them from outside.
    const opened = []
    const open = indexedDB.open
    indexedDB.open = function (...args) {
        const request = open.apply(this, args)
        request.addEventListener("success", () => opened.push(request.result))
        return request
    }
    const notices = []
    const store = await openGameStore({ name: `games-test-${++dbCount}`, onNotice: (text) => notices.push(text) })
    try {
        const list = createGameList(store)
        await list.put(entryOf(gameOf("1. e4 *"), { id: "a" }))
        // The browser closes it (storage cleared, a crash), and says so.
        forceCloseDatabase(opened[0])
        assert.match(notices.join(" "), /browser closed/)
        assert.deepEqual((await list.list()).entries.map((e) => e.id), ["a"])
        // Closed with no word.
        opened[1].close()
        assert.deepEqual((await list.list()).entries.map((e) => e.id), ["a"])
        assert.equal(opened.length, 3)
    } finally {
        indexedDB.open = open
        await store.close()
    }
})

test("a store that fails gives its reason as a value; no IndexedDB means games in memory, with a notice", async () => {
    const quota = new DOMException("over", "QuotaExceededError")
    const failing = { ...createMemoryAdapter(), put: async () => { throw new Error(storageMessage(quota)) }, getAll: async () => { throw new Error("gone") } }
    const list = createGameList(failing)
    const put = await list.put(entryOf(gameOf("1. e4 *")))
    assert.equal(put.ok, false)
    assert.match(put.error, /storage for this page is full/)
    assert.deepEqual(await list.list(), { ok: false, error: "gone" })
    const many = await list.putMany(entriesOf(fixtures()))
    assert.deepEqual({ ...many, error: null }, { ok: false, added: 0, updated: 0, leftOut: 3, error: null })

    // A database a newer page already took to its version.
    const name = `games-test-${++dbCount}`
    ;(await openRaw(name, DB_VERSION + 1).db).close()
    await assert.rejects(openGameStore({ name }), { message: NEWER_PAGE_TEXT })
    const fallback = await openKeptGames({ name })
    assert.equal(fallback.lasting, false)
    assert.match(fallback.notice, /newer version.*until this tab is closed/)

    const real = globalThis.indexedDB
    delete globalThis.indexedDB
    try {
        const { store, lasting, notice } = await openKeptGames()
        assert.equal(lasting, false)
        assert.match(notice, /no storage/)
        const inMemory = createGameList(store)
        assert.equal((await inMemory.put(entryOf(gameOf("1. e4 *"), { id: "m" }))).ok, true)
        assert.equal((await inMemory.list()).entries.length, 1)
    } finally {
        globalThis.indexedDB = real
    }
    const lastingStore = await openKeptGames({ name: `games-test-${++dbCount}` })
    assert.deepEqual([lastingStore.lasting, lastingStore.notice], [true, null])
    await lastingStore.store.close()
})

test("a stored value that is not an entry is refused with what is wrong with it; fields a later page adds are let be", async () => {
    const good = entryOf(gameOf(ASIDE), { id: "good", now: KEPT_AT })
    const refusals = [
        // [the value, what is wrong]
        [null, "it is not a record"],
        [[good], "it is not a record"],
        ["text", "it is not a record"],
        [{ ...good, id: "" }, "it has no id"],
        [{ ...good, id: 7 }, "it has no id"],
        [{ ...good, savedAt: Number.NaN }, "it has no time it was kept"],
        [{ ...good, savedAt: Infinity }, "it has no time it was kept"],
        [{ ...good, savedAt: "1" }, "it has no time it was kept"],
        [{ ...good, mode: "blitz" }, "its mode is not play or analyse"],
        [{ ...good, mode: undefined }, "its mode is not play or analyse"],
        [{ ...good, clocks: "3+2" }, "its clocks are not a record"],
        [{ ...good, clocks: [1, 2] }, "its clocks are not a record"],
        [{ ...good, clocks: undefined }, "its clocks are not a record"],
        [{ ...good, summary: null }, "its summary is not a summary"],
        [{ ...good, summary: [] }, "its summary is not a summary"],
        ...[["white", 1], ["black", null], ["result", "2-0"], ["result", undefined], ["date", 20240501], ["moves", 1.5], ["moves", -1], ["moves", "3"]]
            .map(([field, value]) => [{ ...good, summary: { ...good.summary, [field]: value } }, "its summary is not a summary"]),
        [{ ...good, game: { ...good.game, nodes: [{ p: -1, uci: "e2e5" }], current: 0 } }, /illegal move/],
        [{ ...good, game: null }, /./],
    ]
    const list = createGameList(createMemoryAdapter())
    for (const [value, problem] of refusals) {
        const what = JSON.stringify(value)?.slice(0, 80)
        const put = await list.put(value)
        assert.deepEqual([put.ok, put.refused], [false, true], what)
        if (typeof problem === "string") assert.equal(put.error, `The game cannot be kept: ${problem}.`, what)
        else assert.match(put.error, problem, what)
    }
    assert.equal((await list.count()).count, 0, "nothing refused was kept")
    const accepted = [
        good,
        { ...good, id: "later", shelf: "blitz", summary: { ...good.summary, opening: "King's pawn" } },
        { ...good, id: "clocked", clocks: { w: 1000, b: 2000, running: false } },
        { ...good, id: "analysed", mode: "analyse" },
        ...["1-0", "0-1", "1/2-1/2"].map((result) => ({ ...good, id: result, summary: { ...good.summary, result } })),
        { ...good, id: "empty", summary: { ...good.summary, moves: 0 } },
    ]
    for (const value of accepted) assert.deepEqual(await list.put(value), { ok: true, added: true }, value.id)
    assert.equal((await list.list()).entries.length, accepted.length)
    // Read from a store that holds one of them, each opens; each refused
    // one is skipped and, asked for by its id, says why.
    const store = createMemoryAdapter([{ ...good, id: "spoilt", mode: "blitz" }])
    const reader = createGameList(store)
    assert.deepEqual(await reader.get("spoilt"), { ok: false, error: "The kept game cannot be opened: its mode is not play or analyse." })
    assert.deepEqual(await reader.list(), { ok: true, entries: [], skipped: 1 })
})

test("a kept game's entry: a fresh id, the time it was kept, no clocks, play mode, unless told otherwise", () => {
    const game = gameOf(ASIDE)
    const before = Date.now()
    const entry = entryOf(game)
    const after = Date.now()
    assert.match(entry.id, /^[0-9a-f-]{32,36}$/)
    assert.notEqual(entryOf(game).id, entry.id)
    assert.ok(entry.savedAt >= before && entry.savedAt <= after, String(entry.savedAt))
    assert.deepEqual([entry.clocks, entry.mode], [null, "play"])
    assert.deepEqual(entry.game, game.toRecord())
    assert.deepEqual(entry.summary, { white: "Ann", black: "?", result: "*", date: "????.??.??", moves: 3 })
    // A game of the page's, kept without a date given: dated today.
    const today = new Date()
    const pad = (n) => String(n).padStart(2, "0")
    assert.equal(entryOf(played(["e4"])).summary.date, `${today.getFullYear()}.${pad(today.getMonth() + 1)}.${pad(today.getDate())}`)
    // One kept on the last day of a year is dated that day, in the user's time zone.
    assert.equal(summaryOf(played(["e4"]), { now: new Date(2023, 11, 31, 23, 59).getTime() }).date, "2023.12.31")
    assert.equal(summaryOf(played(["e4"]), { now: new Date(2024, 8, 5, 0, 1).getTime() }).date, "2024.09.05")
    // A finished game's result, a game's own Date tag.
    const drawn = gameOf('[Date "2001.02.03"]\n\n1. e4 e5 1/2-1/2')
    assert.deepEqual(summaryOf(drawn, { now: 0 }), { white: "?", black: "?", result: "1/2-1/2", date: "2001.02.03", moves: 2 })
})

test("a browser that gives no randomUUID (a page not served over https) still gets ids of 32 hex digits, never the same twice", () => {
    const real = Object.getOwnPropertyDescriptor(globalThis, "crypto")
    const webCrypto = globalThis.crypto
    Object.defineProperty(globalThis, "crypto", { configurable: true, get: () => ({ getRandomValues: (a) => webCrypto.getRandomValues(a) }) })
    try {
        const ids = Array.from({ length: 20 }, () => newGameId())
        for (const id of ids) assert.match(id, /^[0-9a-f]{32}$/)
        assert.equal(new Set(ids).size, ids.length)
        // Each byte is two digits, a small one with its leading 0.
        Object.defineProperty(globalThis, "crypto", { configurable: true, get: () => ({ getRandomValues: (a) => a.fill(10) }) })
        assert.equal(newGameId(), "0a".repeat(16))
        // Where the browser gives randomUUID, its id is the one used.
        Object.defineProperty(globalThis, "crypto", { configurable: true, get: () => ({ randomUUID: () => "an-id", getRandomValues: (a) => a.fill(10) }) })
        assert.equal(newGameId(), "an-id")
    } finally {
        Object.defineProperty(globalThis, "crypto", real)
    }
})

test("the default list holds 1000 games, values it cannot read taking room too", async () => {
    const unreadable = Array.from({ length: GAME_LIMIT }, (_, i) => ({ id: `x${i}` }))
    const list = createGameList(createMemoryAdapter(unreadable))
    const refused = await list.put(entryOf(gameOf("1. e4 *"), { id: "new" }))
    assert.deepEqual(refused, { ok: false, full: true, error: "The list of kept games is full (1,000 games): delete some to keep another." })
    assert.deepEqual(await list.list(), { ok: true, entries: [], skipped: GAME_LIMIT })
    await list.remove("x0")
    assert.deepEqual(await list.put(entryOf(gameOf("1. e4 *"), { id: "new" })), { ok: true, added: true })
})

test("a store failing half-way through a batch: the games before are kept, the rest counted as left out", async () => {
    const memory = createMemoryAdapter()
    let puts = 0
    const failing = { ...memory, put: async (value) => { if (++puts === 2) throw new Error("disk gone"); return memory.put(value) } }
    const list = createGameList(failing)
    const [a, b, c] = entriesOf(fixtures())
    const report = await list.putMany([a, { ...a, id: "bad", mode: "blitz" }, b, c])
    assert.deepEqual(report, { ok: false, added: 1, updated: 0, leftOut: 3, error: "The game cannot be kept: its mode is not play or analyse." })
    assert.deepEqual((await list.list()).entries.map((e) => e.id), ["g0"])
    // One that fails as it is exported is counted with the skipped ones.
    await memory.put(c)
    const exported = await list.exportAll((entry) => {
        if (entry.id === "g2") throw new Error("no")
        return `[Event "${entry.id}"]\n\n*\n\n`
    })
    assert.deepEqual(exported, { ok: true, text: '[Event "g0"]\n\n*\n', count: 1, skipped: 1 })
    await memory.put(b)
    assert.equal((await list.exportAll((entry) => `${entry.id} *`)).text, "g2 *\n\ng1 *\n\ng0 *\n")
})

test("the store in memory hands out copies: no caller's object is the stored one", async () => {
    const [entry] = entriesOf(fixtures())
    const store = createMemoryAdapter([entry])
    entry.summary.white = "changed after"
    const got = await store.get("g0")
    assert.equal(got.summary.white, "Ann")
    got.summary.white = "changed out"
    assert.equal((await store.getAll())[0].summary.white, "Ann")
    const list = createGameList(store)
    assert.equal((await list.get("g0")).entry.summary.white, "Ann")
    await assert.rejects(store.put({ summary: {} }), { message: "A kept game needs an id." })
    await assert.rejects(store.put({ id: 5 }), { message: "A kept game needs an id." })
    assert.throws(() => createMemoryAdapter([null]), { message: "A kept game needs an id." })
    await store.delete("g0")
    assert.deepEqual([await store.count(), await store.get("g0")], [0, undefined])
})
