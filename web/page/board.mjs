// The board: cm-chessboard with its markers (last move, check), its
// promotion dialog and its arrows (the engine's lines), and the user's
// move input.
import { Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE } from "cm-chessboard/src/Chessboard.js"
import { Markers, MARKER_TYPE } from "cm-chessboard/src/extensions/markers/Markers.js"
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from "cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js"
import { Arrows } from "cm-chessboard/src/extensions/arrows/Arrows.js"
import { Svg } from "cm-chessboard/src/lib/Svg.js"
import { Extension, EXTENSION_POINT } from "cm-chessboard/src/model/Extension.js"

const LAST_MOVE = { class: "marker-last-move", slice: "markerSquare" }
const CHECK = { class: "marker-check", slice: "markerCircleFilled" }

// One arrow type a line rank (line 1 first), and one for a hint. Each line
// has its own colour and number (the number is drawn on the arrow), and
// `width` (a share of a square) thins the lower lines: line 1 is boldest.
export const LINE_ARROWS = [
    { class: "arrow-line-1", line: 1, width: 0.2, label: "1" },
    { class: "arrow-line-2", line: 2, width: 0.16, label: "2" },
    { class: "arrow-line-3", line: 3, width: 0.14, label: "3" },
    { class: "arrow-line-4", line: 4, width: 0.12, label: "4" },
    { class: "arrow-line-5", line: 5, width: 0.11, label: "5" },
]
export const HINT_ARROW = { class: "arrow-hint", line: 0, width: 0.18 }
// A review's better move where a marked move was played.
export const REVIEW_ARROW = { class: "arrow-review", line: 0, width: 0.18 }

// Where an arrow starts and ends, in shares of a square: it leaves its
// square's centre by TAIL (so that two arrows from one square in opposite
// directions, Nxc6 and Nde2 from d4, show a gap and two heads, not one line
// through the knight) and stops TIP short of the target's centre. Arrows
// from one square that point the same way (d2-d3 and d2-d4, two promotions
// of one pawn) are drawn side by side, SPREAD apart.
const TAIL = 0.22
const TIP = 0.08
const SPREAD = 0.34

const gcd = (a, b) => (b === 0 ? Math.abs(a) : gcd(b, a % b))

// The arrow extension of the board with our own drawing: a shaft, a head
// whose size does not shrink with a thin shaft, and the line's number. The
// arrows lie above the pieces (the board's top marker layer), so a head on
// an occupied square stays in sight.
class LineArrows extends Arrows {
    onRedrawBoard() {
        const group = this.arrowGroup
        while (group.firstChild) group.removeChild(group.firstChild)
        const view = this.chessboard.view
        const size = Math.min(view.squareWidth, view.squareHeight)
        const centre = (square) => {
            const p = view.squareToPoint(square)
            return { x: p.x + view.squareWidth / 2, y: p.y + view.squareHeight / 2 }
        }
        // Bundles of arrows from one square in one direction, in line order.
        const bundles = new Map()
        for (const arrow of this.arrows) {
            const df = arrow.to.charCodeAt(0) - arrow.from.charCodeAt(0)
            const dr = arrow.to.charCodeAt(1) - arrow.from.charCodeAt(1)
            const g = gcd(df, dr) || 1
            const key = `${arrow.from}:${df / g},${dr / g}`
            if (!bundles.has(key)) bundles.set(key, [])
            bundles.get(key).push(arrow)
        }
        const sideways = new Map()
        for (const bundle of bundles.values()) {
            bundle.sort((a, b) => (a.type.line ?? 0) - (b.type.line ?? 0))
            bundle.forEach((arrow, i) => sideways.set(arrow, (i - (bundle.length - 1) / 2) * SPREAD * size))
        }
        // The lowest line first, so that line 1 lies on top.
        const order = [...this.arrows].sort((a, b) => (b.type.line ?? 0) - (a.type.line ?? 0))
        for (const arrow of order) this.drawOne(arrow, centre(arrow.from), centre(arrow.to), sideways.get(arrow), size)
    }

