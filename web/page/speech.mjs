// The page's words for a screen reader: the names of the board's squares,
// what the keyboard picked up, each move played and the game's end. Plain
// text from plain data (a FEN, a move's SAN), no DOM, so that Node tests
// read it as the listener hears it.

export const PIECE_NAMES = { p: "pawn", n: "knight", b: "bishop", r: "rook", q: "queen", k: "king" }
const COLOUR_NAMES = { w: "white", b: "black" }
const RESULT_NAMES = { "1-0": "White wins", "0-1": "Black wins", "1/2-1/2": "Draw" }

// The pieces of a FEN's placement by square, as the board names them:
// {e1: "wk", d8: "bq", ...}; a square not listed is empty.
export function piecesOfFen(fen) {
    const pieces = {}
    const rows = String(fen).split(" ")[0].split("/")
    rows.forEach((row, r) => {
        let file = 0
        for (const c of row) {
            if (c >= "1" && c <= "8") {
                file += Number(c)
                continue
            }
            const colour = c === c.toUpperCase() ? "w" : "b"
            pieces["abcdefgh"[file] + (8 - r)] = colour + c.toLowerCase()
            file++
        }
    })
    return pieces
}

// "white knight" for "wn"; "" for no piece.
export function pieceWords(piece) {
    if (!piece) return ""
    return `${COLOUR_NAMES[piece[0]]} ${PIECE_NAMES[piece[1]]}`
}

// A square's name: "e4, white knight", "e4, empty", with notes after it
// ("e2, white pawn, picked up", "e4, white pawn, last move").
export function squareWords(square, piece, notes = []) {
    return [square, piece ? pieceWords(piece) : "empty", ...notes].join(", ")
}

// What the keyboard picked up, and where it may go when that is short
// enough to hear: "picked up white knight on g1, to f3 or h3".
export const TARGETS_SAID = 4
export function pickUpWords(square, piece, targets) {
    const where = targets.length > TARGETS_SAID ? `, ${targets.length} squares to go to`
        : targets.length ? `, to ${targets.slice(0, -1).join(", ")}${targets.length > 1 ? " or " : ""}${targets.at(-1)}` : ""
    return `picked up ${pieceWords(piece)} on ${square}${where}`
}

// A move in words, from its SAN and its side ({san, color}): "White: knight
// f3", "Black: pawn from e takes d5, check", "White: castles king side",
// "Black: pawn e1, promotes to queen, checkmate". `enPassant` adds "en
// passant" to a pawn's capture (SAN does not show it).
export function moveWords(move, { enPassant = false } = {}) {
    const side = move.color === "b" ? "Black" : "White"
    const san = String(move.san)
    const mark = san.endsWith("#") ? ", checkmate" : san.endsWith("+") ? ", check" : ""
    const bare = san.replace(/[+#!?]+$/, "")
    if (/^[O0]-[O0]-[O0]$/.test(bare)) return `${side}: castles queen side${mark}`
    if (/^[O0]-[O0]$/.test(bare)) return `${side}: castles king side${mark}`
    const parts = /^([NBRQK]?)([a-h]?[1-8]?)(x?)([a-h][1-8])(?:=?([NBRQ]))?$/.exec(bare)
    if (!parts) return `${side}: ${san}`
    const [, letter, from, takes, to, promotion] = parts
    const piece = PIECE_NAMES[(letter || "p").toLowerCase()]
    const words = [piece]
    if (from) words.push(`from ${from}`)
    if (takes) words.push("takes")
    else if (from) words.push("to")
    words.push(to)
    let text = words.join(" ")
    if (takes && enPassant && !letter) text += " en passant"
    if (promotion) text += `, promotes to ${PIECE_NAMES[promotion.toLowerCase()]}`
    return `${side}: ${text}${mark}`
}

// The end of a game ({text: "1-0", reason}): "Game over: White wins.
// Black is checkmated."
export function resultWords(result) {
    const outcome = RESULT_NAMES[result.text] ?? result.text
    return `Game over: ${outcome}.${result.reason ? ` ${result.reason}.` : ""}`
}
