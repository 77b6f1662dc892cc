// Links to a position or a game, in the browser: the page opened with
// #fen= or #pgn= shows that position (in analysis) or game, the game that
// was on the board kept in the list; the fragment goes from the address
// once read, so that a reload does not load it again; a link given to an
// open page is read the same way; a bad link is told in #message and the
// game stays; Share's link, opened in a fresh page, shows the same
// position or game.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { analyseMoves, clickMove, gameState, waitForPlies } from "./page-helpers.mjs"

const suite = helpers.pageSuite()

// A fresh page at `url`, with its problems collected as openPage does,
// once its engine has started: a position opened goes to analysis, whose
// engine is thinking rather than idle.
async function open(url) {
    const page = await suite.browser.newPage({ viewport: { width: 1280, height: 900 } })
    const problems = helpers.watchProblems(page)
    await page.goto(url)
    await started(page)
    return { page, problems }
}
const started = (page) => page.waitForSelector('#engine-state[data-state="ready"], #engine-state[data-state="thinking"]', { timeout: 60000 })

const FEN = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
const PGN = '[White "Ann"]\n[Black "Bo"]\n\n1. d4 {a comment: 100% #1} d5 2. c4 e6 *'
const PGN_UCIS = ["d2d4", "d7d5", "c2c4", "e7e6"]

const messageOf = (page) => page.evaluate(() => {
    const el = document.getElementById("message")
    return el.hidden ? "" : el.textContent
})
async function waitForMessage(page, pattern) {
    try {
        await page.waitForFunction((source) => new RegExp(source).test(document.getElementById("message").textContent), pattern.source, { timeout: 10000 })
    } catch (e) {
        assert.fail(`#message is "${await page.textContent("#message")}", not ${pattern}: ${e.message}`)
    }
}
const address = (page) => page.evaluate(() => location.href)
const giveLink = (page, hash) => page.evaluate((h) => { location.hash = h }, hash)
const keptGames = (page) => page.evaluate(() => document.querySelectorAll("#games li.game-entry").length)

test("a #fen= link opens its position in analysis, once: the address loses it and a reload keeps the game", async () => {
    const { page, problems } = await open(`${suite.baseUrl}?from=test#fen=${encodeURIComponent(FEN)}`)
    await page.waitForFunction((fen) => document.getElementById("fen").textContent === fen, FEN, { timeout: 10000 })
    assert.equal(await page.evaluate(() => document.body.dataset.mode), "analyse")
    assert.match(await messageOf(page), /^Position loaded from the link\./)
    assert.equal(await address(page), `${suite.baseUrl}?from=test`, "the fragment is gone, the path and query kept")

    await clickMove(page, "f1", "c4")
    await waitForPlies(page, 1)
    await page.reload()
    await started(page)
    await waitForPlies(page, 1)
    assert.deepEqual((await gameState(page)).moves, ["f1c4"], "the reload restores the game, not the link's position")
    await page.click("#stop")
    assert.deepEqual(problems, [])
    await page.close()
})

test("a #pgn= link given to an open page loads its game, the game before kept in the list", async () => {
    const { page, problems } = await open(suite.baseUrl)
    await analyseMoves(page, [["e2", "e4"], ["e7", "e5"]])
    assert.equal(await keptGames(page), 0)
    await giveLink(page, `#pgn=${encodeURIComponent(PGN)}`)
    await page.waitForFunction((n) => document.querySelectorAll("#moves button.move[data-uci]").length === n, PGN_UCIS.length, { timeout: 10000 })
    assert.deepEqual((await gameState(page)).moves, PGN_UCIS)
    await waitForMessage(page, /^Game loaded: 4 half-moves\. The game before is in the list of games\./)
    await page.waitForFunction(() => document.querySelectorAll("#games li.game-entry").length === 1, null, { timeout: 10000 })
    assert.equal(await address(page), suite.baseUrl)

    // The same link again is a new one: it is read again.
    await clickMove(page, "g1", "f3")
    await waitForPlies(page, 5)
    await giveLink(page, `#pgn=${encodeURIComponent(PGN)}`)
    await page.waitForFunction((n) => document.querySelectorAll("#moves button.move[data-uci]").length === n, PGN_UCIS.length, { timeout: 10000 })
    await page.click("#stop")
    assert.deepEqual(problems, [])
    await page.close()
})

