// The board for the keyboard and a screen reader: a grid of 64 named
// squares laid over the board's picture, one Tab stop for the whole board
// (the arrow keys go from square to square, as the squares lie on the
// screen), Enter or Space to pick up a piece and to put it on its target,
// Escape to put it back; and the page's words for the ear in one live
// region: each move played, the engine's state once it settles, the end of
// the game. The grid takes no pointer: the mouse and touch reach the board
// below as before.
import { Extension, EXTENSION_POINT } from "cm-chessboard/src/model/Extension.js"
import { COLOR } from "cm-chessboard/src/Chessboard.js"
import { submitMove } from "./board.mjs"
import { moveWords, pickUpWords, pieceWords, piecesOfFen, resultWords, squareWords } from "./speech.mjs"

const FILES = "abcdefgh"
const PICKED = { class: "marker-picked", slice: "markerFrame" }
// Lines kept in the live region: a screen reader speaks each line added.
const LINES_KEPT = 10
// The engine's state is spoken once it has stayed the same this long: an
// analysis restarted on each step through the game says nothing new.
const STATE_SETTLES_MS = 400

// The square `steps` files right and ranks up from `square` on the screen,
// for a board seen from White (or Black): null off the board.
export function squareFrom(square, [right, up], orientation) {
    const sign = orientation === COLOR.black ? -1 : 1
    const file = FILES.indexOf(square[0]) + sign * right
    const rank = Number(square[1]) + sign * up
    if (file < 0 || file > 7 || rank < 1 || rank > 8) return null
    return FILES[file] + rank
}

// The squares row by row as they lie on the screen, top left first.
function screenOrder(orientation) {
    const rows = []
    for (let r = 0; r < 8; r++) {
        const row = []
        for (let f = 0; f < 8; f++) row.push(orientation === COLOR.black ? FILES[7 - f] + (r + 1) : FILES[f] + (8 - r))
        rows.push(row)
    }
    return rows
}

const STEPS = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] }

// The live region's speaker: each text a line of its own, the oldest ones
// dropped.
function speaker(region) {
    return (text) => {
        const line = document.createElement("p")
        line.textContent = text
        region.append(line)
        while (region.childElementCount > LINES_KEPT) region.firstElementChild.remove()
    }
}

// The grid as a board extension: it follows the board's orientation and
// its pieces. `input` is the page object enableInput gets (board.mjs);
// `page` the page's state (its game, for the last move).
class BoardGrid extends Extension {
    constructor(chessboard, { input, page, say }) {
        super(chessboard)
        this.input = input
        this.page = page
        this.say = say
        this.held = null // {square, piece, start} while a piece is picked up
        this.grid = document.createElement("div")
        this.grid.className = "board-cells"
        this.grid.setAttribute("role", "grid")
        this.grid.setAttribute("aria-label", "Chess board")
        this.cells = []
        for (let r = 0; r < 8; r++) {
            const row = document.createElement("div")
            row.className = "board-cells-row"
            row.setAttribute("role", "row")
            for (let f = 0; f < 8; f++) {
                const cell = document.createElement("div")
                cell.className = "board-cell"
                cell.setAttribute("role", "gridcell")
                cell.tabIndex = -1
                row.append(cell)
                this.cells.push(cell)
            }
            this.grid.append(row)
        }
        this.active = null
        chessboard.context.append(this.grid)
        this.grid.addEventListener("keydown", (e) => this.onKey(e))
        this.grid.addEventListener("focusin", (e) => {
            const square = e.target.dataset.cell
            if (square && square !== this.active) this.setActive(square, false)
        })
        // The mouse or a finger on the board takes over from the keyboard:
        // a piece held is put down before the board's own input begins.
        chessboard.context.addEventListener("pointerdown", () => {
            if (!this.held) return
            this.drop()
            this.draw()
        }, true)
        const redraw = () => this.draw()
        this.registerExtensionPoint(EXTENSION_POINT.positionChanged, redraw)
        this.registerExtensionPoint(EXTENSION_POINT.boardChanged, redraw)
        this.registerExtensionPoint(EXTENSION_POINT.afterRedrawBoard, redraw)
        this.draw()
    }

    cellOf(square) {
        return this.cells.find((c) => c.dataset.cell === square)
    }

    // The squares put on the cells in the board's orientation, each named
    // with its piece; the focus stays on its square through a flip.
    draw() {
        const board = this.chessboard
        const orientation = board.getOrientation()
        const focused = this.grid.contains(document.activeElement) ? document.activeElement.dataset.cell : null
        // A piece held for a position that is gone (the engine moved, the
        // view changed) is put down.
        if (this.held && !this.sameStart(this.held.start)) this.drop()
        const last = this.page.editing ? null : this.page.game.lastMove()
        const squares = screenOrder(orientation).flat()
        if (!this.active) this.active = squares[56]
        squares.forEach((square, i) => {
            const cell = this.cells[i]
            cell.dataset.cell = square
            const notes = []
            if (this.held && this.held.square === square) notes.push("picked up")
            if (last && (last.from === square || last.to === square)) notes.push("last move")
            cell.setAttribute("aria-label", squareWords(square, board.getPiece(square), notes))
            cell.tabIndex = square === this.active ? 0 : -1
            if (this.held && this.held.square === square) cell.dataset.picked = "true"
            else delete cell.dataset.picked
        })
        if (focused && focused !== document.activeElement.dataset.cell) this.cellOf(focused).focus({ preventScroll: true })
    }

