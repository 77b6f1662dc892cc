// The engine client (web/engine/engine-client.mjs) as the page and the npm
// package drive it, over the WebAssembly engine of build-web (or WEB_ROOT)
// under Node.js: what it learns from the engine's "uci" reply, what it
// sends again to an engine started anew, and a stop made before its search
// has started. Every assertion is on the lines it sent (onSend) and the
// answers it handed on.
import { test } from "node:test"
import assert from "node:assert/strict"
import path from "node:path"
import { pathToFileURL } from "node:url"
import { slowFactor, webRoot } from "./harness.mjs"
import { EngineClient, NOT_ISOLATED } from "../../web/engine/engine-client.mjs"
import { parseOption } from "../../web/engine/uci.mjs"

const timeout = 120000 * slowFactor
// Longer than any answer here takes: past it a search is taken to hang.
const HANG_MS = 30000 * slowFactor
const baseUrl = pathToFileURL(path.join(webRoot, "engine") + "/").href
const MATE_IN_ONE = "6k1/8/6K1/8/8/8/8/R7 w - - 0 1"

// A client with its sent and received lines recorded, and waits on its
// states and lines.
function recordedClient(settings = {}) {
    const sent = [], seen = [], states = []
    let waiters = []
    const wake = () => { waiters = waiters.filter((w) => !w()) }
    const client = new EngineClient({
        baseUrl,
        ...settings,
        onSend: (line) => { sent.push(line); wake() },
        onLine: (line) => { seen.push(line); wake() },
        onState: (state) => { states.push(state); wake() },
    })
    // Resolves once test() holds, or fails the test as a hang.
    const until = (what, test) => new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`hangs: no ${what} within ${HANG_MS} ms\nsent: ${sent.join(" | ")}`)), HANG_MS)
        const check = () => {
            if (!test()) return false
            clearTimeout(timer)
            resolve()
            return true
        }
        if (!check()) waiters.push(check)
    })
    const searchFor = (request) => {
        const result = { best: [], errors: [] }
        client.search({
            ...request,
            onBest: (move) => { result.best.push(move); wake() },
            onError: (error) => { result.errors.push(error.message); wake() },
        })
        result.finished = () => until(`answer to ${request.go}`, () => result.best.length + result.errors.length > 0)
        return result
    }
    return { client, sent, seen, states, until, searchFor }
}

const quit = async (client) => { await client.quit() }

test("the client learns every option and its range from the engine's option lines", { timeout }, async () => {
    const { client, seen, states, until } = recordedClient()
    try {
        assert.equal(client.engineOptions, null)
        client.start()
        await until("ready", () => states.includes("ready"))
        const listed = seen.map(parseOption).filter(Boolean)
        // Started with every option listed: more than the Hash of a plain
        // "uci" reply, MultiPV among them.
        assert.ok(listed.length > 1 && listed.some((o) => o.name === "MultiPV"), seen.join("\n"))
        assert.deepEqual(client.engineOptions, Object.fromEntries(listed.map((o) => [o.name, o])))
        for (const option of listed) {
            if (option.type === "spin") assert.ok(Number.isInteger(option.min) && option.min <= option.default && option.default <= option.max, JSON.stringify(option))
            else assert.equal(typeof option.default, "boolean", JSON.stringify(option))
        }
    } finally {
        await quit(client)
    }
})

