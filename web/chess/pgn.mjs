// PGN text in and out, with chessops's parser and writer (both loops over
// their own stacks). What a PGN may hold is bounded here: the length of a
// text and of each game in it, a game's moves and the nesting of its
// variations, so that a huge or hostile text is refused with a message
// rather than freezing the page.
//
// A text is cut into its games here (splitPgnGames) before chessops reads
// each one: chessops ends a game only at a blank line after its moves, so
// games pasted back to back ran into one another (the next game's tag lines
// were read as moves: their brackets dropped, a Result's "0-1" taken as the
// first game's result, the next game's moves played on after the first
// game's last one). The same pass finds the words of the move text that
// chessops would drop unread, so that a game's message names the first
// thing wrong in it rather than a later move knocked out of turn.
//
// The user's NAGs and a review's marks: a node's `nags` are the user's (or
// a loaded PGN's), its `mark` a review's. A move carries at most one move
// NAG ($1-$6) in the PGN written here: the user's when there is one (the
// mark is left out), else the mark's. On reading, a main line with [%eval]
// on every move is a reviewed game whose marks are worked out again from
// the scores (review.mjs, restoreReview); a move NAG equal to that mark is
// taken as the mark's and dropped from the user's NAGs, any other stays
// the user's. So a review's marks never come back as the user's NAGs (a
// later review could not take them away), and only a user's NAG that said
// the same as the review comes back as the review's mark.
import { pgn as chessPgn } from "chessops"
import { MARKS } from "./review.mjs"

export const MAX_PGN_CHARS = 500000 // one game
export const MAX_PGN_TEXT_CHARS = 20000000 // a text of many games
export const MAX_PGN_MOVES = 5000
export const MAX_NESTING = 64
export const MAX_COMMENT_CHARS = 100000

const count = (n) => n.toLocaleString("en")

// Refuses a text that holds nothing or more than MAX_PGN_TEXT_CHARS.
export function checkPgnText(text) {
    if (!text.trim()) throw new Error("The PGN text is empty")
    if (text.length > MAX_PGN_TEXT_CHARS) {
        throw new Error(`Not a valid PGN: the text is too long (${count(text.length)} characters; at most ${count(MAX_PGN_TEXT_CHARS)})`)
    }
}

// ---- cutting a text into games ----

