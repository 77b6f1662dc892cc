// Links to a position or a game: the page's address with `#fen=<FEN>` or
// `#pgn=<PGN>` after it, each text URL-encoded. A link is read once, when
// the page opens with it or when it changes on an open page; this module
// reads and builds the fragment, the page loads what it holds.
import { MAX_PGN_CHARS } from "../chess/pgn.mjs"

export const LINK_KEYS = ["fen", "pgn"]

const count = (n) => n.toLocaleString("en")

// How many characters the fragment's value decodes to, counted without
// decoding it and given up on past `max` (then max + 1): a character
// outside an escape is one, an escape of a UTF-8 byte that starts a
// character one, or two for a character past U+FFFF, an escape of a byte
// that goes on a character none. A broken escape counts as one; decoding
// refuses it afterwards.
export function decodedLength(value, max = Infinity) {
    let n = 0
    for (let i = 0; i < value.length && n <= max; i++) {
        if (value[i] !== "%") {
            n++
            continue
        }
        const hex = value.slice(i + 1, i + 3)
        if (!/^[0-9a-f]{2}$/i.test(hex)) {
            n++
            continue
        }
        i += 2
        const byte = Number.parseInt(hex, 16)
        if ((byte & 0xc0) !== 0x80) n += byte >= 0xf0 ? 2 : 1
    }
    return Math.min(n, max + 1)
}

// The fragment of the page's address (`location.hash`, with its "#"):
// null when there is none, { kind, text } for a link the page takes, or
// { error } in words. A text longer than one PGN game may be is refused
// before it is decoded.
export function readLink(hash, max = MAX_PGN_CHARS) {
    const fragment = hash.startsWith("#") ? hash.slice(1) : hash
    if (fragment === "") return null
    const eq = fragment.indexOf("=")
    const key = eq < 0 ? fragment : fragment.slice(0, eq)
    if (eq < 0 || !LINK_KEYS.includes(key)) {
        const shown = key.length > 20 ? `${key.slice(0, 20)}…` : key
        return { error: `The link's "#${shown}" is not one the page reads (it reads #fen= and #pgn=)` }
    }
    const value = fragment.slice(eq + 1)
    const what = key === "fen" ? "position" : "game"
    if (decodedLength(value, max) > max) {
        return { error: `The link's ${what} is too long (more than ${count(max)} characters)` }
    }
    let text
    try {
        text = decodeURIComponent(value)
    } catch {
        return { error: `The link's ${what} cannot be read: its %-encoding is broken` }
    }
    if (text.trim() === "") return { error: `The link holds no ${what}` }
    return { kind: key, text }
}

// The address of the page itself, as a link's start: `location`'s origin,
// path and query, without its fragment.
export function pageAddress(location) {
    return `${location.origin}${location.pathname}${location.search}`
}

// A link to a position (kind "fen") or a game ("pgn") from the page at
// `address`: { link }, or { error } for a text longer than a link may
// hold. Slashes stay as they are, for a FEN that can still be read.
export function linkTo(address, kind, text, max = MAX_PGN_CHARS) {
    if (text.length > max) {
        return { error: `The ${kind === "fen" ? "position" : "game"} is too long for a link (${count(text.length)} characters; at most ${count(max)})` }
    }
    return { link: `${address}#${kind}=${encodeURIComponent(text).replace(/%2F/g, "/")}` }
}
