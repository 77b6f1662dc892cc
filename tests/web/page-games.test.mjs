// Every game kept, in the page against the real engine: the list of kept
// games across a reload (a game put aside, a finished one, one opened,
// deleted and brought back, all exported), a PGN of many games, every tag
// of a real PGN back out, and the user's own comments and NAGs.
import { test } from "node:test"
import assert from "node:assert/strict"
import { pageBrowser } from "./harness.mjs"
import * as helpers from "./page-helpers.mjs"
import { analyseMoves, clickMove, engineIdle, gameState, loadFen, waitForPlies } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite

async function loadPgn(page, text) {
    if (!(await page.locator("details.io").evaluate((d) => d.open))) await page.click("details.io summary")
    await page.evaluate((value) => { document.getElementById("pgn-input").value = value }, text)
    await page.click("#load-pgn")
}

const entries = (page) => page.$$eval("#games .game-entry", (els) => els.map((e) => ({ id: e.dataset.game, text: e.querySelector(".what").textContent })))
const waitForEntries = (page, n) => page.waitForFunction((count) => document.querySelectorAll("#games .game-entry").length === count, n)

async function exportedPgn(page, button) {
    await page.evaluate(() => { document.getElementById("pgn-output").value = "" })
    await page.click(button)
    await page.waitForFunction(() => document.getElementById("pgn-output").value !== "")
    return page.inputValue("#pgn-output")
}

