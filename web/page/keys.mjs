// The page's keyboard shortcuts and their help panel (a dialog opened with
// "?", closed with Escape). One table holds each shortcut's keys, what it
// does and its action, and the panel is written from it. A key typed in a
// text box, a select or a textarea is left to it.

// [keys as KeyboardEvent.key, the keys as shown, what it does, action name]
export const SHORTCUTS = [
    [["ArrowLeft", "ArrowRight"], "← →", "Previous and next move", null],
    [["Home", "End"], "Home End", "Start and end of the line", null],
    [["ArrowUp", "ArrowDown"], "↑ ↓", "The other moves from the same position", null],
    [["f"], "f", "Flip the board", "flip"],
    [[" "], "Space", "Start or stop the analysis (in analysis)", "analysis"],
    [["+", "="], "+", "One more line (in analysis)", "moreLines"],
    [["-"], "-", "One line fewer (in analysis)", "fewerLines"],
    [["m", "/"], "m or /", "Type a move in the move box", "moveBox"],
    [["n"], "n", "Next mark of a review", "nextMark"],
    [["p"], "p", "Previous mark of a review", "previousMark"],
    [["?"], "?", "This list of shortcuts", "help"],
    // The board's own keys, while one of its squares has the focus.
    [[], "Enter or Space", "On a square of the board: pick up the piece there, put it down on another (the arrows go from square to square, Escape puts it back)", null],
]

const typedInto = (target) => !!(target.closest && target.closest("input, textarea, select, [contenteditable]"))

// `actions`: a function for each action name of SHORTCUTS. `dialog`: the
// help panel, `list` the element inside it that lists the shortcuts.
export function wireKeys(actions, dialog, list) {
    list.textContent = ""
    for (const [, shown, what] of SHORTCUTS) {
        const term = document.createElement("dt")
        for (const [i, key] of shown.split(" or ").entries()) {
            if (i) term.append(" or ")
            const kbd = document.createElement("kbd")
            kbd.textContent = key
            term.append(kbd)
        }
        const desc = document.createElement("dd")
        desc.textContent = what
        list.append(term, desc)
    }
    dialog.querySelector("[data-close]").addEventListener("click", () => dialog.close())
    // A click on the backdrop, outside the panel's box, closes it too.
    dialog.addEventListener("click", (e) => {
        const box = dialog.getBoundingClientRect()
        if (e.target === dialog && (e.clientX < box.left || e.clientX > box.right || e.clientY < box.top || e.clientY > box.bottom)) dialog.close()
    })

    document.addEventListener("keydown", (e) => {
        if (dialog.open || e.defaultPrevented || typedInto(e.target)) return
        if (e.altKey || e.ctrlKey || e.metaKey) return
        const entry = SHORTCUTS.find(([keys, , , action]) => action && keys.includes(e.key))
        if (!entry) return
        // Space and Enter on a button press it: that is the button's.
        if (e.key === " " && e.target.closest && e.target.closest("button, summary, a, [role=button]")) return
        e.preventDefault()
        const action = entry[3]
        if (action === "help") dialog.showModal()
        else actions[action]()
    })
}
