// The board editor in the browser: a position set up from an empty board
// by clicks and a drag goes on the board for analysis with the game before
// in the list; one no game can reach is refused with what is wrong and the
// editor stays open; the castling boxes and en passant squares follow the
// board; a typed FEN with a bad field is refused and one with impossible
// castling rights corrected; Cancel gives back the game, its analysis and
// its keys; on a phone's screen the editor is used by taps.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { PHONE, analyseMoves, clickMove, gameState, squareCentre, tap, waitForPlies } from "./page-helpers.mjs"

const { openPage } = helpers.pageSuite()

async function clickSquare(page, square) {
    const c = await squareCentre(page, square)
    await page.mouse.click(c.x, c.y)
}

// A palette piece chosen, then put on each square clicked.
async function put(page, spare, ...squares) {
    await page.click(`#spare-${spare}`)
    for (const square of squares) await clickSquare(page, square)
}

// A palette piece dragged onto a square.
async function dragSpare(page, spare, square) {
    const box = await page.locator(`#spare-${spare}`).boundingBox()
    const to = await squareCentre(page, square)
    const from = { x: box.x + box.width / 2, y: box.y + box.height / 2 }
    await page.mouse.move(from.x, from.y)
    await page.mouse.down()
    await page.mouse.move((from.x + to.x) / 2, (from.y + to.y) / 2, { steps: 5 })
    await page.mouse.move(to.x, to.y, { steps: 5 })
    await page.mouse.up()
}

// The pieces the board shows, by square ("e1": "wk").
const boardPieces = (page) => page.evaluate(() => Object.fromEntries(
    [...document.querySelectorAll("#board .pieces g[data-square]")].map((g) => [g.dataset.square, g.dataset.piece])))
const waitForPieces = (page, want) => page.waitForFunction((w) => {
    const shown = Object.fromEntries([...document.querySelectorAll("#board .pieces g[data-square]")].map((g) => [g.dataset.square, g.dataset.piece]))
    return JSON.stringify(Object.entries(shown).sort()) === JSON.stringify(Object.entries(w).sort())
}, want, { timeout: 10000 })

const editorFen = (page) => page.inputValue("#editor-fen")
const editorOpen = (page) => page.evaluate(() => !document.getElementById("editor-panel").hidden)
const waitForMessage = (page, text) => page.waitForFunction((t) => {
    const el = document.getElementById("message")
    return !el.hidden && el.textContent.includes(t)
}, text, { timeout: 10000 })
const arrows = (page) => page.evaluate(() => document.querySelectorAll("#board .arrows g[data-arrow]").length)
const castlingBoxes = (page) => page.evaluate(() => Object.fromEntries([..."KQkq"].map((l) => {
    const box = document.getElementById(`editor-castle-${l}`)
    return [l, `${box.disabled ? "disabled" : "enabled"} ${box.checked ? "checked" : "unchecked"}`]
})))

async function typeFen(page, fen) {
    await page.click("#editor-fen")
    await page.fill("#editor-fen", fen)
    await page.keyboard.press("Enter")
}

