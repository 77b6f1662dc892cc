// The page as players and analysts keep using it, in headless Chromium
// against the real wasm engine: a game kept across a reload, stored states
// that cannot be used, levels and what the engine is told of them, several
// lines with their arrows, the hint, and the faults of a dying worker or a
// move made while the game moved on.
import { test } from "node:test"
import assert from "node:assert/strict"
import { slowFactor } from "./harness.mjs"
import * as helpers from "./page-helpers.mjs"
import { START, keepWorkers, seedStorage, clickMove, dragMove, engineIdle, gameState, loadFen, replay, shot, waitForPlies } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite

// The UCI lines the page sent to the engine, from its engine log.
async function sentLines(page) {
    if (!(await page.evaluate(() => document.getElementById("uci-log").open))) await page.click("#uci-log summary")
    await page.waitForTimeout(100)
    const text = await page.textContent("#uci-log-text")
    return text.split("\n").filter((l) => l.startsWith("> ")).map((l) => l.slice(2))
}

// Seconds shown by a clock ("2:58" or "0:09.9").
async function clockSeconds(page, side) {
    const text = (await page.textContent(`#clock-${side} .time`)).trim()
    const [m, s] = text.split(":")
    return Number(m) * 60 + Number(s)
}

test("a clock game with its settings is the same after a reload", async () => {
    const { page, problems } = await openPage()
    // A first visit starts at a middle level, not full strength.
    assert.equal(await page.inputValue("#level"), "1400")
    await page.selectOption("#level", "900")
    await page.selectOption("#time-control", "clk:180+2")
    await page.selectOption("#hash", "64")
    await page.selectOption("#colour", "b")
    await page.waitForFunction(() => document.body.dataset.orientation === "b")
    await waitForPlies(page, 1)
    await engineIdle(page)
    const [first] = (await gameState(page)).moves
    const reply = replay([first]).moves({ verbose: true })[0]
    await clickMove(page, reply.from, reply.to)
    await waitForPlies(page, 3)
    await engineIdle(page)
    // On a clock the engine spends it with its clock manager.
    const told = await sentLines(page)
    const go = told.findLastIndex((l) => l.startsWith("go wtime"))
    assert.equal(told.slice(0, go).filter((l) => l.startsWith("setoption name Clock Manager")).at(-1),
        "setoption name Clock Manager value true", told.join(" | "))
    const before = await gameState(page)
    const clocks = { white: await clockSeconds(page, "white"), black: await clockSeconds(page, "black") }

    await page.reload()
    await engineIdle(page)
    assert.deepEqual(await gameState(page), before)
    assert.equal(await page.inputValue("#level"), "900")
    assert.equal(await page.inputValue("#time-control"), "clk:180+2")
    assert.equal(await page.inputValue("#colour"), "b")
    assert.equal(await page.inputValue("#hash"), "64")
    assert.equal(await page.evaluate(() => document.body.dataset.orientation), "b")
    // The clocks stand where they stood; Black's (the user's) runs on, for
    // as long as the reload took.
    assert.ok(Math.abs(await clockSeconds(page, "white") - clocks.white) <= 1)
    assert.ok(Math.abs(await clockSeconds(page, "black") - clocks.black) <= 3 * slowFactor)
    assert.equal(await page.getAttribute("#clock-black", "class"), "clock running")
    // The engine was given the Hash the control shows.
    assert.ok((await sentLines(page)).includes("setoption name Hash value 64"))

    // New game starts afresh, and so does the next reload.
    await page.click("#new-game")
    await waitForPlies(page, 1)
    await engineIdle(page)
    await page.reload()
    await engineIdle(page)
    assert.equal((await gameState(page)).moves.length, 1)
    assert.equal(await page.inputValue("#level"), "900")
    assert.deepEqual(problems, [])
    await page.close()
})

test("a stored state the page cannot use is dropped with a notice, and the page works", async () => {
    const KEY = "chess-engine-page"
    const good = {
        version: 1, savedAt: 0, settings: { level: "1400", multipv: 3, mode: "analyse" },
        game: { startFen: START, moves: ["e2e4"], headers: {}, result: null, ply: 1 },
        clocks: { w: 0, b: 0, running: false, history: [{ w: 0, b: 0 }] },
    }
    const stored = [
        ["{corrupt", /could not be restored/],
        [JSON.stringify({ ...good, version: 0 }), /another version/],
        [JSON.stringify({ ...good, game: { ...good.game, moves: ["e2e5"] } }), /illegal move/],
        [JSON.stringify({ ...good, game: { ...good.game, startFen: "k7/8/8/8/8/8/8/R6K w - - 0 1" } }), /bad position/],
        [JSON.stringify({ ...good, settings: { ...good.settings, colour: 7 } }), /wrong type/],
    ]
    for (const [text, notice] of stored) {
        const page = await suite.browser.newPage()
        await page.addInitScript(seedStorage, [KEY, text])
        await page.goto(suite.baseUrl)
        await page.waitForSelector("#message:not([hidden])")
        assert.match(await page.textContent("#message"), notice, text)
        assert.equal(await page.textContent("#fen"), START)
        await engineIdle(page)
        await page.close()
    }

    // Out of range by hand: clamped, and the rest kept.
    const page = await suite.browser.newPage()
    const clamped = { ...good, settings: { level: "5000", multipv: 12, mode: "analyse" } }
    await page.addInitScript(seedStorage, [KEY, JSON.stringify(clamped)])
    await page.goto(suite.baseUrl)
    await page.waitForSelector('#engine-state[data-state="thinking"]')
    assert.equal(await page.inputValue("#level"), "max")
    assert.equal(await page.inputValue("#multipv"), "5")
    assert.deepEqual((await gameState(page)).moves, ["e2e4"])
    await page.close()

    // No storage at all (a private window, a full quota): the page plays.
    const { page: bare, problems } = await openPage(undefined, () => {
        Object.defineProperty(window, "localStorage", { get() { throw new DOMException("denied", "SecurityError") } })
    })
    assert.match(await bare.textContent("#message"), /no storage/)
    await clickMove(bare, "e2", "e4")
    await waitForPlies(bare, 2)
    assert.deepEqual(problems, [])
    await bare.close()
})