test("an engine started again, after a death or by restart(), is sent every option the client had set", { timeout }, async () => {
    const ways = [
        ["the engine dies and is restarted", {}, (client) => client.sendRaw("quit"), "crashed"],
        ["the engine is left stopped, then restart()", { maxRestarts: 0 }, (client) => { client.sendRaw("quit") }, "stopped"],
    ]
    for (const [name, settings, lose, lostState] of ways) {
        const { client, sent, states, until, searchFor } = recordedClient({ options: { Hash: 16 }, ...settings })
        try {
            client.start()
            await until("ready", () => states.includes("ready"))
            client.setOption("UCI_LimitStrength", true)
            client.setOption("UCI_Elo", 1200)
            client.setOption("Move Overhead", 40)
            client.setOption("UCI_Elo", 1300) // the newest value is the one kept
            await searchFor({ go: "go depth 1", options: { MultiPV: "2" } }).finished()
            lose(client)
            await until(lostState, () => states.includes(lostState))
            if (lostState === "stopped") client.restart()
            const from = sent.lastIndexOf("uci")
            await until("a second uci", () => sent.lastIndexOf("uci") > 0 && states.at(-1) === "ready")
            const again = searchFor({ go: "go depth 1" })
            await again.finished()
            assert.deepEqual(again.errors, [], name)
            const after = sent.slice(sent.lastIndexOf("uci"))
            const options = after.slice(after.indexOf("isready") + 1, after.findIndex((l) => l.startsWith("go ")))
                .filter((l) => l.startsWith("setoption "))
            assert.ok(from >= 0, name)
            assert.deepEqual(options.sort(), [
                "setoption name Hash value 16",
                "setoption name Move Overhead value 40",
                "setoption name UCI_Elo value 1300",
                "setoption name UCI_LimitStrength value true",
            ], `${name}: ${after.join(" | ")}`)
            assert.equal(again.best.length, 1, name)
        } finally {
            await quit(client)
        }
    }
})

test("a stop made before the search has started ends it with a best move, and nothing of it reaches the next search", { timeout }, async () => {
    // When stop() is called. `first` is searched from the start position
    // without limit (it ends only by a stop); the next search is a mate in
    // one, whose only right answer is a1a8: a stray best move of the
    // start position would show.
    const moments = [
        ["before the engine answered readyok", async ({ client }) => {
            client.start()
            const first = await startSearch()
            return { first, expected: [1] }
        }],
        ["while the search before it is being stopped (before its go is sent)", async ({ client, states, seen, until, searchFor }) => {
            client.start()
            await until("ready", () => states.includes("ready"))
            const dropped = searchFor({ go: "go infinite" })
            await until("an info line", () => seen.some((l) => l.startsWith("info ")))
            const first = await startSearch()
            return { first, dropped, expected: [1] }
        }],
    ]
    let recorded
    // A search without limit with stop() called at once; resolves with it.
    async function startSearch() {
        const first = recorded.searchFor({ go: "go infinite" })
        const goes = recorded.sent.filter((l) => l === "go infinite").length
        recorded.client.stop()
        // Not sent yet: the stop waits for the search to start.
        assert.equal(recorded.sent.filter((l) => l === "go infinite").length, goes)
        return first
    }
    for (const [name, begin] of moments) {
        recorded = recordedClient()
        const { client, sent } = recorded
        try {
            const { first, dropped } = await begin(recorded)
            await first.finished()
            assert.deepEqual(first.errors, [], name)
            assert.equal(first.best.length, 1, name)
            assert.match(first.best[0], /^[a-h][1-8][a-h][1-8]$/, name)
            // The search's go, then at once its stop.
            const go = sent.lastIndexOf("go infinite")
            assert.equal(sent[go + 1], "stop", `${name}: ${sent.join(" | ")}`)
            const next = recorded.searchFor({ startFen: MATE_IN_ONE, go: "go depth 3" })
            await next.finished()
            assert.deepEqual(next.best, ["a1a8"], name)
            assert.equal(first.best.length, 1, name)
            // A search dropped for the new one never hears an answer.
            if (dropped) assert.deepEqual(dropped.best, [], name)
            // The stop was spent on the search it was made for.
            assert.ok(!sent.slice(sent.lastIndexOf("go depth 3")).includes("stop"), `${name}: ${sent.join(" | ")}`)
        } finally {
            await quit(client)
        }
    }
})

test("a stop with no search running or waiting stops nothing later", { timeout }, async () => {
    const { client, sent, states, until, searchFor } = recordedClient()
    try {
        client.stop() // before the engine started
        client.start()
        await until("ready", () => states.includes("ready"))
        client.stop() // idle
        const search = searchFor({ startFen: MATE_IN_ONE, go: "go depth 3" })
        await search.finished()
        assert.deepEqual(search.best, ["a1a8"])
        assert.ok(!sent.includes("stop"), sent.join(" | "))
    } finally {
        await quit(client)
    }
})

