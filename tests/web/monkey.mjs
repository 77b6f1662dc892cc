// A seeded random user of the page (a "monkey") in a real browser against
// the wasm engine: moves by click and drag, the buttons, the settings, the
// move list and the keys, loads and exports, reviews and reloads, chosen by
// a seeded generator with moves the most common. After every action the
// page is checked against what any state of it must hold:
//   - no page error, console error or failed request;
//   - #fen holds a legal position, the board shows it, and it is the
//     position of the move on view in the move list, whose moves are all
//     legal from the game's start;
//   - the engine never hangs: it is never stopped or crashed, in play it
//     moves within a bound when it is its turn, and in analysis it is
//     thinking unless the position on view is over by the rules;
//   - an action does what it says to the move list (a move is added, a key
//     or a click goes where it should, a take-back or an edit changes what
//     it should and nothing else, a refused load changes nothing);
//   - a game with moves is never replaced without being kept: on a page
//     with a game list (#games) it is the list's newest entry, else an
//     Undo is on offer; an Undo brings back what was put aside;
//   - an exported PGN holds the main line, and loaded back gives the same
//     game;
//   - a reload shows the same game, settings and position on view.
// Only the page's stable ids (web/page/IDS.md) are used. The seed and the
// page's answers decide each action, so a seed replays the same run as far
// as the engine's timing lets it; a failure names the seed, the action and
// the last actions. A click that the page's moving layout made miss (no
// answer at all) is made again, and the trace says so.
import { clickMove, dragMove, START } from "./page-helpers.mjs"
import { requireFromWeb, slowFactor } from "./harness.mjs"

const { Chess } = requireFromWeb("chess.js")

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

// ---- the seeded generator (mulberry32) ----
export function makeRandom(seed) {
    let a = seed >>> 0
    const next = () => {
        a = (a + 0x6d2b79f5) >>> 0
        let t = a
        t = Math.imul(t ^ (t >>> 15), t | 1)
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296
    }
    const int = (n) => Math.floor(next() * n)
    return {
        next, int,
        chance: (p) => next() < p,
        pick: (list) => list[int(list.length)],
        // [[weight, value], ...] -> a value, by weight
        weighted(entries) {
            const total = entries.reduce((s, [w]) => s + w, 0)
            let r = next() * total
            for (const [w, value] of entries) {
                r -= w
                if (r < 0) return value
            }
            return entries.at(-1)[1]
        },
    }
}

// A fault the page showed: `kind` names the invariant, so that a run can be
// told to note one it knows of and go on.
export class PageFault extends Error {
    constructor(kind, text) {
        super(`${kind}: ${text}`)
        this.kind = kind
    }
}

const fault = (kind, text) => { throw new PageFault(kind, text) }

// ---- what the page shows, read in one go ----
// Runs in the page: the move list as PGN-like tokens (each move {uci,
// node, current, ply}, "(" and ")" around each variation), the board's
// pieces beside #fen, and the controls and notices that the checks look
// at. With `settled`, null until the board stands still and shows #fen.
function readPage(settled) {
    const $ = (id) => document.getElementById(id)
    const board = $("board")
    const fen = $("fen").dataset.fen ?? ""
    const pieces = {}
    for (const g of board.querySelectorAll(".pieces g[data-square]")) pieces[g.dataset.square] = g.dataset.piece
    const moving = "moving" in board.dataset
    if (settled) {
        if (moving) return null
        const want = {}
        fen.split(" ")[0].split("/").forEach((row, r) => {
            let file = 0
            for (const c of row) {
                if (c >= "1" && c <= "8") { file += Number(c); continue }
                want["abcdefgh"[file] + (8 - r)] = (c === c.toUpperCase() ? "w" : "b") + c.toLowerCase()
                file++
            }
        })
        const squares = new Set([...Object.keys(want), ...Object.keys(pieces)])
        if (![...squares].every((sq) => want[sq] === pieces[sq])) return null
    }
    const tokens = []
    for (const li of $("moves").children) {
        const variation = li.classList.contains("variation")
        if (variation) tokens.push("(")
        for (const el of li.querySelectorAll("button.move[data-uci], .paren")) {
            if (el.classList.contains("paren")) tokens.push(el.textContent.trim())
            else tokens.push({ uci: el.dataset.uci, node: el.dataset.node, current: el.classList.contains("current"), ply: el.dataset.ply ?? null })
        }
        if (variation) tokens.push(")")
    }
    const reviewLines = [...document.querySelectorAll("#moves li.review-line button.move[data-node]")].map((b) => b.dataset.node)
    const message = $("message")
    const games = $("games")
    const enabled = (id) => !!$(id) && !$(id).disabled
    return {
        tokens, reviewLines, fen, fenText: $("fen").textContent, pieces, moving,
        dialog: !!board.querySelector(".promotion-dialog-button-group"),
        engine: $("engine-state").dataset.state,
        mode: $("mode-analyse").getAttribute("aria-pressed") === "true" ? "analyse" : "play",
        settings: {
            colour: $("colour").value, level: $("level").value, timeControl: $("time-control").value,
            multipv: $("multipv").value, hash: $("hash").value, hint: $("hint").checked,
        },
        result: $("result").hidden ? "" : $("result").textContent,
        message: message.hidden ? "" : message.textContent,
        messageKind: message.hidden ? "" : message.dataset.kind ?? "",
        undo: !!document.querySelector("#message:not([hidden]) #message-undo"),
        noticeNew: "__noticeSeen" in window && message.firstChild !== window.__noticeSeen,
        games: games ? [...games.querySelectorAll("li.game-entry")].map((li) => ({
            id: li.dataset.game, onBoard: li.classList.contains("on-board"), what: li.querySelector(".what")?.textContent ?? "",
        })) : null,
        reviewRunning: enabled("review-cancel"),
        reviewState: $("review-progress").dataset.state ?? "",
        enabled: Object.fromEntries(["takeback", "promote-variation", "delete-variation", "review", "review-cancel", "stop"].map((id) => [id, enabled(id)])),
        clocks: { w: $("clock-white").querySelector(".time").textContent, b: $("clock-black").querySelector(".time").textContent },
    }
}

// ---- the game as the move list shows it ----
// Positions by path (the UCI moves from the start, space-joined), kept
// across checks: a long game is replayed once, not after every action.
const fenCache = new Map()

function playUci(fen, uci) {
    const key = `${fen}|${uci}`
    if (fenCache.has(key)) return fenCache.get(key)
    let after = null
    try {
        const chess = new Chess(fen)
        chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] })
        after = chess.fen()
    } catch { /* illegal: null */ }
    if (fenCache.size > 50000) fenCache.clear()
    fenCache.set(key, after)
    return after
}

