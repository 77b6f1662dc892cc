// The move list: the main line in numbered rows, and under the move where
// they branch off, each variation as an indented block, with the
// variations inside it in brackets. Each move is a button that carries its
// node's id; NAGs show as their signs, each with its meaning as a title,
// and comments as text. Written with loops over a stack of our own, so that
// no nesting overflows the stack.
import { nagGlyph } from "../chess/display.mjs"
import { MARKS } from "../chess/review.mjs"

const isMoveNag = (nag) => nag >= 1 && nag <= 6

// A comment's text as shown: its [%eval]/[%clk] commands are for programs.
const commentText = (comments) => comments.map((c) => c.replace(/\[%[^\]]*\]/g, " ").trim()).filter(Boolean).join(" ")

// A move's glyphs as shown, {nag, sign, meaning}: the user's NAGs, after
// the review's mark when the user gave the move no judgement of its own
// (as the PGN is written: pgn.mjs).
function glyphsOf(node, review) {
    const glyphs = node.nags.map((nag) => ({ nag, ...nagGlyph(nag) })).filter((g) => g.sign)
    if (review && node.mark && MARKS[node.mark] && !node.nags.some(isMoveNag)) {
        const nag = MARKS[node.mark].nag
        glyphs.unshift({ nag, sign: nagGlyph(nag).sign, meaning: `${nagGlyph(nag).meaning} (the review's ${node.mark})` })
    }
    return glyphs
}

function el(tag, className, text) {
    const node = document.createElement(tag)
    if (className) node.className = className
    if (text !== undefined) node.textContent = text
    return node
}

// Draws the game's tree into `list` (an <ol>); returns a map from the ids
// in the buttons' data-node to the nodes. `review`: whether a review's
// marks and its better lines are shown (not during a game in play).
export function renderMoveList(list, game, { review = true } = {}) {
    list.textContent = ""
    const byId = new Map()
    const [, turn, , , , full] = game.startFen.split(" ")
    const firstPly = (Number(full) - 1) * 2 + (turn === "b" ? 1 : 0)
    const number = (node) => Math.floor((firstPly + node.ply - 1) / 2) + 1
    const isWhite = (node) => (firstPly + node.ply - 1) % 2 === 0
    const onLine = new Set(game.line)

    const moveButton = (node, withNumber) => {
        const parts = []
        const before = commentText(node.startingComments)
        if (before) parts.push(el("span", "comment", before))
        if (withNumber || isWhite(node)) parts.push(el("span", "num", `${number(node)}${isWhite(node) ? "." : "…"}`))
        const btn = el("button", "move", node.move.san)
        btn.type = "button"
        const meanings = []
        for (const glyph of glyphsOf(node, review)) {
            const sign = el("span", isMoveNag(glyph.nag) ? "nag" : "nag other", glyph.sign)
            sign.title = glyph.meaning
            btn.append(sign)
            meanings.push(glyph.meaning)
        }
        if (meanings.length) {
            btn.title = meanings.join("; ")
            btn.setAttribute("aria-label", `${node.move.san}: ${meanings.join("; ")}`)
        }
        if (node.mark && review) {
            btn.classList.add(`mark-${node.mark}`)
            btn.dataset.mark = node.mark
        }
        btn.dataset.node = String(node.id)
        btn.dataset.uci = node.move.uci
        if (onLine.has(node)) btn.dataset.ply = String(node.ply)
        if (node === game.current) btn.classList.add("current")
        byId.set(node.id, node)
        parts.push(btn)
        const after = commentText(node.comments)
        if (after) parts.push(el("span", "comment", after))
        return parts
    }

    // One variation (from its first node) written inline into `box`, the
    // variations inside it in brackets.
    const writeVariation = (first, box) => {
        // A frame writes one line: a move, then the alternatives to it (its
        // siblings, unless it opens the line), then the move after it.
        const line = (node, closes) => ({ node, opens: true, alternatives: [], next: null, force: true, closes })
        const stack = [line(first, false)]
        while (stack.length) {
            const frame = stack[stack.length - 1]
            if (frame.node) {
                const node = frame.node
                box.append(...moveButton(node, frame.force), " ")
                frame.force = false
                frame.alternatives = frame.opens ? [] : node.parent.children.slice(1)
                frame.opens = false
                frame.next = node.children[0]
                frame.node = null
            }
            if (frame.alternatives.length) {
                box.append(el("span", "paren", "("))
                stack.push(line(frame.alternatives.shift(), true))
                frame.force = true
                continue
            }
            if (frame.next) {
                frame.node = frame.next
                frame.next = null
                continue
            }
            stack.pop()
            if (frame.closes) box.append(el("span", "paren", ")"), " ")
            // The move after a closed bracket gets its number again.
            if (stack.length) stack[stack.length - 1].force = true
        }
    }

    let row = null
    for (let node = game.root; node.children.length; node = node.children[0]) {
        const main = node.children[0]
        if (!row || isWhite(main)) {
            row = el("li", "row")
            list.append(row)
            if (!isWhite(main)) row.append(el("span", "num", `${number(main)}.`), el("span", "move gap", "…"))
        }
        row.append(...moveButton(main, false))
        const alternatives = node.children.slice(1).filter((c) => review || !c.reviewAdded)
        if (alternatives.length || commentText(main.comments)) {
            for (const alternative of alternatives) {
                const box = el("li", "variation")
                if (alternative.reviewAdded) {
                    box.classList.add("review-line")
                    box.title = "The engine's better line, added by the review"
                }
                writeVariation(alternative, box)
                list.append(box)
            }
            row = null
        }
    }
    // The list scrolls itself to the current move; the page stays where it
    // is (scrollIntoView would scroll the page too, and on a phone move the
    // board from under the user's finger).
    const current = list.querySelector(".current")
    if (current) {
        const box = list.getBoundingClientRect()
        const at = current.getBoundingClientRect()
        if (at.top < box.top) list.scrollTop -= box.top - at.top
        else if (at.bottom > box.bottom) list.scrollTop += at.bottom - box.bottom
    }
    return byId
}
