// PGN text in and out, with chessops's parser and writer (both loops over
// their own stacks). What a PGN may hold is bounded here: its length, its
// moves and the nesting of its variations, so that a huge or hostile text
// is refused with a message rather than freezing the page.
import { pgn as chessPgn } from "chessops"
import { MARKS } from "./review.mjs"

export const MAX_PGN_CHARS = 500000
export const MAX_PGN_MOVES = 5000
export const MAX_NESTING = 64

// The first game of a PGN text as chessops's tree: {headers (Map),
// comments, moves (its root node)}. Throws with a message on text that is
// too long, unreadable or holds no game.
export function parsePgnText(text) {
    if (!text.trim()) throw new Error("The PGN text is empty")
    if (text.length > MAX_PGN_CHARS) {
        throw new Error(`Not a valid PGN: the text is too long (${text.length.toLocaleString("en")} characters; at most ${MAX_PGN_CHARS.toLocaleString("en")})`)
    }
    let game = null
    let failure = null
    const parser = new chessPgn.PgnParser((g, err) => {
        if (err) failure = failure ?? err
        else game = game ?? g
    }, chessPgn.emptyHeaders, 20 * MAX_PGN_CHARS)
    parser.parse(text)
    if (failure) throw new Error(`Not a valid PGN: ${failure.message === "ERR_PGN_BUDGET" ? "it holds too much" : failure.message}`)
    if (!game || (game.headers.size === 0 && game.moves.children.length === 0)) throw new Error("Not a valid PGN: it holds no tags and no moves")
    return game
}

// Walks chessops's tree, calling visit(source, parentResult) for each move
// after its parent and in the order of its siblings, and keeping what it
// returns for the move's children; throws past MAX_PGN_MOVES moves or
// MAX_NESTING nested variations.
export function walkPgnTree(root, rootResult, visit) {
    const stack = [[root, rootResult, 0]]
    let count = 0
    while (stack.length) {
        const [node, made, nesting] = stack.pop()
        node.children.forEach((child, i) => {
            const depth = nesting + (i > 0 ? 1 : 0)
            if (depth > MAX_NESTING) throw new Error(`Not a valid PGN: variations nest deeper than ${MAX_NESTING}`)
            if (++count > MAX_PGN_MOVES) throw new Error(`Not a valid PGN: more than ${MAX_PGN_MOVES} moves`)
            stack.push([child, visit(child, made), depth])
        })
    }
}

// The score of a comment's [%eval] from White's side, {cp} or {mate}, or null.
export function evalOfComments(comments) {
    for (const c of comments) {
        const ev = chessPgn.parseComment(c).evaluation
        if (!ev) continue
        if ("mate" in ev) return ev.mate === 0 ? null : { mate: ev.mate }
        return { cp: Math.round(ev.pawns * 100) }
    }
    return null
}

// [%eval] as other tools read it: from White's side, in pawns with two
// decimals ("0.35", "-1.20") or as a mate ("#3", "#-2"). Null for a mate
// already on the board (mate 0) or no score.
export function formatEval(score) {
    if (!score) return null
    if (Number.isInteger(score.mate)) return score.mate === 0 ? null : `#${score.mate}`
    return Number.isFinite(score.cp) ? (score.cp / 100).toFixed(2) : null
}

// The comment that flags a variation as a review's better line, written
// after its first move.
export const REVIEW_LINE_COMMENT = "Review: better line"

// The [%eval] commands chessops reads (a depth may follow the score).
const EVAL_COMMAND = /\s?\[%eval\s(?:#[+-]?\d{1,5}|[+-]?(?:\d{1,5}|\d{0,5}\.\d{1,2}))(?:,\d{1,5})?\]\s?/g

// A move's comments as read from a PGN, split into what the tree keeps
// apart: {eval (its score, or null), reviewLine (whether the review's flag
// is there), comments (the rest, as written, empty ones dropped)}.
export function readComments(comments = []) {
    const score = evalOfComments(comments)
    const rest = []
    let reviewLine = false
    for (const c of comments) {
        const text = c.replace(EVAL_COMMAND, " ").trim()
        if (text === REVIEW_LINE_COMMENT) reviewLine = true
        else if (text) rest.push(text === c.trim() ? c : text)
    }
    return { eval: score, reviewLine, comments: rest }
}

// A comment's text without its [%eval] commands (the tree writes its own).
export const withoutEval = (comments) => comments.map((c) => c.replace(EVAL_COMMAND, " ").trim()).filter(Boolean)

// What a node writes after its move: its score as [%eval] when the score
// belongs to the game's record (node.evalInPgn; none after a final mate or
// stalemate), the review's flag on the first move of its line, then the
// user's comments; its NAGs, with its review mark's last.
export function annotationsOf(node) {
    const comments = []
    const final = node.pos.isCheckmate() || node.pos.isStalemate()
    const score = final || !node.evalInPgn ? null : formatEval(node.eval)
    if (score) comments.push(`[%eval ${score}]`)
    if (node.reviewAdded) comments.push(REVIEW_LINE_COMMENT)
    comments.push(...withoutEval(node.comments))
    const nags = [...node.nags]
    const markNag = node.mark ? MARKS[node.mark]?.nag : undefined
    if (markNag && !nags.includes(markNag)) nags.push(markNag)
    return { comments, nags }
}

// PGN text of a game: headers as [name, value] pairs, the game's comments,
// and a tree of nodes (game.mjs), each written with annotationsOf.
export function writePgn(headers, comments, root) {
    const out = new chessPgn.Node()
    const stack = [[root, out]]
    while (stack.length) {
        const [from, to] = stack.pop()
        for (const child of from.children) {
            const made = new chessPgn.ChildNode({
                san: child.move.san, startingComments: child.startingComments, ...annotationsOf(child),
            })
            to.children.push(made)
            stack.push([child, made])
        }
    }
    return chessPgn.makePgn({ headers: new Map(headers), comments, moves: out })
}
