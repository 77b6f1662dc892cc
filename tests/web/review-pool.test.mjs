// A review on several engines (review-pool.mjs): how many engines, the
// time left over them, the positions shared among them with the results
// in game order, a lost engine's position taken by another, a review with
// every engine lost failing with words, and each position searched from a
// cleared table.
import { test } from "node:test"
import assert from "node:assert/strict"
import { Game } from "../../web/chess/game.mjs"
import { mainLine } from "../../web/chess/review.mjs"
import { searchLine } from "../../web/chess/review-loop.mjs"
import { freshSearcher, reviewEngineCount, searchPool, secondsLeft } from "../../web/chess/review-pool.mjs"

test("the number of engines: auto is the cores less one, a number is taken up to eight; at least one, never more than the positions", () => {
    const cases = [
        // choice, cores, positions, engines
        ["auto", 16, 80, 8], ["auto", 9, 80, 8], ["auto", 8, 80, 7], ["auto", 4, 80, 3], ["auto", 2, 80, 1],
        ["auto", 1, 80, 1], ["auto", undefined, 80, 1], ["auto", 0, 80, 1], ["auto", 2.5, 80, 1],
        ["1", 16, 80, 1], ["3", 1, 80, 3], ["8", 2, 80, 8], ["9", 2, 80, 8], ["0", 4, 80, 1], ["x", 4, 80, 1],
        ["8", 4, 2, 2], ["auto", 16, 3, 3], ["3", 4, 1, 1], ["3", 4, 0, 1],
    ]
    for (const [choice, cores, positions, engines] of cases) {
        assert.equal(reviewEngineCount(choice, cores, positions), engines, `${choice}, ${cores} cores, ${positions} positions`)
    }
})

test("the time left: the mean search times the positions left, shared among the engines, none before a search has ended", () => {
    const cases = [
        // searched, left, searchMs (all searches), engines, seconds
        [0, 10, 0, 1, null], [0, 10, 0, 4, null],
        [2, 10, 2000, 1, 10], [2, 10, 2000, 2, 5], [2, 10, 2000, 4, 3], [4, 3, 4000, 8, 1],
        [3, 2, 3000, 2, 1], [1, 1, 999, 3, 1], [2, 0, 2000, 3, 0], [1, 10, 1500, 4, 4],
    ]
    for (const [searched, left, searchMs, engines, seconds] of cases) {
        assert.equal(secondsLeft({ searched, left, searchMs }, engines), seconds, `${searched} searched, ${left} left, ${searchMs} ms, ${engines} engines`)
    }
})

const line = (() => {
    const game = new Game()
    game.loadPgn("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 *")
    return mainLine(game)
})()
const answerOf = (i) => ({ score: { cp: 10 * i }, best: `m${i}`, pv: [`m${i}`] })

// A searcher that answers after `ms` (an engine of its own speed), keeps
// the indexes it was given in `asked`, fails every search with `failWith`
// from the `failAt`-th on, and never answers once its signal aborts (but
// for one that `answersLate`, as an engine's last word may come after).
function searcher({ ms = 1, asked = [], failAt = Infinity, failWith = null, answersLate = false } = {}) {
    let calls = 0
    const run = (position, { signal, onResult, onError }) => {
        asked.push(position.index)
        const call = calls++
        const timer = setTimeout(() => (call >= failAt ? onError(failWith) : onResult(answerOf(position.index))), ms)
        if (!answersLate) signal.addEventListener("abort", () => clearTimeout(timer))
    }
    run.asked = asked
    return run
}

const gone = new Error("the engine exited")
const lost = (error) => error === gone

