// What the page shows and where, in the browser against the wasm engine:
// the arrows of the engine's lines told apart and all in sight, the page on
// a phone (board, evaluation and line 1 on one screen, a notice that
// covers no control, a promotion by touch that leaves the page still), and
// play mode keeping the engine's thoughts hidden unless asked.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { engineIdle, loadFen, shot } from "./page-helpers.mjs"

const suite = helpers.pageSuite()
const { openPage } = suite

// Positions whose lines are known, with the arrows they draw and the
// squares no arrow may run through.
const ARROW_CASES = [
    // White's bishop on c3 is pinned to its king on a1 along the long
    // diagonal: it may go to b2, d4 or take on e5, and the king only to b1.
    // Four legal moves, all of them lines with five asked for: two arrows
    // from c3 in opposite directions (b2, d4) that must not read as one
    // arrow through the bishop, and a short one beside a longer one the
    // same way (d4, e5).
    { fen: "7k/8/8/4b3/8/2B5/7r/K7 w - - 0 1", lines: 5, arrows: ["a1b1", "c3b2", "c3d4", "c3e5"], clear: ["c3"] },
    // A queen to take up the file: the head of the capture lies on her.
    { fen: "q6k/8/8/8/8/8/8/R5K1 w - - 0 1", lines: 1, arrows: ["a1a8"], clear: [] },
]

async function waitForLines(page, count, depth) {
    await page.waitForFunction(([n, d]) => {
        const rows = [...document.querySelectorAll("#lines .line[data-multipv]")]
        return rows.length === n && rows.every((r) => Number(r.querySelector(".line-depth").textContent.slice(1)) >= d)
    }, [count, depth], { timeout: 60000 })
}

// Each arrow on the board as the user sees it: its line's number and
// colour, and whether its head and its number are on top where they are
// drawn (the topmost thing at that point belongs to the arrow: no piece,
// no other arrow over it). Also what is topmost at the centre of each
// square in `centres`.
async function arrowsOnView(page, centres = []) {
    return page.evaluate((squares) => {
        // The board lets clicks through its arrows and pieces; hit-testing
        // needs them to be hit for the moment.
        const style = document.createElement("style")
        style.textContent = "#board .arrows, #board .pieces-layer { pointer-events: visiblePainted !important; }"
        document.head.append(style)
        const svg = document.querySelector("#board svg")
        const toScreen = (x, y) => {
            const p = svg.createSVGPoint()
            p.x = x
            p.y = y
            const s = p.matrixTransform(svg.getScreenCTM())
            return [s.x, s.y]
        }
        const topmostArrow = ([x, y]) => document.elementFromPoint(x, y)?.closest("#board .arrows g[data-arrow]")?.dataset.arrow ?? null
        const arrows = [...document.querySelectorAll("#board .arrows g[data-arrow]")].map((g) => {
            const head = g.querySelector(".arrow-head")
            const corners = [...head.points]
            const centroid = toScreen(corners.reduce((a, p) => a + p.x, 0) / corners.length, corners.reduce((a, p) => a + p.y, 0) / corners.length)
            const circle = g.querySelector(".arrow-label circle")
            return {
                uci: g.dataset.arrow,
                line: (g.getAttribute("class").match(/arrow-line-(\d)/) || [])[1] ?? null,
                label: g.querySelector(".arrow-label text")?.textContent ?? null,
                colour: getComputedStyle(head).fill,
                headOnTop: topmostArrow(centroid) === g.dataset.arrow,
                labelOnTop: circle ? topmostArrow(toScreen(circle.cx.baseVal.value, circle.cy.baseVal.value)) === g.dataset.arrow : false,
            }
        })
        const atCentre = {}
        for (const square of squares) {
            const box = document.querySelector(`#board rect.square[data-square="${square}"]`).getBoundingClientRect()
            atCentre[square] = topmostArrow([box.left + box.width / 2, box.top + box.height / 2])
        }
        style.remove()
        return { arrows, atCentre }
    }, centres)
}

test("each line's arrow has its number and colour, and every arrow stays in sight", async () => {
    const { page, problems } = await openPage()
    await page.click("#mode-analyse")
    for (const [i, { fen, lines: multipv, arrows: expected, clear }] of ARROW_CASES.entries()) {
        await page.selectOption("#multipv", String(multipv))
        await loadFen(page, fen)
        await waitForLines(page, expected.length, 4)
        await page.click("#stop")
        await engineIdle(page)
        const lines = await page.$$eval("#lines .line", (rows) => rows.map((r) => [r.dataset.multipv, r.querySelector(".pv-move").dataset.uci]))
        const { arrows, atCentre } = await arrowsOnView(page, clear)
        const seen = `${fen}: ${JSON.stringify(arrows)}`
        // One arrow a line, numbered as its line, from the line's first move.
        assert.deepEqual(arrows.map((a) => [a.line, a.uci]).sort(), lines.sort(), seen)
        assert.deepEqual(arrows.map((a) => a.uci).sort(), expected, seen)
        for (const a of arrows) assert.equal(a.label, a.line, seen)
        assert.equal(new Set(arrows.map((a) => a.colour)).size, arrows.length, `a colour a line: ${seen}`)
        // Every head (on a piece it takes, beside a longer arrow from its
        // square) and every number is on top where it is drawn.
        for (const a of arrows) {
            assert.ok(a.headOnTop, `the head of ${a.uci} is in sight: ${seen}`)
            assert.ok(a.labelOnTop, `the number of ${a.uci} is in sight: ${seen}`)
        }
        for (const square of clear) assert.equal(atCentre[square], null, `no arrow runs through the centre of ${square}: ${seen}`)
        await shot(page, `arrows-${i + 1}.png`)
    }
    assert.deepEqual(problems, [])
    await page.close()
})