// The tree of the move list: nodes by path {path, uci, fen, parent, children,
// node (the page's id)}, the main line, the path on view and the line on
// view (data-ply), every move checked legal from `startFen`.
export function readTree(tokens, startFen) {
    const root = { path: "", uci: null, fen: startFen, parent: null, children: [] }
    const nodes = new Map([["", root]])
    const byId = new Map()
    let parent = root
    let last = null
    const stack = []
    const main = []
    let current = root
    const line = [root]
    let depth = 0
    for (const t of tokens) {
        if (t === "(") {
            if (!last) fault("move-list", "a variation opens before any move")
            stack.push({ parent, last })
            parent = last.parent
            last = null
            depth++
            continue
        }
        if (t === ")") {
            if (!stack.length) fault("move-list", "a variation closes that was not opened")
            ;({ parent, last } = stack.pop())
            depth--
            continue
        }
        const path = parent.path ? `${parent.path} ${t.uci}` : t.uci
        if (nodes.has(path)) fault("move-list", `the move ${t.uci} is listed twice after "${parent.path}"`)
        const fen = playUci(parent.fen, t.uci)
        if (!fen) fault("move-list", `the listed move ${t.uci} is not legal after "${parent.path}" (${parent.fen})`)
        const node = { path, uci: t.uci, fen, parent, children: [], id: t.node }
        parent.children.push(node)
        nodes.set(path, node)
        byId.set(t.node, node)
        if (depth === 0) main.push(t.uci)
        if (t.current) current = node
        if (t.ply !== null) line[Number(t.ply)] = node
        parent = node
        last = node
    }
    if (stack.length) fault("move-list", "a variation is not closed")
    const gaps = line.findIndex((n) => !n)
    if (gaps !== -1) fault("move-list", `the line on view has no move at ply ${gaps}`)
    return { root, nodes, byId, main, current, line, startFen }
}

// The tree as one text (moves and brackets in list order) for comparing.
const treeText = (tokens) => tokens.map((t) => (typeof t === "string" ? t : t.uci)).join(" ")
const pathsOf = (tree) => new Set([...tree.nodes.keys()].filter(Boolean))
const isPrefix = (short, long) => short.length <= long.length && short.every((m, i) => long[i] === m)
const turnOf = (fen) => fen.split(" ")[1]

// The main line of a PGN text as UCI moves, read with chess.js from its FEN
// tag or the start: comments, variations, NAGs and move numbers skipped.
export function pgnMainLine(text) {
    const fenTag = text.match(/^\[FEN "([^"]*)"\]/m)
    const chess = new Chess(fenTag ? fenTag[1] : START)
    const body = text.replace(/^\[.*\]\s*$/gm, "")
    const tokens = body.match(/\{[^}]*\}|;[^\n]*|\(|\)|\$\d+|[^\s(){};]+/g) ?? []
    const ucis = []
    let depth = 0
    for (const t of tokens) {
        if (t === "(") depth++
        else if (t === ")") depth--
        else if (depth > 0 || /^[{;$]/.test(t) || /^\d+\.+$/.test(t) || /^(1-0|0-1|1\/2-1\/2|\*)$/.test(t)) continue
        else {
            const san = t.replace(/^\d+\.+/, "").replace(/[?!]+$/, "")
            if (!san) continue
            let move
            try {
                move = chess.move(san)
            } catch {
                fault("pgn-export", `the exported PGN's main line has ${t}, not legal after ${ucis.join(" ") || "the start"}`)
            }
            ucis.push(move.from + move.to + (move.promotion ?? ""))
        }
    }
    return { ucis, startFen: fenTag ? fenTag[1] : START }
}

// A legal position: chess.js reads it, and the side not to move is not in
// check.
function checkLegalFen(fen) {
    let chess
    try {
        chess = new Chess(fen)
    } catch (e) {
        fault("fen", `#fen is not a legal FEN: ${fen} (${e.message})`)
    }
    const waiting = turnOf(fen) === "w" ? "b" : "w"
    const king = chess.findPiece({ type: "k", color: waiting })
    if (king.length !== 1) fault("fen", `#fen has ${king.length} kings of ${waiting}: ${fen}`)
    if (chess.isAttacked(king[0], turnOf(fen))) fault("fen", `in #fen the side not to move is in check: ${fen}`)
    if (/[pP]/.test(fen.split(" ")[0].split("/")[0] + fen.split(" ")[0].split("/")[7])) fault("fen", `#fen has a pawn on a back rank: ${fen}`)
}

// Whether the game is over by the rules at a node: replayed from the start
// so that chess.js knows the repetitions.
function overByRules(tree, node) {
    const chess = new Chess(tree.startFen)
    for (const uci of node.path ? node.path.split(" ") : []) chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] })
    return chess.isGameOver()
}

// Milliseconds from a clock's text ("2:58", "0:09.9", "1:05:09").
function clockMs(text) {
    const parts = text.trim().split(":").map(Number)
    if (parts.some((n) => !Number.isFinite(n))) return null
    return parts.reduce((s, n) => s * 60 + n, 0) * 1000
}

