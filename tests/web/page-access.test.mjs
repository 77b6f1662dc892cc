// The board at the keyboard and for a screen reader, in the browser against
// the wasm engine: a game played with the keyboard alone (Tab onto the
// board, arrow keys from square to square, Enter to pick up and put down,
// Escape to put back), the squares' names, the words of the live region
// after each move (the engine's reply too), the engine's state and the
// result; the arrow keys on the squares while one has the focus and through
// the game otherwise; a promotion chosen in the dialog by keyboard, and
// closed dialogs out of the accessibility tree.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { gameState, loadFen, waitForPlies } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite

// The square with the focus, and its name.
const focused = (page) => page.evaluate(() => {
    const el = document.activeElement
    return { square: el.dataset.cell ?? null, role: el.getAttribute("role"), name: el.getAttribute("aria-label") }
})

// The live region's lines, oldest first.
const heard = (page) => page.evaluate(() => [...document.querySelectorAll("#announce p")].map((p) => p.textContent))

async function waitHeard(page, text) {
    try {
        await page.waitForFunction((t) => [...document.querySelectorAll("#announce p")].some((p) => p.textContent === t), text, { timeout: 30000 })
    } catch {
        assert.fail(`"${text}" not heard; heard: ${JSON.stringify(await heard(page))}`)
    }
}

// Presses `key` `times` times.
async function press(page, key, times = 1) {
    for (let i = 0; i < times; i++) await page.keyboard.press(key)
}

// The board's squares as a screen reader finds them, and whether a dialog
// is in the accessibility tree.
const boardTree = (page) => page.evaluate(() => {
    const grid = document.querySelector('#board [role="grid"]')
    const svg = document.querySelector("#board svg.cm-chessboard")
    const dialog = document.querySelector("#board .promotion-dialog-group")
    const help = document.getElementById("help")
    return {
        grid: grid?.getAttribute("aria-label"),
        rows: grid?.querySelectorAll('[role="row"]').length,
        cells: grid?.querySelectorAll('[role="row"] > [role="gridcell"]').length,
        tabStops: grid?.querySelectorAll('[tabindex="0"]').length,
        pointer: grid && getComputedStyle(grid).pointerEvents,
        svgHidden: svg.getAttribute("aria-hidden"),
        dialogHidden: dialog.getAttribute("aria-hidden"),
        dialogShown: getComputedStyle(dialog).display !== "none",
        helpShown: help.open || getComputedStyle(help).display !== "none",
    }
})

// The cells lie exactly over the board's squares.
const cellsOverSquares = (page) => page.evaluate(() => {
    const off = []
    for (const cell of document.querySelectorAll("#board [data-cell]")) {
        const a = cell.getBoundingClientRect()
        const b = document.querySelector(`#board rect.square[data-square="${cell.dataset.cell}"]`).getBoundingClientRect()
        if (Math.max(Math.abs(a.x - b.x), Math.abs(a.y - b.y), Math.abs(a.width - b.width), Math.abs(a.height - b.height)) > 1) off.push(cell.dataset.cell)
    }
    return off
})

// A pawn that promotes with check (not mate: h7 is free), and Rb1-b8 mate.
const PROMOTES = "6k1/P4pp1/8/8/8/8/8/1R4K1 w - - 0 1"
const MATES = "6k1/5ppp/8/8/8/8/8/1R4K1 w - - 0 1"

const viewedPly = (page) => page.evaluate(() => Number(document.querySelector("#moves button.move.current")?.dataset.ply ?? 0))

