// The game on the page: a start position, the moves played from it, a cursor
// for the position on view, and the engine's score for each position.
// chess.js keeps the rules; every position is replayed from the start so
// that repetitions are counted over the whole game.
import { Chess, DEFAULT_POSITION, validateFen } from "chess.js"
import { moveToUci } from "./display.mjs"

export const START_FEN = DEFAULT_POSITION

export class Game {
    constructor(fen = START_FEN) {
        this.reset(fen)
    }

    reset(fen = START_FEN) {
        const chess = new Chess(fen) // throws on a bad FEN
        this.startFen = chess.fen()
        this.moves = [] // {san, uci, from, to, fen, color}
        this.scores = [null] // score from White's side of the position after ply i
        this.ply = 0
        this.headers = {}
        this.result = null // {text, reason} once the game has ended
    }

    get length() {
        return this.moves.length
    }

    atEnd() {
        return this.ply === this.moves.length
    }

    fen(ply = this.ply) {
        return ply === 0 ? this.startFen : this.moves[ply - 1].fen
    }

    // A chess.js instance at the given ply with the moves before it played,
    // so that its repetition and fifty-move tests see the whole game.
    chessAt(ply = this.ply) {
        const chess = new Chess(this.startFen)
        for (let i = 0; i < ply; i++) chess.move(this.moves[i].san)
        return chess
    }

    turn(ply = this.ply) {
        return this.fen(ply).split(" ")[1]
    }

    lastMove(ply = this.ply) {
        return ply > 0 ? this.moves[ply - 1] : null
    }

    // Plays a move ({from, to, promotion} or SAN) at the viewed ply; moves
    // after it are dropped. Returns the chess.js move, or null if illegal.
    play(move) {
        const chess = this.chessAt(this.ply)
        let played
        try {
            played = chess.move(move)
        } catch {
            return null
        }
        this.moves.length = this.ply
        this.scores.length = this.ply + 1
        this.moves.push({
            san: played.san, uci: moveToUci(played), from: played.from, to: played.to,
            fen: chess.fen(), color: played.color, promotion: played.promotion,
        })
        this.scores.push(null)
        this.ply++
        this.result = null
        return played
    }