// ---- tables of loads ----
// Good FENs with the start position the page makes of them.
const GOOD_FENS = [
    ["r3k2r/pppq1ppp/2npbn2/2b1p3/2B1P3/2NPBN2/PPPQ1PPP/R3K2R w KQkq - 4 8"],
    ["8/8/8/4k3/8/8/4P3/4K3 w - - 0 1"],
    ["7k/P7/8/8/8/8/6p1/K7 w - - 0 1"],
    ["k7/1Q6/1K6/8/8/8/8/8 b - - 0 1"], // checkmate
    ["7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"], // stalemate
    ["r3k3/8/8/8/8/8/3Q4/4K3 w KQq - 0 1", "r3k3/8/8/8/8/8/3Q4/4K3 w q - 0 1"],
    ["rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"],
    ["8/2k5/8/8/8/8/5K2/7R b - - 30 60"],
].map(([fen, start]) => ({ fen, start: start ?? fen }))
const BAD_FENS = [
    "garbage",
    "8/8/8/8/8/8/8/8 w - - 0 1",
    "k7/8/8/8/8/8/8/R6K w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1",
    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
]
const sanLine = (start, sans) => {
    const chess = new Chess(start)
    return sans.split(" ").filter(Boolean).map((s) => {
        const m = chess.move(s)
        return m.from + m.to + (m.promotion ?? "")
    })
}
const GOOD_PGNS = [
    ["1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O *",
        "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O"],
    ["1. e4 e5 (1... c5 2. Nf3 {Sicilian} d6 (2... Nc6)) 2. Nf3 Nc6 $1 (2... d6 3. d4) 3. Bb5 *", "e4 e5 Nf3 Nc6 Bb5"],
    ["[SetUp \"1\"]\n[FEN \"7k/P7/8/8/8/8/6p1/K7 w - - 0 1\"]\n\n1. a8=Q+ Kh7 2. Qb7+ *", "a8=Q+ Kh7 Qb7+", "7k/P7/8/8/8/8/6p1/K7 w - - 0 1"],
    ["1. f3 e5 2. g4 Qh4# 0-1", "f3 e5 g4 Qh4#"],
    ["[SetUp \"1\"]\n[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n\n1... e5 2. Nf3 Nc6 *", "e5 Nf3 Nc6",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"],
].map(([text, sans, start = START]) => ({ text, start, main: sanLine(start, sans) }))
const BAD_PGNS = [
    "1. e4 e5 2. Ke3 *",
    "1. e4 e5 2. Nf3 Nf3 *",
    "[FEN \"not a position\"]\n\n1. e4 *",
    "[Variant \"Atomic\"]\n\n1. e4 *",
]

// ---- the run ----
const TIME_CONTROLS_SHORT = ["mt:100", "mt:500", "mt:1000", "mt:2000", "clk:60+0", "clk:180+2"]
const TIME_CONTROLS_ALL = [...TIME_CONTROLS_SHORT, "mt:5000", "mt:10000", "clk:300+3", "clk:900+10"]
const LEVELS = ["900", "1200", "1400", "1600", "1800", "max"]

// Runs `actions` actions from `seed` on a page opened by `openPage` (the
// page-helpers one: {page, problems}). Options:
//   timeControls  the time controls chosen from (short ones by default)
//   note          fault kinds to note and go on after (a list); others throw
//   log           called with each action's line
//   shot          a file for a screenshot of the page at a fault
// Resolves with {actions, noted: [{kind, message}], counts}; throws an Error
// naming the seed, the action and the last 20 actions on a fault not noted.
export async function runMonkey({ openPage, seed, actions, timeControls = TIME_CONTROLS_SHORT, note = [], log = () => {}, shot = null }) {
    const random = makeRandom(seed)
    const { page, problems } = await openPage()
    const m = {
        page, problems, random, timeControls, log,
        startFen: START,
        trace: [], // {n, name, detail} of each action
        state: null, tree: null, // the page at the last check
        lastPaths: null, // the moves at the last check
        undoable: null, // what the Undo on offer brings back
        watch: null, // the engine's turn in play: {key, since}
        counts: {},
    }
    const noted = []
    try {
        await settle(m, "start")
        for (let n = 1; n <= actions; n++) {
            const action = chooseAction(m)
            m.counts[action.name] = (m.counts[action.name] ?? 0) + 1
            const entry = { n, name: action.name, detail: "" }
            m.trace.push(entry)
            try {
                entry.detail = (await action.run(m)) ?? ""
                log(`#${n} ${action.name} ${entry.detail}`)
                await checkAll(m, action)
            } catch (error) {
                const kind = error instanceof PageFault ? error.kind : "harness"
                const text = failureText(seed, n, action.name, m.trace, error)
                if (shot) await page.screenshot({ path: shot, fullPage: true }).catch(() => {})
                if (!note.includes(kind)) throw new Error(text, { cause: error })
                noted.push({ kind, message: text })
                log(`noted ${kind} at #${n}: ${error.message}`)
                await recover(m)
            }
        }
        await finalCheck(m)
    } finally {
        await page.close().catch(() => {})
    }
    return { actions, noted, counts: m.counts }
}

function failureText(seed, n, name, trace, error) {
    const tail = trace.slice(-20).map((t) => `  #${t.n} ${t.name} ${t.detail}`.trimEnd()).join("\n")
    return `monkey seed ${seed}, action #${n} (${name}): ${error.message}\nthe last actions:\n${tail}`
}

// After a noted fault: a page reloaded afresh, a new game, all expectations
// dropped.
async function recover(m) {
    m.undoable = null
    m.watch = null
    m.lastPaths = null
    await m.page.reload()
    await engineStarted(m)
    await m.page.click("#new-game")
    m.problems.length = 0
    m.startFen = START
    await settle(m, "recovered")
}

async function readNow(m) {
    return m.page.evaluate(readPage, false)
}

// Waits for the board to stand still on #fen and reads the page then.
async function settle(m, what) {
    let handle
    try {
        handle = await m.page.waitForFunction(readPage, true, { timeout: 8000 * slowFactor })
    } catch {
        const s = await readNow(m)
        fault("board", `after ${what}, the board did not come to show #fen ${s.fen} (it shows ${JSON.stringify(s.pieces)}, moving ${s.moving}, promotion dialog ${s.dialog})`)
    }
    m.state = await handle.jsonValue()
    m.tree = readTree(m.state.tokens, m.startFen)
    return m.state
}

async function engineStarted(m) {
    await m.page.waitForFunction(() => ["ready", "thinking"].includes(document.getElementById("engine-state").dataset.state), undefined, { timeout: 60000 * slowFactor })
}

// Polls what the page shows until `ok(state, tree)` holds (returns the
// state) or `ms` pass (returns null).
async function until(m, ok, ms = 3000) {
    const end = Date.now() + ms * slowFactor
    for (;;) {
        const s = await readNow(m)
        let tree = null
        // A list that does not read from the start known (a game loaded
        // meanwhile) is looked at again.
        try { tree = readTree(s.tokens, m.startFen) } catch { /* again */ }
        if (tree && ok(s, tree)) return { s, tree }
        if (Date.now() > end) return null
        await sleep(30)
    }
}

// ---- the checks after each action ----
async function checkAll(m, action) {
    if (m.problems.length) fault("page-error", m.problems.join(" | "))
    const s = await settle(m, action.name)
    if (m.problems.length) fault("page-error", m.problems.join(" | "))
    const tree = m.tree
    checkLegalFen(s.fen)
    if (s.fen !== s.fenText) fault("fen", `#fen shows ${s.fenText} but its data-fen is ${s.fen}`)
    if (tree.current.fen !== s.fen) fault("fen", `#fen is ${s.fen}, but the move on view (${tree.current.path || "the start"}) gives ${tree.current.fen}`)
    if (!tree.line.includes(tree.current)) fault("move-list", "the move on view is not on the line on view")
    if (s.engine === "crashed" || s.engine === "stopped") fault("engine-dead", `the engine state is ${s.engine}: ${s.message}`)
    if (s.engine === "loading") await engineLoads(m)
    if (s.mode === "analyse") await checkAnalysing(m, s, tree)
    engineOnMainLine(m, s, tree, action)
    watchEngineTurn(m, s, tree, action)
    // The notice's Undo: what it brings back, while it is on offer.
    if (!s.undo) m.undoable = null
    else if (m.undoable && !m.undoable.set && treeText(s.tokens) !== m.undoable.afterText) m.undoable.stale = true
    if (m.undoable) m.undoable.set = false
}

// In play the engine's moves go at the end of the game's main line: moves
// that appeared since the last check, with no action of the user's that
// adds moves, are all on it.
const ADDS_MOVES = new Set(["move", "new-game", "load-fen", "load-pgn", "pgn-round-trip", "undo", "review"])

function engineOnMainLine(m, s, tree, action) {
    const paths = pathsOf(tree)
    const before = m.lastPaths
    m.lastPaths = paths
    if (!before || s.mode !== "play" || ADDS_MOVES.has(action.name)) return
    const main = tree.main.join(" ")
    const off = [...paths].filter((p) => !before.has(p) && !(main === p || main.startsWith(`${p} `)))
    if (off.length) fault("play-in-variation", `in play the engine played ${off.map((p) => p.split(" ").at(-1)).join(", ")} in a variation ("${off[0]}"), not at the game's last position (after "${main}")`)
}

async function engineLoads(m) {
    try {
        await engineStarted(m)
    } catch {
        fault("engine-hangs", "the engine is still loading after a minute")
    }
}

// In analysis the engine thinks about the position on view unless a review
// has it or the position is over.
async function checkAnalysing(m, s, tree) {
    if (s.reviewRunning || s.engine === "thinking" || overByRules(tree, tree.current)) return
    const seen = await until(m, (st) => st.engine === "thinking" || st.mode !== "analyse" || st.reviewRunning, 3000)
    if (!seen) fault("analysis-idle", `in analysis the engine is ${s.engine}, not thinking, on ${s.fen}`)
}

// In play, at the engine's turn at the end of a game still going, the
// engine moves within a bound: its time per move, or on a clock a fifth of
// its time left and the increment, and some seconds for the page.
function engineTurnKey(m, s, tree) {
    if (s.mode !== "play" || s.result || s.reviewRunning) return null
    const end = tree.nodes.get(tree.main.join(" "))
    const side = turnOf(end.fen)
    if (s.settings.colour !== "none" && s.settings.colour === side) return null
    return [m.startFen, tree.main.join(" "), s.settings.colour, s.settings.timeControl].join("|")
}

function engineBound(s, side) {
    const [kind, rest] = s.settings.timeControl.split(":")
    if (kind === "mt") return (Number(rest) + 8000) * slowFactor
    const left = clockMs(s.clocks[side]) ?? 0
    const inc = Number(rest.split("+")[1]) * 1000
    return (Math.min(left, left / 5 + inc) + 8000) * slowFactor
}

// Actions that start the engine's search afresh restart the watch.
const RESTARTS = new Set(["new-game", "load-fen", "load-pgn", "pgn-round-trip", "undo", "take-back", "reload", "reload-thinking", "colour", "mode", "time-control", "review"])

function watchEngineTurn(m, s, tree, action) {
    const key = engineTurnKey(m, s, tree)
    if (!key) {
        m.watch = null
        return
    }
    if (!m.watch || m.watch.key !== key || RESTARTS.has(action.name)) {
        m.watch = { key, since: Date.now() }
        return
    }
    const side = turnOf(tree.nodes.get(tree.main.join(" ")).fen)
    const waited = Date.now() - m.watch.since
    if (waited > engineBound(s, side)) {
        fault("engine-stuck", `in play the engine has not moved for ${waited} ms at its turn after "${tree.main.join(" ")}" (${s.settings.timeControl}, engine ${s.engine})`)
    }
}

// At the end of the run: an engine's turn left waiting is waited out.
async function finalCheck(m) {
    await checkAll(m, { name: "end" })
    if (!m.watch) return
    const side = turnOf(m.tree.nodes.get(m.tree.main.join(" ")).fen)
    const bound = engineBound(m.state, side)
    const key = m.watch.key
    const moved = await until(m, (s, tree) => engineTurnKey(m, s, tree) !== key, bound)
    if (!moved) fault("engine-stuck", `at the end of the run the engine did not move at its turn within ${bound} ms (${m.state.settings.timeControl})`)
}

// ---- the actions ----
// Each: name, weight, whether it can be done now, and what it does
// (returning a short detail for the trace; its own checks throw).
function userMayMove(s, tree) {
    if (s.reviewRunning || s.dialog) return false
    if (s.mode === "analyse") return true
    // In play, only at the game's last position, while it goes on.
    if (s.result || tree.current !== tree.line.at(-1)) return false
    const c = s.settings.colour
    return c !== "none" && c === turnOf(s.fen)
}

const ACTIONS = [
    { name: "move", weight: 30, when: (s, tree) => userMayMove(s, tree) && new Chess(s.fen).moves().length > 0, run: userMove },
    { name: "wait", weight: 4, when: () => true, run: async (m) => { const ms = 100 + m.random.int(1500); await sleep(ms); return `${ms} ms` } },
    { name: "take-back", weight: 4, when: (s) => s.enabled.takeback && !s.reviewRunning, run: takeBack },
    { name: "new-game", weight: 3, when: () => true, run: newGame },
    { name: "mode", weight: 4, when: () => true, run: switchMode },
    { name: "level", weight: 2, when: () => true, run: async (m) => select(m, "#level", m.random.pick(LEVELS)) },
    { name: "time-control", weight: 2, when: () => true, run: async (m) => select(m, "#time-control", m.random.pick(m.timeControls)) },
    { name: "colour", weight: 2, when: () => true, run: async (m) => select(m, "#colour", m.random.weighted([[3, "w"], [3, "b"], [1, "none"]])) },
    { name: "lines", weight: 2, when: () => true, run: async (m) => select(m, "#multipv", String(1 + m.random.int(5))) },
    { name: "hint", weight: 1, when: () => true, run: async (m) => { await m.page.click("#hint"); return (await m.page.isChecked("#hint")) ? "on" : "off" } },
    { name: "flip", weight: 1, when: () => true, run: async (m) => { await m.page.click("#flip") } },
    { name: "stop", weight: 1, when: (s) => s.mode === "play" && s.enabled.stop, run: async (m) => { await clickWhere(m, "#stop") } },
    { name: "list-click", weight: 5, when: (s, tree) => tree.nodes.size > 1 && !s.dialog, run: listClick },
    { name: "key", weight: 8, when: (s) => !s.dialog, run: pressKey },
    { name: "promote", weight: 2, when: (s) => s.enabled["promote-variation"], run: (m) => editVariation(m, "promote") },
    { name: "delete", weight: 2, when: (s) => s.enabled["delete-variation"], run: (m) => editVariation(m, "delete") },
    { name: "undo", weight: 8, when: (s, tree, m) => s.undo && !!m.undoable, run: undo },
    { name: "load-pgn", weight: 3, when: () => true, run: loadPgnAction },
    { name: "load-fen", weight: 3, when: () => true, run: loadFenAction },
    { name: "export-pgn", weight: 2, when: () => true, run: exportPgn },
    { name: "pgn-round-trip", weight: 2, when: (s, tree) => tree.nodes.size > 1, run: pgnRoundTrip },
    { name: "review", weight: 1, when: (s, tree) => s.enabled.review && tree.main.length > 0, run: review },
    { name: "reload", weight: 2, when: () => true, run: (m) => reload(m, false) },
    { name: "reload-thinking", weight: 2, when: (s, tree) => engineTurnKey({ startFen: "" }, s, tree) && s.engine === "thinking", run: (m) => reload(m, true) },
]

function chooseAction(m) {
    const open = ACTIONS.filter((a) => a.when(m.state, m.tree, m))
    return m.random.weighted(open.map((a) => [a.weight, a]))
}

// A click where a button is, for one that may be disabled by then (Stop,
// Cancel): as a user's, it does nothing on a disabled button.
async function clickWhere(m, selector) {
    await m.page.evaluate((sel) => document.querySelector(sel).scrollIntoView({ block: "nearest" }), selector)
    const box = await m.page.locator(selector).boundingBox()
    await m.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2)
}