test("a position set up by clicks from an empty board goes on the board for analysis, the game before into the list", async () => {
    const { page, problems } = await openPage()
    // A game in play, one move each.
    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    const before = await gameState(page)

    await page.click("#editor")
    assert.equal(await editorOpen(page), true)
    assert.equal(await editorFen(page), before.fen, "the editor starts from the position on view")
    // The board takes no moves while the editor has it: with no piece
    // chosen, a click asks for one.
    await clickMove(page, "d2", "d4")
    await waitForMessage(page, "Choose a piece or the eraser")
    assert.equal(await editorFen(page), before.fen)

    await page.click("#editor-clear")
    assert.equal(await editorFen(page), "8/8/8/8/8/8/8/8 w - - 0 1")
    await waitForPieces(page, {})
    await put(page, "wK", "e1")
    assert.equal(await page.getAttribute("#spare-wK", "aria-pressed"), "true")
    await put(page, "wR", "h1")
    await put(page, "bK", "g8")
    await dragSpare(page, "wP", "e2")
    assert.equal(await page.getAttribute("#spare-wP", "aria-pressed"), "true", "the piece dragged is the one chosen")
    assert.equal(await page.getAttribute("#spare-wR", "aria-pressed"), "false")
    // A piece put in the wrong place and erased.
    await put(page, "bP", "a5")
    await put(page, "erase", "a5")
    await waitForPieces(page, { e1: "wk", h1: "wr", g8: "bk", e2: "wp" })
    assert.equal(await editorFen(page), "6k1/8/8/8/8/8/4P3/4K2R w - - 0 1")
    await page.check("#editor-castle-K")
    await page.selectOption("#editor-turn", "b")
    const setUp = "6k1/8/8/8/8/8/4P3/4K2R b K - 0 1"
    assert.equal(await editorFen(page), setUp)
    assert.deepEqual(await gameState(page), before, "the game is untouched meanwhile")

    await page.click("#editor-done")
    await page.waitForFunction((fen) => document.getElementById("fen").textContent === fen, setUp)
    assert.equal(await editorOpen(page), false)
    assert.equal(await page.getAttribute("#mode-analyse", "aria-pressed"), "true")
    await waitForMessage(page, "Position set up. The game before is in the list of games.")
    await page.waitForFunction(() => document.querySelectorAll("#games .game-entry").length === 1)
    await waitForPieces(page, { e1: "wk", h1: "wr", g8: "bk", e2: "wp" })
    // The new position is analysed, and moves are the board's again.
    await page.waitForFunction(() => document.querySelectorAll("#board .arrows g[data-arrow]").length > 0, null, { timeout: 30000 })
    await clickMove(page, "g8", "g7")
    await waitForPlies(page, 1)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a position no game can reach is refused with what is wrong, and the editor stays open with it; Cancel gives the game back", async () => {
    const { page, problems } = await openPage()
    await analyseMoves(page, [["e2", "e4"], ["e7", "e5"]])
    await page.waitForFunction(() => document.querySelectorAll("#board .arrows g[data-arrow]").length > 0, null, { timeout: 30000 })
    const before = await gameState(page)

    await page.click("#editor")
    await page.waitForFunction(() => document.querySelectorAll("#board .arrows g[data-arrow]").length === 0)
    // Two white kings, by clicks.
    await put(page, "wK", "d4")
    const refused = [
        [null, "each side needs exactly one king (one white king and one black king): White has 2, Black has 1"],
        ["4P1k1/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on the first or last rank"],
        ["6k1/8/8/8/8/8/8/4K1R1 w - - 0 1", "the side not to move is in check"],
        ["rnbqkbnr/pppppppp/8/8/3q4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Black has more pieces than promotions could give"],
    ]
    for (const [fen, reason] of refused) {
        if (fen) await typeFen(page, fen)
        const shown = await editorFen(page)
        await page.click("#editor-done")
        await waitForMessage(page, `No game can reach this position: ${reason}.`)
        assert.equal(await page.getAttribute("#message", "data-kind"), "error")
        assert.equal(await editorOpen(page), true, reason)
        assert.equal(await editorFen(page), shown, "the editor keeps its position")
        assert.deepEqual(await gameState(page), before, "the game on the board is kept")
    }
    // The page's keys wait while the editor is open, and so do its arrows.
    await page.evaluate(() => document.activeElement.blur())
    await page.keyboard.press("ArrowLeft")
    await page.keyboard.press("Home")
    await page.waitForTimeout(300)
    assert.deepEqual(await gameState(page), before)
    assert.equal(await arrows(page), 0)
    assert.equal(await page.evaluate(() => document.querySelector(".side .modes").inert), true, "the modes are out of reach")

    await page.click("#editor-cancel")
    assert.equal(await editorOpen(page), false)
    assert.deepEqual(await gameState(page), before)
    await waitForPieces(page, {
        a1: "wr", b1: "wn", c1: "wb", d1: "wq", e1: "wk", f1: "wb", g1: "wn", h1: "wr",
        a2: "wp", b2: "wp", c2: "wp", d2: "wp", e4: "wp", f2: "wp", g2: "wp", h2: "wp",
        a8: "br", b8: "bn", c8: "bb", d8: "bq", e8: "bk", f8: "bb", g8: "bn", h8: "br",
        a7: "bp", b7: "bp", c7: "bp", d7: "bp", e5: "bp", f7: "bp", g7: "bp", h7: "bp",
    })
    // The analysis, the keys and the board's moves are back.
    await page.waitForFunction(() => document.querySelectorAll("#board .arrows g[data-arrow]").length > 0, null, { timeout: 30000 })
    assert.equal(await page.evaluate(() => document.querySelector(".side .modes").inert), false)
    await page.evaluate(() => document.activeElement.blur())
    await page.keyboard.press("ArrowLeft")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.dataset.uci === "e2e4")
    await clickMove(page, "g8", "f6")
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move").length === 3)
    assert.deepEqual(problems, [])
    await page.close()
})