const BAD = [
    ["broken %-encoding", "#pgn=1.%20e4%E0%A4%A", /^The link's game cannot be read: its %-encoding is broken\. The game on the board is kept\.$/],
    ["an unknown key", "#board=8/8/8", /^The link's "#board" is not one the page reads \(it reads #fen= and #pgn=\)\. The game on the board is kept\.$/],
    ["a PGN of garbage", `#pgn=${encodeURIComponent("this is no game {")}`, /^Not a valid PGN: it holds no tags and no moves\. The game on the board is kept\.$/],
    ["a position the page refuses", `#fen=${encodeURIComponent("8/8/8/8/8/8/8/8 w - - 0 1")}`, /^The link's position is refused: Invalid FEN: the board is empty\. The game on the board is kept\.$/],
    ["a game too long", `#pgn=${"1.%20e4%20".repeat(90000)}`, /^The link's game is too long \(more than 500,000 characters\)\. The game on the board is kept\.$/],
]

test("a bad link is told in words and the game on the board is kept, at the start and on an open page", async () => {
    // At the start: the page's own start position stays.
    const first = await open(`${suite.baseUrl}${BAD[3][1]}`)
    await waitForMessage(first.page, BAD[3][2])
    assert.equal((await gameState(first.page)).fen, helpers.START)
    assert.equal(await address(first.page), suite.baseUrl)
    assert.deepEqual(first.problems, [])
    await first.page.close()

    const { page, problems } = await open(suite.baseUrl)
    await analyseMoves(page, [["e2", "e4"], ["c7", "c5"]])
    const before = await gameState(page)
    for (const [what, hash, message] of BAD) {
        await page.evaluate(() => { document.getElementById("message").textContent = "" })
        await giveLink(page, hash)
        await waitForMessage(page, message)
        assert.equal(await page.evaluate(() => document.getElementById("message").dataset.kind), "error", what)
        assert.deepEqual(await gameState(page), before, `${what}: the game is kept`)
        assert.equal(await address(page), suite.baseUrl, `${what}: the fragment is gone`)
    }
    assert.equal(await keptGames(page), 0, "nothing was put aside")
    await page.click("#stop")
    assert.deepEqual(problems, [])
    await page.close()
})

// Share's link of the kind chosen: the box's text, selected for copying.
async function shareLink(page, kind) {
    await page.selectOption("#share-kind", kind)
    await page.click("#share")
    await page.waitForFunction(() => !document.getElementById("share-link").hidden)
    const shown = await page.evaluate(() => {
        const box = document.getElementById("share-link")
        return { link: box.value, focused: document.activeElement === box, selected: box.selectionStart === 0 && box.selectionEnd === box.value.length }
    })
    assert.ok(shown.focused && shown.selected, `${kind}: the link is selected for copying`)
    return shown.link
}

test("Share gives the link of the position on view or of the whole game, and the link opens them in a fresh page", async () => {
    const { page, problems } = await open(`${suite.baseUrl}?from=test`)
    await analyseMoves(page, [["e2", "e4"], ["e7", "e5"], ["g1", "f3"], ["b8", "c6"]])
    // The position on view is one move back from the game's end.
    await page.evaluate(() => document.activeElement.blur())
    await page.keyboard.press("ArrowLeft")
    await page.waitForFunction(() => document.getElementById("fen").textContent.includes(" b KQkq "))
    const onView = await gameState(page)

    const fenLink = await shareLink(page, "fen")
    assert.ok(fenLink.startsWith(`${suite.baseUrl}?from=test#fen=`), fenLink)
    const pgnLink = await shareLink(page, "pgn")
    assert.ok(pgnLink.startsWith(`${suite.baseUrl}?from=test#pgn=`), pgnLink)
    await page.click("#share-copy")
    await waitForMessage(page, /^(Link copied\.|The link could not be copied here)/)
    await page.click("#stop")
    assert.deepEqual(problems, [])
    await page.close()

    const position = await open(fenLink)
    await position.page.waitForFunction((fen) => document.getElementById("fen").textContent === fen, onView.fen, { timeout: 10000 })
    assert.deepEqual((await gameState(position.page)).moves, [], "a position, no moves")
    await position.page.click("#stop")
    assert.deepEqual(position.problems, [])
    await position.page.close()

    const game = await open(pgnLink)
    await waitForPlies(game.page, 4, 10000)
    assert.deepEqual((await gameState(game.page)).moves, onView.moves)
    assert.match(await messageOf(game.page), /^Game loaded: 4 half-moves/)
    assert.deepEqual(game.problems, [])
    await game.page.close()
})
