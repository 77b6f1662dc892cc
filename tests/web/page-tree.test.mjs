// The page keeps what the user made, in the browser against the wasm
// engine: a variation played in analysis beside a loaded game's main line,
// kept across a reload and a PGN round trip, promoted and deleted with an
// undo; a new game, a FEN or a PGN loaded over a game offered back; an
// impossible position refused before the engine sees it; a running clock
// stored as it runs.
import { test } from "node:test"
import assert from "node:assert/strict"
import { slowFactor } from "./harness.mjs"
import * as helpers from "./page-helpers.mjs"
import { clickMove, engineIdle, gameState, loadFen, waitForPlies } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite

const RUY = "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O"

// The move list as the page draws it: the main line's moves, each
// variation's moves, and the move on view.
async function moveList(page) {
    return page.evaluate(() => ({
        main: [...document.querySelectorAll("#moves li.row button.move[data-node]")].map((b) => b.textContent),
        variations: [...document.querySelectorAll("#moves li.variation")].map((v) => [...v.querySelectorAll("button.move")].map((b) => b.textContent)),
        current: document.querySelector("#moves button.move.current")?.textContent ?? null,
    }))
}

async function loadPgn(page, text) {
    if (!(await page.locator("details.io").evaluate((d) => d.open))) await page.click("details.io summary")
    // Set at once: typing a long text into the box would take minutes.
    await page.evaluate((value) => { document.getElementById("pgn-input").value = value }, text)
    await page.click("#load-pgn")
}

// Clicks the Undo of the notice on show.
async function undoFromNotice(page, notice) {
    await page.waitForSelector("#message:not([hidden]) #message-undo")
    assert.match(await page.textContent("#message"), notice)
    await page.click("#message-undo")
}

const whole = ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3", "d6", "c3", "O-O"]

test("analysis: a move off the line starts a variation; the main line stays through a reload, a PGN round trip and undone edits", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    await loadPgn(page, RUY)
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-node]").length === 16)
    await page.click('#moves li.row button.move[data-ply="6"]')
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.textContent === "a6")
    for (let attempt = 1; ; attempt++) {
        await clickMove(page, "b5", "c6")
        try {
            await page.waitForSelector("#moves li.variation", { timeout: 2000 })
            break
        } catch (error) {
            if (attempt === 5) throw error
            await page.mouse.click(5, 5)
        }
    }
    const branched = { main: whole, variations: [["Bxc6"]], current: "Bxc6" }
    assert.deepEqual(await moveList(page), branched)
    assert.equal(await page.evaluate(() => document.getElementById("delete-variation").disabled), false)

    await page.reload()
    await page.waitForSelector("#moves li.variation")
    assert.deepEqual(await moveList(page), branched)

    // The analysis running after the reload moves the layout about: in
    // Firefox a click can land where the button stood a moment before.
    for (let attempt = 1; ; attempt++) {
        await page.click("#export-pgn")
        try {
            await page.waitForFunction(() => document.getElementById("pgn-output").value !== "", undefined, { timeout: 2000 })
            break
        } catch (error) {
            if (attempt === 5) throw error
        }
    }
    const pgn = await page.inputValue("#pgn-output")
    assert.match(pgn, /4\. Ba4 \( 4\. Bxc6 \) 4\.\.\. Nf6/)
    await loadPgn(page, pgn)
    await page.waitForFunction(() => /Game loaded: 16 half-moves, 1 more/.test(document.getElementById("message").textContent))
    assert.deepEqual((await moveList(page)).variations, [["Bxc6"]])

    // Keys: back to 3... a6 and on again along the variation it came from,
    // up to the main line's move, down to the variation's move.
    await page.click('#moves li.variation button.move')
    await page.keyboard.press("ArrowLeft")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.textContent === "a6")
    await page.keyboard.press("ArrowRight")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.textContent === "Bxc6")
    await page.keyboard.press("ArrowUp")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.textContent === "Ba4")
    await page.keyboard.press("ArrowDown")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.textContent === "Bxc6")

    // Promoted, then undone; deleted, then undone.
    await page.click("#promote-variation")
    await page.waitForFunction(() => document.querySelectorAll("#moves li.row button.move[data-node]").length === 7)
    assert.deepEqual((await moveList(page)).variations, [["Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3", "d6", "c3", "O-O"]])
    await undoFromNotice(page, /Variation promoted/)
    await page.waitForFunction(() => document.querySelectorAll("#moves li.row button.move[data-node]").length === 16)
    await page.click("#delete-variation")
    await page.waitForFunction(() => document.querySelectorAll("#moves li.variation").length === 0)
    assert.equal((await moveList(page)).current, "a6")
    await undoFromNotice(page, /Variation deleted/)
    await page.waitForSelector("#moves li.variation")
    assert.deepEqual(await moveList(page), branched)
    await page.click("#stop")
    await engineIdle(page)
    assert.deepEqual(problems, [])
    await page.close()
})

