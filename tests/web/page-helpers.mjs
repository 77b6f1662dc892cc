// What the page tests share, written for Playwright's page: opening the
// page with its problems collected, moves by click and drag, the game as
// the page lists it, screenshots once the board is still.
import assert from "node:assert/strict"
import fs from "node:fs"
import path from "node:path"
import { after, before } from "node:test"
import { launchBrowser, pageBrowser, requireFromWeb, startServer, webRoot } from "./harness.mjs"

const { Chess } = requireFromWeb("chess.js")

export const shots = path.join(webRoot, "test-shots")
fs.mkdirSync(shots, { recursive: true })
export const START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

// A page test file's server and browser: started before its tests, closed
// after them. `checkBuild` runs first (a check that the build is there).
// The returned suite opens pages (openPage) and gives the browser and the
// page's address for tests that open their own tabs.
export function pageSuite(checkBuild = () => {}) {
    const suite = {
        openPage: (viewport, init, arg) => openPage(suite.browser, suite.baseUrl, viewport, init, arg),
    }
    let server
    before(async () => {
        checkBuild()
        ;({ server, baseUrl: suite.baseUrl } = await startServer(webRoot))
        suite.browser = await launchBrowser()
    })
    after(async () => {
        if (suite.browser) await suite.browser.close()
        if (server && server.exitCode === null) server.kill("SIGTERM")
    })
    return suite
}

// A phone's screen, used by touch. Chromium emulates touch; Firefox ESR
// driven over WebDriver BiDi has no touch events (no ontouchstart, and a
// tap fails with NS_ERROR_ILLEGAL_VALUE), so there the phone's screen is
// used with the mouse.
export const PHONE = { width: 390, height: 844, touch: pageBrowser === "chromium" }

// A page on a fresh tab, with every console error, page error and failed
// request collected in `problems`. A viewport with `touch` is a phone's:
// touch events and the page's own viewport width.
export async function openPage(browser, url, viewport = { width: 1280, height: 900 }, init = null, initArg = undefined) {
    const { touch, ...size } = viewport
    const page = await browser.newPage(touch ? { viewport: size, hasTouch: true, isMobile: true } : { viewport: size })
    if (init) await page.addInitScript(init, initArg)
    const problems = watchProblems(page)
    await page.goto(url)
    await engineIdle(page)
    return { page, problems }
}

// An init script that keeps a handle on each worker the page starts
// (window.__workers), so that a test can make one fail as the browser does
// on an uncaught error in it, and marks the ones the page ended (__ended).
export function keepWorkers() {
    const Native = window.Worker
    window.__workers = []
    window.Worker = class extends Native {
        constructor(...args) {
            super(...args)
            window.__workers.push(this)
        }
        terminate() {
            this.__ended = true
            super.terminate()
        }
    }
}

// An init script (argument [key, value]) that puts a stored state in
// localStorage before the page's first load in a tab, and not again.
// Firefox runs init scripts in a new tab's blank document too, which has
// no storage: nothing to do there.
export function seedStorage([key, value]) {
    try {
        if (sessionStorage.getItem("seeded")) return
        localStorage.setItem(key, value)
        sessionStorage.setItem("seeded", "1")
    } catch { /* the blank document */ }
}

export async function engineIdle(page, timeout = 60000) {
    await page.waitForSelector('#engine-state[data-state="ready"]', { timeout })
}

// The centre of a square on the screen. The board may be drawing itself
// again (after a flip or a new position): wait until the square is there.
export async function squareCentre(page, square) {
    const rect = page.locator(`#board rect.square[data-square="${square}"]`)
    for (let tries = 0; ; tries++) {
        await rect.waitFor({ state: "visible" })
        const box = await rect.boundingBox()
        if (box) return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
        if (tries === 20) throw new Error(`square ${square} has no box on the screen`)
        await page.waitForTimeout(50)
    }
}

// A screenshot of the whole page once the board shows the position of #fen
// and its animations (a moving piece, the evaluation bar) have ended.
export async function shot(page, name) {
    await page.waitForFunction(() => {
        const placement = document.getElementById("fen").textContent.split(" ")[0]
        const want = {}
        placement.split("/").forEach((row, r) => {
            let file = 0
            for (const c of row) {
                if (c >= "1" && c <= "8") { file += Number(c); continue }
                const colour = c === c.toUpperCase() ? "w" : "b"
                want["abcdefgh"[file] + (8 - r)] = colour + c.toLowerCase()
                file++
            }
        })
        const shown = {}
        for (const g of document.querySelectorAll("#board .pieces g[data-square]")) shown[g.dataset.square] = g.dataset.piece
        const squares = new Set([...Object.keys(want), ...Object.keys(shown)])
        return [...squares].every((sq) => want[sq] === shown[sq])
    }, null, { timeout: 10000 })
    await page.waitForTimeout(500)
    await page.screenshot({ path: path.join(shots, pageBrowser === "firefox" ? `firefox-${name}` : name), fullPage: true })
}

