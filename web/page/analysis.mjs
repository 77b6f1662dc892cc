// The engine's lines: the analysis search (go infinite, MultiPV lines), the
// figures and lines it shows, and the arrows of each line's first move.
// Line 1 alone moves the evaluation bar and the graph.
import { formatNps, formatScore, pvToSan, pvToSanMoves, whiteScore } from "../chess/display.mjs"
import { FULL_STRENGTH } from "./settings.mjs"
import { LINE_ARROWS, showArrows } from "./board.mjs"
import { readFen, legalMovesFrom } from "../chess/rules.mjs"
import { dropTask, ownsEngine, releaseEngine, takeEngine, taskOf } from "./engine-task.mjs"

const $ = (id) => document.getElementById(id)

// The lines of the search on view, by their multipv number. The engine
// sends an iteration's lines one after the other, so a line of the new
// depth would sit beside lines of the old one, and two lines could start
// with one move: lines come in by depth (`arriving`) and are shown as a
// set once a depth has them all (before the first such set, the newest
// depth's lines so far).
let lines = new Map()
const arriving = new Map() // depth -> Map(multipv -> line)
let linesSearch = null
let wholeSetShown = false
let linesExpected = 1

// What the score beside the depth is, by the search that gave it: a name
// and a longer word on it. In play the engine's own search runs at its
// level and may stop at a shallow depth: its score is its view, not an
// evaluation of the position.
const SCORE_LABELS = {
    analysis: ["Evaluation", "The engine's evaluation at full strength, from White's side; it deepens as the search goes on"],
    play: ["Engine's own view", "The score of the engine's search for its move, at the level it plays, from White's side: its view, not an evaluation of the position"],
    hint: ["Hint search", "The score of the hint's one-second search at full strength, from White's side"],
}

function labelScore(kind) {
    const [text, title] = SCORE_LABELS[kind] ?? SCORE_LABELS.analysis
    $("score-label").textContent = text
    $("score-label").title = title
}

const SQUARES = "abcdefgh".split("").flatMap((f) => "12345678".split("").map((r) => f + r))

// The lines a search sends at each depth: its MultiPV, or fewer when the
// position has fewer legal moves.
function expectedLines(search) {
    const wanted = Number(search.options?.MultiPV ?? 1) || 1
    const read = readFen(search.fen)
    if (!read.ok) return wanted
    let count = 0
    for (const square of SQUARES) {
        count += legalMovesFrom(read.pos, square).length
        if (count >= wanted) return wanted
    }
    return Math.max(1, count)
}

export function clearInfo(page) {
    for (const id of ["bestmove", "hint-move"]) $(id).textContent = ""
    clearThinking(page)
    showArrows(page.board, page.reviewArrows())
}

// The figures and lines of the search on view, wiped (the hint and the
// arrows stay).
export function clearThinking(page) {
    for (const id of ["depth", "score", "nps", "pv"]) $(id).textContent = ""
    lines = new Map()
    arriving.clear()
    linesSearch = null
    $("lines").textContent = ""
    labelScore(page.settings.mode === "play" ? "play" : "analysis")
}

