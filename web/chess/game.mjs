// The game on the page: a tree of positions from a start position, each
// node reached by one move from its parent, its first child the main line
// and the others variations. A cursor (`current`) is the node on view; the
// line on view runs from the start through it and on along first children.
// Each node's position is derived once from its parent's, so nothing here
// replays a game from its start; every walk of the tree is a loop, never a
// recursion, so no tree is too deep for the stack.
//
// A node's record:
//   move             {san, uci, from, to, color, promotion}; null at the root
//   pos, fen         the chessops position after the move, and its FEN
//   ply              moves from the start position
//   parent, children the move before; the moves from here, [0] the main
//                    line, the others variations
//   comments         text after the move (PGN comments as written; a PGN's
//                    [%eval] is taken out into `eval` and its [%clk] into
//                    `clock`, and each written back from there);
//                    startingComments: text before it
//   nags             the user's numeric annotation glyphs ($1 "!" ... $6
//                    "?!", and the others), from a PGN or another tool
//                    included
//   clock            the mover's clock after the move, increment included,
//                    in milliseconds ([%clk]); null if none
//   eval             the position's score from White's side, {cp} or
//                    {mate}, from the engine or a PGN's [%eval]; null if none
//   evalInPgn        true when the score belongs to the game's record (a
//                    PGN's [%eval] or a review's) and is written as
//                    [%eval]; the analysis's passing scores are not
//   mark             a review's judgement of the move ("inaccuracy",
//                    "mistake", "blunder"; review.mjs), written to a PGN as
//                    its NAG; null when not marked
//   reviewAdded      true on the first node of a variation a review added
// The game's `accuracy` is a review's {white, black} (null before one);
// its `headers` the PGN tags it keeps, in their order, but those that
// follow from the game itself (FEN, SetUp, Result, the accuracy tags); and
// `fromPgn` tells a game loaded from a PGN, whose missing tags are written
// as unknown, from one made on the page, which gets the page's own.
import {
    START_FEN, readFen, fenOf, turnOf, moveFromUci, moveFromSan, playMove, legalMovesFrom, checkedKingSquare, gameEndOf, cannotMate,
} from "./rules.mjs"
import {
    checkPgnText, splitPgnGames, parsePgnGame, isEmptyPgnGame, moveNumberOf, walkPgnTree, readComments, takeClock, commentIn, withoutEval,
    formatEval, writePgn, REVIEW_LINE_COMMENT, MAX_COMMENT_CHARS, MAX_PGN_CHARS,
} from "./pgn.mjs"
import { MARKS, restoreReview, formatAccuracy } from "./review.mjs"
import { openingOf } from "./openings.mjs"

export { START_FEN }

let nextId = 1

function makeNode(parent, played) {
    return {
        id: nextId++, parent, children: [], ply: parent ? parent.ply + 1 : 0,
        move: played ? { san: played.san, uci: played.uci, from: played.from, to: played.to, color: played.color, promotion: played.promotion } : null,
        pos: played.pos, fen: fenOf(played.pos),
        comments: [], startingComments: [], nags: [], clock: null, eval: null, evalInPgn: false, mark: null, reviewAdded: false,
    }
}

const isScore = (v) => v && typeof v === "object" && (Number.isInteger(v.cp) || Number.isInteger(v.mate))
const scoreOf = (v) => (Number.isInteger(v.cp) ? { cp: v.cp } : { mate: v.mate })

// The PGN tags that carry a review's accuracy of each side, "87.3".
export const ACCURACY_TAGS = { white: "WhiteAccuracy", black: "BlackAccuracy" }

