// Fair clocks and a game that stays as played, in the page against the real
// engine: a take-back gives no clock time back, a finished game is not
// resumed, analysis shows no clocks, Right goes back along the variation it
// came from, and two engines play at a pace a person can follow.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { analyseMoves, clickMove, engineIdle, gameState, loadFen, waitForPlies } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite

// Seconds shown by a clock ("2:58" or "0:09.9").
async function clockSeconds(page, side) {
    const text = (await page.textContent(`#clock-${side} .time`)).trim()
    const [m, s] = text.split(":")
    return Number(m) * 60 + Number(s)
}

const clocksShown = (page) => page.evaluate(() => document.getElementById("clock-white").getClientRects().length > 0)

test("a take-back in a clock game leaves the time spent spent", async () => {
    const { page, problems } = await openPage()
    await page.selectOption("#level", "900")
    await page.selectOption("#time-control", "clk:180+2")
    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    await engineIdle(page)
    // Each move's clock goes into the PGN, as other tools write it: e4 was
    // the first move, so White's clock is 3:00 and the increment.
    await page.click("#export-pgn")
    await page.waitForFunction(() => document.getElementById("pgn-output").value !== "")
    assert.match(await page.inputValue("#pgn-output"), /1\. e4 \{ \[%clk 0:03:02\] \} (1\.\.\. )?\S+ \{ \[%clk 0:0[23]:\d\d(\.\d)?\] \}/)
    // White thinks a while before taking back: 3:00 + 2 s for e4, less this.
    await page.waitForTimeout(4000)
    const before = await clockSeconds(page, "white")
    assert.ok(before < 180, `White's clock ran: ${before}`)
    await page.click("#takeback")
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-uci]").length === 0)
    const after = await clockSeconds(page, "white")
    assert.ok(after <= before, `no time given back: ${before} s before the take-back, ${after} s after`)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a finished game taken back goes to analysis with a notice, and analysis shows no clocks", async () => {
    const { page, problems } = await openPage()
    await page.selectOption("#time-control", "clk:180+2")
    assert.equal(await clocksShown(page), true, "a game in play shows its clocks")
    const fen = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1"
    await loadFen(page, fen)
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, fen)
    await clickMove(page, "a1", "a8")
    await page.waitForSelector("#result:not([hidden])")
    assert.match(await page.textContent("#result"), /^1-0/)
    await page.click("#takeback")
    await page.waitForFunction(() => document.body.dataset.mode === "analyse")
    assert.match(await page.textContent("#message"), /went to analysis/)
    assert.equal((await gameState(page)).moves.length, 0)
    assert.equal(await clocksShown(page), false, "analysis has no clocks")
    // The mate comes back with Undo, still a finished game.
    await page.click("#message-undo")
    await page.waitForSelector("#result:not([hidden])")
    assert.deepEqual((await gameState(page)).moves, ["a1a8"])
    assert.deepEqual(problems, [])
    await page.close()
})

test("Right after stepping back out of a variation goes back along it", async () => {
    const { page, problems } = await openPage()
    await analyseMoves(page, [["e2", "e4"], ["e7", "e5"]])
    await page.click('#moves button.move[data-uci="e2e4"]')
    await clickMove(page, "c7", "c5")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.dataset.uci === "c7c5")
    const inVariation = await page.textContent("#fen")
    await page.keyboard.press("ArrowLeft")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.dataset.uci === "e2e4")
    await page.keyboard.press("ArrowRight")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.dataset.uci !== "e2e4")
    assert.equal(await page.textContent("#fen"), inVariation, "back in the variation, not on the main line")
    assert.deepEqual(problems, [])
    await page.close()
})

test("two engines play at a pace a person can follow", async () => {
    const { page, problems } = await openPage()
    await page.selectOption("#level", "900")
    await page.selectOption("#time-control", "clk:60+0")
    // The moment each move shows in the list.
    await page.evaluate(() => {
        window.__moveTimes = []
        new MutationObserver(() => {
            const count = document.querySelectorAll("#moves button.move[data-uci]").length
            while (window.__moveTimes.length < count) window.__moveTimes.push(performance.now())
        }).observe(document.getElementById("moves"), { childList: true, subtree: true })
    })
    await page.selectOption("#colour", "none")
    await waitForPlies(page, 5)
    const times = await page.evaluate(() => window.__moveTimes)
    const gaps = times.slice(1).map((t, i) => t - times[i])
    assert.ok(gaps.every((g) => g >= 600), `each move at least 0.6 s after the one before: ${gaps.map(Math.round)}`)
    await page.selectOption("#colour", "w")
    assert.deepEqual(problems, [])
    await page.close()
})

test("in play the game's own line stays on view: a variation from analysis is looked at in analysis", async () => {
    const { page, problems } = await openPage()
    await analyseMoves(page, [["e2", "e4"], ["e7", "e5"]])
    await page.click('#moves button.move[data-uci="e2e4"]')
    await clickMove(page, "c7", "c5")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.dataset.uci === "c7c5")
    await page.click("#mode-play")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.dataset.uci === "e7e5")
    await page.click('#moves button.move[data-uci="c7c5"]')
    await page.waitForFunction(() => /analyse to look at its variations/.test(document.getElementById("message").textContent))
    assert.equal(await page.evaluate(() => document.querySelector("#moves button.move.current")?.dataset.uci), "e7e5")
    // The game goes on from its own last move.
    await clickMove(page, "g1", "f3")
    await waitForPlies(page, 5)
    const main = await page.$$eval("#moves li.row button.move[data-uci]", (bs) => bs.map((b) => b.dataset.uci))
    assert.deepEqual(main.slice(0, 3), ["e2e4", "e7e5", "g1f3"])
    assert.deepEqual(problems, [])
    await page.close()
})

test("a take-back in play that takes variations with it offers them back", async () => {
    const { page, problems } = await openPage()
    await analyseMoves(page, [["e2", "e4"], ["e7", "e5"], ["g1", "f3"], ["b8", "c6"]])
    await page.click('#moves button.move[data-uci="g1f3"]')
    await clickMove(page, "d7", "d6")
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-uci]").length === 5)
    await page.click("#mode-play")
    await page.click("#takeback")
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-uci]").length === 2)
    assert.match(await page.textContent("#message"), /with the variations/)
    await page.click("#message-undo")
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-uci]").length === 5)
    assert.deepEqual(problems, [])
    await page.close()
})