test("a level below full strength is what the engine is told, and what the PGN records", async () => {
    const { page, problems } = await openPage()
    await page.selectOption("#time-control", "mt:100")
    await page.selectOption("#level", "900")
    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    await engineIdle(page)
    let sent = await sentLines(page)
    const go = sent.lastIndexOf("go movetime 100")
    const told = sent.slice(0, go)
    assert.ok(told.includes("setoption name UCI_LimitStrength value true"), told.join(" | "))
    assert.ok(told.includes("setoption name UCI_Elo value 900"), told.join(" | "))
    assert.ok(!told.includes("setoption name Clock Manager value true"), "a fixed time per move needs no clock manager")

    await page.click("#export-pgn")
    const pgn = await page.inputValue("#pgn-output")
    assert.match(pgn, /\[White "You"\]/)
    assert.match(pgn, /\[Black "Engine · Beginner \(about 900\)"\]/)
    assert.match(pgn, /\[EngineLevel "900"\]/)

    // Full strength lifts the limit for the next move.
    await page.selectOption("#level", "max")
    await clickMove(page, "d2", "d4")
    await waitForPlies(page, 4)
    await engineIdle(page)
    sent = await sentLines(page)
    assert.equal(sent.filter((l) => l.startsWith("setoption name UCI_LimitStrength")).at(-1), "setoption name UCI_LimitStrength value false")
    await page.click("#export-pgn")
    assert.match(await page.inputValue("#pgn-output"), /\[EngineLevel "max"\]/)
    assert.deepEqual(problems, [])
    await page.close()
})

test("three analysis lines with distinct first moves and three arrows; a line's move plays the line", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    await page.selectOption("#multipv", "3")
    const linesAt = (depth) => page.waitForFunction((d) => {
        const rows = [...document.querySelectorAll("#lines .line[data-multipv]")]
        return rows.length === 3 && rows.every((r) => Number(r.querySelector(".line-depth").textContent.slice(1)) >= d)
    }, depth, { timeout: 30000 })
    await linesAt(5)
    // Lines and arrows read at one moment: the search goes on meanwhile.
    const { lines, arrows } = await page.evaluate(() => ({
        lines: [...document.querySelectorAll("#lines .line")].map((r) => ({
            k: r.dataset.multipv, first: r.querySelector(".pv-move").dataset.uci,
        })),
        arrows: [...document.querySelectorAll("#board .arrows g[data-arrow]")].map((g) => [g.dataset.arrow, g.getAttribute("class")]),
    }))
    assert.deepEqual(lines.map((l) => l.k), ["1", "2", "3"])
    assert.equal(new Set(lines.map((l) => l.first)).size, 3, JSON.stringify(lines))
    assert.equal(arrows.length, 3)
    for (const line of lines) {
        assert.ok(arrows.some(([uci, cls]) => uci === line.first.slice(0, 4) && cls.includes(`arrow-line-${line.k}`)),
            `the arrow of line ${line.k}: ${JSON.stringify([lines, arrows])}`)
    }
    // Line 1's arrow is the boldest.
    const widths = await page.$$eval("#board .arrows g[data-arrow] line", (ls) => ls.map((l) => [l.closest("g").getAttribute("class"), parseFloat(l.getAttribute("stroke-width"))]))
    const w1 = widths.find(([c]) => c.includes("arrow-line-1"))[1]
    assert.ok(widths.every(([c, w]) => c.includes("arrow-line-1") || w < w1), JSON.stringify(widths))
    await shot(page, "lines-arrows.png")

    // The bar and the graph follow line 1 (once the search has stopped).
    await page.click("#stop")
    await engineIdle(page)
    const line1Score = await page.textContent('#lines .line[data-multipv="1"] .line-score')
    assert.equal(await page.getAttribute("#eval-bar", "data-score"), line1Score)
    assert.equal(await page.textContent("#score"), line1Score)

    // Clicking line 2's second move plays its first two moves.
    const line2 = await page.$$eval('#lines .line[data-multipv="2"] .pv-move', (bs) => bs.map((b) => b.dataset.uci))
    await page.click('#lines .line[data-multipv="2"] .pv-move[data-index="1"]')
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-uci]").length === 2)
    const state = await gameState(page)
    assert.deepEqual(state.moves, line2.slice(0, 2))
    assert.equal(state.fen, replay(state.moves).fen())
    await page.waitForSelector('#engine-state[data-state="thinking"]')
    await page.click("#stop")
    await engineIdle(page)
    assert.deepEqual(problems, [])
    await page.close()
})