test("castling boxes are offered where king and rook stand at home, en passant squares where a pawn can take", async () => {
    const { page, problems } = await openPage()
    await page.click("#editor")
    assert.deepEqual(await castlingBoxes(page), { K: "enabled checked", Q: "enabled checked", k: "enabled checked", q: "enabled checked" })
    await put(page, "erase", "h1")
    assert.deepEqual(await castlingBoxes(page), { K: "disabled unchecked", Q: "enabled checked", k: "enabled checked", q: "enabled checked" })
    await put(page, "erase", "e8")
    assert.deepEqual(await castlingBoxes(page), { K: "disabled unchecked", Q: "enabled checked", k: "disabled unchecked", q: "disabled unchecked" })
    // The rook back: its right is offered, not taken.
    await put(page, "wR", "h1")
    await put(page, "bK", "e8")
    assert.deepEqual(await castlingBoxes(page), { K: "enabled unchecked", Q: "enabled checked", k: "enabled unchecked", q: "enabled unchecked" })
    await page.uncheck("#editor-castle-Q")
    await page.check("#editor-castle-k")
    assert.equal((await editorFen(page)).split(" ")[2], "k")
    await page.click("#editor-clear")
    assert.deepEqual(await castlingBoxes(page), { K: "disabled unchecked", Q: "disabled unchecked", k: "disabled unchecked", q: "disabled unchecked" })
    await page.click("#editor-start")
    assert.deepEqual(await castlingBoxes(page), { K: "enabled checked", Q: "enabled checked", k: "enabled checked", q: "enabled checked" })

    // Black to move after e4: a black pawn beside it gives e3.
    const epSquares = () => page.$$eval("#editor-ep option", (options) => options.map((o) => o.value))
    await typeFen(page, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")
    assert.deepEqual(await epSquares(), ["-"])
    await put(page, "bP", "d4")
    assert.deepEqual(await epSquares(), ["-", "e3"])
    await page.selectOption("#editor-ep", "e3")
    assert.equal(await editorFen(page), "rnbqkbnr/pppppppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1")
    // White to move: no square makes sense.
    await page.selectOption("#editor-turn", "w")
    assert.deepEqual(await epSquares(), ["-"])
    assert.equal(await editorFen(page), "rnbqkbnr/pppppppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1")
    await page.click("#editor-cancel")
    assert.deepEqual(problems, [])
    await page.close()
})

test("a typed FEN with a bad field is refused and the editor's position kept; impossible castling rights are dropped with a notice", async () => {
    const { page, problems } = await openPage()
    await page.click("#editor")
    await page.click("#editor-clear")
    await put(page, "wK", "c3")
    const kept = "8/8/8/8/8/2K5/8/8 w - - 0 1"
    for (const [fen, reason] of [
        ["8/8/8 w - - 0 1", "the board part is not 8 ranks of 8 squares"],
        ["4k3/8/8/8/8/8/8/4K3 x - - 0 1", "the side to move is neither w nor b"],
        ["4k3/8/8/8/8/8/8/4K3 w - e9 0 1", "the en passant field is not a square"],
    ]) {
        await typeFen(page, fen)
        await waitForMessage(page, `Invalid FEN: ${reason}. The editor keeps its position.`)
        assert.equal(await page.getAttribute("#editor-fen", "aria-invalid"), "true")
        assert.equal(await page.inputValue("#editor-fen"), fen, "the text stays to be mended")
        await waitForPieces(page, { c3: "wk" })
        assert.equal(await editorOpen(page), true)
    }
    await typeFen(page, "4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1")
    await waitForMessage(page, "FEN read; castling rights KQkq became Q: a right needs its king and rook at home.")
    assert.equal(await editorFen(page), "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1")
    assert.equal(await page.getAttribute("#editor-fen", "aria-invalid"), null)
    await waitForPieces(page, { e8: "bk", e1: "wk", a1: "wr" })
    assert.deepEqual(await castlingBoxes(page), { K: "disabled unchecked", Q: "enabled checked", k: "disabled unchecked", q: "disabled unchecked" })
    assert.notEqual(await editorFen(page), kept)
    await page.click("#editor-done")
    await page.waitForFunction(() => document.getElementById("fen").textContent === "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1")
    assert.deepEqual(problems, [])
    await page.close()
})

test("on a phone's screen the editor is used by taps", async () => {
    const { page, problems } = await openPage(PHONE)
    await tap(page, "#editor", PHONE.touch)
    await tap(page, "#editor-clear", PHONE.touch)
    for (const [spare, square] of [["wK", "g1"], ["bK", "g8"], ["wQ", "d1"]]) {
        await tap(page, `#spare-${spare}`, PHONE.touch)
        await tap(page, `#board rect.square[data-square="${square}"]`, PHONE.touch)
    }
    assert.equal(await editorFen(page), "6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1")
    // The palette and the page fit the screen's width.
    const right = await page.evaluate(() => document.getElementById("spare-erase").getBoundingClientRect().right)
    assert.ok(right <= PHONE.width, `the eraser ends at ${right}`)
    const wide = await page.evaluate(() => document.documentElement.scrollWidth)
    assert.ok(wide <= PHONE.width, `the page is ${wide} px wide`)
    await page.screenshot({ path: `${helpers.shots}/${process.env.PAGE_BROWSER === "firefox" ? "firefox-" : ""}editor-phone.png`, fullPage: true })
    await tap(page, "#editor-done", PHONE.touch)
    await page.waitForFunction(() => document.getElementById("fen").textContent === "6k1/8/8/8/8/8/8/3Q2K1 w - - 0 1")
    assert.deepEqual(problems, [])
    await page.close()
})