    drawOne(arrow, from, to, offset, size) {
        const len = Math.hypot(to.x - from.x, to.y - from.y) || 1
        const u = { x: (to.x - from.x) / len, y: (to.y - from.y) / len }
        const n = { x: -u.y, y: u.x }
        const at = (p, along, across = 0) => ({ x: p.x + u.x * along + n.x * across, y: p.y + u.y * along + n.y * across })
        const start = at(from, 0, offset)
        const width = (arrow.type.width ?? 0.15) * size
        const headLength = Math.max(0.3 * size, 1.5 * width)
        const headHalf = Math.max(0.17 * size, 1.2 * width)
        const tail = at(start, TAIL * size)
        const tip = at(start, len - TIP * size)
        const base = at(start, len - TIP * size - headLength)
        const g = Svg.addElement(this.arrowGroup, "g", {
            class: `arrow ${arrow.type.class}`,
            "data-arrow": arrow.from + arrow.to,
        })
        // The shaft runs a little under the head, so that no seam shows.
        const shaftEnd = at(base, 0.05 * size)
        Svg.addElement(g, "line", {
            class: "arrow-line",
            x1: tail.x, y1: tail.y, x2: shaftEnd.x, y2: shaftEnd.y,
            "stroke-width": `${width}px`,
        })
        const corners = [at(base, 0, headHalf), tip, at(base, 0, -headHalf)]
        Svg.addElement(g, "polygon", {
            class: "arrow-head",
            points: corners.map((p) => `${p.x.toFixed(2)},${p.y.toFixed(2)}`).join(" "),
        })
        if (!arrow.type.label) return
        const shaft = Math.hypot(base.x - tail.x, base.y - tail.y)
        const mid = at(tail, shaft / 2)
        const label = Svg.addElement(g, "g", { class: "arrow-label" })
        Svg.addElement(label, "circle", { cx: mid.x, cy: mid.y, r: 0.13 * size })
        const text = Svg.addElement(label, "text", {
            x: mid.x, y: mid.y, "text-anchor": "middle", "dominant-baseline": "central", "font-size": 0.19 * size,
        })
        text.textContent = arrow.type.label
    }
}

// `data-moving` on the board's element while pieces move on it. The board
// takes no new move input until the user's own move has slid into place,
// so a script that moves for a user waits for this to go.
class MotionFlag extends Extension {
    constructor(chessboard) {
        super(chessboard)
        this.registerExtensionPoint(EXTENSION_POINT.animation, (event) => {
            if (event.type === "start") chessboard.context.dataset.moving = "true"
            else if (event.type === "end") delete chessboard.context.dataset.moving
        })
    }
}

// The promotion dialog, keeping the page still: the dialog's buttons take
// the focus without scrolling, and on closing it the focus goes back to
// the board (or to the board's square that had it, board-access.mjs), not
// to whatever had it before (a Load FEN button far down a phone's page,
// which the browser would scroll to).
// Closed, the dialog is out of sight and out of the accessibility tree, and
// so is the board's picture (its squares are named by the board's grid);
// open, the dialog is the one thing on the board a screen reader meets:
// what else lies over the board is inert meanwhile.
class StillPromotionDialog extends PromotionDialog {
    constructor(chessboard, props) {
        super(chessboard, props)
        this.showOpen(false)
    }

    showPromotionDialog(square, color, callback) {
        const board = this.chessboard.context
        const had = document.activeElement
        const back = had && had !== board && board.contains(had) ? had : board
        super.showPromotionDialog(square, color, callback)
        this.previouslyFocusedElement = { focus: () => back.focus({ preventScroll: true }) }
    }

    setDisplayState(displayState) {
        const open = displayState !== "hidden"
        if (!open) this.showOpen(false)
        super.setDisplayState(displayState)
        if (open) this.showOpen(true)
    }

    showOpen(open) {
        const group = this.promotionDialogGroup
        const svg = this.chessboard.view.svg
        group.style.display = open ? "" : "none"
        if (open) {
            group.removeAttribute("aria-hidden")
            svg.removeAttribute("aria-hidden")
            svg.setAttribute("role", "group")
            svg.setAttribute("aria-label", this.t.promotionDialogTitle)
        } else {
            group.setAttribute("aria-hidden", "true")
            svg.setAttribute("aria-hidden", "true")
            svg.setAttribute("role", "img")
            svg.removeAttribute("aria-label")
        }
        for (const layer of this.chessboard.context.children) {
            if (layer !== this.chessboard.view.container && layer !== this.liveRegion) layer.inert = open
        }
    }

    focusButton(index) {
        const buttons = this.promotionDialogGroup.querySelectorAll(".promotion-dialog-button-group")
        buttons.forEach((button, i) => button.setAttribute("tabindex", i === index ? "0" : "-1"))
        if (!buttons[index]) return
        buttons[index].focus({ preventScroll: true })
        this.announce(this.t.pieces[this.pieceOrder[index]])
    }
}

