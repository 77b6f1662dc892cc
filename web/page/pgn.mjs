// PGN text in and out, with chessops's parser and writer (both loops over
// their own stacks). What a PGN may hold is bounded here: its length, its
// moves and the nesting of its variations, so that a huge or hostile text
// is refused with a message rather than freezing the page.
import { pgn as chessPgn } from "chessops"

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

// PGN text of a game: headers as [name, value] pairs, the game's comments,
// and a tree of {san, comments, startingComments, nags, children}.
export function writePgn(headers, comments, root) {
    const out = new chessPgn.Node()
    const stack = [[root, out]]
    while (stack.length) {
        const [from, to] = stack.pop()
        for (const child of from.children) {
            const made = new chessPgn.ChildNode({
                san: child.move.san, comments: child.comments, startingComments: child.startingComments, nags: child.nags,
            })
            to.children.push(made)
            stack.push([child, made])
        }
    }
    return chessPgn.makePgn({ headers: new Map(headers), comments, moves: out })
}
