// A review on several engines at once, in the browser against the wasm
// engine: three engines give the same marks, scores and lines as one; a
// cancel stops every engine; an engine's worker killed mid-review leaves
// its positions to the others and the review completes with the same
// result; more engines asked for than positions starts only as many as
// there are positions; the choice is kept across a reload.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { loadPgn } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite


const GAME = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1"
const PLIES = 14

const state = (page) => page.evaluate(() => {
    const bar = document.getElementById("review-progress")
    return { state: bar.dataset.state, value: bar.value, max: bar.max, engines: bar.dataset.engines, searched: bar.dataset.searched }
})

async function reviewDone(page) {
    await page.waitForFunction(() => {
        const bar = document.getElementById("review-progress")
        return bar.dataset.state === "done" && bar.value === bar.max
    }, undefined, { timeout: 120000 })
}

// The annotated PGN of the game on the board: its marks, scores and the
// review's better lines.
async function exported(page) {
    await page.click("#export-pgn")
    await page.waitForFunction(() => document.getElementById("pgn-output").value !== "")
    return page.inputValue("#pgn-output")
}

// A fresh page (nothing known from an earlier review) with the game loaded
// in analysis and the review set to `engines`.
async function pageWithGame(engines, pgn = GAME, plies = PLIES) {
    const opened = await openPage(undefined, helpers.keepWorkers)
    await opened.page.click("#mode-analyse")
    await opened.page.selectOption("#review-engines", engines)
    await loadPgn(opened.page, pgn, plies)
    await opened.page.waitForFunction((n) => document.querySelectorAll("#moves li.row button.move[data-node]").length === n, plies)
    return opened
}

async function reviewWith(engines, strength = "normal") {
    const opened = await pageWithGame(engines)
    await opened.page.selectOption("#review-strength", strength)
    await opened.page.click("#review")
    return opened
}

let reference = null
// The game reviewed by one engine: the result the others must give.
async function oneEngine() {
    if (reference) return reference
    const { page, problems } = await reviewWith("1")
    await reviewDone(page)
    assert.equal(await page.evaluate(() => window.__workers.length), 1)
    reference = await exported(page)
    assert.match(reference, /\$[246]/, "the game has marks")
    assert.deepEqual(problems, [])
    await page.close()
    return reference
}

test("three engines review a game with the same marks, scores and lines as one; their workers end with the review", async () => {
    const one = await oneEngine()
    const { page, problems } = await reviewWith("3")
    await page.waitForFunction(() => document.getElementById("review-progress").dataset.engines === "3")
    await reviewDone(page)
    assert.equal(await page.evaluate(() => window.__workers.length), 3, "the page's engine and two more")
    assert.equal(await exported(page), one)
    assert.match(await page.textContent("#message"), /^Review done: .* 14 positions searched, 0 known from before\.$/)
    await page.waitForFunction(() => window.__workers.slice(1).every((w) => w.__ended))
    assert.equal(await page.evaluate(() => !!window.__workers[0].__ended), false, "the page's own engine stays")
    assert.deepEqual(problems, [])
    await page.close()
})

test("a cancel stops every engine of the review, and the game is kept", async () => {
    const { page, problems } = await reviewWith("3", "deep")
    await page.waitForFunction(() => window.__workers.length === 3 && document.getElementById("review-progress").value >= 1, undefined, { timeout: 60000 })
    await page.click("#review-cancel")
    await page.waitForFunction(() => document.getElementById("review-progress").dataset.state === "cancelled")
    assert.match(await page.textContent("#message"), /^Review cancelled after \d+ of 14 positions/)
    await page.waitForFunction(() => window.__workers.slice(1).every((w) => w.__ended), undefined, { timeout: 10000 })
    const at = await state(page)
    await page.waitForTimeout(1500)
    assert.deepEqual(await state(page), at, "nothing more is done")
    assert.equal(await page.evaluate(() => document.querySelectorAll("#moves button.move[data-mark]").length), 0)
    assert.equal(await page.evaluate(() => document.getElementById("review").disabled), false)
    assert.deepEqual(problems, [])
    await page.close()
})

test("an engine's worker killed mid-review leaves its positions to the others, and the review ends as with one engine", async () => {
    const one = await oneEngine()
    const { page, problems } = await reviewWith("3")
    // Once every engine has had a search: the one killed is in its next.
    await page.waitForFunction(() => window.__workers.length === 3 && document.getElementById("review-progress").value >= 3)
    await page.evaluate(() => window.__workers[1].dispatchEvent(new ErrorEvent("error", { message: "killed" })))
    await page.waitForFunction(() => document.getElementById("review-progress").dataset.engines === "2")
    await reviewDone(page)
    const end = await state(page)
    assert.equal(end.searched, "14", "every position searched")
    assert.equal(await exported(page), one)
    assert.match(await page.textContent("#message"), /^Review done: /)
    assert.equal(await page.evaluate(() => window.__workers.length), 3, "no engine started again")
    assert.deepEqual(problems, [])
    await page.close()
})

test("more engines than positions start only one per position; the choice is kept across a reload", async () => {
    const { page, problems } = await pageWithGame("8", "1. e4 *", 1)
    await page.click("#review")
    await reviewDone(page)
    assert.equal(await page.evaluate(() => window.__workers.length), 2, "two positions, two engines")
    assert.match(await page.textContent("#message"), /^Review done: 0 moves marked; 2 positions searched, 0 known from before\.$/)
    await page.waitForTimeout(1100) // the settings are stored at most once a second
    await page.reload()
    // In analysis the engine starts thinking at once.
    await page.waitForFunction(() => ["ready", "thinking"].includes(document.getElementById("engine-state").dataset.state))
    assert.equal(await page.inputValue("#review-engines"), "8")
    assert.deepEqual(problems, [])
    await page.close()
})