// A click on a control whose answer shows (a notice, a changed game), made
// again when nothing answered it: the analysis's lines change the layout
// as they come in, and a click can land where the control stood a moment
// before (the page's own tests click again there too). Returns the
// attempts it took.
async function clickAnswered(m, selector, answered = null) {
    for (let attempt = 1; ; attempt++) {
        const mark = await m.page.evaluate(() => {
            window.__noticeSeen = document.getElementById("message").firstChild
            return [...document.querySelectorAll("#moves button.move[data-node]")].map((b) => b.dataset.node).join(" ")
        })
        await m.page.click(selector)
        const end = Date.now() + 1500 * slowFactor
        for (;;) {
            const st = await readNow(m)
            const ids = st.tokens.map((t) => t.node ?? t).join(" ")
            if (st.noticeNew || (answered ? answered(mark.split(" "), ids.split(" ")) : ids !== mark)) return attempt
            if (Date.now() > end) break
            await sleep(30)
        }
        if (attempt === 3) fault("click-lost", `three clicks on ${selector} had no answer: no notice, no change of the game`)
    }
}

// The page just before a click: in play the engine may have moved since
// the last check.
async function readBefore(m) {
    const s = await readNow(m)
    return { s, tree: readTree(s.tokens, m.startFen) }
}

