// The user's own annotations of the move on view: the six move NAGs and
// its comment (on the start position: the game's comment before its first
// move; no NAG there), kept in the game's tree (game.mjs) and so stored and
// exported with it.
import { taskOf } from "./engine-task.mjs"

const $ = (id) => document.getElementById(id)

const MOVE_NAGS = [1, 2, 3, 4, 5, 6]

export function renderAnnotation(page) {
    const node = page.game.current
    const atStart = !node.parent
    const busy = !!taskOf(page, "review")
    for (const nag of MOVE_NAGS) {
        const button = $(`nag-${nag}`)
        button.disabled = atStart || busy
        button.setAttribute("aria-pressed", String(!atStart && node.nags.includes(nag)))
    }
    const box = $("comment")
    box.disabled = busy
    // What the user is typing stays until it is kept (on change).
    if (document.activeElement !== box || box.dataset.node !== String(node.id)) {
        box.value = (atStart ? page.game.comments : node.comments).join("\n")
        box.dataset.node = String(node.id)
    }
}

export function wireAnnotation(page) {
    for (const nag of MOVE_NAGS) {
        $(`nag-${nag}`).addEventListener("click", () => {
            if (page.game.toggleNag(page.game.current, nag)) page.changed()
        })
    }
    $("comment").addEventListener("input", () => {
        clearTimeout(commentTimer)
        commentTimer = setTimeout(() => keepComment(page), 300)
    })
    $("comment").addEventListener("change", () => keepComment(page))
}

// The comment is kept as it is typed (a moment after the last key) and on
// change: so the move list is already drawn with it when the user leaves
// the box, and a click on another move there is not lost to a redraw.
let commentTimer = null
function keepComment(page) {
    clearTimeout(commentTimer)
    const box = $("comment")
    const { game } = page
    const target = box.dataset.node === String(game.root.id) ? game.root
        : game.current.id === Number(box.dataset.node) ? game.current
            : game.nodes().find((n) => String(n.id) === box.dataset.node)
    if (!target) return
    const now = (target === game.root ? game.comments : target.comments).join("\n")
    if (box.value === now || (!box.value.trim() && !now)) return
    const done = game.setComment(target, box.value)
    if (!done.ok) {
        page.showMessage(`${done.error}. The comment was not kept.`, "error")
        box.dataset.node = "" // drawn again from the move's own comment
    }
    page.changed()
}
