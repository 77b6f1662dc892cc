// What the page shows and where, in the browser against the wasm engine:
// the arrows of the engine's lines told apart and all in sight, the page on
// a phone (board, evaluation and line 1 on one screen, a notice that
// covers no control, a promotion by touch that leaves the page still), and
// play mode keeping the engine's thoughts hidden unless asked.
import { test } from "node:test"
import assert from "node:assert/strict"
import * as helpers from "./page-helpers.mjs"
import { PHONE, clickMove, engineIdle, gameState, loadFen, replay, shot, squareCentre, tap, waitForPlies } from "./page-helpers.mjs"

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
    try {
        await page.waitForFunction(([n, d]) => {
            const rows = [...document.querySelectorAll("#lines .line[data-multipv]")]
            return rows.length === n && rows.every((r) => Number(r.querySelector(".line-depth").textContent.slice(1)) >= d)
        }, [count, depth], { timeout: 60000 })
    } catch (e) {
        // What the page showed and what the engine was told and said, to
        // tell a page that dropped lines from an engine that sent none.
        const seen = await page.evaluate(async () => {
            const log = document.getElementById("uci-log")
            if (!log.open) log.open = true
            await new Promise((resolve) => setTimeout(resolve, 100))
            return {
                engine: document.getElementById("engine-state").dataset.state,
                fen: document.getElementById("fen").textContent,
                lines: [...document.querySelectorAll("#lines .line")].map((r) => r.textContent),
                uci: document.getElementById("uci-log-text").textContent.split("\n").slice(-40),
            }
        })
        throw new Error(`${count} lines of depth ${depth} or more never came: ${JSON.stringify(seen, null, 1)}`, { cause: e })
    }
}

// Each arrow on the board as the user sees it: its line's number and
// colour, and whether its head and its number are on top where they are
// drawn (the topmost thing at that point belongs to the arrow: no piece,
// no other arrow over it). Also what is topmost at the centre of each
// square in `centres`.
async function arrowsOnView(page, centres = []) {
    // As the user looks: the board in sight (Load FEN is far down).
    await helpers.boardInView(page)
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

// The boxes on the screen of the elements matching each selector, the
// hidden ones left out.
async function boxes(page, selectors) {
    return page.evaluate((list) => list.flatMap((selector) => [...document.querySelectorAll(selector)].map((e) => {
        const r = e.getBoundingClientRect()
        return { what: e.id ? `#${e.id}` : `${selector} "${e.textContent.trim().slice(0, 20)}"`, left: r.left, top: r.top, right: r.right, bottom: r.bottom }
    }).filter((b) => b.right > b.left && b.bottom > b.top)), selectors)
}

const CONTROLS = ["#board", "button", "select", "input", "textarea", "summary", "#lines .line", "#graph"]

// A king and pawn ending: the search goes deep at once, and its lines are
// long (sixteen moves shown, three rows on a phone).
const LONG_LINES = "8/8/4k3/8/8/4K3/4P3/8 w - - 0 1"

test("on a phone, the board, the evaluation and line 1 are on the first screen, and a notice covers no control", async () => {
    const { page, problems } = await openPage(PHONE)
    await tap(page, "#mode-analyse", PHONE.touch)
    await loadFen(page, LONG_LINES)
    await page.evaluate(() => window.scrollTo(0, 0))
    // With one line asked for and with three; a notice up (one that covered
    // line 1 at the foot of the screen once). Each is on the screen, and
    // the topmost thing at its middle is itself.
    const line1 = '#lines .line[data-multipv="1"]'
    for (const multipv of ["1", "3"]) {
        await page.selectOption("#multipv", multipv)
        await page.waitForFunction((sel) => document.querySelectorAll(`${sel} .pv-move`).length >= 14, line1, { timeout: 60000 })
        // The notice of a move refused: the search goes on.
        for (const square of ["e3", "e5"]) await tap(page, await squareCentre(page, square), PHONE.touch)
        await page.waitForSelector("#message:not([hidden])")
        await page.evaluate(() => window.scrollTo(0, 0))
        await page.waitForSelector(line1)
        const seen = await page.evaluate((selectors) => selectors.map((selector) => {
            const e = document.querySelector(selector)
            const r = e.getBoundingClientRect()
            const top = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)
            return { selector, left: r.left, top: r.top, right: r.right, bottom: r.bottom, onTop: e.contains(top) }
        }), ["#board", "#eval-bar", "#score", line1])
        for (const b of seen) {
            assert.ok(b.left >= 0 && b.top >= 0 && b.right <= PHONE.width && b.bottom <= PHONE.height && b.onTop,
                `${multipv} line(s): ${b.selector} is in sight on the first screen: ${JSON.stringify(b)}`)
        }
    }
    await page.click("#stop")
    await engineIdle(page)
    await shot(page, "phone-analysis.png")

    // Notices short and long, at the phone's size and a desktop's, with the
    // page scrolled to its top and to its end.
    const notices = [
        ["a short notice", async () => page.selectOption("#hash", "64")],
        ["a long error", async () => loadFen(page, "this is not a position at all, and the notice about it is long enough to wrap")],
    ]
    for (const size of [PHONE, { width: 1280, height: 900 }]) {
        await page.setViewportSize({ width: size.width, height: size.height })
        for (const [name, raise] of notices) {
            await raise()
            await page.waitForSelector("#message:not([hidden])")
            for (const scroll of ["top", "end"]) {
                await page.evaluate((s) => window.scrollTo(0, s === "top" ? 0 : document.documentElement.scrollHeight), scroll)
                // Measured together, in one layout: measured in two calls,
                // the line above the notice once stood lower in the second
                // (Firefox) than the notice's box of the first allowed.
                const [notice, ...controls] = await boxes(page, ["#message", ...CONTROLS])
                const covered = controls.filter((b) => b.what !== "#message-undo"
                    && b.left < notice.right && notice.left < b.right && b.top < notice.bottom && notice.top < b.bottom)
                assert.deepEqual(covered, [], `${name} at ${size.width}x${size.height}, page at its ${scroll}: the notice ${JSON.stringify(notice)}`)
            }
        }
    }
    assert.deepEqual(problems, [])
    await page.close()
})

