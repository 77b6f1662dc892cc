// The board: cm-chessboard with its markers (last move, check), its
// promotion dialog and its arrows (the engine's lines), and the user's
// move input.
import { Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE } from "cm-chessboard/src/Chessboard.js"
import { Markers, MARKER_TYPE } from "cm-chessboard/src/extensions/markers/Markers.js"
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from "cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js"
import { Arrows } from "cm-chessboard/src/extensions/arrows/Arrows.js"

const LAST_MOVE = { class: "marker-last-move", slice: "markerSquare" }
const CHECK = { class: "marker-check", slice: "markerCircleFilled" }

// One arrow type a line rank (line 1 first), and one for a hint. `scale`
// thins the arrow: line 1 is drawn boldest.
export const LINE_ARROWS = [
    { class: "arrow-line-1", scale: 1.25 },
    { class: "arrow-line-2", scale: 0.85 },
    { class: "arrow-line-3", scale: 0.7 },
    { class: "arrow-line-4", scale: 0.6 },
    { class: "arrow-line-5", scale: 0.5 },
]
export const HINT_ARROW = { class: "arrow-hint", scale: 1 }

// The board's arrow extension, with each arrow's width scaled by its type.
class LineArrows extends Arrows {
    drawArrow(arrow) {
        super.drawArrow(arrow)
        const line = this.arrowGroup.lastChild?.querySelector("line")
        if (line && arrow.type.scale) {
            line.setAttribute("stroke-width", `${parseFloat(line.getAttribute("stroke-width")) * arrow.type.scale}px`)
        }
    }
}

export function createBoard(element, fen, orientation) {
    return new Chessboard(element, {
        position: fen,
        orientation: orientation === "black" ? COLOR.black : COLOR.white,
        assetsUrl: "./lib/cm-chessboard/assets/",
        style: { borderType: BORDER_TYPE.none, pieces: { file: "pieces/standard.svg" }, animationDuration: 200 },
        extensions: [
            { class: Markers, props: { autoMarkers: MARKER_TYPE.frame } },
            { class: PromotionDialog },
            { class: LineArrows, props: { headSize: 5 } },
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
    // Drawn last to first, so that line 1 lies on top.
    for (const a of [...arrows].reverse()) board.addArrow(a.type, a.uci.slice(0, 2), a.uci.slice(2, 4))
}

export function setOrientation(board, orientation) {
    board.setOrientation(orientation === "black" ? COLOR.black : COLOR.white)
    document.body.dataset.orientation = orientation === "black" ? "b" : "w"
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
                if (!page.mayMoveAt(start.ply)) return false
                const moves = page.legalMoves(event.squareFrom)
                if (moves.length === 0) return false
                board.addLegalMovesMarkers(moves)
                return true
            }
            case INPUT_EVENT_TYPE.validateMoveInput: {
                board.removeLegalMovesMarkers()
                const begun = start
                const moves = page.legalMoves(event.squareFrom).filter((m) => m.to === event.squareTo)
                if (moves.length === 0) {
                    const own = board.getPiece(event.squareTo)
                    const mover = board.getPiece(event.squareFrom)
                    if (!(own && mover && own[0] === mover[0])) page.onRefused(`Not a legal move: ${event.squareFrom}-${event.squareTo}`)
                    return false
                }
                if (moves[0].promotion) {
                    const colour = moves[0].color === "w" ? COLOR.white : COLOR.black
                    board.showPromotionDialog(event.squareTo, colour, (result) => {
                        if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
                            page.onMove({ from: event.squareFrom, to: event.squareTo, promotion: result.piece.charAt(1) }, begun)
                        } else {
                            board.setPosition(page.fen(), true)
                        }
                    })
                    return true
                }
                const from = event.squareFrom
                const to = event.squareTo
                board.state.moveInputProcess.then(() => page.onMove({ from, to }, begun))
                return true
            }
            case INPUT_EVENT_TYPE.moveInputCanceled:
                board.removeLegalMovesMarkers()
                return undefined
            default:
                return undefined
        }
    })
}