export function createBoard(element, fen, orientation) {
    // Focusable, so that a move on the board takes the focus from the
    // control that had it.
    element.tabIndex = -1
    return new Chessboard(element, {
        position: fen,
        orientation: orientation === "black" ? COLOR.black : COLOR.white,
        assetsUrl: "./lib/cm-chessboard/assets/",
        style: { borderType: BORDER_TYPE.none, pieces: { file: "pieces/standard.svg" }, animationDuration: 200 },
        extensions: [
            { class: Markers, props: { autoMarkers: MARKER_TYPE.frame } },
            { class: StillPromotionDialog },
            { class: LineArrows },
            { class: MotionFlag },
        ],
    })
}

export function renderBoard(board, game, animate) {
    board.setPosition(game.fen(), animate)
    board.removeMarkers(LAST_MOVE)
    board.removeMarkers(CHECK)
    const last = game.lastMove()
    if (last) {
        board.addMarker(LAST_MOVE, last.from)
        board.addMarker(LAST_MOVE, last.to)
    }
    const checked = game.checkedKing()
    if (checked) board.addMarker(CHECK, checked)
}

// Draws the arrows [{uci, type}], replacing those drawn before; the same
// set is not drawn twice.
export function showArrows(board, arrows) {
    const key = arrows.map((a) => a.uci + a.type.class).join(" ")
    if (board.arrowKey === key) return
    board.arrowKey = key
    board.removeArrows()
    for (const a of arrows) board.addArrow(a.type, a.uci.slice(0, 2), a.uci.slice(2, 4))
}

export function setOrientation(board, orientation) {
    board.setOrientation(orientation === "black" ? COLOR.black : COLOR.white)
    document.body.dataset.orientation = orientation === "black" ? "b" : "w"
}

// A move the user made from one square to another, with the mouse or the
// keyboard (board-access.mjs), for the position `begun` (page.where() when
// the move began): a target that is no legal move is refused in words
// (one of the mover's own pieces is not: that is a new choice of piece), a
// promotion asks for its piece in the dialog, and any other move is played
// once `settled` has resolved (the piece has slid into place). Returns
// whether the move goes on; `page` as for enableInput.
export function submitMove(board, page, from, to, begun, settled = Promise.resolve()) {
    const moves = page.legalMoves(from).filter((m) => m.to === to)
    if (moves.length === 0) {
        const own = board.getPiece(to)
        const mover = board.getPiece(from)
        if (!(own && mover && own[0] === mover[0])) page.onRefused(`Not a legal move: ${from}-${to}`)
        return false
    }
    if (moves[0].promotion) {
        const colour = moves[0].color === "w" ? COLOR.white : COLOR.black
        board.showPromotionDialog(to, colour, (result) => {
            if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
                page.onMove({ from, to, promotion: result.piece.charAt(1) }, begun)
            } else {
                board.setPosition(page.fen(), true)
            }
        })
        return true
    }
    settled.then(() => page.onMove({ from, to }, begun))
    return true
}

// The user's moves on the board. `page` gives:
//   where()              {ply, version} of the game now
//   mayMoveAt(ply)       whether the user may move at the viewed ply
//   legalMoves(square)   the legal moves from a square at the viewed ply
//                        ({from, to, color, promotion}, rules.mjs)
//   fen()                the FEN on view (to put the pieces back)
//   onMove(move, start)  a finished move; start is where() when the input began
//   onRefused(text)      an illegal target square
export function enableInput(board, page) {
    let start = null
    board.enableMoveInput((event) => {
        switch (event.type) {
            case INPUT_EVENT_TYPE.moveInputStarted: {
                // The game may move on while the user is choosing (the
                // engine's reply, a promotion dialog left open): the move
                // belongs to the position where the input began.
                start = page.where()
                board.context.focus({ preventScroll: true })
                if (!page.mayMoveAt(start.ply)) return false
                const moves = page.legalMoves(event.squareFrom)
                if (moves.length === 0) return false
                board.addLegalMovesMarkers(moves)
                return true
            }
            case INPUT_EVENT_TYPE.validateMoveInput:
                board.removeLegalMovesMarkers()
                return submitMove(board, page, event.squareFrom, event.squareTo, start, board.state.moveInputProcess)
            case INPUT_EVENT_TYPE.moveInputCanceled:
                board.removeLegalMovesMarkers()
                return undefined
            default:
                return undefined
        }
    })
}
