// The game review on the page, in the browser against the wasm engine: a
// queen left en prise marked ?? with its player's accuracy the lower, a
// second review answered from the results kept; a mate's forced moves left
// unmarked; a review cancelled half-way leaving the game as it was and
// keeping what it found; the annotated PGN kept across a reload and read
// back with the same marks and accuracy without a search; a game played
// out against the engine reviewed once it has ended, and not before; a
// review's progress cleared once another game is on the board.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { clickMove, dragMove, engineIdle, gameState, loadFen, loadPgn, waitForPlies } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite


// What the page shows of a review: the main line's moves as listed (marks
// included), the marks by move, the accuracies and counts, the flagged
// variations and the graph's marks.
async function reviewShown(page) {
    return page.evaluate(() => {
        const main = [...document.querySelectorAll("#moves li.row button.move[data-node]")]
        const summary = document.getElementById("review-summary")
        const counts = {}
        for (const cell of summary.querySelectorAll(".mark-count")) counts[`${cell.dataset.side}-${cell.dataset.mark}`] = Number(cell.textContent)
        return {
            moves: main.map((b) => b.textContent),
            marks: main.filter((b) => b.dataset.mark).map((b) => `${b.textContent} ${b.dataset.mark}`),
            summaryShown: !summary.hidden,
            white: document.getElementById("accuracy-white").textContent,
            black: document.getElementById("accuracy-black").textContent,
            counts,
            reviewLines: document.querySelectorAll("#moves li.variation.review-line").length,
            graphMarks: [...document.querySelectorAll("#graph .graph-mark")].map((c) => `${c.dataset.ply} ${c.dataset.mark}`),
        }
    })
}

async function review(page, strength) {
    await page.selectOption("#review-strength", strength)
    await page.click("#review")
}

async function reviewDone(page) {
    await page.waitForFunction(() => {
        const bar = document.getElementById("review-progress")
        return bar.dataset.state === "done" && bar.value === bar.max
    }, undefined, { timeout: 120000 })
}

// The "go" commands the page has sent, from its engine log.
async function goCount(page) {
    if (!(await page.evaluate(() => document.getElementById("uci-log").open))) await page.click("#uci-log summary")
    await page.waitForTimeout(100)
    return (await page.textContent("#uci-log-text")).split("\n").filter((l) => l.startsWith("> go")).length
}

const BLUNDER = '[Event "Queen left"]\n\n1. e4 d5 2. Qg4 Bxg4 *'