test("the move list draws its moves in their order, a row with a comment among them, and says what their NAGs mean", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    await loadPgn(page, "1. e4! e5 $14 2. Nf3 Nc6 3. Bc4 {a comment} Bc5 4. c3 *")
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-node]").length === 7)
    const boxes = await page.evaluate(() => [...document.querySelectorAll("#moves button.move[data-node]")].map((b) => {
        const box = b.getBoundingClientRect()
        return { san: b.textContent, top: box.top, left: box.left, height: box.height }
    }))
    assert.deepEqual(boxes.map((b) => b.san), ["e4!", "e5⩲", "Nf3", "Nc6", "Bc4", "Bc5", "c3"])
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll("#moves button.move .nag")].map((n) => n.title)),
        ["good move", "White has a slight advantage"])
    assert.equal(await page.getAttribute("#moves button.move[data-ply='2']", "aria-label"), "e5: White has a slight advantage")
    // Each move stands on the line of the one before it, to its right, or
    // on a line below it.
    for (const [i, move] of boxes.entries()) {
        if (i === 0) continue
        const before = boxes[i - 1]
        const where = `${move.san} at (${move.left}, ${move.top}) after ${before.san} at (${before.left}, ${before.top})`
        if (Math.abs(move.top - before.top) < 2) assert.ok(move.left > before.left, where)
        else assert.ok(move.top >= before.top + before.height / 2, where)
    }
    await page.click("#stop")
    await engineIdle(page)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a new game, a FEN or a PGN loaded over a game is offered back; what no game reaches is refused", async () => {
    const { page, problems } = await openPage()
    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    await engineIdle(page)
    const game = await gameState(page)

    await page.click("#new-game")
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move").length === 0)
    await undoFromNotice(page, /New game/)
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move").length === 2)
    assert.deepEqual(await gameState(page), game)

    // Castling rights without their rook are dropped, with a notice; the
    // engine is never told of the rights.
    const castling = "r3k3/8/8/8/8/8/3Q4/4K3 w KQq - 0 1"
    await loadFen(page, castling)
    await page.waitForFunction(() => document.getElementById("fen").textContent === "r3k3/8/8/8/8/8/3Q4/4K3 w q - 0 1")
    await undoFromNotice(page, /castling rights KQq became q/)
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move").length === 2)
    assert.deepEqual(await gameState(page), game)

    // A megabyte of garbage: a message, and the game kept.
    await loadPgn(page, "1. e4 " + "garbage ".repeat(1 << 17))
    await page.waitForFunction(() => /too long/.test(document.getElementById("message").textContent))
    assert.match(await page.textContent("#message"), /PGN/)
    assert.deepEqual(await gameState(page), game)
    await loadPgn(page, "1. d4 d5 *")
    await page.waitForFunction(() => document.querySelector("#moves button.move")?.textContent === "d4")
    await undoFromNotice(page, /Game loaded/)
    await page.waitForFunction(() => document.querySelector("#moves button.move")?.textContent === "e4")
    assert.deepEqual(await gameState(page), game)

    if (!(await page.evaluate(() => document.getElementById("uci-log").open))) await page.click("#uci-log summary")
    await page.waitForTimeout(100)
    assert.doesNotMatch(await page.textContent("#uci-log-text"), /KQq/)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a running clock is stored as it runs: a reload gives no time back", async () => {
    const { page, problems } = await openPage()
    await page.selectOption("#time-control", "clk:60+0")
    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    await engineIdle(page)
    const seconds = async () => {
        const [m, s] = (await page.textContent("#clock-white .time")).trim().split(":")
        return Number(m) * 60 + Number(s)
    }
    const before = await seconds()
    await page.waitForTimeout(3000 * slowFactor)
    const shown = await seconds()
    await page.reload()
    await engineIdle(page)
    const after = await seconds()
    // Stored at least each second: back no further than a second before the
    // figure last shown, and never to where the wait began.
    assert.ok(after <= shown + 1, `after the reload ${after} s, shown before it ${shown} s`)
    assert.ok(after < before, `after the reload ${after} s, before the wait ${before} s`)
    assert.deepEqual(problems, [])
    await page.close()
})
