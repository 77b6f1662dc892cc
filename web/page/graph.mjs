// The score graph: White's score in pawns over the plies of the game,
// clamped to +-LIMIT, drawn into an <svg> whose viewBox is one unit a ply.
import { scoreToPawns } from "../chess/display.mjs"

const LIMIT = 5
const HEIGHT = 100
const NS = "http://www.w3.org/2000/svg"

function el(name, attrs) {
    const node = document.createElementNS(NS, name)
    for (const [k, v] of Object.entries(attrs)) node.setAttribute(k, String(v))
    return node
}

const yOf = (pawns) => HEIGHT / 2 - (pawns / LIMIT) * (HEIGHT / 2 - 4)

// `marks` are a review's marked moves on the line: [{ply, mark}], drawn as
// strokes on the curve at the position each move reached.
export function drawGraph(svg, scores, currentPly, length, marks = []) {
    const width = Math.max(length, 20)
    svg.setAttribute("viewBox", `0 0 ${width} ${HEIGHT}`)
    svg.setAttribute("preserveAspectRatio", "none")
    svg.textContent = ""
    svg.append(el("rect", { x: 0, y: 0, width, height: HEIGHT / 2, class: "graph-white-half" }))
    svg.append(el("rect", { x: 0, y: HEIGHT / 2, width, height: HEIGHT / 2, class: "graph-black-half" }))
    svg.append(el("line", { x1: 0, y1: HEIGHT / 2, x2: width, y2: HEIGHT / 2, class: "graph-zero" }))
    // Runs of plies that have a score; a gap breaks the line.
    let run = []
    const runs = []
    for (let ply = 0; ply <= length; ply++) {
        const p = scoreToPawns(scores[ply], LIMIT)
        if (p === null || p === undefined) {
            if (run.length) runs.push(run)
            run = []
        } else {
            run.push([ply, yOf(p)])
        }
    }
    if (run.length) runs.push(run)
    for (const r of runs) {
        if (r.length === 1) {
            svg.append(el("circle", { cx: r[0][0], cy: r[0][1], r: 0.6, class: "graph-point" }))
            continue
        }
        const points = r.map(([x, y]) => `${x},${y.toFixed(2)}`).join(" ")
        const area = `${r[0][0]},${HEIGHT / 2} ${points} ${r[r.length - 1][0]},${HEIGHT / 2}`
        svg.append(el("polygon", { points: area, class: "graph-area" }))
        svg.append(el("polyline", { points, class: "graph-line" }))
    }
    for (const { ply, mark } of marks) {
        const p = scoreToPawns(scores[ply], LIMIT)
        // A short upright stroke of a fixed width on the screen: the
        // viewBox is stretched, so a circle would be squashed flat.
        const y = Math.max(7, Math.min(HEIGHT - 7, yOf(p ?? 0)))
        svg.append(el("line", { x1: ply, y1: y - 6, x2: ply, y2: y + 6, class: `graph-mark graph-mark-${mark}`, "data-ply": ply, "data-mark": mark }))
    }
    svg.append(el("line", { x1: currentPly, y1: 0, x2: currentPly, y2: HEIGHT, class: "graph-cursor" }))
}

// The ply under a click on the graph, or null.
export function plyFromGraphEvent(svg, event, length) {
    const box = svg.getBoundingClientRect()
    if (box.width === 0) return null
    const width = Math.max(length, 20)
    const ply = Math.round(((event.clientX - box.left) / box.width) * width)
    return Math.max(0, Math.min(length, ply))
}