test("a queen left en prise is marked ??; a second review searches nothing; the annotated game comes back from a reload and a PGN without a search", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    await loadPgn(page, BLUNDER, 4)
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-node]").length === 4)
    assert.equal(await page.evaluate(() => document.getElementById("review-summary").hidden), true)
    await review(page, "quick")
    await reviewDone(page)
    await page.waitForFunction(() => !document.getElementById("review-summary").hidden)
    const shown = await reviewShown(page)
    assert.deepEqual(shown.moves, ["e4", "d5", "Qg4??", "Bxg4"], "the main line intact, Qg4 marked ??")
    assert.deepEqual(shown.marks.filter((m) => /blunder/.test(m)), ["Qg4?? blunder"])
    assert.ok(Number(shown.black) > Number(shown.white), `Black ${shown.black} against White ${shown.white}`)
    assert.match(shown.white, /^\d{1,3}\.\d$/)
    assert.equal(shown.counts["white-blunder"], 1)
    assert.equal(shown.counts["black-blunder"], 0)
    assert.equal(shown.reviewLines, 1, "the better line shown as the review's")
    assert.ok(shown.graphMarks.includes("3 blunder"), `graph marks ${shown.graphMarks}`)
    assert.equal(await page.evaluate(() => document.getElementById("review-progress").dataset.searched), "5")

    // The next mark: the position before Qg4, the better move's arrow and
    // its note.
    await page.click("#review-next")
    await page.waitForFunction(() => document.querySelector("#moves button.move.current")?.textContent === "d5")
    await page.waitForSelector("#board .arrows g[data-arrow].arrow-review, #board .arrows .arrow-review")
    assert.match(await page.textContent("#review-note"), /Blunder next \(Qg4\?\?\); better was/)

    // Again: every position known, nothing searched, the same review.
    await review(page, "quick")
    await page.waitForFunction(() => document.getElementById("review-progress").dataset.reused === "5")
    await reviewDone(page)
    assert.equal(await page.evaluate(() => document.getElementById("review-progress").dataset.searched), "0")
    assert.deepEqual(await reviewShown(page), shown)

    await page.click("#export-pgn")
    await page.waitForFunction(() => document.getElementById("pgn-output").value !== "")
    const pgn = await page.inputValue("#pgn-output")
    assert.match(pgn, /\[WhiteAccuracy "\d+\.\d"\]/)
    assert.match(pgn, /2\. Qg4 \$4/)

    // Kept across a reload, and read back from the PGN in play, where
    // nothing searches: no "go" is sent. During a game in play the review
    // keeps its marks, lines and figures out of sight; back in analysis
    // they are all there.
    const onView = ({ moves, marks, summaryShown, reviewLines, graphMarks }) => ({ moves, marks, summaryShown, reviewLines, graphMarks })
    const hidden = { moves: shown.moves.map((m) => m.replace(/[?!]+$/, "")), marks: [], summaryShown: false, reviewLines: 0, graphMarks: [] }
    await page.click("#stop")
    await page.click("#mode-play")
    await engineIdle(page)
    await page.reload()
    await engineIdle(page)
    await page.waitForFunction(() => document.querySelectorAll("#moves li.row button.move[data-node]").length === 4)
    assert.deepEqual(onView(await reviewShown(page)), hidden)
    await page.click("#mode-analyse")
    await page.waitForFunction(() => !document.getElementById("review-summary").hidden)
    assert.deepEqual(await reviewShown(page), shown)
    await page.click("#stop")
    await page.click("#mode-play")
    await page.click("#new-game")
    await page.waitForFunction(() => document.getElementById("review-summary").hidden)
    const gos = await goCount(page)
    await loadPgn(page, pgn, 4)
    await page.waitForFunction(() => document.querySelectorAll("#moves li.row button.move[data-node]").length === 4)
    assert.equal(await goCount(page), gos, "no search for a reviewed PGN")
    await page.click("#mode-analyse")
    await page.waitForFunction(() => !document.getElementById("review-summary").hidden)
    assert.deepEqual(await reviewShown(page), shown)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a mate's forced moves are not marked; a game in play is reviewed once it has ended; a game needs moves", async () => {
    const { page, problems } = await openPage()
    // In play with no game over: no review.
    assert.equal(await page.evaluate(() => document.getElementById("review").disabled), true)
    // Black's king can only walk into the mate: 1... Kh8 2. Rb8#. Loaded
    // in play, the game is over: it may be reviewed there.
    await loadPgn(page, '[SetUp "1"]\n[FEN "6k1/1R6/6K1/8/8/8/8/8 b - - 0 1"]\n\n1... Kh8 2. Rb8# 1-0', 2)
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-node]").length === 2)
    await page.waitForFunction(() => !document.getElementById("review").disabled)
    await review(page, "quick")
    await reviewDone(page)
    await page.waitForFunction(() => !document.getElementById("review-summary").hidden)
    const shown = await reviewShown(page)
    assert.deepEqual(shown.moves, ["Kh8", "Rb8#"])
    assert.deepEqual(shown.marks, [])
    assert.deepEqual([shown.white, shown.black], ["100.0", "100.0"])
    // Two searches: the mate on the board is not searched.
    assert.equal(await page.evaluate(() => document.getElementById("review-progress").dataset.searched), "2")

    // No moves: a notice, nothing searched.
    await page.click("#mode-analyse")
    await page.click("#new-game")
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move").length === 0)
    await review(page, "quick")
    await page.waitForFunction(() => /no move to review/.test(document.getElementById("message").textContent))
    assert.equal(await page.evaluate(() => document.getElementById("review-summary").hidden), true)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a review cancelled half-way leaves the game as it was and keeps what it found", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    const moves = ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7"]
    await loadPgn(page, "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *", 10)
    await page.waitForFunction(() => document.querySelectorAll("#moves button.move[data-node]").length === 10)
    const before = await page.evaluate(() => document.getElementById("fen").textContent)
    await review(page, "deep")
    await page.waitForFunction(() => document.getElementById("review-progress").value >= 2)
    await page.click("#review-cancel")
    await page.waitForFunction(() => document.getElementById("review-progress").dataset.state === "cancelled")
    const done = await page.evaluate(() => document.getElementById("review-progress").value)
    assert.ok(done >= 2 && done < 11, `${done} positions done`)
    assert.match(await page.textContent("#message"), /cancelled/)
    const shown = await reviewShown(page)
    assert.deepEqual(shown.moves, moves)
    assert.deepEqual(shown.marks, [])
    assert.equal(shown.summaryShown, false)
    assert.equal(shown.reviewLines, 0)
    assert.equal(await page.evaluate(() => document.getElementById("fen").textContent), before)
    // The board takes moves again: the review has let the engine go.
    assert.equal(await page.evaluate(() => document.getElementById("review").disabled), false)

    // The next review starts from what the cancelled one found.
    await review(page, "deep")
    await page.waitForFunction(() => document.getElementById("review-progress").dataset.state === "running")
    const reused = Number(await page.evaluate(() => document.getElementById("review-progress").dataset.reused))
    assert.ok(reused >= done, `${reused} reused, ${done} done before`)
    // Stop cancels a review too: a search cut short is no result.
    await page.click("#stop")
    await page.waitForFunction(() => document.getElementById("review-progress").dataset.state === "cancelled")
    assert.deepEqual((await reviewShown(page)).moves, moves)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a game played out against the engine is reviewed once it has ended, and stays as it was played", async () => {
    const { page, problems } = await openPage()
    // White mates in two: 1. Rg2 Kh7 (Black's only move, played by the
    // engine) 2. Rh2#.
    const fen = "7k/5K2/8/8/8/8/8/6R1 w - - 0 1"
    await loadFen(page, fen)
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, fen)
    await clickMove(page, "g1", "g2")
    await waitForPlies(page, 2)
    // The game goes on: no review while the engine plays it.
    assert.equal(await page.evaluate(() => document.getElementById("review").disabled), true)
    // The board takes the user's move once the engine has let it go and
    // its reply stands on the board.
    await engineIdle(page)
    await page.waitForFunction(() => document.querySelector('#board .pieces g[data-square="h7"]')?.dataset.piece === "bk")
    await clickMove(page, "g2", "h2")
    await waitForPlies(page, 3)
    await page.waitForFunction(() => !document.getElementById("review").disabled)
    const played = await gameState(page)
    assert.deepEqual(played.sans, ["Rg2", "Kh7", "Rh2#"])
    await review(page, "quick")
    await reviewDone(page)
    await page.waitForFunction(() => !document.getElementById("review-summary").hidden)
    const shown = await reviewShown(page)
    assert.deepEqual(shown.marks, [])
    assert.deepEqual([shown.white, shown.black], ["100.0", "100.0"])
    // Three positions searched; the mate on the board is not.
    assert.equal(await page.evaluate(() => document.getElementById("review-progress").dataset.searched), "3")
    assert.deepEqual(await gameState(page), played)
    assert.deepEqual(problems, [])
    await page.close()
})

