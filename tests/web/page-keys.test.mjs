// The page at the keyboard and in the ear, in the browser against the wasm
// engine: moves typed into the move box (SAN, coordinates, castling,
// promotion; an ambiguous and an illegal move refused with the reason), the
// shortcuts and their help panel, and the sounds, held back until the
// user's first press and switched off by their checkbox.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { gameState, loadFen, waitForPlies } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite

// White castles either way; knights on b3 and f3 both reach d2; the pawn
// on a7 promotes.
const OPEN = "1n2k2r/P4ppp/8/3p4/4P3/1N3N2/8/R3K2R w KQk - 0 1"

async function typeMove(page, text) {
    await page.click("#move-input")
    await page.fill("#move-input", text)
    await page.keyboard.press("Enter")
}

const counts = (page) => page.evaluate(() => {
    const el = document.getElementById("sound")
    return { played: Number(el.dataset.played), held: Number(el.dataset.held) }
})

test("moves typed into the move box are played; a move that is not one is refused with the reason; shortcuts and their help", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    const typed = [["e4", "e2e4"], ["e7e5", "e7e5"], ["Nf3", "g1f3"], ["b8c6", "b8c6"], ["Bc4+", "f1c4"], ["Nf6", "g8f6"], ["0-0", "e1g1"]]
    for (const [i, [text, uci]] of typed.entries()) {
        await typeMove(page, text)
        await waitForPlies(page, i + 1)
        assert.equal((await gameState(page)).moves[i], uci, text)
        assert.equal(await page.inputValue("#move-input"), "", `${text}: the box is emptied`)
    }
    // Typing moves is the user's press: their sounds are played.
    assert.ok((await counts(page)).played >= typed.length, JSON.stringify(await counts(page)))

    // A key typed into the box stays there: "f" flips nothing.
    await page.click("#move-input")
    await page.fill("#move-input", "")
    await page.keyboard.press("f")
    assert.equal(await page.inputValue("#move-input"), "f")
    assert.equal(await page.evaluate(() => document.body.dataset.orientation), "w")

    await loadFen(page, OPEN)
    await page.waitForFunction((fen) => document.getElementById("fen").textContent === fen, OPEN)
    for (const [text, why] of [["Nd2", "Nbd2 or Nfd2?"], ["Rb2", "No rook can reach b2"], ["Qz9", "not a move"]]) {
        await typeMove(page, text)
        await page.waitForFunction((w) => document.getElementById("message").textContent.includes(w), why)
        assert.equal(await page.inputValue("#move-input"), text, "the refused text stays to be mended")
        assert.equal(await page.getAttribute("#move-input", "aria-invalid"), "true")
        assert.equal((await gameState(page)).fen, OPEN, `${text} plays nothing`)
    }
    await typeMove(page, "O-O-O")
    await waitForPlies(page, 1)
    await page.click("#fen")
    await page.keyboard.press("ArrowLeft")
    await page.waitForFunction((fen) => document.getElementById("fen").textContent === fen, OPEN)
    await typeMove(page, "a7a8q")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.textContent === "a8=Q")
    assert.deepEqual((await gameState(page)).moves, ["e1c1", "a7a8q"])
    assert.ok((await gameState(page)).fen.startsWith("Qn2k2r/5ppp/"), (await gameState(page)).fen)

    // The shortcuts: from the page, not from a text box.
    await page.click("#fen")
    await page.keyboard.press("f")
    await page.waitForFunction(() => document.body.dataset.orientation === "b")
    await page.keyboard.press("m")
    assert.equal(await page.evaluate(() => document.activeElement.id), "move-input")
    assert.equal(await page.inputValue("#move-input"), "", "the m went to the shortcut, not into the box")
    await page.click("#fen")
    assert.equal(await page.evaluate(() => document.getElementById("help").open), false)
    await page.keyboard.press("?")
    await page.waitForFunction(() => document.getElementById("help").open)
    assert.match(await page.textContent("#help-list"), /Flip the board/)
    // Keys go to the panel while it is open: no flip behind it.
    await page.keyboard.press("f")
    assert.equal(await page.evaluate(() => document.body.dataset.orientation), "b")
    await page.keyboard.press("Escape")
    await page.waitForFunction(() => !document.getElementById("help").open)

    // More and fewer lines; Space stops the analysis and starts it again.
    await page.keyboard.press("+")
    assert.equal(await page.inputValue("#multipv"), "2")
    await page.waitForFunction(() => document.querySelectorAll("#lines .line").length === 2)
    await page.keyboard.press("-")
    assert.equal(await page.inputValue("#multipv"), "1")
    await page.waitForSelector('#engine-state[data-state="thinking"]')
    await page.keyboard.press(" ")
    await page.waitForFunction(() => document.getElementById("bestmove").textContent.startsWith("Best move"))
    await page.waitForSelector('#engine-state[data-state="ready"]')
    await page.keyboard.press(" ")
    await page.waitForSelector('#engine-state[data-state="thinking"]')

    // n and p: the positions before the next and the previous marked move
    // of a review, the first again after the last.
    if (!(await page.locator("details.io").evaluate((d) => d.open))) await page.click("details.io summary")
    await page.evaluate(() => { document.getElementById("pgn-input").value = "1. e4 e5 2. Nf3 Qh4 3. Nxh4 d5 4. Qg4 Bxg4 *" })
    await page.click("#load-pgn")
    await page.waitForFunction(() => document.querySelectorAll("#moves li.row button.move[data-node]").length === 8)
    await page.selectOption("#review-strength", "quick")
    const beforeReview = await counts(page)
    await page.click("#review")
    await page.waitForFunction(() => document.getElementById("review-progress").dataset.state === "done", undefined, { timeout: 120000 })
    // The review writes its lines into the tree without a sound.
    assert.equal((await counts(page)).played, beforeReview.played, "no sound during a review")
    const marked = await page.evaluate(() => [...document.querySelectorAll("#moves li.row button.move[data-mark]")].map((b) => Number(b.dataset.ply)))
    // Both queens left en prise are marked, so that the next and the
    // previous mark are not the same.
    assert.ok(marked.includes(4) && marked.includes(7), `Qh4 and Qg4 are marked: ${marked}`)
    const viewed = () => page.evaluate(() => Number(document.querySelector("#moves button.move.current")?.dataset.ply ?? 0))
    await page.click("#fen")
    await page.keyboard.press("End")
    await page.keyboard.press("p")
    await page.waitForFunction((ply) => Number(document.querySelector("#moves button.move.current")?.dataset.ply ?? 0) === ply, Math.max(...marked) - 1)
    await page.keyboard.press("n")
    await page.waitForFunction((ply) => Number(document.querySelector("#moves button.move.current")?.dataset.ply ?? 0) === ply, Math.min(...marked) - 1)
    assert.equal(await viewed(), Math.min(...marked) - 1)
    assert.deepEqual(problems, [])
    await page.close()
})

