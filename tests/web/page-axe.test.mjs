// The page's machine-checkable accessibility, in both browsers: axe-core
// finds no fault of impact serious or critical in a game against the
// engine, in analysis with its lines, after a review, or with the board
// editor open; and, in Chromium, the browser's accessibility tree names
// the page's controls and the board's squares and holds no closed dialog.
// Chromium runs axe through @axe-core/playwright; Firefox (a puppeteer
// page behind the adapter) gets axe-core's own script and calls axe.run.
import { test } from "node:test"
import assert from "node:assert/strict"
import fs from "node:fs"
import * as helpers from "./page-helpers.mjs"
import { START, clickMove, loadPgn, waitForPlies } from "./page-helpers.mjs"
import { pageBrowser, requireFromWeb } from "./harness.mjs"

const { openPage } = helpers.pageSuite()

const SERIOUS = new Set(["serious", "critical"])

// Every violation axe finds on the page as it is: rule, impact and the
// elements it found (CSS selectors).
async function axeViolations(page) {
    let violations
    if (pageBrowser === "chromium") {
        const { AxeBuilder } = requireFromWeb("@axe-core/playwright")
        // Legacy mode runs axe.run in the page itself: the page has no
        // frames, and the default mode needs a browser context of its own.
        ;({ violations } = await new AxeBuilder({ page }).setLegacyMode(true).analyze())
    } else {
        await page.evaluate(fs.readFileSync(requireFromWeb.resolve("axe-core/axe.min.js"), "utf8"))
        ;({ violations } = await page.evaluate(() => window.axe.run(document)))
    }
    return violations.map((v) => ({ id: v.id, impact: v.impact, targets: v.nodes.map((n) => n.target.join(" ")) }))
}

async function assertNoSeriousViolation(page, state) {
    const found = (await axeViolations(page)).filter((v) => SERIOUS.has(v.impact))
    const listed = found.map((v) => `  ${v.id} (${v.impact}): ${v.targets.join(" | ")}`).join("\n")
    assert.equal(found.length, 0, `axe ${state}, ${pageBrowser}:\n${listed}`)
}


// Each state: how the page gets there from a fresh load (null: the state
// is not there to check).
const STATES = [
    ["in play, the engine having answered", async (page) => {
        await clickMove(page, "e2", "e4")
        await waitForPlies(page, 2)
        await helpers.engineIdle(page)
    }],
    ["in analysis, two lines shown", async (page) => {
        await page.click("#mode-analyse")
        await page.selectOption("#multipv", "2")
        await page.waitForFunction(() => document.querySelectorAll("#lines .line").length === 2, null, { timeout: 30000 })
        // The lines stay as they are while axe reads them.
        await page.click("#stop")
        await helpers.engineIdle(page)
    }],
    ["after a quick review", async (page) => {
        await page.click("#mode-analyse")
        await loadPgn(page, '[Event "Queen left"]\n\n1. e4 d5 2. Qg4 Bxg4 *', 4)
        await page.selectOption("#review-strength", "quick")
        await page.click("#review")
        await page.waitForFunction(() => {
            const bar = document.getElementById("review-progress")
            return bar.dataset.state === "done" && bar.value === bar.max
        }, undefined, { timeout: 120000 })
        await page.waitForSelector("#review-summary", { state: "visible" })
    }],
    ["with the board editor open", async (page) => {
        if (!(await page.evaluate(() => document.getElementById("editor") !== null))) return null
        await page.click("#editor")
        await page.waitForSelector("#editor-panel", { state: "visible" })
    }],
]

for (const [state, reach] of STATES) {
    test(`axe: no serious fault ${state}`, async (t) => {
        const { page, problems } = await openPage()
        if ((await reach(page)) === null) {
            t.skip("this page has no such state")
        } else {
            await assertNoSeriousViolation(page, state)
            assert.deepEqual(problems, [])
        }
        await page.close()
    })
}

// The accessibility tree as Chromium gives it to a screen reader: the
// role and name of every node that is not ignored, and the element's id
// (or tag) to tell a failure where to look.
async function accessibilityTree(page) {
    const cdp = await page.context().newCDPSession(page)
    const { nodes } = await cdp.send("Accessibility.getFullAXTree")
    const tree = []
    for (const n of nodes.filter((n) => !n.ignored)) {
        const node = { role: n.role?.value ?? "", name: n.name?.value ?? "", element: "" }
        if (n.backendDOMNodeId) {
            const { node: dom } = await cdp.send("DOM.describeNode", { backendNodeId: n.backendDOMNodeId })
            const attributes = dom.attributes ?? []
            const id = attributes[attributes.indexOf("id") + 1]
            node.element = attributes.includes("id") ? `#${id}` : dom.localName
        }
        tree.push(node)
    }
    await cdp.detach()
    return tree
}