async function select(m, selector, value) {
    await m.page.selectOption(selector, value)
    return value
}

async function userMove(m) {
    const { state: s, tree } = m
    const moves = new Chess(s.fen).moves({ verbose: true }).sort((a, b) => a.lan.localeCompare(b.lan))
    const move = m.random.pick(moves)
    const uci = move.from + move.to + (move.promotion ?? "")
    const how = m.random.chance(0.3) ? "drag" : "click"
    const path = tree.current.path ? `${tree.current.path} ${uci}` : uci
    await boardInSight(m)
    for (let attempt = 1; ; attempt++) {
        if (how === "drag") await dragMove(m.page, move.from, move.to)
        else await clickMove(m.page, move.from, move.to)
        if (move.promotion) {
            const piece = m.page.locator(`#board .promotion-dialog-button-group[data-piece="${move.color}${move.promotion}"]`)
            await piece.waitFor({ state: "visible", timeout: 5000 * slowFactor })
            await piece.click()
        }
        const seen = await until(m, (st, t) => t.nodes.has(path) || /position changed/.test(st.message), 3000)
        if (seen && seen.tree.nodes.has(path)) {
            // In analysis the move played is the move on view.
            if (s.mode === "analyse" && seen.tree.current.path !== path) {
                fault("move", `the move ${uci} was played in analysis, but the move on view is ${seen.tree.current.path}`)
            }
            // In play a move from an earlier position replaces the moves after it.
            if (s.mode === "play" && !isPrefix(path.split(" "), seen.tree.main)) {
                fault("play-in-variation", `in play the board took the move ${uci} at the end of a variation on view ("${path}"), not at the game's last position (after "${seen.tree.main.join(" ")}")`)
            }
            return `${uci} by ${how}${attempt > 1 ? ` (attempt ${attempt})` : ""}`
        }
        if (seen) return `${uci} by ${how}: not played, the position changed meanwhile`
        const now = await readBefore(m)
        const other = now.tree.nodes.get(tree.current.path)?.children.find((c) => !tree.nodes.has(c.path))
        if (other) fault("move", `the move ${uci} by ${how} on ${s.fen} played ${other.uci} instead`)
        if (attempt === 3) {
            const st = await readNow(m)
            const where = await m.page.evaluate(([a, b]) => [a, b].map((sq) => {
                const r = document.querySelector(`#board rect.square[data-square="${sq}"]`)?.getBoundingClientRect()
                if (!r) return `${sq} not drawn`
                const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)
                return `${sq} at ${Math.round(r.left)},${Math.round(r.top)} under ${hit?.tagName}.${hit?.getAttribute("class")}`
            }).join("; ") + `; scrollY ${window.scrollY}, active ${document.activeElement?.id || document.activeElement?.tagName}`, [move.from, move.to])
            fault("move", `the move ${uci} by ${how} on ${s.fen} was not played after 3 attempts (message: ${st.message || "none"}; ${where})`)
        }
        await m.page.mouse.click(5, 5)
    }
}

// Take back removes the last moves of the line on view: one in analysis
// (offered back), one or two in play (back to the user's turn).
// The board scrolled into sight and standing still on the screen: a key
// that scrolls the page (Down with no other move) scrolls it smoothly for
// a moment, and a square measured meanwhile is not where it ends up.
async function boardInSight(m) {
    await m.page.evaluate(() => document.getElementById("board").scrollIntoView({ block: "nearest" }))
    await boardStandsStill(m, 3)
}