    playUci(uci) {
        return this.play({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] })
    }

    // Removes the last `count` moves.
    undo(count) {
        const n = Math.max(0, this.moves.length - count)
        this.moves.length = n
        this.scores.length = n + 1
        this.ply = n
        this.result = null
    }

    goTo(ply) {
        this.ply = Math.max(0, Math.min(this.moves.length, ply))
    }

    legalMoves(square, ply = this.ply) {
        return new Chess(this.fen(ply)).moves({ square, verbose: true })
    }

    // The end of the game by the rules at the last ply, or null.
    ruleResult() {
        const chess = this.chessAt(this.moves.length)
        const mover = chess.turn() === "w" ? "White" : "Black"
        if (chess.isCheckmate()) {
            return { text: chess.turn() === "w" ? "0-1" : "1-0", reason: `${mover} is checkmated` }
        }
        if (chess.isStalemate()) return { text: "1/2-1/2", reason: "Stalemate" }
        if (chess.isInsufficientMaterial()) return { text: "1/2-1/2", reason: "Insufficient material" }
        if (chess.isThreefoldRepetition()) return { text: "1/2-1/2", reason: "Threefold repetition" }
        if (chess.isDrawByFiftyMoves()) return { text: "1/2-1/2", reason: "Fifty-move rule" }
        return null
    }

    // The square of the king in check at the given ply, or null.
    checkedKing(ply = this.ply) {
        const chess = new Chess(this.fen(ply))
        if (!chess.inCheck()) return null
        const king = chess.board().flat().find((p) => p && p.type === "k" && p.color === chess.turn())
        return king ? king.square : null
    }

    // True when `color` cannot mate by any series of legal moves, which
    // makes a flag fall of its opponent a draw rather than a loss. Only the
    // material is looked at, as over the board: a king alone; a king and
    // one knight against a king with nothing but queens (anything else can
    // be made to block its own king's flight); bishops of one square colour
    // only, against no knight, no pawn and no bishop of the other colour.
    static cannotMate(fen, color) {
        const pieces = []
        fen.split(" ")[0].split("/").forEach((row, r) => {
            let file = 0
            for (const c of row) {
                if (c >= "1" && c <= "8") { file += Number(c); continue }
                pieces.push({ type: c.toLowerCase(), color: c === c.toUpperCase() ? "w" : "b", light: (file + r) % 2 === 0 })
                file++
            }
        })
        const own = pieces.filter((p) => p.color === color && p.type !== "k")
        const theirs = pieces.filter((p) => p.color !== color && p.type !== "k")
        if (own.some((p) => "prq".includes(p.type))) return false
        const knights = own.filter((p) => p.type === "n")
        if (knights.length > 0) {
            return own.length === 1 && theirs.every((p) => p.type === "q")
        }
        if (own.length === 0) return true
        const bishops = pieces.filter((p) => p.type === "b")
        const oneColour = bishops.every((p) => p.light === bishops[0].light)
        return oneColour && !theirs.some((p) => p.type === "n" || p.type === "p")
    }

    // The game as a plain record for storage: {startFen, moves (UCI),
    // headers, result, ply}.
    toRecord() {
        return {
            startFen: this.startFen, moves: this.moves.map((m) => m.uci),
            headers: { ...this.headers }, result: this.result, ply: this.ply,
        }
    }

    // The game of a stored record; throws with a message when the record
    // is not a game this page could have stored.
    static fromRecord(r) {
        const isText = (v) => typeof v === "string"
        if (!r || typeof r !== "object" || !isText(r.startFen) || !Array.isArray(r.moves) || !r.moves.every(isText)) {
            throw new Error("the stored game is not a game record")
        }
        const check = Game.checkFen(r.startFen)
        if (!check.ok) throw new Error(`the stored game starts from a bad position (${check.error})`)
        const game = new Game(check.fen)
        for (const uci of r.moves) {
            if (!/^[a-h][1-8][a-h][1-8][nbrq]?$/.test(uci) || !game.playUci(uci)) {
                throw new Error(`the stored game has an illegal move (${String(uci).slice(0, 8)})`)
            }
        }
        const headers = r.headers ?? {}
        if (typeof headers !== "object" || Array.isArray(headers) || !Object.values(headers).every(isText)) {
            throw new Error("the stored game's tags are not text")
        }
        game.headers = { ...headers }
        const result = r.result
        if (result !== null && result !== undefined) {
            if (typeof result !== "object" || !["1-0", "0-1", "1/2-1/2"].includes(result.text) || !isText(result.reason)) {
                throw new Error("the stored game's result is not a result")
            }
            game.result = { text: result.text, reason: result.reason }
        }
        if (!Number.isInteger(r.ply) || r.ply < 0 || r.ply > game.length) throw new Error("the stored game's ply is out of range")
        game.goTo(r.ply)
        return game
    }

    // Plays UCI moves from the viewed ply on, following the moves the game
    // already has where they are the same. Returns whether the game's moves
    // changed (rather than the view only).
    playLine(ucis) {
        let changed = false
        for (const uci of ucis) {
            if (!this.atEnd() && this.moves[this.ply].uci === uci) this.ply++
            else if (this.playUci(uci)) changed = true
            else break
        }
        return changed
    }

    pgn() {
        const chess = this.chessAt(this.moves.length)
        const date = new Date()
        const pad = (n) => String(n).padStart(2, "0")
        const headers = {
            Event: "Casual game", Site: "Browser",
            Date: `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`,
            Round: "-", White: "?", Black: "?",
            ...this.headers,
            Result: this.result ? this.result.text : "*",
        }
        for (const [k, v] of Object.entries(headers)) chess.setHeader(k, v)
        if (this.startFen !== START_FEN) {
            chess.setHeader("SetUp", "1")
            chess.setHeader("FEN", this.startFen)
        }
        return chess.pgn({ maxWidth: 72 })
    }

    // Replaces the game with one read from PGN text; throws with a message
    // on bad text and leaves the game untouched then.
    loadPgn(text) {
        if (!text.trim()) throw new Error("The PGN text is empty")
        const chess = new Chess()
        try {
            chess.loadPgn(text)
        } catch (e) {
            throw new Error(`Not a valid PGN: ${e.message.split("\n")[0]}`)
        }
        const headers = chess.getHeaders()
        const history = chess.history({ verbose: true })
        const start = history.length ? history[0].before : chess.fen()
        // chess.js takes any FEN tag it can read, even a position no game
        // reaches (a king in check with the other side to move, a king that
        // could then be taken): the tag gets the checks a typed FEN gets.
        const check = Game.checkFen(start)
        if (!check.ok) throw new Error(`Not a valid PGN: its FEN tag is refused (${check.error.replace(/^Invalid FEN: /, "")})`)
        this.reset(start)
        for (const m of history) this.play(m.san)
        const keep = {}
        for (const key of ["Event", "Site", "Date", "Round", "White", "Black", "EngineLevel", "TimeControl"]) {
            if (headers[key]) keep[key] = headers[key]
        }
        this.headers = keep
        const result = headers.Result
        if (result && result !== "*") this.result = { text: result, reason: "Result from the PGN" }
        else this.result = this.ruleResult()
    }

    static checkFen(text) {
        let fen = text.trim().replace(/\s+/g, " ")
        if (!fen) return { ok: false, error: "The FEN text is empty" }
        // The two move counters are often left out; supply them.
        if (fen.split(" ").length === 4) fen += " 0 1"
        const check = validateFen(fen)
        if (!check.ok) return check
        let chess
        try {
            chess = new Chess(fen)
        } catch (e) {
            return { ok: false, error: e.message }
        }
        // Positions that no game can reach and that chess.js lets through.
        const squares = chess.board().flat().filter(Boolean)
        const kings = {}
        chess.board().forEach((row, r) => row.forEach((p, f) => { if (p && p.type === "k") kings[p.color] = [r, f] }))
        if (squares.filter((p) => p.type === "k").length !== 2) {
            return { ok: false, error: "Invalid FEN: each side needs exactly one king" }
        }
        if (Math.abs(kings.w[0] - kings.b[0]) <= 1 && Math.abs(kings.w[1] - kings.b[1]) <= 1) {
            return { ok: false, error: "Invalid FEN: the kings stand next to each other" }
        }
        const parts = fen.split(" ")
        parts[1] = parts[1] === "w" ? "b" : "w"
        parts[3] = "-"
        try {
            if (new Chess(parts.join(" ")).inCheck()) {
                return { ok: false, error: "Invalid FEN: the side not to move is in check" }
            }
        } catch { /* already checked above */ }
        return { ok: true, fen: chess.fen() }
    }
}
