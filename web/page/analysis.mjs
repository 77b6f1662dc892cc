// The engine's lines: the analysis search (go infinite, MultiPV lines), the
// figures and lines it shows, and the arrows of each line's first move.
// Line 1 alone moves the evaluation bar and the graph.
import { formatNps, formatScore, pvToSan, pvToSanMoves, whiteScore } from "./display.mjs"
import { FULL_STRENGTH } from "./settings.mjs"
import { LINE_ARROWS, showArrows } from "./board.mjs"

const $ = (id) => document.getElementById(id)

// The lines of the search on view, by their multipv number.
const lines = new Map()
let linesSearch = null

export function clearInfo(page) {
    for (const id of ["depth", "score", "nps", "pv", "bestmove", "hint-move"]) $(id).textContent = ""
    lines.clear()
    linesSearch = null
    $("lines").textContent = ""
    showArrows(page.board, [])
}

// One finished line (or root-move report, which is skipped) of a search.
export function showInfo(page, info, search) {
    // A root-move report carries the depth being searched, not the line's:
    // the panel shows finished iterations only.
    if (search.version !== page.version || info.currmove) return
    const k = info.multipv || 1
    const ws = whiteScore(info.score, search.fen.split(" ")[1])
    if (k === 1) {
        if (ws && !info.bound) {
            search.node.eval = ws
            if (search.node === page.game.current) page.renderEval(ws)
            page.drawGraph()
        }
        if (info.depth !== undefined) $("depth").textContent = `${info.depth}${info.seldepth ? "/" + info.seldepth : ""}`
        if (ws) $("score").textContent = formatScore(ws)
        if (info.pv.length) $("pv").textContent = pvToSan(search.fen, info.pv)
    }
    if (info.nps !== undefined) $("nps").textContent = formatNps(info.nps)
    if (!info.pv.length || info.bound) return
    if (linesSearch !== search) {
        lines.clear()
        linesSearch = search
    }
    lines.set(k, { ws, depth: info.depth, pv: info.pv })
    renderLines(page, search)
}

function renderLines(page, search) {
    const list = $("lines")
    list.textContent = ""
    const clickable = page.settings.mode === "analyse" && search === page.analysis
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
            .map(([k, line]) => ({ uci: line.pv[0], type: LINE_ARROWS[k - 1] })))
    }
}

export function startAnalysis(page) {
    const { engine, game } = page
    engine.cancel()
    page.playSearch = null
    page.analysis = null
    clearInfo(page)
    const over = game.ruleResult(game.current)
    if (over) {
        $("pv").textContent = game.current.pos.isCheckmate() ? "Checkmate: no moves." : "No search: the game is over here."
        return
    }
    page.analysis = engine.search(page.searchRequest(game.ply, "go infinite", {
        options: { ...FULL_STRENGTH, MultiPV: String(page.settings.multipv) },
        onInfo: (info, search) => showInfo(page, info, search),
        onBest: (best, search) => {
            if (search !== page.analysis) return
            page.analysis = null
            const san = pvToSan(search.fen, [best])
            $("bestmove").textContent = best === "0000" ? "No legal move" : `Best move: ${san}`
        },
    }))
}