// The seven-tag roster but Result (which follows the game's result), in its
// order; what a loaded game lacks is unknown, what a game made on the page
// lacks is the page's.
const ROSTER = ["Event", "Site", "Date", "Round", "White", "Black"]
const UNKNOWN_ROSTER = { Event: "?", Site: "?", Date: "????.??.??", Round: "?", White: "?", Black: "?" }
function pageRoster() {
    const date = new Date()
    const pad = (n) => String(n).padStart(2, "0")
    return {
        Event: "Casual game", Site: "Browser", Date: `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`,
        Round: "-", White: "?", Black: "?",
    }
}
// The tags that follow from the game itself, never kept in its headers.
const TAGS_OF_THE_GAME = ["Result", "SetUp", "FEN", ACCURACY_TAGS.white, ACCURACY_TAGS.black]
// The NAGs that judge a move: $1 "!", $2 "?", $3 "!!", $4 "??", $5 "!?", $6 "?!".
const MOVE_NAGS = [1, 2, 3, 4, 5, 6]

// One game of a PGN text (pgn.mjs, splitPgnGames) as a new Game; throws
// with a message naming the first thing wrong in it.
function readPgnGame({ text, bad }) {
    const parsed = parsePgnGame(text)
    if (isEmptyPgnGame(parsed)) throw new Error("Not a valid PGN: it holds no tags and no moves")
    if (!bad) return gameOfPgn(parsed)
    // A word chessops dropped unread: the moves before it are read first,
    // so that an illegal one there is named rather than the word.
    const start = gameOfPgn(parsePgnGame(text.slice(0, bad.offset)))
    const number = moveNumberOf(firstPlyOf(start.startFen) + bad.ply)
    throw new Error(`Not a valid PGN: ${number} ${bad.word.slice(0, 10)} is not a move`)
}

const firstPlyOf = (fen) => (Number(fen.split(" ")[5]) - 1) * 2 + (fen.split(" ")[1] === "b" ? 1 : 0)

// chessops's tree of one game (pgn.mjs, parsePgnGame) as a new Game.
function gameOfPgn(parsed) {
    const tags = parsed.headers
    let start = START_FEN
    if (tags.has("FEN")) {
        const check = readFen(tags.get("FEN"))
        if (!check.ok) throw new Error(`Not a valid PGN: its FEN tag is refused (${check.error.replace(/^Invalid FEN: /, "")})`)
        start = check.fen
    }
    const variant = tags.get("Variant")
    if (variant && !/^(standard|chess|normal)$/i.test(variant)) throw new Error(`Not a valid PGN: the variant ${variant.slice(0, 20)} is not played here`)
    const game = new Game(start)
    const firstPly = firstPlyOf(start)
    walkPgnTree(parsed.moves, game.root, (source, parent) => {
        const data = source.data
        const move = moveFromSan(parent.pos, data.san)
        if (!move) {
            throw new Error(`Not a valid PGN: ${moveNumberOf(firstPly + parent.ply)} ${String(data.san).slice(0, 10)} is not a legal move there`)
        }
        const node = makeNode(parent, playMove(parent.pos, move))
        const read = readComments(data.comments, { clock: true })
        node.comments = read.comments
        node.clock = read.clock
        node.eval = read.eval
        node.evalInPgn = !!read.eval
        // The review's flag counts on a variation only: the main line
        // is never a review's.
        if (read.reviewLine && parent.children.length > 0) node.reviewAdded = true
        else if (read.reviewLine) node.comments.unshift(REVIEW_LINE_COMMENT)
        parent.children.push(node)
        node.startingComments = data.startingComments ? data.startingComments.map(commentIn) : []
        node.nags = data.nags ? [...data.nags] : []
        return node
    })
    const opening = readComments(parsed.comments)
    game.root.eval = opening.eval
    game.root.evalInPgn = !!opening.eval
    const tagged = {}
    for (const side of ["white", "black"]) {
        const text = tags.get(ACCURACY_TAGS[side])
        const value = text !== undefined && /^\d{1,3}(\.\d+)?$/.test(text.trim()) ? Number(text) : NaN
        if (value >= 0 && value <= 100) tagged[side] = value
    }
    restoreReview(game, tagged)
    if (opening.reviewLine) opening.comments.unshift(REVIEW_LINE_COMMENT)
    game.comments = opening.comments
    for (const [name, value] of tags) if (!TAGS_OF_THE_GAME.includes(name)) game.headers[name] = value
    game.fromPgn = true
    const result = tags.get("Result")
    if (result && result !== "*") game.result = { text: result, reason: "Result from the PGN" }
    else game.result = game.ruleResult(game.mainEnd())
    return game
}