test("kept games: put aside, finished, across a reload; opened, deleted with an Undo, all exported", async () => {
    const { page, problems } = await openPage()
    await clickMove(page, "e2", "e4")
    await waitForPlies(page, 2)
    await engineIdle(page)
    await page.click("#new-game")
    await waitForEntries(page, 1)
    assert.match((await entries(page))[0].text, /^You – Engine .* · \* · 1 move · /)
    // After a move of the new game the one put aside is still kept.
    await loadFen(page, "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1")
    await clickMove(page, "a1", "a8")
    await page.waitForSelector("#result:not([hidden])")
    // A finished game is kept as it ends, and once: its entry is updated.
    await waitForEntries(page, 2)
    const finished = (await entries(page))[0]
    assert.match(finished.text, / · 1-0 · 1 move · /)

    await page.reload()
    await engineIdle(page)
    await waitForEntries(page, 2)
    assert.deepEqual((await gameState(page)).moves, ["a1a8"], "the board's game came back too")
    // The game put aside back on the board, in play: the finished one stays
    // kept and is not copied.
    const aside = (await entries(page))[1]
    await page.click(`#games .game-entry[data-game="${aside.id}"] button.open-game`)
    await waitForPlies(page, 2)
    assert.equal((await gameState(page)).moves[0], "e2e4")
    assert.equal(await page.getAttribute("#mode-play", "aria-pressed"), "true")
    await waitForEntries(page, 2)

    await page.click(`#games .game-entry[data-game="${finished.id}"] button.delete-game`)
    await waitForEntries(page, 1)
    await page.click("#message-undo")
    await waitForEntries(page, 2)
    const all = await exportedPgn(page, "#export-games")
    assert.equal(all.match(/^\[Event /gm).length, 2, all)
    assert.match(all, /1\. Ra8# 1-0/)
    assert.deepEqual(problems, [])
    await page.close()
})

const TAGGED = `[Event "Club championship"]
[Site "Leeds"]
[Date "2023.11.04"]
[Round "5.2"]
[White "Ada, A."]
[Black "Bel, B."]
[Result "1-0"]
[WhiteElo "2011"]
[BlackElo "1987"]
[ECO "C54"]
[Opening "Italian Game"]
[Annotator "Coach"]
[TimeControl "5400+30"]
[Termination "normal"]

1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. c3 1-0`

test("a PGN of many games: the first on the board, the others kept, a bad one named; every tag comes back out", async () => {
    const { page, problems } = await openPage()
    // Three games back to back, the second with a move no board has.
    const bad = '[Event "Second"]\n[White "C"]\n[Black "D"]\n\n1. e4 e5 2. Qxq7 Nc6 *'
    const third = '[Event "Third"]\n[White "E"]\n[Black "F"]\n\n1. d4 d5 *'
    await loadPgn(page, `${TAGGED}\n${bad}\n${third}\n`)
    await page.waitForFunction(() => /2 of 3 games loaded/.test(document.getElementById("message").textContent))
    const notice = await page.textContent("#message")
    assert.match(notice, /game 2: 2\. Qxq7/, notice)
    // The game on the board is kept too: it has ended.
    await waitForEntries(page, 2)
    assert.deepEqual((await entries(page)).map((e) => e.text.split(" · ")[0]).sort(), ["Ada, A. – Bel, B.", "E – F"])
    assert.deepEqual((await gameState(page)).moves.slice(0, 2), ["e2e4", "e7e5"])
    const out = await exportedPgn(page, "#export-pgn")
    const tags = (text) => text.split("\n").filter((l) => l.startsWith("["))
    assert.deepEqual(tags(out), tags(TAGGED), out)
    assert.deepEqual(problems, [])
    await page.close()
})

test("the user's comments and NAGs: typed, shown, stored, exported and loaded back", async () => {
    const { page, problems } = await openPage()
    await analyseMoves(page, [["e2", "e4"], ["e7", "e5"]])
    await page.click('#moves button.move[data-uci="e2e4"]')
    await page.click("#nag-1")
    await page.waitForFunction(() => document.getElementById("nag-1").getAttribute("aria-pressed") === "true")
    // The six move NAGs exclude each other.
    await page.click("#nag-5")
    await page.waitForFunction(() => document.getElementById("nag-1").getAttribute("aria-pressed") === "false"
        && document.getElementById("nag-5").getAttribute("aria-pressed") === "true")
    // Kept as it is typed: the list shows it, and a click on another move
    // then lands.
    await page.fill("#comment", "Best by test }")
    await page.waitForFunction(() => /e4!\?.*Best by test/.test(document.getElementById("moves").textContent))
    await page.click('#moves button.move[data-uci="e7e5"]')
    await page.waitForFunction(() => document.getElementById("comment").value === "")

    await page.reload()
    await waitForPlies(page, 2)
    await page.click('#moves button.move[data-uci="e2e4"]')
    await page.waitForFunction(() => document.getElementById("comment").value === "Best by test }")
    assert.equal(await page.getAttribute("#nag-5", "aria-pressed"), "true")
    const pgn = await exportedPgn(page, "#export-pgn")
    assert.match(pgn, /1\. e4 \$5 \{ /, pgn)
    // Loaded back, the same comment and NAG.
    await loadPgn(page, pgn)
    await page.waitForFunction(() => /Game loaded/.test(document.getElementById("message").textContent))
    await page.click('#moves button.move[data-uci="e2e4"]')
    await page.waitForFunction(() => document.getElementById("comment").value === "Best by test }")
    assert.equal(await page.getAttribute("#nag-5", "aria-pressed"), "true")
    // None on the start position.
    await page.keyboard.press("Home")
    await page.waitForFunction(() => document.getElementById("nag-1").disabled)
    assert.deepEqual(problems, [])
    await page.close()
})

// Two tabs share one storage: Firefox's driver here gives each page a
// storage of its own, so this runs in Chromium only.
test("two tabs: the one last used keeps the board, the other's game goes to the list", { skip: pageBrowser === "firefox" }, async () => {
    const context = await suite.browser.newContext({ viewport: { width: 1280, height: 900 } })
    const problems = []
    const open = async () => {
        const tab = await context.newPage()
        tab.on("pageerror", (e) => problems.push(e.message))
        await tab.goto(suite.baseUrl)
        await tab.waitForSelector('#engine-state:not([data-state="loading"])')
        return tab
    }
    const first = await open()
    await first.click("#mode-analyse")
    await clickMove(first, "e2", "e4")
    await waitForPlies(first, 1)
    // Stored within a second of the change.
    await first.waitForFunction(() => /"uci":"e2e4"/.test(localStorage.getItem("chess-engine-page")))
    const second = await open()
    await waitForPlies(second, 1)
    await second.click("#mode-analyse")
    await clickMove(second, "d7", "d5")
    await waitForPlies(second, 2)
    await second.waitForFunction(() => /"uci":"d7d5"/.test(localStorage.getItem("chess-engine-page")))
    // The first tab hears of it, and its own game is kept in the list.
    await first.waitForFunction(() => /open in another tab/.test(document.getElementById("message").textContent))
    await first.waitForFunction(() => document.querySelectorAll("#games .game-entry").length >= 1)
    const third = await open()
    await waitForPlies(third, 2)
    assert.deepEqual((await gameState(third)).moves, ["e2e4", "d7d5"], "a reload shows the tab last used")
    assert.ok((await entries(third)).some((e) => / · 1 move · /.test(e.text)), "the other tab's game is in the list")
    assert.deepEqual(problems, [])
    await context.close()
})