// One finished line (or root-move report, which is skipped) of a search.
export function showInfo(page, info, search) {
    // A root-move report carries the depth being searched, not the line's:
    // the panel shows finished iterations only.
    if (search.version !== page.version || info.currmove) return
    const k = info.multipv || 1
    const ws = whiteScore(info.score, search.fen.split(" ")[1])
    if (!page.thinkingShown()) {
        // In play, unless asked, the engine keeps its thinking to itself:
        // line 1's score goes into the game's record and nowhere on view.
        if (k === 1 && ws && !info.bound) search.node.eval = ws
        return
    }
    // With several lines, the score, the bar and the graph follow line 1 of
    // the set on show, so that they agree with the lines beside them.
    const several = Number(search.options?.MultiPV ?? 1) > 1
    if (k === 1) {
        if (info.depth !== undefined) $("depth").textContent = `${info.depth}${info.seldepth ? "/" + info.seldepth : ""}`
        if (!several) showLineOne(page, search, ws, info.pv, !info.bound)
    }
    if (info.nps !== undefined) $("nps").textContent = formatNps(info.nps)
    if (!info.pv.length || info.bound) return
    if (linesSearch !== search) {
        lines = new Map()
        arriving.clear()
        linesSearch = search
        wholeSetShown = false
        linesExpected = expectedLines(search)
    }
    const depth = info.depth ?? 0
    if (!arriving.has(depth)) arriving.set(depth, new Map())
    const set = arriving.get(depth)
    set.set(k, { ws, depth: info.depth, pv: info.pv })
    if (set.size >= linesExpected) {
        lines = new Map(set)
        wholeSetShown = true
        for (const d of [...arriving.keys()]) if (d <= depth) arriving.delete(d)
    } else if (!wholeSetShown && depth >= Math.max(...arriving.keys())) {
        lines = new Map(set)
    } else {
        return
    }
    const first = lines.get(1)
    if (several && first) showLineOne(page, search, first.ws, first.pv, true)
    renderLines(page, search)
}

// Line 1's score (kept as the position's score when `exact`), its moves,
// and the bar and the graph.
function showLineOne(page, search, ws, pv, exact) {
    if (ws && exact) {
        search.node.eval = ws
        if (search.node === page.game.current) page.renderEval(ws)
        page.drawGraph()
    }
    if (ws) {
        labelScore(search.kind)
        $("score").textContent = formatScore(ws)
    }
    if (pv.length) $("pv").textContent = pvToSan(search.fen, pv)
}

function renderLines(page, search) {
    const list = $("lines")
    list.textContent = ""
    const clickable = page.settings.mode === "analyse" && ownsEngine(page, search)
    for (const k of [...lines.keys()].sort((a, b) => a - b)) {
        const line = lines.get(k)
        const row = document.createElement("div")
        row.className = "line"
        row.dataset.multipv = String(k)
        const score = document.createElement("b")
        score.className = "line-score"
        score.textContent = formatScore(line.ws)
        const depth = document.createElement("span")
        depth.className = "line-depth"
        depth.textContent = line.depth !== undefined ? `d${line.depth}` : ""
        const moves = document.createElement("span")
        moves.className = "line-moves"
        pvToSanMoves(search.fen, line.pv).forEach((m, i) => {
            const b = document.createElement(clickable ? "button" : "span")
            b.className = "pv-move"
            b.textContent = m.text
            b.dataset.index = String(i)
            b.dataset.uci = m.uci
            if (clickable) {
                b.type = "button"
                b.title = "Play the line up to this move"
                b.addEventListener("click", () => page.playLine(search, line.pv.slice(0, i + 1)))
            }
            moves.append(b, " ")
        })
        row.append(score, depth, moves)
        list.append(row)
    }
    if (page.settings.mode === "analyse") {
        showArrows(page.board, [...lines.entries()].filter(([k]) => k <= LINE_ARROWS.length)
            .map(([k, line]) => ({ uci: line.pv[0], type: LINE_ARROWS[k - 1] })).concat(page.reviewArrows()))
    }
}

export function startAnalysis(page) {
    const { engine, game } = page
    // A review running has the engine; the analysis waits for its end.
    if (taskOf(page, "review")) return
    dropTask(page)
    clearInfo(page)
    const over = game.ruleResult(game.current)
    if (over) {
        $("pv").textContent = game.current.pos.isCheckmate() ? "Checkmate: no moves." : "No search: the game is over here."
        return
    }
    takeEngine(page, "analysis", () => engine.search(page.searchRequest(game.ply, "go infinite", {
        kind: "analysis",
        options: { ...FULL_STRENGTH, MultiPV: String(page.settings.multipv) },
        onInfo: (info, search) => showInfo(page, info, search),
        onBest: (best, search) => {
            if (!ownsEngine(page, search)) return
            releaseEngine(page, search)
            const san = pvToSan(search.fen, [best])
            $("bestmove").textContent = best === "0000" ? "No legal move" : `Best move: ${san}`
        },
    })))
}