// Until the board has stood still on the screen for `polls` looks 40 ms
// apart.
async function boardStandsStill(m, polls) {
    let last = null
    for (let still = 0, tries = 0; still < polls; tries++) {
        const box = await m.page.evaluate(() => {
            const r = document.getElementById("board").getBoundingClientRect()
            return `${r.left},${r.top},${window.scrollY}`
        })
        still = box === last ? still + 1 : 0
        last = box
        if (tries > 100) fault("board", "the board keeps moving on the screen")
        await sleep(40)
    }
}

async function takeBack(m) {
    const { s: before, tree: was } = await readBefore(m)
    // The game's moves change (or, between two engines, a move just made
    // is taken back): a click that changed nothing is made again.
    const attempts = await clickAnswered(m, "#takeback", (was, now) => was.some((id) => !now.includes(id)))
    if (attempts > 1) m.trace.at(-1).detail += `(click ${attempts}) `
    const s = await readNow(m)
    const tree = readTree(s.tokens, m.startFen)
    // A move taken back and played again by the engine at once is a new
    // node with the same path: the page's node ids tell them apart.
    const same = (p) => tree.nodes.has(p) && tree.nodes.get(p).id === was.nodes.get(p).id
    const gone = [...pathsOf(was)].filter((p) => !same(p))
    const added = [...pathsOf(tree)].filter((p) => !was.nodes.has(p) || was.nodes.get(p).id !== tree.nodes.get(p).id)
    // Moves off the line on view are not Take back's to remove, but in
    // play the variations that follow the moves taken back go with them,
    // offered back with an Undo.
    const offLine = gone.filter((p) => !was.line.some((n) => n.path === p))
    const k = gone.length - offLine.length
    const last = was.line.slice(-k).map((n) => n.path)
    // A finished game in play goes to analysis to take the move back.
    const analysed = before.mode === "analyse" || !!before.result
    if (analysed && s.mode !== "analyse") fault("take-back", `Take back in ${before.mode} (result ${before.result || "none"}) left the page in ${s.mode}`)
    // Between two engines a move may land just before the click, and be
    // the one taken back.
    const raced = k === 0 && !analysed && before.settings.colour === "none"
    // In play the engine may answer at once where it is to move again.
    const answered = !analysed && added.length === 1 && added[0].split(" ").length === was.line.length - 1 - k + 1
    const ok = (k === 1 || (k === 2 && !analysed) || raced) && (added.length === 0 || answered)
        && gone.filter((p) => !offLine.includes(p)).sort().join("|") === last.sort().join("|")
    const offeredBack = !analysed && !!s.undo
    if (offLine.length && !offeredBack) fault("take-back-variations", `in ${analysed ? "analysis" : "play"} Take back of the line "${was.line.at(-1).path}" also took away the moves off it ${offLine.slice(0, 4).join(", ")}${offLine.length > 4 ? ` and ${offLine.length - 4} more` : ""}`)
    if (!ok) fault("take-back", `in ${analysed ? "analysis" : "play"} Take back on the line "${was.line.at(-1).path}" took away ${gone.join(", ") || "nothing"}${added.length ? ` and added ${added.join(", ")}` : ""} (colour ${before.settings.colour}, engine ${before.engine}, after it "${treeText(s.tokens)}")`)
    if (analysed) {
        const end = was.line.at(-1)
        if (tree.current.path !== end.parent.path) fault("take-back", `in analysis Take back shows "${tree.current.path}", not "${end.parent.path}"`)
        if (!s.undo) fault("undo-offered", "a move taken back in analysis is not offered back")
    }
    if (analysed || (offLine.length && offeredBack)) {
        offerUndo(m, { kind: "take-back", text: treeText(before.tokens), current: was.current.path, startFen: m.startFen }, s)
    }
    return `${k} moves`
}

// What the Undo on offer brings back: set after the action that offered
// it, dropped once the notice goes, stale once the moves change meanwhile.
function offerUndo(m, what, s) {
    m.undoable = { ...what, afterText: treeText(s.tokens), set: true }
}

// A new game, a FEN or a PGN put over the game: a game with moves is
// offered back (or kept in the game list, where the page has one).
async function replaceGame(m, selector, nextStart, label) {
    const { s: before, tree: was } = await readBefore(m)
    const attempts = was.nodes.size > 1 || selector !== "#new-game" ? await clickAnswered(m, selector) : (await m.page.click(selector), 1)
    if (attempts > 1) m.trace.at(-1).detail += ` (click ${attempts})`
    const s = await readNow(m)
    const startFen = m.startFen
    m.startFen = nextStart
    if (s.undo) offerUndo(m, { kind: "game", text: treeText(before.tokens), current: was.current.path, startFen }, s)
    if (was.nodes.size > 1) {
        if (before.games !== null) await keptInList(m, before, was, label)
        else if (!s.undo) fault("game-lost", `${label} replaced a game of ${was.main.length} moves with no Undo offered`)
    }
    return s
}

// A page with a game list keeps the game put aside there (a moment later:
// the list is stored in IndexedDB): the list is newest first, so its first
// entry not on the board is that game, with its number of moves.
async function keptInList(m, before, was, label) {
    // In play the engine may have moved just before the click.
    const counts = [...new Set([was.main.length, was.main.length + (before.mode === "play" ? 1 : 0)].map((n) => Math.ceil(n / 2)))]
    const words = new RegExp(`\\b(${counts.join("|")}) moves?\\b`)
    const kept = await until(m, (st) => words.test((st.games ?? []).find((g) => !g.onBoard)?.what ?? ""), 3000)
    if (!kept) {
        const now = await readNow(m)
        fault("game-lost", `${label} put aside a game of ${was.main.length} half-moves that is not in #games (${JSON.stringify(now.games?.slice(0, 3))})`)
    }
}

async function newGame(m) {
    await replaceGame(m, "#new-game", START, "New game")
}

async function switchMode(m) {
    const next = m.state.mode === "play" ? "analyse" : "play"
    await m.page.click(next === "play" ? "#mode-play" : "#mode-analyse")
    return next
}

async function listClick(m) {
    const nodes = [...m.tree.nodes.values()].filter((n) => n.id)
    const target = m.random.pick(nodes)
    await m.page.click(`#moves button.move[data-node="${target.id}"]`)
    await expectView(m, target, "a click on the move")
    return target.path.split(" ").at(-1) + ` (ply ${target.path.split(" ").length})`
}

