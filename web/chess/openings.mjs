// Opening names: the book is a map from a position's key to "ECO Name"
// ("B90 Sicilian Defense: Najdorf Variation"), built from the opening
// tables of web/data/chess-openings/ when the page is assembled, and
// fetched by the page the first time it wants a name. Positions are matched
// rather than move orders, so a transposition into a named position is
// named too; after the moves leave the book, the last named position on
// the way back names the game.
import { Chess, fen as chessFen, san as chessSan } from "chessops"

// A position's key: the FEN's placement, side to move, castling rights and
// en passant square, the square only where a capture on it is legal (a
// pawn that went two squares past no pawn that could take it leaves "-").
export const positionKey = (pos) => chessFen.makeFen(pos.toSetup(), { epd: true })

// The key of a FEN text, or null for a FEN chessops refuses.
export function openingKey(fen) {
    const setup = chessFen.parseFen(String(fen).trim())
    const pos = setup.isOk ? Chess.fromSetup(setup.value) : null
    return pos && pos.isOk ? positionKey(pos.value) : null
}

// The book of the tables' texts (each with its heading line "eco name
// pgn"): {book: {key: "ECO Name"}, errors: [line texts not played]}. A
// position named by more than one line keeps the first line's name.
export function bookOfTables(texts) {
    const book = {}
    const errors = []
    for (const text of texts) {
        for (const line of text.split(/\r?\n/)) {
            const [eco, name, moves] = line.split("\t")
            if (!moves || eco === "eco") continue
            const pos = Chess.default()
            let ok = true
            for (const word of moves.trim().split(/\s+/)) {
                if (/^\d+\.+$/.test(word)) continue
                const move = chessSan.parseSan(pos, word)
                if (!move) { ok = false; break }
                pos.play(move)
            }
            if (!ok) { errors.push(line); continue }
            const key = positionKey(pos)
            if (!Object.hasOwn(book, key)) book[key] = `${eco} ${name}`
        }
    }
    return { book, errors }
}

// The book as the page uses it, from its JSON data (a Map), or null when the
// data is not a book.
export function readBook(data) {
    if (!data || typeof data !== "object" || Array.isArray(data)) return null
    const entries = Object.entries(data)
    if (!entries.every(([key, value]) => typeof value === "string" && /^[A-E]\d\d /.test(value) && key.split(" ").length === 4)) return null
    return new Map(entries)
}

// Fetches the book: {book} or {error} (never throws). `fetchText(url)`
// resolves to a fetch Response.
export async function loadBook(fetchText, url) {
    try {
        const response = await fetchText(url)
        if (!response.ok) return { error: `HTTP ${response.status}` }
        const book = readBook(await response.json())
        return book ? { book } : { error: "not a book of openings" }
    } catch (error) {
        return { error: String(error?.message ?? error) }
    }
}

// The opening of a game's node: walking back from it to the start, the
// first named position, as {eco, name, text ("ECO Name"), node}; null when
// no position on the way is named (or there is no book).
export function openingOf(node, book) {
    if (!book) return null
    for (let n = node; n; n = n.parent) {
        const text = book.get(positionKey(n.pos))
        if (text !== undefined) {
            const space = text.indexOf(" ")
            return { eco: text.slice(0, space), name: text.slice(space + 1), text, node: n }
        }
    }
    return null
}