test("a promotion on a phone leaves the page where it was and the focus off the controls", async () => {
    const { page, problems } = await openPage(PHONE)
    const fen = "8/P7/8/8/8/8/k7/4K3 w - - 0 1"
    // The position is loaded by tapping Load FEN, far down the page, which
    // keeps the focus; the user then scrolls back up to the board.
    await tap(page, "details.io summary", PHONE.touch)
    await page.fill("#fen-input", fen)
    await tap(page, "#load-fen", PHONE.touch)
    await page.waitForFunction((f) => document.getElementById("fen").textContent === f, fen)
    await page.evaluate(() => window.scrollTo(0, 0))
    const before = await page.evaluate(() => window.scrollY)
    for (const square of ["a7", "a8"]) await tap(page, await squareCentre(page, square), PHONE.touch)
    await page.waitForSelector('#board .promotion-dialog-button-group[data-piece="wq"]')
    await page.waitForTimeout(300) // the dialog takes the focus once drawn
    await tap(page, '#board .promotion-dialog-button-group[data-piece="wq"]', PHONE.touch)
    await waitForPlies(page, 2)
    await engineIdle(page)
    const after = await page.evaluate(() => ({
        scrollY: window.scrollY,
        focus: document.activeElement.closest("button, select, input, textarea, summary, a") ? `${document.activeElement.tagName}#${document.activeElement.id}` : null,
    }))
    assert.deepEqual(after, { scrollY: before, focus: null })
    const state = await gameState(page)
    assert.equal(state.moves.length, 2, JSON.stringify(state))
    assert.equal(state.moves[0], "a7a8q")
    assert.equal(state.fen, replay(state.moves, fen).fen())
    assert.deepEqual(problems, [])
    await page.close()
})

// What of the engine's thinking the page shows: the figures, line 1, the
// bar's score, the graph's marks, and every word of the engine's panel.
async function thinkingOnView(page) {
    return page.evaluate(() => ({
        score: document.getElementById("score").textContent,
        depth: document.getElementById("depth").textContent,
        pv: document.getElementById("pv").textContent,
        lines: document.getElementById("lines").textContent,
        bar: document.getElementById("eval-bar").dataset.score,
        graphMarks: document.querySelectorAll("#graph .graph-point, #graph .graph-line").length,
        figuresShown: document.getElementById("score").getClientRects().length > 0,
        label: document.getElementById("score-label").textContent,
        panel: document.querySelector(".analysis").innerText,
    }))
}

test("play keeps the engine's thinking to itself until asked, and names what its score is", async () => {
    const { page, problems } = await openPage()
    // At full strength, so that its search lasts (a low level answers at
    // once) and has lines to show.
    await page.selectOption("#level", "max")
    await page.selectOption("#time-control", "mt:2000")
    assert.equal(await page.isChecked("#show-thinking"), false, "hidden on a first visit")
    const hidden = { score: "", depth: "", pv: "", lines: "", bar: "", graphMarks: 0, figuresShown: false }
    const check = async (when) => {
        const seen = await thinkingOnView(page)
        const { label, panel, ...rest } = seen
        assert.deepEqual(rest, hidden, `${when}: ${JSON.stringify(seen)}`)
    }
    await clickMove(page, "e2", "e4")
    await page.waitForSelector('#engine-state[data-state="thinking"]')
    await page.waitForTimeout(1000)
    await check("while the engine thinks")
    await waitForPlies(page, 2)
    await engineIdle(page)
    await check("after its move")
    await shot(page, "play-thinking-hidden.png")

    // Asked for: the scores it kept show at once on the bar and the graph,
    // and its next search in the panel, named for what it is.
    await page.check("#show-thinking")
    await page.waitForFunction(() => document.querySelectorAll("#graph .graph-point, #graph .graph-line").length > 0 && document.getElementById("eval-bar").dataset.score !== "")
    await clickMove(page, "d2", "d4")
    await waitForPlies(page, 4)
    await engineIdle(page)
    let seen = await thinkingOnView(page)
    assert.ok(seen.score && seen.depth && seen.figuresShown, JSON.stringify(seen))
    assert.equal(seen.label, "Engine's own view")
    assert.doesNotMatch(seen.panel, /\bScore\b/)
    await shot(page, "play-thinking-shown.png")

    // Kept across a reload, like the other settings.
    await page.reload()
    await engineIdle(page)
    assert.equal(await page.isChecked("#show-thinking"), true)

    // In analysis the score is the engine's evaluation at full strength.
    await page.click("#mode-analyse")
    await page.waitForFunction(() => document.getElementById("score").textContent !== "")
    seen = await thinkingOnView(page)
    assert.equal(seen.label, "Evaluation")
    assert.doesNotMatch(seen.panel, /\bScore\b/)
    await page.click("#stop")
    await engineIdle(page)
    assert.deepEqual(problems, [])
    await page.close()
})