// The move on view after navigation, checked where nothing else moves the
// view: in analysis, or in play away from the engine's turn.
async function expectView(m, target, what) {
    if (m.state.mode === "play" && engineTurnKey(m, m.state, m.tree)) return
    // In play the game's main line stays on view: a variation's move is
    // looked at in analysis.
    const main = m.tree.main.join(" ")
    if (m.state.mode === "play" && !(main === target.path || main.startsWith(`${target.path} `) || !target.path)) target = m.tree.current
    const seen = await until(m, (s, tree) => tree.current.path === target.path, 2000)
    if (!seen) {
        const s = await readNow(m)
        fault("navigation", `${what} should show "${target.path || "the start"}" but shows "${readTree(s.tokens, m.startFen).current.path || "the start"}"`)
    }
}

const KEYS = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Home", "End"]

async function pressKey(m) {
    const key = m.random.pick(KEYS)
    const { tree } = m
    const here = tree.current
    const at = tree.line.indexOf(here)
    let target = here
    const siblings = here.parent ? here.parent.children : []
    if ((key === "ArrowUp" || key === "ArrowDown") && siblings.length > 1) {
        const i = siblings.indexOf(here) + (key === "ArrowDown" ? 1 : -1)
        if (i >= 0 && i < siblings.length) target = siblings[i]
    } else if (key === "ArrowLeft") target = tree.line[Math.max(0, at - 1)]
    else if (key === "ArrowRight") target = tree.line[Math.min(tree.line.length - 1, at + 1)]
    else if (key === "Home") target = tree.line[0]
    else if (key === "End") target = tree.line.at(-1)
    // Keys go to the page, not to a text box that had the focus.
    await m.page.mouse.click(5, 5)
    await m.page.keyboard.press(key)
    // A key the page leaves alone scrolls it, smoothly: that scroll ends
    // before the next action measures the board (a drag measured during it
    // drops a square off).
    await boardStandsStill(m, 8)
    await expectView(m, target, `the key ${key}`)
    return key
}

async function editVariation(m, edit) {
    const { s: before, tree: was } = await readBefore(m)
    const attempts = await clickAnswered(m, edit === "promote" ? "#promote-variation" : "#delete-variation")
    if (attempts > 1) m.trace.at(-1).detail += `(click ${attempts}) `
    const { s, tree } = await readBefore(m)
    let start = was.current
    while (start.parent && start.parent.children[0] === start) start = start.parent
    if (!start.parent) fault("variation", `${edit} was enabled on the main line`)
    const i = start.parent.children.indexOf(start)
    if (edit === "promote") {
        const moved = tree.nodes.get(start.path)
        if (!moved || moved.parent.children.indexOf(moved) !== i - 1) fault("variation", `promoting "${start.path}" did not move it up one place`)
        if (pathsOf(tree).size !== pathsOf(was).size) fault("variation", "promoting a variation changed its moves")
        if (tree.current.path !== was.current.path) fault("variation", "promoting a variation changed the move on view")
    } else {
        const gone = [...pathsOf(was)].filter((p) => p === start.path || p.startsWith(`${start.path} `))
        const left = pathsOf(tree)
        if (gone.some((p) => left.has(p)) || left.size !== pathsOf(was).size - gone.length) fault("variation", `deleting "${start.path}" did not delete exactly its moves`)
        if (tree.current.path !== start.parent.path) fault("variation", "after deleting a variation the move on view is not the one it branched from")
    }
    if (!s.undo) fault("undo-offered", `a variation ${edit}d is not offered back`)
    offerUndo(m, { kind: edit, text: treeText(before.tokens), current: was.current.path, startFen: m.startFen }, s)
    return start.path
}

async function undo(m) {
    const want = m.undoable
    if (treeText((await readNow(m)).tokens) !== want.afterText) want.stale = true
    await m.page.click("#message-undo")
    const s = await readNow(m)
    m.startFen = want.startFen
    m.undoable = null
    const back = readTree(s.tokens, m.startFen)
    const tree = back
    const text = treeText(s.tokens)
    if (want.stale) return `${want.kind} (the moves changed since)`
    const wanted = readTree(tokensOf(want.text), want.startFen)
    // A game brought back in play may get the engine's move at once.
    const playOn = s.mode === "play"
    const extra = [...pathsOf(back)].filter((p) => !wanted.nodes.has(p))
    const same = text === want.text || (playOn && [...pathsOf(wanted)].every((p) => back.nodes.has(p)) && extra.length <= 1 && (want.kind !== "game" || isPrefix(wanted.main, back.main)))
    if (!same) fault("undo", `Undo of ${want.kind} brought back "${text}", not "${want.text}"`)
    if (!playOn && tree.current.path !== want.current) fault("undo", `Undo of ${want.kind} shows "${tree.current.path}", not "${want.current}"`)
    return want.kind
}

// Tokens back from treeText (moves and brackets).
const tokensOf = (text) => text.split(" ").filter(Boolean).map((t) => (t === "(" || t === ")" ? t : { uci: t, node: null, current: false, ply: null }))

async function openLoadBox(m) {
    if (!(await m.page.evaluate(() => document.querySelector("details.io").open))) await m.page.click("details.io summary")
}

async function loadPgnText(m, text) {
    await openLoadBox(m)
    // Set at once, as a paste: typing a game would take long.
    await m.page.evaluate((value) => { document.getElementById("pgn-input").value = value }, text)
}

async function loadPgnAction(m) {
    if (m.random.chance(0.3)) {
        const text = m.random.pick(BAD_PGNS)
        await loadPgnText(m, text)
        await refused(m, "#load-pgn", `the bad PGN ${JSON.stringify(text)}`)
        return `bad ${JSON.stringify(text.slice(0, 30))}`
    }
    const pgn = m.random.pick(GOOD_PGNS)
    await loadPgnText(m, pgn.text)
    const s = await replaceGame(m, "#load-pgn", pgn.start, "Load PGN")
    expectMainLine(m, s, pgn.main, "the loaded PGN")
    return JSON.stringify(pgn.text.slice(0, 30))
}

// The main line after a load: the loaded one, and in play maybe the
// engine's first move after it.
function expectMainLine(m, s, main, what) {
    const got = readTree(s.tokens, m.startFen).main
    const ok = got.join(" ") === main.join(" ") || (s.mode === "play" && got.length === main.length + 1 && isPrefix(main, got))
    if (!ok) fault("load", `${what} gave the main line "${got.join(" ")}", not "${main.join(" ")}"`)
}

// A refused load: an error notice, the game unchanged.
async function refused(m, selector, what) {
    const before = treeText((await readBefore(m)).s.tokens)
    await clickAnswered(m, selector)
    const s = await readNow(m)
    if (!s.message || s.messageKind !== "error") fault("load", `${what} was taken without an error notice (${s.message || "no notice"})`)
    // The engine may move meanwhile in play: its move is added, nothing lost.
    const after = treeText(s.tokens)
    if (after !== before && !(s.mode === "play" && after.startsWith(before))) fault("load", `${what} changed the game: "${before}" became "${after}"`)
}

