// The board editor: a palette of the pieces and an eraser, put on the board
// by a click on a square (the palette's choice stays until another is made)
// or by dragging, the side to move, the castling rights, the en passant
// square and a FEN box, over the editor's own position (../chess/editor.mjs).
// While it is open the board is the editor's: moves, the engine and the
// controls that act on the game are out of reach. Done puts the position
// on the board for analysis as Load FEN does (the game before goes into
// the list of games); Cancel leaves the page as it was.
import { Game } from "../chess/game.mjs"
import {
    PIECES, emptySetup, epSquares, fenOfSetup, possibleCastling, putPiece, readSetup, startSetup, withCastling, withEp, withTurn,
} from "../chess/editor.mjs"
import { showArrows } from "./board.mjs"
import { dropTask, taskOf } from "./engine-task.mjs"

const $ = (id) => document.getElementById(id)
const SVG = "http://www.w3.org/2000/svg"
const ERASE = "erase"

// What acts on the game, made inert while the editor is open (the notices
// stay in reach of the eye and of screen readers; Flip only turns the view).
const OUT_OF_REACH = [".buttons > :not(#flip)", ".move-entry", ".side > :not(#message)"]

// How far a palette piece goes under the pointer before it is a drag.
const DRAG_PX = 6

function pieceIcon(code) {
    const svg = document.createElementNS(SVG, "svg")
    svg.setAttribute("viewBox", "0 0 40 40")
    svg.setAttribute("aria-hidden", "true")
    const use = document.createElementNS(SVG, "use")
    // The board keeps its piece sprite in the page (cm-chessboard's assets
    // cache): the palette draws from it rather than fetching it again.
    use.setAttribute("href", `#${code.toLowerCase()}`)
    svg.append(use)
    return svg
}

function makePalette(container) {
    for (const [code, name] of [...PIECES, [ERASE, "Eraser"]]) {
        const button = document.createElement("button")
        button.type = "button"
        button.id = `spare-${code}`
        button.className = "spare"
        button.dataset.tool = code
        button.title = code === ERASE ? "Eraser: empties the squares clicked" : name
        button.setAttribute("aria-label", name)
        button.setAttribute("aria-pressed", "false")
        if (code === ERASE) button.textContent = "✕"
        else button.append(pieceIcon(code))
        container.append(button)
    }
}

