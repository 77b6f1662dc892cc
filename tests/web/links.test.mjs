// Links to a position or a game: the fragment read (a FEN, a PGN, nothing,
// and every way a link can be bad, a too long one before it is decoded)
// and built back from the page's address, so that a link made here reads
// back to the same text.
import { test } from "node:test"
import assert from "node:assert/strict"
import { decodedLength, linkTo, pageAddress, readLink } from "../../web/page/links.mjs"
import { MAX_PGN_CHARS } from "../../web/chess/pgn.mjs"

const FEN = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3"
const PGN = '[White "Ann ü"]\n[Black "Bo"]\n\n1. e4 {100% sure; #1 & a/b = ?} e5 *'

test("a fragment of a position or a game reads to its text, and none to null", () => {
    const cases = [
        ["", null],
        ["#", null],
        [`#fen=${encodeURIComponent(FEN)}`, { kind: "fen", text: FEN }],
        [`#fen=${FEN.replace(/ /g, "%20")}`, { kind: "fen", text: FEN }],
        [`fen=${encodeURIComponent(FEN)}`, { kind: "fen", text: FEN }],
        [`#pgn=${encodeURIComponent(PGN)}`, { kind: "pgn", text: PGN }],
        // Only the first "=" ends the key.
        ["#pgn=a%3Db=c", { kind: "pgn", text: "a=b=c" }],
    ]
    for (const [hash, want] of cases) assert.deepEqual(readLink(hash), want, hash)
})

test("a bad fragment is refused in words", () => {
    const cases = [
        ["#fen=%E0%A4%A", /^The link's position cannot be read: its %-encoding is broken$/],
        ["#pgn=1.%20e4%ZZ", /^The link's game cannot be read: its %-encoding is broken$/],
        ["#pgn=%C3", /^The link's game cannot be read/],
        ["#board=8/8/8", /^The link's "#board" is not one the page reads \(it reads #fen= and #pgn=\)$/],
        ["#fen", /^The link's "#fen" is not one/],
        ["#FEN=x", /^The link's "#FEN" is not one/],
        [`#${"k".repeat(30)}=1`, /^The link's "#k{20}…" is not one/],
        [`#${"k".repeat(20)}=1`, /^The link's "#k{20}" is not one/],
        ["#=fen", /^The link's "#" is not one/],
        ["#fen=", /^The link holds no position$/],
        ["#pgn=%20%0A", /^The link holds no game$/],
    ]
    for (const [hash, want] of cases) {
        const read = readLink(hash)
        assert.equal(read.kind, undefined, hash)
        assert.match(read.error, want, hash)
    }
})

test("a link's length counts its decoded characters, and past the bound it is refused before decoding", () => {
    const cases = [
        ["", 0], ["abc", 3], ["%20", 1], ["a%2", 3], ["%zz1", 4], ["%",  1],
        // é: two bytes, one character; 😀: four bytes, two UTF-16 units.
        ["%C3%A9", 1], ["%F0%9F%98%80", 2], ["%e2%82%ac!", 2],
    ]
    for (const [value, want] of cases) {
        assert.equal(decodedLength(value), want, value)
        if (!value.includes("%")) continue
        // Where it decodes, the count is the decoded text's length.
        try { assert.equal(decodeURIComponent(value).length, want, value) } catch { /* broken on purpose */ }
    }
    assert.equal(decodedLength("abcdef", 3), 4, "counting stops past the bound")

    const max = 10
    assert.deepEqual(readLink(`#pgn=${"x".repeat(max)}`, max), { kind: "pgn", text: "x".repeat(max) })
    assert.deepEqual(readLink(`#pgn=${"%C3%A9".repeat(max)}`, max), { kind: "pgn", text: "é".repeat(max) })
    assert.match(readLink(`#pgn=${"x".repeat(max + 1)}`, max).error, /^The link's game is too long \(more than 10 characters\)$/)
    assert.match(readLink(`#fen=${"%F0%9F%98%80".repeat(5)}1`, max).error, /^The link's position is too long/)
    // Too long is told before a broken encoding would be.
    assert.match(readLink(`#pgn=${"x".repeat(max)}%E0`, max).error, /too long/)
    // The page's own bound is that of one PGN game.
    assert.ok(readLink(`#pgn=${"x".repeat(MAX_PGN_CHARS)}`).text)
    assert.match(readLink(`#pgn=${"x".repeat(MAX_PGN_CHARS + 1)}`).error, /more than 500,000 characters/)
})

test("a link is built from the page's address and reads back to its text", () => {
    const address = pageAddress({ origin: "https://example.org", pathname: "/sub/dir/", search: "?lang=en", hash: "#fen=old" })
    assert.equal(address, "https://example.org/sub/dir/?lang=en")
    const fen = linkTo(address, "fen", FEN).link
    assert.equal(fen, `${address}#fen=r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R%20w%20KQkq%20-%202%203`)
    for (const [kind, text] of [["fen", FEN], ["pgn", PGN], ["pgn", "a%2Fb / %"]]) {
        const { link } = linkTo(address, kind, text)
        assert.ok(link.startsWith(`${address}#${kind}=`), link)
        assert.deepEqual(readLink(new URL(link).hash), { kind, text })
    }
    assert.deepEqual(linkTo(address, "pgn", "x".repeat(10), 10), { link: `${address}#pgn=xxxxxxxxxx` })
    assert.match(linkTo(address, "pgn", "x".repeat(11), 10).error, /^The game is too long for a link \(11 characters; at most 10\)$/)
    assert.match(linkTo(address, "fen", "x".repeat(11), 10).error, /^The position is too long/)
})