test("the hint, when asked for, shows a full-strength move for the user", async () => {
    const { page, problems } = await openPage()
    assert.equal(await page.isChecked("#hint"), false)
    await page.check("#hint")
    await page.waitForFunction(() => /^Hint: 1\. \S+/.test(document.getElementById("hint-move").textContent), null, { timeout: 20000 })
    await page.waitForSelector("#board .arrows g.arrow-hint", { state: "attached" })
    const sent = await sentLines(page)
    assert.equal(sent.filter((l) => l.startsWith("setoption name UCI_LimitStrength")).at(-1), "setoption name UCI_LimitStrength value false")
    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    // The engine's own move was played at the level again.
    assert.ok((await sentLines(page)).includes("setoption name UCI_LimitStrength value true"))
    await page.uncheck("#hint")
    await page.waitForFunction(() => !document.querySelector("#board .arrows g.arrow-hint") && document.getElementById("hint-move").textContent === "")
    assert.deepEqual(problems, [])
    await page.close()
})

test("a search that kills the worker is dropped after two tries, and a worker that keeps dying is left stopped", async () => {
    const { page } = await openPage(undefined, keepWorkers)
    const kill = () => page.evaluate(() => window.__workers.at(-1).dispatchEvent(new ErrorEvent("error", { message: "killed" })))
    // At full strength, so that the search lasts (a low level answers at once).
    await page.selectOption("#level", "max")
    await page.selectOption("#time-control", "mt:10000")
    await clickMove(page, "e2", "e4")
    for (let worker = 1; worker <= 2; worker++) {
        await page.waitForFunction((n) => window.__workers.length === n && document.getElementById("engine-state").dataset.state === "thinking", worker)
        await kill()
    }
    await page.waitForSelector("#message:not([hidden])")
    await page.waitForFunction(() => /failed twice/.test(document.getElementById("message").textContent))
    await engineIdle(page)
    // Nothing is sent again: the third worker stays idle.
    await page.waitForTimeout(1500)
    assert.equal(await page.evaluate(() => window.__workers.length), 3)
    assert.equal(await page.getAttribute("#engine-state", "data-state"), "ready")
    // Two more deaths without a finished search: stopped for good.
    await kill()
    await page.waitForFunction(() => window.__workers.length === 4 && document.getElementById("engine-state").dataset.state === "ready")
    await kill()
    await page.waitForSelector('#engine-state[data-state="stopped"]')
    await page.waitForTimeout(2000)
    assert.equal(await page.evaluate(() => window.__workers.length), 4)
    assert.match(await page.textContent("#message"), /not started again/)
    await page.close()
})

test("in play a move at an earlier position is refused and cuts nothing; the engine's reply comes", async () => {
    const { page, problems } = await openPage()
    const fen = "7k/P7/8/8/8/8/6p1/K7 w - - 0 1"
    await page.selectOption("#level", "max")
    await page.selectOption("#time-control", "mt:1000")
    await loadFen(page, fen)
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, fen)
    await clickMove(page, "a1", "b2")
    await waitForPlies(page, 2, 15000)
    await engineIdle(page)
    const before = await gameState(page)
    await page.keyboard.press("Home")
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, fen)
    await dragMove(page, "a7", "a8")
    await page.waitForSelector("#message:not([hidden])")
    assert.match(await page.textContent("#message"), /last position/)
    assert.equal(await page.evaluate(() => document.querySelectorAll("#board .promotion-dialog-button-group").length), 0, "no promotion dialog opens")
    await page.keyboard.press("End")
    assert.deepEqual((await gameState(page)).moves, before.moves)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a flag fall against a side that could still mate is a loss", async () => {
    // Black (the user, king and pawn) has 0.3 s left, White king and
    // knight: a knight can mate once the pawn promotes and blocks.
    const stored = {
        version: 1, savedAt: 0, settings: { colour: "b", timeControl: "clk:60+0", mode: "play" },
        game: { startFen: "8/8/8/4k3/4p3/8/8/4KN2 b - - 0 1", moves: [], headers: {}, result: null, ply: 0 },
        clocks: { w: 60000, b: 300, running: true, history: [{ w: 60000, b: 300 }] },
    }
    const { page, problems } = await openPage(undefined, seedStorage, ["chess-engine-page", JSON.stringify(stored)])
    await page.waitForSelector("#result:not([hidden])")
    assert.equal(await page.textContent("#result"), "1-0 · Black lost on time")
    assert.equal((await page.textContent("#clock-black .time")).trim(), "0:00.0")
    assert.deepEqual(problems, [])
    await page.close()
})