export function wireEditor(page) {
    const panel = $("editor-panel")
    const board = $("board")
    const fenBox = $("editor-fen")
    // `setup`: the editor's position; `tool`: the palette's choice (a
    // piece's code or ERASE); `input`: the board's move input, put back on
    // closing; `inert`: the elements made inert on opening.
    const editor = { setup: emptySetup(), tool: null, input: null, inert: [], undo: null }
    let drag = null
    page.editing = false
    makePalette(panel.querySelector(".spares"))

    function draw() {
        const { setup } = editor
        page.board.setPosition(fenOfSetup(setup), false)
        $("editor-turn").value = setup.turn
        const possible = possibleCastling(setup.board)
        for (const letter of "KQkq") {
            const box = $(`editor-castle-${letter}`)
            box.disabled = !possible.includes(letter)
            box.checked = setup.castling.includes(letter)
        }
        const ep = $("editor-ep")
        ep.replaceChildren(...["-", ...epSquares(setup.board, setup.turn)].map((square) => new Option(square === "-" ? "none" : square, square)))
        ep.value = setup.ep
        ep.disabled = ep.options.length === 1
        fenBox.value = fenOfSetup(setup)
        fenBox.removeAttribute("aria-invalid")
    }

    function change(setup) {
        editor.setup = setup
        draw()
    }

    function choose(tool) {
        editor.tool = tool
        for (const button of panel.querySelectorAll(".spare")) button.setAttribute("aria-pressed", String(button.dataset.tool === tool))
    }

    function putOn(square) {
        if (!editor.tool) {
            page.showMessage("Choose a piece or the eraser under the board first, then click the squares.")
            return
        }
        change(putPiece(editor.setup, square, editor.tool === ERASE ? null : editor.tool))
    }

    function open() {
        if (page.editing) return
        if (taskOf(page, "review")) {
            page.showMessage("A review is running: the board editor opens once it ends or is cancelled.", "error")
            return
        }
        page.editing = true
        dropTask(page)
        showArrows(page.board, [])
        page.board.removeMarkers()
        editor.input = page.board.state.moveInputCallback
        if (editor.input) page.board.disableMoveInput()
        for (const selector of OUT_OF_REACH) {
            for (const el of document.querySelectorAll(selector)) {
                if (el.inert) continue
                el.inert = true
                editor.inert.push(el)
            }
        }
        // An Undo offered before is the game's: it waits too.
        editor.undo = $("message-undo")
        if (editor.undo) editor.undo.disabled = true
        document.body.dataset.editing = "true"
        panel.hidden = false
        editor.setup = readSetup(page.game.fen()).setup
        choose(editor.tool)
        draw()
        $(`spare-${editor.tool ?? "wK"}`).focus({ preventScroll: true })
        // The palette in sight, with as much of the board as fits.
        const spares = panel.querySelector(".spares")
        if (spares.getBoundingClientRect().bottom > window.innerHeight) spares.scrollIntoView({ block: "nearest" })
    }

    function close() {
        page.editing = false
        endDrag()
        panel.hidden = true
        delete document.body.dataset.editing
        for (const el of editor.inert) el.inert = false
        editor.inert = []
        if (editor.undo) editor.undo.disabled = false
        editor.undo = null
        if (editor.input) page.board.enableMoveInput(editor.input)
        editor.input = null
        // The page scrolled down to the editor's controls: the board, which
        // now has the game, comes back into sight.
        $("editor").focus({ preventScroll: true })
        const top = board.getBoundingClientRect().top
        if (top < 0 || top > window.innerHeight) board.scrollIntoView({ block: "nearest" })
    }

    function cancel() {
        close()
        // The editor's own refusals end with it.
        page.clearMessage()
        page.render()
        page.resume()
    }

    function done() {
        const check = Game.checkFen(fenOfSetup(editor.setup))
        if (!check.ok) {
            page.showMessage(`No game can reach this position: ${check.reason}. The editor keeps it open for a change.`, "error")
            return
        }
        close()
        page.clearMessage()
        page.replaceGame(new Game(check.fen), check.notice ? `Position set up; ${check.notice}.` : "Position set up.", { mode: "analyse" })
    }

    function readTyped() {
        if (fenBox.value.trim() === fenOfSetup(editor.setup)) return
        const read = readSetup(fenBox.value)
        if (!read.ok) {
            fenBox.setAttribute("aria-invalid", "true")
            page.showMessage(`${read.error}. The editor keeps its position.`, "error")
            return
        }
        change(read.setup)
        if (read.notice) page.showMessage(`FEN read; ${read.notice}.`)
        else page.clearMessage()
    }

    // A palette piece dragged onto a square is put there (and chosen).
    function endDrag() {
        if (drag?.ghost) drag.ghost.remove()
        drag = null
    }
    panel.querySelector(".spares").addEventListener("pointerdown", (e) => {
        const button = e.target.closest(".spare")
        if (!button || e.button !== 0) return
        endDrag()
        drag = { tool: button.dataset.tool, id: e.pointerId, x: e.clientX, y: e.clientY, ghost: null }
    })
    window.addEventListener("pointermove", (e) => {
        if (!drag || e.pointerId !== drag.id) return
        if (!drag.ghost) {
            if (Math.hypot(e.clientX - drag.x, e.clientY - drag.y) < DRAG_PX) return
            choose(drag.tool)
            drag.ghost = document.createElement("div")
            drag.ghost.className = "spare-ghost"
            if (drag.tool === ERASE) drag.ghost.textContent = "✕"
            else drag.ghost.append(pieceIcon(drag.tool))
            document.body.append(drag.ghost)
        }
        drag.ghost.style.left = `${e.clientX}px`
        drag.ghost.style.top = `${e.clientY}px`
    })
    window.addEventListener("pointerup", (e) => {
        if (!drag || e.pointerId !== drag.id) return
        const dragged = !!drag.ghost
        endDrag()
        if (!dragged || !page.editing) return
        const square = document.elementFromPoint(e.clientX, e.clientY)?.closest("[data-square]")
        if (square && board.contains(square)) putOn(square.dataset.square)
    })
    window.addEventListener("pointercancel", endDrag)

    panel.querySelector(".spares").addEventListener("click", (e) => {
        const button = e.target.closest(".spare")
        if (button) choose(button.dataset.tool)
    })
    board.addEventListener("click", (e) => {
        if (!page.editing) return
        const square = e.target.closest?.("[data-square]")
        if (square) putOn(square.dataset.square)
    })

    // Keys are the editor's own while it is open: the page's shortcuts
    // (steps through the game, the analysis) wait.
    window.addEventListener("keydown", (e) => {
        if (page.editing && !panel.contains(e.target)) e.stopPropagation()
    }, true)
    panel.addEventListener("keydown", (e) => e.stopPropagation())

    $("editor").addEventListener("click", open)
    $("editor-cancel").addEventListener("click", cancel)
    $("editor-done").addEventListener("click", done)
    $("editor-clear").addEventListener("click", () => change({ ...emptySetup(), turn: editor.setup.turn }))
    $("editor-start").addEventListener("click", () => change(startSetup()))
    $("editor-turn").addEventListener("change", () => change(withTurn(editor.setup, $("editor-turn").value)))
    $("editor-ep").addEventListener("change", () => change(withEp(editor.setup, $("editor-ep").value)))
    for (const letter of "KQkq") {
        const box = $(`editor-castle-${letter}`)
        box.addEventListener("change", () => change(withCastling(editor.setup, letter, box.checked)))
    }
    fenBox.addEventListener("keydown", (e) => {
        if (e.key !== "Enter") return
        e.preventDefault()
        readTyped()
    })
    fenBox.addEventListener("change", readTyped)
    fenBox.addEventListener("input", () => fenBox.removeAttribute("aria-invalid"))
}