test("sounds wait for the user's first press, and stop with their switch (kept across a reload)", async () => {
    const { page, problems } = await openPage()
    const before = await counts(page)
    assert.deepEqual(before, { played: 0, held: 0 })
    assert.equal(await page.isChecked("#sound"), true, "on by default")
    // Engine against engine, set without a press of the user's.
    await page.evaluate(() => {
        for (const [id, value] of [["time-control", "mt:100"], ["colour", "none"]]) {
            const select = document.getElementById(id)
            select.value = value
            select.dispatchEvent(new Event("change"))
        }
    })
    await waitForPlies(page, 2)
    await page.waitForFunction(() => Number(document.getElementById("sound").dataset.held) >= 2)
    assert.equal((await counts(page)).played, 0)

    await page.mouse.click(5, 5)
    await page.waitForFunction(() => Number(document.getElementById("sound").dataset.played) >= 1)

    await page.click("#sound")
    const off = await counts(page)
    const plies = (await gameState(page)).moves.length
    await waitForPlies(page, plies + 2)
    assert.deepEqual(await counts(page), off, "no sound, none held, with the switch off")

    // The page shows its settings as its module starts, before the load
    // event that reload waits for.
    await page.reload()
    assert.equal(await page.isChecked("#sound"), false)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a clock that falls under ten seconds on the user's turn sounds once", async () => {
    // The user (White) to move on a one-minute clock with 16 s left.
    const stored = {
        version: 1, savedAt: 0, settings: { colour: "w", timeControl: "clk:60+0", mode: "play" },
        game: { startFen: helpers.START, moves: [], headers: {}, result: null, ply: 0 },
        clocks: { w: 16000, b: 60000, running: true },
    }
    const { page, problems } = await openPage(undefined, helpers.seedStorage, ["chess-engine-page", JSON.stringify(stored)])
    // The user's first press lets the page make sounds.
    await page.mouse.click(5, 5)
    const clock = () => page.textContent("#clock-white .time")
    assert.match((await clock()).trim(), /^0:1\d/, "above ten seconds at first")
    assert.equal(await page.getAttribute("#sound", "data-last"), null, "no sound yet")
    const under = (text) => page.waitForFunction((t) => document.querySelector("#clock-white .time").textContent.trim().startsWith(t), text, { timeout: 20000 })
    await under("0:09")
    await page.waitForFunction(() => document.getElementById("sound").dataset.last === "low", null, { timeout: 5000 })
    assert.deepEqual(await counts(page), { played: 1, held: 0 })
    // Lower still, it does not sound again.
    await under("0:07")
    assert.deepEqual(await counts(page), { played: 1, held: 0 })
    assert.equal(await page.getAttribute("#sound", "data-last"), "low")
    assert.deepEqual(problems, [])
    await page.close()
})