test("a review's progress belongs to its game: another game on the board clears it", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    const progress = () => page.evaluate(() => ({
        bar: !document.getElementById("review-progress").hidden,
        state: document.getElementById("review-progress").dataset.state ?? null,
        status: document.getElementById("review-status").textContent,
    }))
    const RUY = ["1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 *", 10]
    const cases = [
        // [the game reviewed, how far, how another game comes on the board]
        ["another PGN after a review", [BLUNDER, 4], "done", () => loadPgn(page, ...RUY)],
        ["a new game after a review", [BLUNDER, 4], "done", () => page.click("#new-game")],
        ["another PGN during a review", RUY, "running", () => loadPgn(page, BLUNDER, 4)],
    ]
    for (const [name, [pgn, plies], state, replace] of cases) {
        await loadPgn(page, pgn, plies)
        await review(page, state === "done" ? "quick" : "deep")
        if (state === "done") await reviewDone(page)
        else await page.waitForFunction(() => document.getElementById("review-progress").value >= 1)
        const shown = await progress()
        assert.ok(shown.bar && shown.state === state && shown.status, `${name}: ${JSON.stringify(shown)}`)
        await replace()
        await page.waitForFunction(() => !document.getElementById("review").disabled)
        assert.deepEqual(await progress(), { bar: false, state: null, status: "" }, name)
    }
    // The game now on the board is reviewed, and its own figures shown.
    await review(page, "quick")
    await reviewDone(page)
    assert.deepEqual(await progress(), { bar: true, state: "done", status: "Reviewed: 0 positions searched, 5 known from before" })
    assert.deepEqual(problems, [])
    await page.close()
})