    sameStart(start) {
        const now = this.input.where()
        return now.ply === start.ply && now.version === start.version
    }

    setActive(square, focus) {
        this.active = square
        for (const cell of this.cells) cell.tabIndex = cell.dataset.cell === square ? 0 : -1
        if (focus) this.cellOf(square).focus({ preventScroll: true })
    }

    onKey(e) {
        const square = e.target.dataset?.cell
        if (!square || e.altKey || e.ctrlKey || e.metaKey) return
        const orientation = this.chessboard.getOrientation()
        let next = null
        if (STEPS[e.key]) next = squareFrom(square, STEPS[e.key], orientation) ?? square
        else if (e.key === "Home" || e.key === "End") {
            const row = screenOrder(orientation).find((r) => r.includes(square))
            next = e.key === "Home" ? row[0] : row[7]
        } else if (e.key === "Enter" || e.key === " ") this.choose(square)
        else if (e.key === "Escape" && this.held) {
            this.say(`${pieceWords(this.held.piece)} put back on ${this.held.square}`)
            this.drop()
            this.draw()
        } else return
        // The square's keys are its own: the page's steps through the game
        // and its shortcuts (Space) wait until the focus leaves the board.
        e.preventDefault()
        e.stopPropagation()
        if (next) this.setActive(next, true)
    }

    drop() {
        if (!this.held) return
        this.held = null
        this.chessboard.removeLegalMovesMarkers()
        this.chessboard.removeMarkers(PICKED)
    }

    // Enter or Space on a square: the piece there picked up, or the piece
    // held put there.
    choose(square) {
        const board = this.chessboard
        const piece = board.getPiece(square)
        const held = this.held
        if (held && square === held.square) {
            this.say(`${pieceWords(held.piece)} put back on ${square}`)
            this.drop()
        } else if (held && !(piece && piece[0] === held.piece[0])) {
            this.drop()
            // Refused (the page says why): the piece stays in hand.
            if (!submitMove(board, this.input, held.square, square, held.start)) this.pickUp(held.square, held.piece, held.start, true)
        } else if (piece) {
            this.drop()
            const start = this.input.where()
            if (!this.input.mayMoveAt(start.ply)) this.say(`The ${pieceWords(piece)} on ${square} cannot move now`)
            else this.pickUp(square, piece, start)
        } else {
            this.say(`No piece on ${square}`)
        }
        this.draw()
    }

    // `again`: the piece taken back in hand after a refused target, without
    // a word (the refusal is said).
    pickUp(square, piece, start, again = false) {
        const moves = this.input.legalMoves(square)
        if (moves.length === 0) {
            this.say(`The ${pieceWords(piece)} on ${square} has no legal move`)
            return
        }
        this.held = { square, piece, start }
        this.chessboard.addMarker(PICKED, square)
        this.chessboard.addLegalMovesMarkers(moves)
        if (!again) this.say(pickUpWords(square, piece, [...new Set(moves.map((m) => m.to))]))
    }
}

// Wires the grid onto the page's board and the live region `region`;
// gives the page `announceMove()`, the words of the move on view just
// played. `input`: the object enableInput got.
export function wireBoardAccess(page, input, region, engineState, result) {
    const say = speaker(region)
    page.board.addExtension(BoardGrid, { input, page, say })
    page.announce = say
    page.announceMove = () => {
        const node = page.game.current
        if (!node.move) return
        const { move } = node
        const enPassant = move.san.includes("x") && !/^[NBRQK]/.test(move.san) && !piecesOfFen(node.parent.fen)[move.to]
        say(moveWords(move, { enPassant }))
    }
    // The engine's state once it has settled, and only when it changed.
    let spokenState = null
    let settling = null
    new MutationObserver(() => {
        clearTimeout(settling)
        settling = setTimeout(() => {
            const text = engineState.textContent
            if (text && text !== spokenState) say(text)
            spokenState = text
        }, STATE_SETTLES_MS)
    }).observe(engineState, { childList: true, characterData: true, subtree: true })
    // The game's end, when the result appears.
    let spokenResult = ""
    new MutationObserver(() => {
        const text = result.hidden ? "" : result.textContent
        if (text && text !== spokenResult && page.game.result) say(resultWords(page.game.result))
        spokenResult = text
    }).observe(result, { childList: true, characterData: true, subtree: true, attributes: true, attributeFilter: ["hidden"] })
}
