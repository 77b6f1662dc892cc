// The web page in headless Chromium against the real wasm engine, driven as
// a user drives it: clicks, drags, buttons and text fields. The page is
// served by web/server/serve.mjs from WEB_ROOT (default build-web).
import { test } from "node:test"
import assert from "node:assert/strict"
import fs from "node:fs"
import path from "node:path"
import { webRoot } from "./harness.mjs"
import * as helpers from "./page-helpers.mjs"
import { START, keepWorkers, clickMove, dragMove, engineIdle, gameState, loadFen, replay, shot, squareCentre, waitForPlies } from "./page-helpers.mjs"

const { openPage } = helpers.pageSuite(() => {
    for (const file of ["index.html", "page/app.mjs", "chess/game.mjs", "engine/engine-host.mjs", "engine/engine.wasm"]) {
        assert.ok(fs.existsSync(path.join(webRoot, file)), `${file} missing in ${webRoot} (run make web)`)
    }
})

test("plays against the engine by click and by drag, then takes back and flips", async () => {
    const { page, problems } = await openPage()
    assert.equal(await page.evaluate(() => crossOriginIsolated), true)
    assert.equal(await page.textContent("#fen"), START)
    assert.equal(await page.inputValue("#colour"), "w")
    // The engine's thinking, hidden in play unless asked, is asked for.
    await page.check("#show-thinking")

    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    await engineIdle(page)
    await dragMove(page, "g1", "f3")
    await waitForPlies(page, 4)
    await engineIdle(page)
    let state = await gameState(page)
    assert.deepEqual(state.moves.slice(0, 1), ["e2e4"])
    assert.equal(state.moves[2], "g1f3")
    assert.equal(state.moves.length, 4)
    const chess = replay(state.moves)
    assert.equal(state.fen, chess.fen())
    // The engine's reply is marked as the last move.
    const reply = state.moves[3]
    const marked = await page.$$eval("#board .markers g[data-square]", (gs) => gs.map((g) => g.dataset.square))
    assert.ok(marked.includes(reply.slice(0, 2)) && marked.includes(reply.slice(2, 4)), `markers ${marked} for ${reply}`)
    assert.notEqual(await page.textContent("#score"), "")
    await shot(page, "desktop.png")

    await page.setViewportSize({ width: 375, height: 812 })
    const boardBox = await page.locator("#board").boundingBox()
    assert.ok(boardBox.x >= 0 && boardBox.x + boardBox.width <= 375, `board fits the phone width: ${JSON.stringify(boardBox)}`)
    // The board draws itself again at its new size a moment after the
    // window changed (its resize observer): the page settles, then it is
    // measured.
    await page.waitForFunction(() => document.documentElement.scrollWidth <= 375, null, { timeout: 5000 }).catch(() => {})
    const pageWidth = await page.evaluate(() => document.documentElement.scrollWidth)
    assert.ok(pageWidth <= 375, `no sideways scrolling at phone width (${pageWidth}px)`)
    await shot(page, "phone.png")
    await page.setViewportSize({ width: 1280, height: 900 })

    // Take back returns to the user's last turn: both plies of the last pair.
    const played = state.moves
    await page.click("#takeback")
    state = await gameState(page)
    assert.deepEqual(state.moves, played.slice(0, 2))
    assert.equal(state.fen, replay(state.moves).fen())
    assert.equal(await page.getAttribute("#engine-state", "data-state"), "ready", "the engine waits for the user")

    const a1Before = await squareCentre(page, "a1")
    await page.click("#flip")
    await page.waitForFunction(() => document.body.dataset.orientation === "b")
    // The board draws itself again after the flip: wait until a1 stands at
    // the top right of it (or fail after the timeout).
    await page.waitForFunction(([x, y]) => {
        const rect = document.querySelector('#board rect.square[data-square="a1"]')
        if (!rect) return false
        const box = rect.getBoundingClientRect()
        return box.top + box.height / 2 < y && box.left + box.width / 2 > x
    }, [a1Before.x, a1Before.y], { timeout: 10000 })

    assert.deepEqual(problems, [])
    await page.close()
})

test("a clock game sends the clocks and runs them", async () => {
    const { page, problems } = await openPage()
    await page.selectOption("#time-control", "clk:60+0")
    assert.equal((await page.textContent("#clock-white .time")).trim(), "1:00")
    await clickMove(page, "d2", "d4")
    await waitForPlies(page, 2)
    await engineIdle(page)
    const black = await page.textContent("#clock-black .time")
    assert.match(black, /^0:[0-5]\d$/, `Black's clock ran while the engine thought: ${black}`)
    // White's clock runs now: it drops below a full minute.
    await page.waitForFunction(() => document.querySelector("#clock-white .time").textContent !== "1:00")
    assert.equal(await page.getAttribute("#clock-white", "class"), "clock running")
    replay((await gameState(page)).moves)
    assert.deepEqual(problems, [])
    await page.close()
})

