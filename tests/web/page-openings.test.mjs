// The opening of the position on view, as the page names it (#opening): a
// main line played on the board, a transposition, the last name kept out of
// book, the ECO and Opening tags of a game made here and none added to a
// loaded one, the book fetched only once a name is wanted, and a book that
// fails to load leaving the page working without names.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { analyseMoves, clickMove, waitForPlies } from "./page-helpers.mjs"

const { openPage } = helpers.pageSuite()

const NAJDORF = [["e2", "e4"], ["c7", "c5"], ["g1", "f3"], ["d7", "d6"], ["d2", "d4"], ["c5", "d4"], ["f3", "d4"], ["g8", "f6"], ["b1", "c3"], ["a7", "a6"]]
const NAJDORF_NAME = "B90 Sicilian Defense: Najdorf Variation"

const opening = (page) => page.textContent("#opening")
const waitForOpening = (page, text) =>
    page.waitForFunction((want) => document.getElementById("opening").textContent === want, text, { timeout: 10000 })
const bookFetched = (page) => page.evaluate(() => performance.getEntriesByType("resource").some((e) => e.name.includes("data/openings.json")))

async function exportedTags(page) {
    await page.evaluate(() => { document.getElementById("pgn-output").value = "" })
    await page.click("#export-pgn")
    await page.waitForFunction(() => document.getElementById("pgn-output").value !== "")
    const pgn = await page.inputValue("#pgn-output")
    return Object.fromEntries([...pgn.matchAll(/^\[(\w+) "(.*)"\]$/gm)].map((m) => [m[1], m[2]]))
}

async function loadPgn(page, text) {
    if (!(await page.locator("details.io").evaluate((d) => d.open))) await page.click("details.io summary")
    await page.evaluate((value) => { document.getElementById("pgn-input").value = value }, text)
    await page.click("#load-pgn")
}

test("the opening on view: a main line, out of book, a transposition, and the tags of the PGN", async () => {
    const { page, problems } = await openPage()
    assert.equal(await opening(page), "")
    assert.equal(await bookFetched(page), false, "the book waits until a name is wanted")

    await analyseMoves(page, NAJDORF)
    await waitForOpening(page, NAJDORF_NAME)
    assert.equal(await bookFetched(page), true)
    // Out of book: the last named position names the game.
    await clickMove(page, "a2", "a3")
    await waitForPlies(page, 11)
    assert.equal(await opening(page), NAJDORF_NAME)
    const tags = await exportedTags(page)
    assert.deepEqual([tags.ECO, tags.Opening], ["B90", "Sicilian Defense: Najdorf Variation"])
    // Back at the start nothing is named (the keys are the board's once
    // the export's text box lets go of them).
    await page.evaluate(() => document.activeElement.blur())
    await page.keyboard.press("Home")
    await waitForOpening(page, "")

    // 1. Nf3 d5 2. d4 is no line of the book: its position is named.
    await page.click("#new-game")
    await waitForOpening(page, "")
    await analyseMoves(page, [["g1", "f3"], ["d7", "d5"], ["d2", "d4"]])
    await waitForOpening(page, "D02 Queen's Pawn Game: Zukertort Variation")
    await page.keyboard.press("ArrowLeft")
    await waitForOpening(page, "A06 Zukertort Opening")

    // A loaded game is named on the board, and exported with its own tags.
    await loadPgn(page, `[White "A"]\n[Black "B"]\n\n1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6 *`)
    await waitForOpening(page, NAJDORF_NAME)
    const loaded = await exportedTags(page)
    assert.deepEqual([loaded.White, loaded.ECO, loaded.Opening], ["A", undefined, undefined])
    await page.click("#stop")
    assert.deepEqual(problems, [])
    await page.close()
})

// An init script: the page's request for the book answered with a 404.
function bookMissing() {
    const real = window.fetch
    window.fetch = (url, ...rest) => (String(url).includes("data/openings.json")
        ? Promise.resolve(new Response("not here", { status: 404 }))
        : real.call(window, url, ...rest))
}

test("a book that fails to load leaves the names out and the page working", async () => {
    const { page, problems } = await openPage(undefined, bookMissing)
    await analyseMoves(page, [["e2", "e4"]])
    await page.waitForFunction(() => /not available/.test(document.getElementById("opening").title), null, { timeout: 10000 })
    assert.equal(await opening(page), "")
    await analyseMoves(page, [["e7", "e5"]])
    await waitForPlies(page, 2)
    assert.equal(await opening(page), "")
    const tags = await exportedTags(page)
    assert.equal(tags.ECO, undefined)
    await page.click("#stop")
    assert.deepEqual(problems, [])
    await page.close()
})
