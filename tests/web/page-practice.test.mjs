// Practice from the review on the page, in the browser against the wasm
// engine: the positions before one side's marked moves, worst first; the
// game's own move counted wrong, a move that loses a piece wrong, a sound
// move found; the progress kept across a reload half-way; the better move
// and its line shown; the end, a fresh start and the exit, with the game's
// moves untouched throughout; words instead of a practice for a game
// whose marks are all the other side's or that has none; and a game
// against the engine practised from the player's own side.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { clickMove, engineIdle, gameState, loadPgn, replay } from "./page-helpers.mjs"

const { openPage } = helpers.pageSuite()

// White leaves a bishop and then its queen; Black lets the bishop go.
const TWO_LEFT = '[Event "Two pieces left"]\n\n1. e4 e5 2. Ba6 Nf6 3. Qh5 Nxh5 *'
const BLUNDER = '[Event "Queen left"]\n\n1. e4 d5 2. Qg4 Bxg4 *'
const QUIET = '[Event "Quiet"]\n\n1. d4 d5 *'

async function reviewed(page, pgn, plies) {
    await loadPgn(page, pgn, plies)
    await page.selectOption("#review-strength", "quick")
    await page.click("#review")
    await page.waitForFunction(() => {
        const bar = document.getElementById("review-progress")
        return bar.dataset.state === "done" && !document.getElementById("review-summary").hidden
    }, undefined, { timeout: 120000 })
}

const practice = (page) => page.evaluate(() => {
    const result = document.getElementById("practice-result")
    return {
        shown: !document.getElementById("practice-panel").hidden,
        status: document.getElementById("practice-status").textContent,
        result: result.dataset.result ?? null,
        text: result.textContent,
        better: result.dataset.better ?? null,
        fen: document.getElementById("fen").textContent,
        movesOnView: getComputedStyle(document.getElementById("moves")).visibility,
    }
})

// Waits for the verdict on a move (the text names the move).
const verdict = (page, san) => page.waitForFunction((want) => {
    const result = document.getElementById("practice-result")
    return result.dataset.result && result.textContent.startsWith(want)
}, san, { timeout: 60000 })

const message = (page) => page.evaluate(() => {
    const el = document.getElementById("message")
    return { text: el.hidden ? "" : el.textContent, kind: el.dataset.kind }
})

const fenAfter = (moves) => replay(moves).fen()

test("practice: the game's move and a lost piece are wrong, a sound move is found, the progress survives a reload, show gives the better line, and the game stays as it was", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    await reviewed(page, TWO_LEFT, 6)
    const before = await gameState(page)
    const mainLine = () => page.evaluate(() => [...document.querySelectorAll("#moves li.row button.move[data-uci]")].map((b) => b.textContent))
    assert.deepEqual(await mainLine(), ["e4", "e5", "Ba6??", "Nf6??", "Qh5??", "Nxh5"])
    assert.equal((await practice(page)).shown, false)

    await page.selectOption("#practice-side", "w")
    // Moves are judged at the review's strength, whatever is chosen after.
    await page.selectOption("#review-strength", "deep")
    await page.evaluate(() => { document.getElementById("uci-log").open = true })
    await page.click("#practice")
    // Worst first: the queen, then the bishop.
    let now = await practice(page)
    assert.equal(now.shown, true)
    assert.equal(now.status, "1 of 2: find a better move for White")
    assert.equal(now.fen, fenAfter(["e2e4", "e7e5", "f1a6", "g8f6"]))
    assert.equal(now.movesOnView, "hidden", "the move list would give the answer away")

    // The move played in the game counts wrong, whatever it scores.
    await clickMove(page, "d1", "h5")
    await verdict(page, "Qh5")
    now = await practice(page)
    assert.equal(now.result, "wrong")
    assert.match(now.text, /^Qh5 is the move played in the game/)
    // Another queen left to the knight: wrong, try again.
    await clickMove(page, "d1", "g4")
    await verdict(page, "Qg4")
    now = await practice(page)
    assert.equal(now.result, "wrong")
    assert.match(now.text, /^Qg4 is not it: it gives up \d+\.\d points of Win% against the best move; try again\.$/)
    await page.waitForFunction(() => document.getElementById("uci-log-text").textContent.includes("searchmoves d1g4"))
    assert.match(await page.textContent("#uci-log-text"), /> go nodes 200000 searchmoves d1g4/)
    assert.equal(now.fen, fenAfter(["e2e4", "e7e5", "f1a6", "g8f6"]), "the position stays to try again")
    // The bishop saved: found.
    await clickMove(page, "a6", "c4")
    await verdict(page, "Bc4")
    now = await practice(page)
    assert.equal(now.result, "correct", now.text)
    assert.match(now.text, /^Bc4 is right: it gives up \d+\.\d points of Win%/)
    assert.deepEqual(await gameState(page), { ...before, fen: now.fen }, "no practice move is played into the game")
    assert.ok(await page.evaluate(() => !document.querySelector("#board .arrows .arrow-review")), "no arrow gives the answer away")

    // Half-way, a reload: the second position comes back.
    await page.click("#practice-next")
    await page.waitForFunction(() => document.getElementById("practice-status").textContent.startsWith("2 of 2"))
    assert.equal((await practice(page)).fen, fenAfter(["e2e4", "e7e5"]))
    await page.reload()
    await engineIdle(page)
    await page.waitForFunction(() => !document.getElementById("practice-panel").hidden)
    now = await practice(page)
    assert.equal(now.status, "2 of 2: find a better move for White")
    assert.equal(now.fen, fenAfter(["e2e4", "e7e5"]))
    assert.equal(now.result, null)

    // Show: the better move, its line and its arrow.
    await page.click("#practice-show")
    await page.waitForFunction(() => document.getElementById("practice-result").dataset.better)
    now = await practice(page)
    assert.match(now.text, /^The better move is [NBRQK]?[a-h]?x?[a-h][1-8]\+?: 2\. \S+/)
    assert.notEqual(now.better, "f1a6")
    await page.waitForSelector("#board .arrows .arrow-review")

    // The end: one of the two found, kept across a reload too.
    await page.click("#practice-next")
    await page.waitForFunction(() => document.getElementById("practice-result").dataset.result === "done")
    assert.equal((await practice(page)).text, "Practice done: 1 of 2 positions found.")
    assert.equal(await page.evaluate(() => document.getElementById("practice-next").disabled), true)
    await page.reload()
    await engineIdle(page)
    await page.waitForFunction(() => document.getElementById("practice-result").dataset.result === "done")

    // Started again from the first position, in game order this time.
    await page.selectOption("#practice-order", "game")
    await page.click("#practice")
    now = await practice(page)
    assert.equal(now.status, "1 of 2: find a better move for White")
    assert.equal(now.fen, fenAfter(["e2e4", "e7e5"]))
    assert.equal(now.result, null)

    await page.click("#practice-exit")
    now = await practice(page)
    assert.equal(now.shown, false)
    assert.equal(now.movesOnView, "visible")
    const after = await gameState(page)
    assert.deepEqual(after.moves, before.moves, "the game's tree as the review left it")
    assert.deepEqual(problems, [])
    await page.close()
})