test("a search the engine dies in is sent again on the engine started after, and given up after a second death", { timeout }, async () => {
    const dropped = [], details = []
    const recorded = recordedClient({ onDropped: (request, reason) => dropped.push([request, reason]) })
    const { client, sent, seen, states, until, searchFor } = recorded
    const onState = client.hooks.onState
    client.hooks.onState = (state, detail) => { details.push([state, detail]); onState(state, detail) }
    try {
        client.start()
        const search = searchFor({ go: "go infinite" })
        for (const death of [1, 2]) {
            await until(`go ${death}`, () => sent.filter((l) => l === "go infinite").length === death)
            const infos = seen.length
            await until("an info line", () => seen.slice(infos).some((l) => l.startsWith("info ")))
            client.sendRaw("quit") // the engine ends unasked: a death
            await until(`death ${death}`, () => states.filter((s) => s === "crashed").length === death)
        }
        await until("ready after the second death", () => states.at(-1) === "ready")
        assert.deepEqual(details.filter(([s]) => s === "crashed").map(([, d]) => d), ["the engine exited (status 1)", "the engine exited (status 1)"])
        assert.equal(dropped.length, 1)
        assert.equal(dropped[0][1], "the engine exited (status 1)")
        assert.deepEqual(search.errors, ["the engine exited (status 1)"])
        assert.deepEqual(search.best, [])
        // Given up: not sent a third time, and the engine is idle.
        assert.equal(sent.filter((l) => l === "go infinite").length, 2)
        assert.equal(client.isSearching(), false)
    } finally {
        await quit(client)
    }
})

test("what the client sends for a search: options at once when idle, ucinewgame when a game starts, the position with its moves, and its states", { timeout }, async () => {
    const { client, sent, states, until, searchFor } = recordedClient()
    try {
        client.start()
        await until("ready", () => states.includes("ready"))
        // Idle: an option is sent at once.
        client.setOption("UCI_Elo", 1200)
        assert.equal(sent.at(-1), "setoption name UCI_Elo value 1200")
        const searches = [
            // [request, whether a new game was marked, the lines it sends]
            [{ go: "go depth 1" }, false, ["ucinewgame", "position startpos", "go depth 1"]],
            [{ moves: ["e2e4", "e7e5"], go: "go depth 1" }, false, ["position startpos moves e2e4 e7e5", "go depth 1"]],
            [{ startFen: MATE_IN_ONE, go: "go depth 2" }, true, ["ucinewgame", `position fen ${MATE_IN_ONE}`, "go depth 2"]],
            [{ startFen: MATE_IN_ONE, moves: ["a1a2"], go: "go depth 1" }, false, [`position fen ${MATE_IN_ONE} moves a1a2`, "go depth 1"]],
        ]
        for (const [request, newGame, lines] of searches) {
            if (newGame) client.newGameNext()
            const from = sent.length, statesFrom = states.length
            const search = searchFor(request)
            assert.equal(client.isSearching(), true)
            await search.finished()
            assert.deepEqual(sent.slice(from), lines, JSON.stringify(request))
            assert.deepEqual(states.slice(statesFrom), ["thinking", "ready"], JSON.stringify(request))
            assert.equal(client.isSearching(), false)
        }
        // An option set by a raw line (in any case) is the client's to send
        // again before the next search.
        client.sendRaw("setoption name uci_elo value 1500")
        const from = sent.length
        await searchFor({ go: "go depth 1" }).finished()
        assert.deepEqual(sent.slice(from), ["setoption name UCI_Elo value 1200", "position startpos", "go depth 1"])
    } finally {
        await quit(client)
    }
    // quit() twice is one quit; after it nothing is started again.
    assert.equal(client.quit(), client.quit())
    client.start()
    assert.equal(client.state, "stopped")
})

test("a client that never started quits at once, and one in a page without shared memory stops with the reason", { timeout }, async () => {
    const idle = recordedClient()
    assert.equal(await idle.client.quit(), null)
    assert.deepEqual(idle.states, ["stopped"])
    assert.deepEqual(idle.sent, [])
    const isolated = globalThis.crossOriginIsolated
    globalThis.crossOriginIsolated = false
    try {
        const details = []
        const client = new EngineClient({ baseUrl, onState: (state, detail) => details.push([state, detail]) })
        client.start()
        assert.deepEqual(details.at(-1), ["stopped", NOT_ISOLATED])
        assert.equal(client.engine, null)
    } finally {
        if (isolated === undefined) delete globalThis.crossOriginIsolated
        else globalThis.crossOriginIsolated = isolated
    }
})