test("a game against the engine with the keyboard alone: squares named, moves and the engine's state heard, arrows on the squares", async () => {
    const { page, problems } = await openPage()
    await waitHeard(page, "Engine ready")
    // At full strength the engine takes its whole second a move, long
    // enough for its thinking to be heard.
    await page.selectOption("#level", "max")
    assert.deepEqual(await boardTree(page), {
        grid: "Chess board", rows: 8, cells: 64, tabStops: 1, pointer: "none",
        svgHidden: "true", dialogHidden: "true", dialogShown: false, helpShown: false,
    })
    assert.deepEqual(await cellsOverSquares(page), [])

    // One Tab stop for the board: the first control of the page.
    await page.evaluate(() => document.activeElement?.blur())
    await press(page, "Tab")
    assert.deepEqual(await focused(page), { square: "a1", role: "gridcell", name: "a1, white rook" })
    const walk = [
        ["ArrowRight", 4, "e1, white king"],
        ["ArrowUp", 1, "e2, white pawn"],
        ["ArrowUp", 5, "e7, black pawn"],
        ["ArrowUp", 3, "e8, black king"],
        ["ArrowLeft", 1, "d8, black queen"],
        ["End", 1, "h8, black rook"],
        ["Home", 1, "a8, black rook"],
        ["ArrowLeft", 1, "a8, black rook"],
        ["ArrowDown", 4, "a4, empty"],
    ]
    for (const [key, times, name] of walk) {
        await press(page, key, times)
        assert.equal((await focused(page)).name, name, `${key} x${times}`)
    }
    assert.equal(await viewedPly(page), 0, "the arrows moved on the squares, not through the game")

    // A target that is no move is refused and the piece stays in hand;
    // Escape puts it back.
    await press(page, "ArrowRight", 6) // g4
    await press(page, "ArrowDown", 3) // g1
    await press(page, "Enter")
    await waitHeard(page, "picked up white knight on g1, to f3 or h3")
    assert.equal((await focused(page)).name, "g1, white knight, picked up")
    await press(page, "ArrowUp", 3) // g4
    await press(page, "Enter")
    await page.waitForFunction(() => document.getElementById("message").textContent === "Not a legal move: g1-g4")
    await press(page, "Escape")
    await waitHeard(page, "white knight put back on g1")
    await press(page, "ArrowDown", 3)
    assert.equal((await focused(page)).name, "g1, white knight")

    // 1. e4 by keyboard (the knight picked up first, then the pawn in its
    // stead); the engine's reply is heard too.
    await press(page, "Enter")
    await press(page, "ArrowLeft", 2) // e1
    await press(page, "ArrowUp") // e2
    await press(page, " ")
    await waitHeard(page, "picked up white pawn on e2, to e3 or e4")
    assert.equal(await page.getAttribute('#board [data-cell="g1"]', "aria-label"), "g1, white knight")
    assert.equal((await focused(page)).name, "e2, white pawn, picked up")
    await press(page, "ArrowUp", 2)
    await press(page, "Enter")
    await waitForPlies(page, 1)
    await waitHeard(page, "White: pawn e4")
    await waitHeard(page, "Thinking…")
    await waitForPlies(page, 2)
    const [, reply] = (await gameState(page)).moves
    const { moveWords } = await import("../../web/page/speech.mjs")
    await waitHeard(page, moveWords({ san: (await gameState(page)).sans[1], color: "b" }))
    assert.equal((await focused(page)).name, "e4, white pawn")
    await page.waitForFunction((sq) => document.querySelector(`#board [data-cell="${sq}"]`).getAttribute("aria-label").endsWith("last move"), reply.slice(2, 4))

    // Away from the board the arrows step through the game again.
    await page.evaluate(() => document.getElementById("new-game").focus())
    // Each step is spoken: the move now on view, or the start.
    const lastHeard = async () => (await heard(page)).at(-1)
    await press(page, "ArrowLeft")
    await page.waitForFunction(() => Number(document.querySelector("#moves button.move.current")?.dataset.ply ?? 0) === 1)
    assert.equal(await lastHeard(), "White: pawn e4")
    await press(page, "Home")
    assert.equal(await viewedPly(page), 0)
    assert.equal(await lastHeard(), "Start of the game")
    await press(page, "ArrowRight", 2)
    await page.waitForFunction(() => Number(document.querySelector("#moves button.move.current")?.dataset.ply ?? 0) === 2)
    assert.equal(await lastHeard(), moveWords({ san: (await gameState(page)).sans[1], color: "b" }))

    // Back on the board by Shift+Tab, at the square left; f flips the board
    // and the focus stays on its square, the arrows following the screen.
    await page.keyboard.down("Shift")
    await press(page, "Tab")
    await page.keyboard.up("Shift")
    assert.equal((await focused(page)).square, "e4")
    await press(page, "f")
    await page.waitForFunction(() => document.body.dataset.orientation === "b")
    await page.waitForFunction(() => document.activeElement.dataset.cell === "e4" && document.querySelector("#board [data-cell]").dataset.cell === "h1")
    assert.deepEqual(await cellsOverSquares(page), [])
    // Seen from Black, up the screen is down the board and left is to the
    // h-file; Left on a square steps nowhere through the game.
    const flipped = [["ArrowUp", "e3, empty"], ["ArrowLeft", "f3, empty"], ["ArrowRight", "e3, empty"], ["ArrowRight", "d3, empty"], ["ArrowDown", "d4, empty"]]
    for (const [key, name] of flipped) {
        await press(page, key)
        assert.equal((await focused(page)).name, name, key)
        assert.equal(await viewedPly(page), 2, `${key} on a square`)
    }
    assert.deepEqual(problems, [])
    await page.close()
})