test("illegal moves snap back and leave the game alone", async () => {
    const { page, problems } = await openPage()
    const cases = [
        // [from, to, how]
        ["e2", "e5", dragMove], // too far
        ["g1", "g3", dragMove], // not a knight move
        ["e7", "e5", dragMove], // the engine's piece
        ["e1", "e2", dragMove], // onto its own piece
        ["d1", "d5", clickMove], // blocked
    ]
    for (const [from, to, how] of cases) {
        const piece = await page.getAttribute(`#board .pieces g[data-square="${from}"]`, "data-piece")
        await how(page, from, to)
        await page.waitForTimeout(300) // the snap-back animation
        assert.equal(await page.textContent("#fen"), START, `${from}-${to}`)
        assert.equal(await page.getAttribute(`#board .pieces g[data-square="${from}"]`, "data-piece"), piece, `${from} keeps its piece`)
        // Clicking elsewhere drops any selection left over.
        await page.mouse.click(5, 5)
    }
    assert.deepEqual((await gameState(page)).moves, [])
    assert.deepEqual(problems, [])
    await page.close()
})

test("a promotion takes the piece chosen in the dialog", async () => {
    const { page, problems } = await openPage()
    const fen = "7k/P7/8/8/8/8/6p1/K7 w - - 0 1"
    await loadFen(page, fen)
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, fen)
    await clickMove(page, "a7", "a8")
    const knight = page.locator('#board .promotion-dialog-button-group[data-piece="wn"]')
    await knight.waitFor({ state: "visible" })
    await knight.click()
    await waitForPlies(page, 2)
    const state = await gameState(page)
    assert.equal(state.moves[0], "a7a8n")
    assert.equal(state.sans[0], "a8=N")
    replay(state.moves, fen)
    await page.waitForFunction(() => document.querySelector('#board .pieces g[data-square="a8"]')?.dataset.piece === "wn")
    assert.deepEqual(problems, [])
    await page.close()
})

test("analysis shows a live line, stops with a best move and follows the board", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    await page.waitForFunction(() => document.getElementById("engine-state").dataset.state === "thinking")
    // Live: the depth keeps rising while the engine thinks without limit.
    await page.waitForFunction(() => Number(document.getElementById("depth").textContent.split("/")[0]) >= 2)
    const first = Number((await page.textContent("#depth")).split("/")[0])
    await page.waitForFunction((d) => Number(document.getElementById("depth").textContent.split("/")[0]) > d, first)
    assert.match(await page.textContent("#score"), /^([+-]\d+\.\d\d|0\.00|#-?\d+)$/)
    assert.match(await page.textContent("#pv"), /^1\. \S+/)
    assert.notEqual(await page.textContent("#nps"), "")
    assert.equal(await page.textContent("#bestmove"), "")

    await page.click("#stop")
    await engineIdle(page)
    assert.match(await page.textContent("#bestmove"), /^Best move: 1\. \S+/)

    // A move on the board restarts the analysis on the new position, then
    // the move list (Home key) takes it back to the start.
    await clickMove(page, "e2", "e4")
    await page.waitForFunction(() => document.getElementById("pv").textContent.startsWith("1… "))
    assert.equal(await page.textContent("#bestmove"), "")
    assert.equal((await gameState(page)).moves.length, 1, "the engine does not move in analysis")
    await page.keyboard.press("Home")
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, START)
    await page.waitForFunction(() => document.getElementById("pv").textContent.startsWith("1. "))
    await page.keyboard.press("End")
    await page.waitForFunction(() => document.getElementById("pv").textContent.startsWith("1… "))

    // Mates are shown from White's side.
    const mates = [
        ["k7/8/2K5/8/8/8/8/7R w - - 0 1", "#2"],
        ["K7/8/2k5/8/8/8/8/7r b - - 0 1", "#-2"],
    ]
    for (const [fen, shown] of mates) {
        await loadFen(page, fen)
        await page.waitForFunction((s) => document.getElementById("score").textContent === s, shown, { timeout: 30000 })
    }
    await shot(page, "analysis.png")
    await page.click("#stop")
    await engineIdle(page)
    assert.deepEqual(problems, [])
    await page.close()
})