// The page's main controls, by role and the name a screen reader says.
const NAMED = [
    ["button", "New game"], ["button", "Take back"], ["button", "Flip board"], ["button", "Keys"],
    ["button", "Play"], ["button", "Analyse"], ["button", "Stop"], ["button", "Review"],
    ["button", "Export PGN"], ["textbox", "Move"],
    ["combobox", "You play"], ["combobox", "Level"], ["combobox", "Time"], ["combobox", "Lines"],
    ["combobox", "Hash"], ["combobox", "Review strength"],
    ["checkbox", "Hint"], ["checkbox", "Sounds"],
]
// Roles a user acts on: each needs a name of its own.
const CONTROLS = new Set(["button", "combobox", "textbox", "checkbox", "radio", "slider", "spinbutton", "link", "menuitem", "switch", "tab"])
const DIALOGS = new Set(["dialog", "alertdialog"])
const PIECE = { k: "king", q: "queen", r: "rook", b: "bishop", n: "knight", p: "pawn" }

// What each square holds in a FEN's placement, as the board names it.
function squareNames(fen) {
    const names = new Map()
    fen.split(" ")[0].split("/").forEach((row, r) => {
        let file = 0
        for (const c of row) {
            if (c >= "1" && c <= "8") {
                for (let i = 0; i < Number(c); i++) names.set("abcdefgh"[file++] + (8 - r), "empty")
            } else {
                names.set("abcdefgh"[file++] + (8 - r), `${c === c.toUpperCase() ? "white" : "black"} ${PIECE[c.toLowerCase()]}`)
            }
        }
    })
    return names
}

test("the accessibility tree: controls named, no closed dialog, the board's squares named", { skip: pageBrowser !== "chromium" && "Chromium's tree (CDP)" }, async (t) => {
    const { page, problems } = await openPage()
    const tree = await accessibilityTree(page)
    const has = (role, name) => tree.some((n) => n.role === role && n.name === name)

    const missing = NAMED.filter(([role, name]) => !has(role, name)).map(([role, name]) => `${role} "${name}"`)
    assert.deepEqual(missing, [], "controls not found by role and name")
    const unnamed = tree.filter((n) => CONTROLS.has(n.role) && n.name.trim() === "").map((n) => `${n.role} ${n.element}`)
    assert.deepEqual(unnamed, [], "controls without a name")

    // A dialog is in the tree only while open: #help once opened, and
    // neither it nor the promotion dialog once closed.
    const dialogs = (nodes) => nodes.filter((n) => DIALOGS.has(n.role)).map((n) => `${n.role} "${n.name}"`)
    assert.deepEqual(dialogs(tree), [], "dialogs in the tree while closed")
    await page.click("#help-open")
    await page.waitForSelector("#help", { state: "visible" })
    assert.deepEqual(dialogs(await accessibilityTree(page)), ['dialog "Keyboard shortcuts"'])
    await page.keyboard.press("Escape")
    await page.waitForSelector("#help", { state: "hidden" })
    assert.deepEqual(dialogs(await accessibilityTree(page)), [], "dialogs in the tree once #help is closed")

    // The board's grid: 64 squares, each named by its square and what
    // stands on it ("e4, white knight", "e4, empty").
    const grid = tree.filter((n) => n.role === "grid")
    if (grid.length === 0) {
        t.diagnostic("the board has no grid of squares: its squares are not checked")
    } else {
        assert.equal(grid.length, 1)
        assert.notEqual(grid[0].name, "", "the board's grid has a name")
        const cells = tree.filter((n) => n.role === "gridcell")
        const want = squareNames(START)
        assert.equal(cells.length, 64)
        const shown = new Map(cells.map((n) => [n.name.split(", ")[0], n.name.split(", ").slice(1, 2).join()]))
        assert.deepEqual(shown, want, "the squares' names at the start")
    }
    assert.deepEqual(problems, [])
    await page.close()
})