async function loadFenAction(m) {
    await openLoadBox(m)
    if (m.random.chance(0.3)) {
        const fen = m.random.pick(BAD_FENS)
        await m.page.fill("#fen-input", fen)
        await refused(m, "#load-fen", `the bad FEN ${fen}`)
        return `bad ${fen}`
    }
    const { fen, start } = m.random.pick(GOOD_FENS)
    await m.page.fill("#fen-input", fen)
    const s = await replaceGame(m, "#load-fen", start, "Load FEN")
    expectMainLine(m, s, [], `the FEN ${fen}`)
    return fen
}

async function exportText(m) {
    for (let attempt = 1; ; attempt++) {
        await m.page.evaluate(() => { document.getElementById("pgn-output").value = "" })
        await m.page.click("#export-pgn")
        const text = await m.page.inputValue("#pgn-output")
        if (text) return text
        if (attempt === 3) fault("click-lost", "three clicks on #export-pgn gave no PGN")
    }
}

async function exportPgn(m) {
    const text = await exportText(m)
    const s = await readNow(m)
    const tree = readTree(s.tokens, m.startFen)
    const read = pgnMainLine(text)
    if (read.startFen !== m.startFen) fault("pgn-export", `the exported PGN starts from ${read.startFen}, the game from ${m.startFen}`)
    // The engine may have moved since the export in play.
    const ok = read.ucis.join(" ") === tree.main.join(" ") || (s.mode === "play" && isPrefix(read.ucis, tree.main) && tree.main.length - read.ucis.length <= 1)
    if (!ok) fault("pgn-export", `the exported main line is "${read.ucis.join(" ")}", the game's "${tree.main.join(" ")}"`)
    return `${read.ucis.length} moves`
}

// Export PGN, then Load PGN of the exported text: the same main line and
// the same variations.
async function pgnRoundTrip(m) {
    const text = await exportText(m)
    const was = readTree((await readNow(m)).tokens, m.startFen)
    await loadPgnText(m, text)
    const s = await replaceGame(m, "#load-pgn", m.startFen, "Load PGN of the exported game")
    const tree = readTree(s.tokens, m.startFen)
    const playOn = s.mode === "play" && tree.main.length === was.main.length + 1 && isPrefix(was.main, tree.main)
    if (tree.main.join(" ") !== was.main.join(" ") && !playOn) {
        fault("pgn-round-trip", `the exported game loaded back has the main line "${tree.main.join(" ")}", not "${was.main.join(" ")}"`)
    }
    const lost = [...pathsOf(was)].filter((p) => !tree.nodes.has(p))
    if (lost.length) fault("pgn-round-trip", `the exported game loaded back lost the moves ${lost.slice(0, 5).join(", ")}`)
    return `${was.main.length} moves, ${was.nodes.size - 1 - was.main.length} in variations`
}

// A review started and, unless it ends first, cancelled: the game is the
// same (a review that ended may add its lines and marks, not take moves).
async function review(m) {
    const { s: start, tree: before } = await readBefore(m)
    // A review's own lines are replaced by the next review's.
    const reviewPaths = new Set(start.reviewLines.map((id) => before.byId.get(id)?.path))
    await m.page.click("#review")
    const wait = m.random.int(1200)
    await sleep(wait)
    let s = await readNow(m)
    if (s.enabled["review-cancel"]) {
        await clickWhere(m, "#review-cancel")
        s = await readNow(m)
    }
    const done = await until(m, (st) => !st.reviewRunning, 5000)
    if (!done) fault("review", "the review is still running after Cancel")
    const tree = done.tree
    const lost = [...pathsOf(before)].filter((p) => !tree.nodes.has(p) && !reviewPaths.has(p))
    if (lost.length || tree.main.join(" ") !== before.main.join(" ")) fault("review", `a review changed the game's moves: lost ${lost.slice(0, 5).join(", ")}`)
    if (!["cancelled", "done"].includes(done.s.reviewState)) fault("review", `the review's progress says ${done.s.reviewState}`)
    return `${done.s.reviewState} after ${wait} ms`
}

// A reload: the same game, settings and position on view. A move the
// engine was making may land meanwhile (at its turn in play, or any number
// of them when it plays both sides).
async function reload(m, thinking) {
    const before = await readNow(m)
    const was = readTree(before.tokens, m.startFen)
    const engineTurn = !!engineTurnKey(m, before, was)
    await m.page.reload()
    await engineLoads(m)
    const s = await readNow(m)
    m.undoable = null
    m.watch = null
    if (/could not be restored|not be kept|refused/.test(s.message)) fault("restore", `after the reload: "${s.message}"`)
    const tree = readTree(s.tokens, m.startFen)
    const main = tree.main.join(" ")
    const off = [...pathsOf(tree)].filter((p) => !was.nodes.has(p) && !(main === p || main.startsWith(`${p} `)))
    if (off.length && s.mode === "play") fault("play-in-variation", `after a reload in play the engine played ${off.map((p) => p.split(" ").at(-1)).join(", ")} in a variation ("${off[0]}"), not at the game's last position (after "${main}")`)
    const grown = tree.main.length - was.main.length
    const mayGrow = engineTurn ? (before.settings.colour === "none" ? Infinity : 1) : 0
    const sameMoves = [...pathsOf(was)].every((p) => tree.nodes.has(p)) && pathsOf(tree).size - pathsOf(was).size === grown
    if (!sameMoves || grown < 0 || grown > mayGrow || !isPrefix(was.main, tree.main)) {
        fault("reload", `the game before the reload was "${treeText(before.tokens)}", after it "${treeText(s.tokens)}"`)
    }
    // The engine's move, once played, brings the view to the game's end.
    const endFen = tree.nodes.get(tree.main.join(" ")).fen
    if (grown === 0 ? s.fen !== before.fen : s.fen !== before.fen && s.fen !== endFen) {
        fault("reload", `the position on view was ${before.fen} before the reload, ${s.fen} after it`)
    }
    for (const [name, value] of Object.entries(before.settings)) {
        if (s.settings[name] !== value) fault("reload", `the setting ${name} was ${value} before the reload, ${s.settings[name]} after it`)
    }
    if (s.mode !== before.mode) fault("reload", `the mode was ${before.mode} before the reload, ${s.mode} after it`)
    return `${was.main.length} moves${thinking ? ", the engine thinking" : ""}${grown ? `, ${grown} more after it` : ""}`
}

export { TIME_CONTROLS_ALL, TIME_CONTROLS_SHORT }