test("FEN and PGN: bad text is refused with a message, good text loads, export loads back", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    const line = [["e2", "e4"], ["c7", "c5"], ["g1", "f3"], ["d7", "d6"], ["f1", "b5"], ["c8", "d7"], ["e1", "g1"]]
    for (const [i, [from, to]] of line.entries()) {
        // The board takes no input while a click move is still animating,
        // which can last longer on a loaded machine: a move that did not
        // take is clicked again, after a click beside the board drops any
        // half-made selection.
        for (let attempt = 1; ; attempt++) {
            await clickMove(page, from, to)
            try {
                await waitForPlies(page, i + 1, 2000)
                break
            } catch (error) {
                if (attempt === 5) throw error
                await page.mouse.click(5, 5)
            }
        }
        await page.waitForTimeout(300)
    }
    const before = await gameState(page)
    assert.deepEqual(before.sans, ["e4", "c5", "Nf3", "d6", "Bb5+", "Bd7", "O-O"])

    const badFens = [
        "not a position",
        "8/8/8/8/8/8/8/8 w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "k7/8/8/8/8/8/8/R6K w - - 0 1",
    ]
    for (const fen of badFens) {
        await loadFen(page, fen)
        await page.waitForSelector("#message:not([hidden])")
        assert.match(await page.textContent("#message"), /FEN/, fen)
        assert.deepEqual(await gameState(page), before, `game kept after ${fen}`)
    }
    // The last: a FEN tag whose side not to move is in check (its king
    // could be taken).
    const badPgns = ["1. e4 e5 2. Kxe8", "this is no game", "", '[SetUp "1"]\n[FEN "k7/8/8/8/8/8/8/R6K w - - 0 1"]\n\n*']
    for (const pgn of badPgns) {
        await page.fill("#pgn-input", pgn)
        await page.click("#load-pgn")
        await page.waitForSelector("#message:not([hidden])")
        assert.match(await page.textContent("#message"), /PGN/, pgn)
        assert.deepEqual(await gameState(page), before, `game kept after ${JSON.stringify(pgn)}`)
    }

    await page.click("#export-pgn")
    const pgn = await page.inputValue("#pgn-output")
    assert.match(pgn, /1\. e4 c5 2\. Nf3 d6 3\. Bb5\+ Bd7 4\. O-O/)
    const fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
    await loadFen(page, fen)
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, fen)
    assert.deepEqual((await gameState(page)).moves, [])
    await page.fill("#pgn-input", pgn)
    await page.click("#load-pgn")
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, before.fen)
    assert.deepEqual(await gameState(page), before)
    await page.click("#stop")
    await engineIdle(page)
    assert.deepEqual(problems, [])
    await page.close()
})

test("the engine plays itself to an end by the rules or the move cap", async () => {
    const CAP = 140
    const { page, problems } = await openPage()
    await page.selectOption("#time-control", "mt:100")
    await page.selectOption("#colour", "none")
    await page.waitForFunction((cap) => !document.getElementById("result").hidden
        || document.querySelectorAll("#moves button.move[data-uci]").length >= cap, CAP, { timeout: 150000, polling: 250 })
    // In analysis the engine no longer plays: the game stays where it is.
    await page.click("#mode-analyse")
    if (await page.isEnabled("#stop")) await page.click("#stop")
    await engineIdle(page)
    const state = await gameState(page)
    const chess = replay(state.moves)
    assert.equal(state.fen, chess.fen())
    assert.ok(state.result || state.moves.length >= CAP)
    await shot(page, "selfplay.png")
    // A result is shown exactly when the rules end the game, and it is the right one.
    assert.equal(Boolean(state.result), chess.isGameOver(), `result "${state.result}" at ${state.fen}`)
    if (state.result) {
        const expected = chess.isCheckmate() ? (chess.turn() === "w" ? "0-1" : "1-0") : "1/2-1/2"
        assert.ok(state.result.startsWith(expected), `${state.result} vs ${expected}`)
    }
    assert.deepEqual(problems, [])
    await page.close()
})

test("a dead engine worker is reported and replaced, and the game goes on", async () => {
    const { page, problems } = await openPage(undefined, keepWorkers)
    // At full strength, so that the search lasts (a low level answers at once).
    await page.selectOption("#level", "max")
    await page.selectOption("#time-control", "mt:2000")
    await clickMove(page, "e2", "e4")
    await page.waitForSelector('#engine-state[data-state="thinking"]')
    await page.evaluate(() => window.__workers.at(-1).dispatchEvent(new ErrorEvent("error", { message: "out of memory" })))
    await page.waitForSelector('#engine-state[data-state="crashed"]', { timeout: 5000 })
    assert.match(await page.textContent("#message"), /engine stopped.*out of memory.*game is kept/i)
    // The new engine answers the move the old one was thinking about.
    await waitForPlies(page, 2)
    await engineIdle(page)
    const state = await gameState(page)
    assert.equal(state.moves[0], "e2e4")
    assert.equal(state.fen, replay(state.moves).fen())
    assert.equal(await page.evaluate(() => window.__workers.length), 2)
    assert.deepEqual(problems, [])
    await page.close()
})
