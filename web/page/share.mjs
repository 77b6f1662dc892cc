// Links on the page: a link opened (`#fen=` or `#pgn=` in the address, at
// the start or on an open page) loads its position or game as Load FEN
// and Load PGN do, and Share gives the link of the position on view or of
// the whole game. The fragment goes from the address once read, so that a
// reload does not load it again.
import { Game } from "../chess/game.mjs"
import { loadPgnText } from "./files.mjs"
import { linkTo, pageAddress, readLink } from "./links.mjs"

const $ = (id) => document.getElementById(id)

// Reads the address's fragment, if any, and loads what it holds; a bad
// link is told in words and the game on the board stays.
function openLink(page) {
    const read = readLink(location.hash)
    if (!read) return
    history.replaceState(history.state, "", `${location.pathname}${location.search}`)
    if (read.error) {
        page.showMessage(`${read.error}. The game on the board is kept.`, "error")
        return
    }
    if (read.kind === "pgn") {
        loadPgnText(page, read.text)
        return
    }
    const check = Game.checkFen(read.text)
    if (!check.ok) {
        page.showMessage(`The link's position is refused: ${check.error}. The game on the board is kept.`, "error")
        return
    }
    page.clearMessage()
    page.replaceGame(new Game(check.fen), check.notice ? `Position loaded from the link; ${check.notice}.` : "Position loaded from the link.", { mode: "analyse" })
}

// Once the page can take a game: the link it was opened with, and every
// link given to it later.
export function openLinks(page) {
    openLink(page)
    window.addEventListener("hashchange", () => openLink(page))
}

export function wireShare(page) {
    const box = $("share-link")
    const show = () => {
        const kind = $("share-kind").value
        const made = linkTo(pageAddress(location), kind, kind === "fen" ? page.game.fen() : page.game.pgn())
        if (made.error) {
            page.showMessage(`${made.error}.`, "error")
            return
        }
        box.value = made.link
        box.hidden = false
        $("share-copy").hidden = false
        box.focus()
        box.select()
    }
    $("share").addEventListener("click", show)
    $("share-kind").addEventListener("change", () => { if (!box.hidden) show() })
    // Copied by the clipboard's API where the page may use it, else as a
    // selection is copied; failing both, the link stays selected.
    $("share-copy").addEventListener("click", async () => {
        box.focus()
        box.select()
        let copied = false
        try {
            if (navigator.clipboard && window.isSecureContext) {
                await navigator.clipboard.writeText(box.value)
                copied = true
            }
        } catch { /* refused: the selection's copy below */ }
        if (!copied) {
            try { copied = document.execCommand("copy") } catch { copied = false }
        }
        page.showMessage(copied ? "Link copied." : "The link could not be copied here: it is selected, copy it with the keyboard.", copied ? "info" : "error")
    })
}