test("a practice of a side without marks, or of a game without any, gets words and leaves the game alone", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    await page.click("#practice")
    assert.match((await message(page)).text, /^Review the game first/)

    await reviewed(page, BLUNDER, 4)
    await page.selectOption("#practice-side", "b")
    await page.click("#practice")
    assert.deepEqual(await message(page), {
        text: "The review marked no mistakes or blunders of Black, only of White: choose White to practise those.", kind: "error",
    })
    assert.equal((await practice(page)).shown, false)

    await reviewed(page, QUIET, 2)
    await page.selectOption("#practice-side", "w")
    await page.click("#practice")
    assert.deepEqual(await message(page), { text: "The review marked no mistakes or blunders in this game: there is nothing to practise.", kind: "error" })
    assert.equal((await practice(page)).shown, false)
    assert.deepEqual((await gameState(page)).moves, ["d2d4", "d7d5"])
    assert.deepEqual(problems, [])
    await page.close()
})

// A finished game against the engine, reviewed (the user had Black): kept
// in the browser as the page keeps it, made here from the engine's
// results of a review.
async function playedGameRecord() {
    const { Game } = await import("../../web/chess/game.mjs")
    const { applyReview } = await import("../../web/chess/review.mjs")
    const { DEFAULT_SETTINGS } = await import("../../web/page/settings.mjs")
    const { STORAGE_KEY, STATE_VERSION } = await import("../../web/page/persist.mjs")
    const game = new Game()
    game.loadPgn("1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0")
    applyReview(game, [
        { score: { cp: 100 }, best: "d2d4", pv: ["d2d4"] }, { score: { cp: 30 }, best: "e7e5", pv: ["e7e5"] },
        { score: { cp: 30 }, best: "g1f3", pv: ["g1f3"] }, { score: { cp: -60 }, best: "b8c6", pv: ["b8c6"] },
        { score: { cp: -60 }, best: "d1f3", pv: ["d1f3"] }, { score: { cp: -250 }, best: "g7g6", pv: ["g7g6", "h5f3"] },
        { score: { mate: 1 }, best: "h5f7", pv: ["h5f7"] }, null,
    ])
    const settings = { ...DEFAULT_SETTINGS, mode: "play", colour: "b" }
    return [STORAGE_KEY, JSON.stringify({ version: STATE_VERSION, savedAt: Date.now(), tabId: "seeded", gameId: null, settings, game: game.toRecord() })]
}

test("a game against the engine is practised from the player's side unless another is chosen; on a phone the board and the task are in sight together", async () => {
    const { page, problems } = await openPage(helpers.PHONE, helpers.seedStorage, await playedGameRecord())
    await page.waitForFunction(() => !document.getElementById("practice").disabled)
    await page.click("#practice")
    let now = await practice(page)
    assert.equal(now.status, "1 of 1: find a better move for Black")
    const inSight = await page.evaluate(() => ["board", "practice-panel"].map((id) => {
        const box = document.getElementById(id).getBoundingClientRect()
        return box.top > -1 && box.bottom < window.innerHeight + 1 ? "in sight" : `${id} at ${box.top}..${box.bottom} of ${window.innerHeight}`
    }))
    assert.deepEqual(inSight, ["in sight", "in sight"])
    await helpers.shot(page, "practice-phone.png")
    assert.equal(now.fen, fenAfter(["e2e4", "e7e5", "d1h5", "b8c6", "f1c4"]))
    assert.equal(await page.inputValue("#practice-side"), "b")
    await page.selectOption("#practice-side", "w")
    await page.click("#practice")
    now = await practice(page)
    assert.equal(now.status, "1 of 2: find a better move for White")
    assert.deepEqual(problems, [])
    await page.close()
})