test("three engines share the positions and give the results in game order, as one does", async () => {
    const one = await searchLine(line, { nodes: 5, searchers: [searcher()] })
    const engines = [searcher({ ms: 1 }), searcher({ ms: 3 }), searcher({ ms: 7 })]
    const pool = searchPool(engines, { lost })
    const progress = []
    const three = await searchLine(line, { nodes: 5, searchers: pool.searchers, onProgress: (p) => progress.push(p.done) })
    assert.deepEqual(three, one)
    assert.deepEqual(three.map((r) => r.best), line.map((_, i) => `m${i}`))
    for (const engine of engines) assert.ok(engine.asked.length > 0, "each engine searched")
    assert.deepEqual(engines.flatMap((e) => e.asked).sort((a, b) => a - b), line.map((_, i) => i), "each position once")
    assert.deepEqual(progress, line.map((_, i) => i).concat(line.length))
    assert.equal(pool.alive(), 3)
})

test("an engine lost mid-review: its position goes to another, it gets no more, and the review completes", async () => {
    const engines = [searcher({ ms: 2 }), searcher({ ms: 1, failAt: 1, failWith: gone }), searcher({ ms: 3 })]
    const pool = searchPool(engines, { lost })
    const results = await searchLine(line, { nodes: 5, searchers: pool.searchers })
    assert.deepEqual(results.map((r) => r.best), line.map((_, i) => `m${i}`))
    assert.equal(engines[1].asked.length, 2, "one search done, one lost, none after")
    const lostIndex = engines[1].asked[1]
    assert.ok(engines[0].asked.includes(lostIndex) || engines[2].asked.includes(lostIndex), "the lost position searched again by another")
    assert.equal(pool.alive(), 2)

    // The last engine lost while the others are idle: one of them takes it.
    const late = [searcher({ ms: 1 }), searcher({ ms: 30, failAt: 0, failWith: gone })]
    const latePool = searchPool(late, { lost })
    const lateResults = await searchLine(line.slice(0, 3), { nodes: 5, searchers: latePool.searchers })
    assert.deepEqual(lateResults.map((r) => r.best), ["m0", "m1", "m2"])
    assert.deepEqual(late[1].asked, [1])
    assert.deepEqual(late[0].asked.sort(), [0, 1, 2])
})

test("every engine lost: the review fails with words; an error that is not a lost engine is the review's", async () => {
    const all = searchPool([searcher({ failAt: 1, failWith: gone }), searcher({ failAt: 0, failWith: gone })], { lost })
    await assert.rejects(searchLine(line, { nodes: 5, searchers: all.searchers }), /every engine of the review has stopped/)
    assert.equal(all.alive(), 0)

    const wrong = new Error("the engine gave no score")
    const other = searchPool([searcher(), searcher({ failAt: 1, failWith: wrong })], { lost })
    await assert.rejects(searchLine(line, { nodes: 5, searchers: other.searchers }), (e) => e === wrong)
    assert.equal(other.alive(), 2)
})

test("a review aborted while a lost engine's position waits starts no search after it", async () => {
    const slow = searcher({ ms: 40, answersLate: true })
    const failing = searcher({ ms: 1, failAt: 0, failWith: gone })
    const pool = searchPool([slow, failing], { lost })
    const controller = new AbortController()
    const review = searchLine(line, { nodes: 5, searchers: pool.searchers, signal: controller.signal })
    await new Promise((r) => setTimeout(r, 10))
    controller.abort(new Error("cancelled"))
    await assert.rejects(review, /cancelled/)
    await new Promise((r) => setTimeout(r, 60))
    assert.deepEqual(slow.asked, [0], "the waiting position was never started")
})

test("each position is searched from a cleared table: ucinewgame asked for before every search", async () => {
    const calls = []
    const client = {
        newGameNext() { calls.push("ucinewgame") },
        cancel() {},
        search(request) {
            calls.push(`search ${request.moves.length}`)
            queueMicrotask(() => {
                request.onInfo({ score: { cp: 0 }, pv: ["a1a2"] }, request)
                request.onBest("a1a2", request)
            })
            return request
        },
    }
    const search = freshSearcher(client, { startFen: null, go: "go nodes 5", options: {} })
    await searchLine(line.slice(0, 3), { nodes: 5, searchers: [search] })
    assert.deepEqual(calls, ["ucinewgame", "search 0", "ucinewgame", "search 1", "ucinewgame", "search 2"])
})