export class Game {
    // The book of opening names (openings.mjs, readBook) that the PGN of a
    // game made here takes its ECO and Opening tags from; null until the
    // page has loaded it.
    static openingBook = null

    constructor(fen = START_FEN) {
        this.reset(fen)
    }

    // Starts afresh from a FEN; throws on a FEN that readFen refuses.
    reset(fen = START_FEN) {
        const read = readFen(fen)
        if (!read.ok) throw new Error(read.error)
        this.startFen = read.fen
        this.root = makeNode(null, { pos: read.pos })
        this.root.move = null
        this.current = this.root
        this.line = [this.root]
        this.headers = {}
        this.comments = [] // the game's comments before its first move
        this.result = null // {text, reason} once the game has ended
        this.accuracy = null // a review's {white, black}, each a number or null
        this.fromPgn = false
    }

    // ---- the line on view ----
    get ply() { return this.current.ply }
    get length() { return this.line.length - 1 }
    // The moves of the line on view.
    get moves() { return this.line.slice(1).map((n) => n.move) }
    // The scores of the line on view, by ply.
    get scores() { return this.line.map((n) => n.eval) }

    nodeAt(ply = this.ply) { return this.line[Math.max(0, Math.min(this.length, ply))] }
    atEnd() { return this.current === this.line[this.line.length - 1] }
    fen(ply = this.ply) { return this.nodeAt(ply).fen }
    turn(ply = this.ply) { return turnOf(this.nodeAt(ply).pos) }
    lastMove(ply = this.ply) { return this.nodeAt(ply).move }
    checkedKing(ply = this.ply) { return checkedKingSquare(this.nodeAt(ply).pos) }
    legalMoves(square) { return legalMovesFrom(this.current.pos, square) }

    // The UCI moves from the start to a node.
    ucisTo(node) {
        const out = []
        for (let n = node; n.parent; n = n.parent) out.push(n.move.uci)
        return out.reverse()
    }

    // Views a node: the line becomes the path to it and on along first
    // children.
    goToNode(node) {
        const path = []
        for (let n = node; n; n = n.parent) path.push(n)
        path.reverse()
        for (let n = node; n.children.length; n = n.children[0]) path.push(n.children[0])
        this.line = path
        this.current = node
    }

    goTo(ply) {
        this.current = this.nodeAt(ply)
    }

    // The end of the main line, and whether a node lies on it.
    mainEnd() {
        let n = this.root
        while (n.children.length) n = n.children[0]
        return n
    }