// A tap where a phone's user taps (a click without touch), at a point or
// on the middle of an element.
export async function tap(page, where, touch) {
    let point = where
    if (typeof where === "string") {
        // Scrolled to as a user scrolls to what they tap.
        await page.evaluate((selector) => {
            const box = document.querySelector(selector).getBoundingClientRect()
            if (box.top < 0 || box.bottom > window.innerHeight) window.scrollBy(0, box.top - window.innerHeight / 2)
        }, where)
        const box = await page.locator(where).boundingBox()
        assert.ok(box, `${where} is on the screen`)
        point = { x: box.x + box.width / 2, y: box.y + box.height / 2 }
    }
    if (touch) await page.touchscreen.tap(point.x, point.y)
    else await page.mouse.click(point.x, point.y)
}

// Waits until no piece moves on the board. The board takes no new move
// while the user's last one is still sliding into place, and the move list
// and the engine can be a move ahead of the board: a move made sooner than
// an eye could follow would be lost.
export async function boardStill(page, timeout = 10000) {
    await page.waitForFunction(() => !("moving" in document.getElementById("board").dataset), null, { timeout })
}

// A move on the board, made as a user makes it: once the board stands still.
// A user scrolls back to the board before moving on it: a click far down
// the page (Load PGN) leaves its top out of sight.
export async function boardInView(page) {
    await page.evaluate(() => {
        const board = document.getElementById("board").getBoundingClientRect()
        if (board.top < 0 || board.bottom > window.innerHeight) document.getElementById("board").scrollIntoView({ block: "nearest" })
    })
}
export async function clickMove(page, from, to) {
    await boardStill(page)
    await boardInView(page)
    for (const sq of [from, to]) {
        const c = await squareCentre(page, sq)
        await page.mouse.click(c.x, c.y)
    }
}

export async function dragMove(page, from, to) {
    await boardStill(page)
    await boardInView(page)
    const a = await squareCentre(page, from)
    const b = await squareCentre(page, to)
    await page.mouse.move(a.x, a.y)
    await page.mouse.down()
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 5 })
    await page.mouse.move(b.x, b.y, { steps: 5 })
    await page.mouse.up()
}

// The moves of the game as listed in #moves (UCI), and the page's FEN.
export async function gameState(page) {
    return page.evaluate(() => ({
        moves: [...document.querySelectorAll("#moves button.move[data-uci]")].map((b) => b.dataset.uci),
        sans: [...document.querySelectorAll("#moves button.move[data-uci]")].map((b) => b.textContent),
        fen: document.getElementById("fen").textContent,
        result: document.getElementById("result").hidden ? "" : document.getElementById("result").textContent,
    }))
}

export async function waitForPlies(page, n, timeout = 30000) {
    await page.waitForFunction((count) => document.querySelectorAll("#moves button.move[data-uci]").length >= count, n, { timeout })
}

// Replays UCI moves with chess.js from a FEN; fails on the first illegal one.
export function replay(moves, fen = START) {
    const chess = new Chess(fen)
    for (const [i, uci] of moves.entries()) {
        let ok = true
        try {
            chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] })
        } catch {
            ok = false
        }
        assert.ok(ok, `ply ${i + 1} ${uci} is not legal after ${moves.slice(0, i).join(" ")}`)
    }
    return chess
}

export async function loadFen(page, fen) {
    const details = page.locator("details.io")
    if (!(await details.evaluate((d) => d.open))) await page.click("details.io summary")
    await page.fill("#fen-input", fen)
    await page.click("#load-fen")
}

// Analysis, with moves made on the board one after another, each waited
// for in the move list ([from, to] pairs).
export async function analyseMoves(page, moves) {
    await page.click("#mode-analyse")
    for (const [i, [from, to]] of moves.entries()) {
        await clickMove(page, from, to)
        await waitForPlies(page, i + 1)
    }
}

// The page's errors, failed requests and error responses, collected as
// they come.
export function watchProblems(page) {
    const problems = []
    page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`) })
    page.on("pageerror", (e) => problems.push(`page error: ${e.message}`))
    page.on("requestfailed", (r) => problems.push(`failed: ${r.url()} ${r.failure()?.errorText}`))
    page.on("response", (r) => { if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`) })
    return problems
}

// Loads a PGN and waits for its main line of `plies` moves in the list. A click
// can land while a starting analysis moves the layout (seen once in
// Firefox in CI: the moves never came), so it is given twice more.
export async function loadPgn(page, text, plies) {
    for (let attempt = 1; ; attempt++) {
        if (!(await page.locator("details.io").evaluate((d) => d.open))) await page.click("details.io summary")
        await page.evaluate((value) => { document.getElementById("pgn-input").value = value }, text)
        await page.click("#load-pgn")
        try {
            await page.waitForFunction((n) => document.querySelectorAll("#moves li.row button.move[data-node]").length === n, plies, { timeout: 10000 })
            return
        } catch (error) {
            if (attempt === 3) throw error
        }
    }
}