test("analysis by keyboard: a promotion chosen in the dialog, the dialog out of the tree once closed, a mate and the result heard", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    // White's pawn on a7 promotes with check.
    await loadFen(page, PROMOTES)
    await page.waitForFunction((fen) => document.getElementById("fen").textContent === fen, PROMOTES)
    await page.evaluate(() => document.querySelector('#board [tabindex="0"]').focus())
    assert.equal((await focused(page)).square, "a1")
    await press(page, "ArrowUp", 6)
    assert.equal((await focused(page)).name, "a7, white pawn")
    await press(page, "Enter")
    await waitHeard(page, "picked up white pawn on a7, to a8")
    await press(page, "ArrowUp")
    await press(page, "Enter")
    // The dialog opens with the focus on its first piece: Down goes to the
    // rook, Enter takes it.
    await page.waitForFunction(() => document.activeElement.dataset.piece === "wq")
    const open = await boardTree(page)
    assert.equal(open.dialogShown, true)
    assert.equal(open.dialogHidden, null)
    assert.equal(open.svgHidden, null)
    assert.equal(await page.evaluate(() => document.querySelector("#board .board-cells").inert), true, "the squares wait while the dialog is open")
    await press(page, "ArrowDown")
    await page.waitForFunction(() => document.activeElement.dataset.piece === "wr")
    await press(page, "Enter")
    await waitForPlies(page, 1)
    assert.deepEqual((await gameState(page)).moves, ["a7a8r"])
    await waitHeard(page, "White: pawn a8, promotes to rook, check")
    const closed = await boardTree(page)
    assert.deepEqual([closed.dialogShown, closed.dialogHidden, closed.svgHidden], [false, "true", "true"])
    assert.equal((await focused(page)).name, "a8, white rook, last move", "the focus is back on the square")
    await waitHeard(page, "Thinking…")

    // Escape in the dialog takes the promotion back: nothing is played.
    await loadFen(page, PROMOTES)
    await page.waitForFunction((fen) => document.getElementById("fen").textContent === fen, PROMOTES)
    await page.evaluate(() => document.querySelector('#board [data-cell="a7"]').focus())
    await press(page, "Enter")
    await press(page, "ArrowUp")
    await press(page, "Enter")
    await page.waitForFunction(() => document.activeElement.dataset.piece === "wq")
    await press(page, "Escape")
    await page.waitForFunction(() => getComputedStyle(document.querySelector("#board .promotion-dialog-group")).display === "none")
    assert.equal((await gameState(page)).moves.length, 0)
    assert.equal((await focused(page)).square, "a8")

    // A piece held from the keyboard is put down when the mouse takes over.
    await press(page, "ArrowRight")
    await press(page, "ArrowDown", 7)
    await press(page, "Enter")
    await waitHeard(page, "picked up white rook on b1, 12 squares to go to")
    await helpers.clickMove(page, "g1", "h2")
    await waitForPlies(page, 1)
    assert.equal(await page.getAttribute('#board [data-cell="b1"]', "aria-label"), "b1, white rook")
    assert.equal(await page.evaluate(() => document.querySelectorAll("#board [data-picked]").length), 0)
    assert.deepEqual((await gameState(page)).moves, ["g1h2"])

    // Rb8 mates: the move and the result are heard.
    await loadFen(page, MATES)
    await page.waitForFunction((fen) => document.getElementById("fen").textContent === fen, MATES)
    await page.evaluate(() => document.querySelector('#board [data-cell="a8"]').focus())
    await press(page, "ArrowRight")
    await press(page, "ArrowDown", 7)
    assert.equal((await focused(page)).name, "b1, white rook")
    await press(page, "Enter")
    await press(page, "ArrowUp", 7)
    await press(page, "Enter")
    await waitForPlies(page, 1)
    await waitHeard(page, "White: rook b8, checkmate")
    await waitHeard(page, "Game over: White wins. Black is checkmated.")
    const lines = await heard(page)
    assert.ok(lines.indexOf("White: rook b8, checkmate") < lines.indexOf("Game over: White wins. Black is checkmated."), JSON.stringify(lines))

    // The help panel is out of the tree until opened, and again once closed.
    await press(page, "?")
    await page.waitForFunction(() => document.getElementById("help").open)
    await press(page, "Escape")
    await page.waitForFunction(() => !document.getElementById("help").open)
    assert.equal((await boardTree(page)).helpShown, false)
    assert.deepEqual(problems, [])
    await page.close()
})