    onMainLine(node) {
        for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) return false
        return true
    }

    // ---- moves ----
    // Plays a move ({from, to, promotion} or SAN) at the node on view, which
    // becomes its child. A move already there is followed. Otherwise it is
    // added: as a variation when the node has moves after it, or, with
    // {cut: true} (play mode), in place of them. Returns the move, or null
    // if it is illegal.
    play(move, { cut = false } = {}) {
        const pos = this.current.pos
        let chessMove = null
        if (typeof move === "string") chessMove = moveFromSan(pos, move)
        else if (move && move.from && move.to) chessMove = moveFromUci(pos, move.from + move.to + (move.promotion || ""))
        if (!chessMove) return null
        const played = playMove(pos, chessMove)
        const here = this.current
        const known = here.children.find((c) => c.move.uci === played.uci)
        if (known && !cut) {
            this.current = known
            if (this.line[known.ply] !== known) this.goToNode(known)
            return known.move
        }
        if (cut) here.children.length = 0
        const node = makeNode(here, played)
        here.children.push(node)
        if (this.atEnd() && here.children.length === 1) {
            this.line.push(node)
            this.current = node
        } else {
            this.goToNode(node)
        }
        // A variation leaves the game's result alone; a new main line does not.
        if (this.onMainLine(node)) this.result = null
        return node.move
    }

    playUci(uci, options) {
        return this.play({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] }, options)
    }

    // Plays UCI moves from the node on view, following the moves already
    // there. Returns whether the tree changed (rather than the view only).
    playLine(ucis) {
        let changed = false
        for (const uci of ucis) {
            const known = this.current.children.find((c) => c.move.uci === uci)
            if (known) this.goToNode(known)
            else if (this.playUci(uci)) changed = true
            else break
        }
        return changed
    }

    // Adds a line of UCI moves after the other moves from `parent`, as far
    // as its moves are legal, without changing the view. Returns its first
    // node, or null when no move was legal or a move from `parent` already
    // starts with it (that one is left as it is).
    addLine(parent, ucis) {
        if (!ucis.length || parent.children.some((c) => c.move.uci === ucis[0])) return null
        let first = null
        let at = parent
        for (const uci of ucis) {
            const move = moveFromUci(at.pos, uci)
            if (!move) break
            const node = makeNode(at, playMove(at.pos, move))
            at.children.push(node)
            first = first ?? node
            at = node
        }
        return first
    }

    // Take back: removes the last `count` moves of the line on view.
    // `toEnd` (play): the position reached becomes the game's last, so the
    // other moves from it (variations made in analysis), which would
    // otherwise become the main line, go too.
    undo(count, { toEnd = false } = {}) {
        let end = this.line[this.line.length - 1]
        for (let i = 0; i < count && end.parent; i++) {
            const parent = end.parent
            parent.children.splice(parent.children.indexOf(end), 1)
            end = parent
        }
        if (toEnd) end.children.length = 0
        this.goToNode(end)
        this.result = null
    }

    // ---- variations ----
    // The first node of the variation that holds `node` (the nearest one
    // that is not its parent's first child), or null on the main line.
    variationStart(node = this.current) {
        for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) return n
        return null
    }

    // Moves the variation holding the node on view one place up among its
    // siblings (to the main line when it is second). Returns a function
    // that undoes it, or null when there is no variation.
    promoteVariation() {
        const start = this.variationStart()
        if (!start) return null
        const siblings = start.parent.children
        const before = [...siblings]
        const i = siblings.indexOf(start)
        ;[siblings[i - 1], siblings[i]] = [siblings[i], siblings[i - 1]]
        // A review's line made the main line is the user's from then on: a
        // later review never takes it away.
        const wasReviews = start.reviewAdded
        if (i === 1) start.reviewAdded = false
        const viewed = this.current
        this.goToNode(viewed)
        return () => {
            start.parent.children.splice(0, siblings.length, ...before)
            start.reviewAdded = wasReviews
            this.goToNode(viewed)
        }
    }

    // Deletes the variation holding the node on view; the view goes to the
    // move it branched from. Returns a function that undoes it, or null.
    deleteVariation() {
        const start = this.variationStart()
        if (!start) return null
        const parent = start.parent
        const i = parent.children.indexOf(start)
        const viewed = this.current
        parent.children.splice(i, 1)
        this.goToNode(parent)
        return () => {
            parent.children.splice(i, 0, start)
            this.goToNode(viewed)
        }
    }

    // ---- the end by the rules ----
    // The end of the game by the rules at a node (the end of the line on
    // view by default), or null (rules.mjs, gameEndOf): the positions since
    // the last capture or pawn move are its repetition history.
    ruleResult(node = this.line[this.line.length - 1]) {
        const earlier = []
        for (let n = node.parent, back = 1; n && back <= node.pos.halfmoves; n = n.parent, back++) earlier.push(n.fen)
        return gameEndOf(node.pos, node.fen, earlier)
    }

    static cannotMate(fen, color) {
        return cannotMate(fen, color)
    }

    // Every node but the root, parents before children and each node's
    // children in their order (a preorder walk, with a stack of our own).
    nodes() {
        const out = []
        const stack = [...this.root.children].reverse()
        while (stack.length) {
            const n = stack.pop()
            out.push(n)
            for (let i = n.children.length - 1; i >= 0; i--) stack.push(n.children[i])
        }
        return out
    }

    // ---- storage ----
    // The game as a plain record: {startFen, nodes, current, headers (an
    // object of texts, in their order), result, comments, fromPgn when
    // loaded from a PGN, and after a review: rootEval, accuracy}. `nodes`
    // lists the tree parents first, each entry {p: the parent's index (-1
    // for the start), uci, and when set: c comments, s starting comments,
    // n NAGs, t clock (ms), e eval, k eval written to PGN, m mark, r
    // review-added};
    // `current` is the index of the node on view (-1 for the start).
    toRecord() {
        const list = this.nodes()
        const index = new Map(list.map((n, i) => [n, i]))
        index.set(this.root, -1)
        const nodes = list.map((n) => {
            const entry = { p: index.get(n.parent), uci: n.move.uci }
            if (n.comments.length) entry.c = [...n.comments]
            if (n.startingComments.length) entry.s = [...n.startingComments]
            if (n.nags.length) entry.n = [...n.nags]
            if (Number.isFinite(n.clock)) entry.t = n.clock
            if (n.eval) entry.e = { ...n.eval }
            if (n.eval && n.evalInPgn) entry.k = true
            if (n.mark !== null) entry.m = n.mark
            if (n.reviewAdded) entry.r = true
            return entry
        })
        const record = {
            startFen: this.startFen, nodes, current: index.get(this.current),
            headers: { ...this.headers }, result: this.result, comments: [...this.comments],
        }
        if (this.fromPgn) record.fromPgn = true
        if (this.root.eval && this.root.evalInPgn) record.rootEval = { ...this.root.eval }
        if (this.accuracy) record.accuracy = { ...this.accuracy }
        return record
    }

    // The game of a stored record; throws with a message when the record
    // is not a game this page could have stored.
    static fromRecord(r) {
        const isText = (v) => typeof v === "string"
        const isTexts = (v) => v === undefined || (Array.isArray(v) && v.every(isText))
        if (!r || typeof r !== "object" || !isText(r.startFen) || !Array.isArray(r.nodes)) {
            throw new Error("the stored game is not a game record")
        }
        const game = Game.startingAt(r.startFen)
        const made = []
        for (const [i, e] of r.nodes.entries()) {
            const ok = e && typeof e === "object" && Number.isInteger(e.p) && e.p >= -1 && e.p < i && isText(e.uci)
                && isTexts(e.c) && isTexts(e.s) && (e.n === undefined || (Array.isArray(e.n) && e.n.every(Number.isInteger)))
                && (e.e === undefined || isScore(e.e)) && (e.r === undefined || e.r === true) && (e.k === undefined || e.k === true)
                && (e.m === undefined || Object.hasOwn(MARKS, e.m)) && (e.t === undefined || (Number.isSafeInteger(e.t) && e.t >= 0))
            if (!ok) throw new Error("the stored game's moves are not moves")
            const parent = e.p === -1 ? game.root : made[e.p]
            const move = moveFromUci(parent.pos, e.uci)
            if (!move || parent.children.some((c) => c.move.uci === e.uci)) {
                throw new Error(`the stored game has an illegal move (${String(e.uci).slice(0, 8)})`)
            }
            const node = makeNode(parent, playMove(parent.pos, move))
            parent.children.push(node)
            // Games stored before [%eval] was kept apart may hold it in
            // their comments; the node's eval is written in its place.
            node.comments = e.c ? withoutEval(e.c) : []
            // and their [%clk], the node's clock now.
            if (e.t === undefined) ({ clock: node.clock, comments: node.comments } = takeClock(node.comments))
            else node.clock = e.t
            node.startingComments = e.s ? [...e.s] : []
            node.nags = e.n ? [...e.n] : []
            node.eval = e.e ? scoreOf(e.e) : null
            node.evalInPgn = !!node.eval && (!!e.k || (e.c ?? []).some((c) => /\[%eval\s/.test(c)))
            node.mark = e.m ?? null
            node.reviewAdded = !!e.r
            made.push(node)
        }
        if (!Number.isInteger(r.current) || r.current < -1 || r.current >= made.length) {
            throw new Error("the stored game's ply is out of range")
        }
        game.goToNode(r.current === -1 ? game.root : made[r.current])
        game.restoreTags(r)
        if (!isTexts(r.comments)) throw new Error("the stored game's comments are not text")
        game.comments = r.comments ? [...r.comments] : []
        if (r.fromPgn !== undefined && typeof r.fromPgn !== "boolean") throw new Error("the stored game's origin is not a flag")
        game.fromPgn = r.fromPgn === true
        const isAccuracy = (v) => v === null || (typeof v === "number" && v >= 0 && v <= 100)
        if ((r.rootEval !== undefined && !isScore(r.rootEval))
            || (r.accuracy !== undefined && !(r.accuracy && isAccuracy(r.accuracy.white) && isAccuracy(r.accuracy.black)))) {
            throw new Error("the stored game's review is not a review")
        }
        if (r.rootEval) Object.assign(game.root, { eval: scoreOf(r.rootEval), evalInPgn: true })
        if (r.accuracy) game.accuracy = { white: r.accuracy.white, black: r.accuracy.black }
        return game
    }

    // The game of a record of the page's first stored version: {startFen,
    // moves (UCI, one line), headers, result, ply}.
    static fromLineRecord(r) {
        const isText = (v) => typeof v === "string"
        if (!r || typeof r !== "object" || !isText(r.startFen) || !Array.isArray(r.moves) || !r.moves.every(isText)) {
            throw new Error("the stored game is not a game record")
        }
        const game = Game.startingAt(r.startFen)
        for (const uci of r.moves) {
            if (!game.playUci(uci)) throw new Error(`the stored game has an illegal move (${String(uci).slice(0, 8)})`)
        }
        if (!Number.isInteger(r.ply) || r.ply < 0 || r.ply > game.length) throw new Error("the stored game's ply is out of range")
        game.goTo(r.ply)
        game.restoreTags(r)
        return game
    }

    static startingAt(fen) {
        const check = readFen(fen)
        if (!check.ok) throw new Error(`the stored game starts from a bad position (${check.error})`)
        return new Game(check.fen)
    }

    restoreTags(r) {
        const isText = (v) => typeof v === "string"
        const headers = r.headers ?? {}
        if (typeof headers !== "object" || Array.isArray(headers) || !Object.values(headers).every(isText)) {
            throw new Error("the stored game's tags are not text")
        }
        this.headers = { ...headers }
        const result = r.result
        if (result !== null && result !== undefined) {
            if (typeof result !== "object" || !["1-0", "0-1", "1/2-1/2"].includes(result.text) || !isText(result.reason)) {
                throw new Error("the stored game's result is not a result")
            }
            this.result = { text: result.text, reason: result.reason }
        }
    }

    // ---- PGN ----
    // The game as PGN text: the seven-tag roster in its order (a tag the
    // game lacks written as unknown, or for a game made on the page as the
    // page's own), for a game made here its ECO and Opening from the book
    // of opening names, the game's other tags in their order, SetUp and FEN from
    // a start that is not the usual one, then a review's accuracy tags.
    pgn() {
        const defaults = this.fromPgn ? UNKNOWN_ROSTER : pageRoster()
        const tags = ROSTER.map((name) => [name, this.headers[name] ?? defaults[name]])
        tags.push(["Result", this.result ? this.result.text : "*"])
        // A game made here is named by its main line's opening; a loaded
        // game keeps the tags it was read with.
        const named = !this.fromPgn && !Object.hasOwn(this.headers, "ECO") && !Object.hasOwn(this.headers, "Opening")
        const opening = named ? openingOf(this.mainEnd(), Game.openingBook) : null
        if (opening) tags.push(["ECO", opening.eco], ["Opening", opening.name])
        for (const [name, value] of Object.entries(this.headers)) {
            if (!ROSTER.includes(name) && !TAGS_OF_THE_GAME.includes(name)) tags.push([name, value])
        }
        if (this.startFen !== START_FEN) tags.push(["SetUp", "1"], ["FEN", this.startFen])
        for (const side of ["white", "black"]) {
            if (this.accuracy?.[side] !== null && this.accuracy?.[side] !== undefined) {
                tags.push([ACCURACY_TAGS[side], formatAccuracy(this.accuracy[side])])
            }
        }
        // The start position's score goes before the first move, where the
        // first move's judgement finds it again.
        const rootEval = this.root.evalInPgn ? formatEval(this.root.eval) : null
        const comments = [...(rootEval ? [`[%eval ${rootEval}]`] : []), ...withoutEval(this.comments)]
        return writePgn(tags, comments, this.root)
    }

    // Replaces the game with the first game of a PGN text, variations,
    // comments and NAGs included; throws with a message on text that is
    // refused and leaves the game untouched then. A main line with [%eval]
    // on every move is a reviewed game: its marks follow from the scores
    // (review.mjs, restoreReview), its accuracy from the accuracy tags or
    // else from the scores, and variations flagged as a review's are its.
    loadPgn(text) {
        checkPgnText(text)
        const first = splitPgnGames(text).next()
        if (first.done) throw new Error("Not a valid PGN: it holds no tags and no moves")
        const game = readPgnGame(first.value)
        for (const key of ["startFen", "root", "headers", "comments", "result", "accuracy", "fromPgn"]) this[key] = game[key]
        this.goToNode(this.mainEnd())
    }

    // Every game of a PGN text, each read as loadPgn reads one: {games:
    // [{number, game}], errors: [{number, message}], total}, a game's number
    // its place in the text from 1. Past `limit` games read, the others are
    // only counted (in `total`), not read. Throws on an empty text or one
    // longer than MAX_PGN_TEXT_CHARS.
    static loadPgnGames(text, { limit = Infinity } = {}) {
        checkPgnText(text)
        const games = []
        const errors = []
        let total = 0
        for (const chunk of splitPgnGames(text)) {
            total++
            if (games.length >= limit) continue
            try {
                const game = readPgnGame(chunk)
                game.goToNode(game.mainEnd())
                games.push({ number: total, game })
            } catch (error) {
                errors.push({ number: total, message: error.message })
            }
        }
        return { games, errors, total }
    }

    // ---- annotations ----
    // Sets the comment after a move (on the start: the game's comment
    // before its first move); blank text removes it. Returns {ok: true}, or
    // {ok: false, error} and changes nothing when the text is longer than
    // MAX_COMMENT_CHARS or would make the game too long to load back.
    setComment(node, text) {
        const comment = String(text).replace(/\r\n?/g, "\n")
        if (comment.length > MAX_COMMENT_CHARS) {
            return { ok: false, error: `The comment is too long (${comment.length.toLocaleString("en")} characters; at most ${MAX_COMMENT_CHARS.toLocaleString("en")})` }
        }
        const holder = node === this.root ? this : node
        const before = holder.comments
        holder.comments = comment.trim() ? [comment] : []
        if (this.pgn().length > MAX_PGN_CHARS) {
            holder.comments = before
            return { ok: false, error: `The game would be too long to load back with this comment (at most ${MAX_PGN_CHARS.toLocaleString("en")} characters)` }
        }
        this.keepAsUsers(node)
        return { ok: true }
    }

    // Sets or clears one of the six move NAGs on a move ($1 "!" ... $6
    // "?!"): they exclude each other, so setting one takes another away,
    // and the one set is cleared; the move's other NAGs stay. Returns
    // false, changing nothing, for the start or another NAG.
    toggleNag(node, nag) {
        if (!node.parent || !MOVE_NAGS.includes(nag)) return false
        node.nags = node.nags.includes(nag) ? node.nags.filter((n) => n !== nag) : [nag, ...node.nags.filter((n) => !MOVE_NAGS.includes(n))]
        this.keepAsUsers(node)
        return true
    }

    // A review's line that the user annotates is the user's from then on:
    // a later review never takes it away with the user's notes.
    keepAsUsers(node) {
        for (let n = node; n.parent; n = n.parent) n.reviewAdded = false
    }

    // ---- FEN ----
    // {ok, fen, notice} or {ok: false, error} (rules.mjs, readFen).
    static checkFen(text) {
        const read = readFen(text)
        return read.ok ? { ok: true, fen: read.fen, notice: read.notice } : read
    }
}