// chessops's own patterns for a tag and for the tokens of the move text.
const TAG = /\s*\[([A-Za-z0-9][A-Za-z0-9_+#=:-]*)\s+"((?:[^"\\]|\\"|\\\\)*)"\]/y
const TOKEN = /(?:[NBKRQ]?[a-h]?[1-8]?[-x]?[a-h][1-8](?:=?[nbrqkNBRQK])?|[pnbrqkPNBRQK]?@[a-h][1-8]|[O0o][-–—][O0o](?:[-–—][O0o])?)[+#]?|--|Z0|0000|@@@@|{|;|\$\d{1,4}|[?!]{1,2}|\(|\)|\*|1[-–—]0|0[-–—]1|1\/2[-–—]1\/2/g
const RESULT = /^(?:\*|1[-–—]0|0[-–—]1|1\/2[-–—]1\/2)$/
const NAG_TOKEN = /^(?:\$\d+|[?!]{1,2})$/
// The move text's words: brackets, braces and ";" stand alone.
const WORD = /[(){};]|[^\s(){};]+/g
// What chessops drops unread and may be dropped: move numbers, "e.p.",
// results it does not know, and signs without a letter or digit (±, +=, ->).
// A letter, a digit or a piece's figurine left over is a move misread.
const HARMLESS = /^(?:\d*[.…]*|e\.p\.|½|½-½|1\/2|N)$/
const MISREAD = /[\p{L}\p{N}\u2654-\u265F]/u

const isBlank = (s) => !/\S/.test(s)

// The games of a PGN text, one by one, each {text, bad}: `bad` is the
// first word of its move text that chessops would drop ({word, ply: the
// move it stands for, from the game's start, offset in the game's text}),
// or null. A game ends, as chessops has it, at a blank line after its move
// text; it also ends after its result (the comments after it are still
// its), before a tag line in its move text, and before a tag it already
// has after a blank line (a game of tags only; a tag given twice in one
// block of tags is one game's, the later value kept, as chessops has it). A
// stretch that holds no tag, no move and no misread word (a comment
// between games) is no game.
export function* splitPgnGames(text) {
    const done = []
    let game = null
    let state = "pre" // pre, tags, moves, comment
    const begin = (at) => {
        game = { start: at, tags: new Set(), gap: false, frames: [{ start: 0, count: 0 }], bad: null, ended: false, content: false }
    }
    const finish = (at) => {
        if (game && (game.content || game.bad)) done.push({ text: text.slice(game.start, at), bad: game.bad })
        game = null
        state = "pre"
    }
    const readWord = (word, at) => {
        const frame = game.frames[game.frames.length - 1]
        let rest = ""
        let moves = 0
        TOKEN.lastIndex = 0
        for (let m, from = 0; ; from = TOKEN.lastIndex) {
            m = TOKEN.exec(word)
            rest += `${word.slice(from, m ? m.index : word.length)} `
            if (!m) break
            const token = m[0]
            if (RESULT.test(token)) {
                if (game.frames.length === 1) game.ended = true
            } else if (!NAG_TOKEN.test(token)) {
                moves++
            }
        }
        game.content = game.content || moves > 0
        const misread = rest.split(/\s+/).some((piece) => MISREAD.test(piece) && !HARMLESS.test(piece))
        if (misread && !game.bad) game.bad = { word: word.replace(/^\d+[.…]+/, ""), ply: frame.start + frame.count, offset: at - game.start }
        frame.count += moves
    }
    // One line from `i` on; `fresh` when it is read from its start.
    const readLine = (line, lineAt, fresh) => {
        let i = 0
        for (;;) {
            if (state === "pre") {
                if (isBlank(line.slice(i)) || (fresh && line.startsWith("%"))) return
                begin(lineAt + (fresh ? 0 : i))
                state = "tags"
            }
            if (state === "tags") {
                if (fresh && line.startsWith("%")) return
                if (fresh && isBlank(line)) {
                    game.gap = true
                    return
                }
                for (;;) {
                    TAG.lastIndex = i
                    const tag = TAG.exec(line)
                    if (!tag) break
                    if (game.gap && game.tags.has(tag[1])) {
                        const at = lineAt + i + tag[0].search(/\S/)
                        finish(at)
                        begin(at)
                        state = "tags"
                    }
                    game.tags.add(tag[1])
                    game.content = true
                    i = TAG.lastIndex
                    fresh = false
                }
                if (isBlank(line.slice(i))) return
                state = "moves"
            }
            if (state === "moves") {
                if (fresh) {
                    if (line.startsWith("%")) return
                    if (isBlank(line)) return finish(lineAt)
                    TAG.lastIndex = 0
                    if (TAG.test(line)) {
                        finish(lineAt)
                        continue
                    }
                }
                WORD.lastIndex = i
                let word
                let next = null
                while ((word = WORD.exec(line))) {
                    const w = word[0]
                    const at = lineAt + word.index
                    if (game.ended && w !== "{" && w !== ";") {
                        // After its result, the next game begins.
                        finish(at)
                        i = word.index
                        fresh = false
                        next = "pre"
                        break
                    }
                    if (w === ";") return
                    if (w === "{") {
                        i = word.index + 1
                        next = "comment"
                        break
                    }
                    const frames = game.frames
                    if (w === "(") {
                        const outer = frames[frames.length - 1]
                        frames.push({ start: outer.count ? outer.start + outer.count - 1 : outer.start, count: 0 })
                    } else if (w === ")") {
                        if (frames.length > 1) frames.pop()
                    } else {
                        readWord(w, at)
                    }
                }
                if (!next) return
                state = next
                if (next === "pre") continue
            }
            if (state === "comment") {
                const close = line.indexOf("}", i)
                if (close === -1) return
                i = close + 1
                fresh = false
                state = "moves"
            }
        }
    }
    const start = text.startsWith("\ufeff") ? 1 : 0
    for (let at = start; at <= text.length;) {
        let end = text.indexOf("\n", at)
        if (end === -1) end = text.length
        const cut = end > at && text[end - 1] === "\r" ? end - 1 : end
        readLine(text.slice(at, cut), at, true)
        while (done.length) yield done.shift()
        at = end + 1
    }
    finish(text.length)
    while (done.length) yield done.shift()
}

// ---- one game ----

// One game's text as chessops's tree: {headers (Map), comments, moves (its
// root node)}. Throws with a message on a game too long or too big to read.
export function parsePgnGame(text) {
    if (text.length > MAX_PGN_CHARS) {
        throw new Error(`Not a valid PGN: the game is too long (${count(text.length)} characters; at most ${count(MAX_PGN_CHARS)})`)
    }
    let game = null
    let failure = null
    const parser = new chessPgn.PgnParser((g, err) => {
        if (err) failure = failure ?? err
        else game = game ?? g
    }, chessPgn.emptyHeaders, 20 * MAX_PGN_CHARS)
    parser.parse(text)
    if (failure) throw new Error(`Not a valid PGN: ${failure.message === "ERR_PGN_BUDGET" ? "it holds too much" : failure.message}`)
    return game ?? { headers: new Map(), comments: [], moves: new chessPgn.Node() }
}

// Whether chessops's game holds neither a tag nor a move.
export const isEmptyPgnGame = (game) => game.headers.size === 0 && game.moves.children.length === 0

// A move's number as the messages write it: "2." for White's, "2…" for
// Black's, from the ply counted from the start of the numbering.
export function moveNumberOf(ply) {
    return `${Math.floor(ply / 2) + 1}${ply % 2 ? "…" : "."}`
}

// Walks chessops's tree in the order of the text (a move, then the
// variations in place of it, then the move after it), calling
// visit(source, parentResult) for each move and keeping what it returns
// for the move's children; throws past MAX_PGN_MOVES moves or MAX_NESTING
// nested variations. So the first move that visit refuses is the first
// one in the text.
export function walkPgnTree(root, rootResult, visit) {
    if (!root.children.length) return
    let moves = 0
    const line = (first, made, nesting, alternatives) => ({ node: first, made, nesting, alternatives, at: null, result: null })
    const stack = [line(root.children[0], rootResult, 0, root.children.slice(1))]
    while (stack.length) {
        const frame = stack[stack.length - 1]
        if (frame.node) {
            if (frame.nesting > MAX_NESTING) throw new Error(`Not a valid PGN: variations nest deeper than ${MAX_NESTING}`)
            if (++moves > MAX_PGN_MOVES) throw new Error(`Not a valid PGN: more than ${MAX_PGN_MOVES} moves`)
            frame.result = visit(frame.node, frame.made)
            frame.at = frame.node
            frame.node = null
        }
        if (frame.alternatives.length) {
            stack.push(line(frame.alternatives.shift(), frame.made, frame.nesting + 1, []))
            continue
        }
        const children = frame.at.children
        if (children.length) {
            Object.assign(frame, { node: children[0], made: frame.result, alternatives: children.slice(1) })
            continue
        }
        stack.pop()
    }
}

// ---- comments ----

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

// [%clk] as written here: h:mm:ss, with a tenth when the clock has one
// ("0:02:59.9"); whole seconds are what most tools write, and the tenth
// keeps a fast game's last seconds apart. Anything below a tenth is dropped.
export function formatClock(ms) {
    const tenths = Math.floor(Math.max(0, ms) / 100)
    const seconds = Math.floor(tenths / 10)
    const pad = (n) => String(n).padStart(2, "0")
    const text = `${Math.floor(seconds / 3600)}:${pad(Math.floor(seconds / 60) % 60)}:${pad(seconds % 60)}`
    return tenths % 10 ? `${text}.${tenths % 10}` : text
}

// The comment that flags a variation as a review's better line, written
// after its first move.
export const REVIEW_LINE_COMMENT = "Review: better line"

// The [%eval] commands chessops reads (a depth may follow the score).
const EVAL_COMMAND = /\s?\[%eval\s(?:#[+-]?\d{1,5}|[+-]?(?:\d{1,5}|\d{0,5}\.\d{1,2}))(?:,\d{1,5})?\]\s?/g
// A [%clk] command as chessops reads it: h:mm:ss, a fraction of a second
// allowed.
const CLOCK_COMMAND = /\s?\[%clk\s(\d{1,5}):(\d{1,2}):(\d{1,2})(?:\.(\d{0,3}))?\]\s?/

// "}" would end a comment early (chessops's writer drops it): it is
// written as "｝" (U+FF5D, the full-width brace) and read back as "}".
const BRACE_STAND_IN = "\uFF5D"
const commentOut = (c) => c.replaceAll("}", BRACE_STAND_IN)
export const commentIn = (c) => c.replaceAll(BRACE_STAND_IN, "}")

// The clock of a move's comments in milliseconds and the comments without
// it: {clock (null when none), comments}. The first [%clk] with minutes
// and seconds below 60 is taken; the text is kept as written otherwise.
export function takeClock(comments) {
    for (const [i, c] of comments.entries()) {
        const m = c.match(CLOCK_COMMAND)
        if (!m || Number(m[2]) > 59 || Number(m[3]) > 59) continue
        const clock = ((Number(m[1]) * 60 + Number(m[2])) * 60 + Number(m[3])) * 1000 + Number((m[4] ?? "").padEnd(3, "0"))
        const rest = c.replace(CLOCK_COMMAND, " ").trim()
        return { clock, comments: [...comments.slice(0, i), ...(rest ? [rest] : []), ...comments.slice(i + 1)] }
    }
    return { clock: null, comments }
}

// A move's comments as read from a PGN, split into what the tree keeps
// apart: {eval (its score, or null), clock (milliseconds, or null; only
// with {clock: true}), reviewLine (whether the review's flag is there),
// comments (the rest, as written, empty ones dropped)}.
export function readComments(comments = [], { clock: withClock = false } = {}) {
    const score = evalOfComments(comments)
    const rest = []
    let reviewLine = false
    for (const c of comments) {
        const text = c.replace(EVAL_COMMAND, " ").trim()
        if (text === REVIEW_LINE_COMMENT) reviewLine = true
        else if (text) rest.push(commentIn(text === c.trim() ? c : text))
    }
    const clocked = withClock ? takeClock(rest) : { clock: null, comments: rest }
    return { eval: score, clock: clocked.clock, reviewLine, comments: clocked.comments }
}

// A comment's text without its [%eval] commands (the tree writes its own).
export const withoutEval = (comments) => comments.map((c) => c.replace(EVAL_COMMAND, " ").trim()).filter(Boolean)

const isMoveNag = (nag) => nag >= 1 && nag <= 6

// What a node writes after its move: its score as [%eval] when the score
// belongs to the game's record (node.evalInPgn; none after a final mate or
// stalemate), its clock as [%clk], the review's flag on the first move of
// its line, then the user's comments; its NAGs, with the review mark's
// first unless the user gave the move one of the six move NAGs.
export function annotationsOf(node) {
    const comments = []
    const final = node.pos.isCheckmate() || node.pos.isStalemate()
    const score = final || !node.evalInPgn ? null : formatEval(node.eval)
    if (score) comments.push(`[%eval ${score}]`)
    if (Number.isFinite(node.clock)) comments.push(`[%clk ${formatClock(node.clock)}]`)
    if (node.reviewAdded) comments.push(REVIEW_LINE_COMMENT)
    comments.push(...withoutEval(node.comments))
    const nags = [...node.nags]
    const markNag = node.mark ? MARKS[node.mark]?.nag : undefined
    if (markNag && !nags.some(isMoveNag)) nags.unshift(markNag)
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
            const notes = annotationsOf(child)
            const made = new chessPgn.ChildNode({
                san: child.move.san, startingComments: child.startingComments.map(commentOut),
                comments: notes.comments.map(commentOut), nags: notes.nags,
            })
            to.children.push(made)
            stack.push([child, made])
        }
    }
    return chessPgn.makePgn({ headers: new Map(headers), comments: comments.map(commentOut), moves: out })
}
