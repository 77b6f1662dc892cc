// The page's PNG icons as the build draws them: a valid PNG of the size
// asked for, transparent outside the rounded square, the pawn light on the
// dark ground.
import { test } from "node:test"
import assert from "node:assert/strict"
import zlib from "node:zlib"
import { drawIcon } from "../../web/server/draw-icon.mjs"

// The pixels of one of our PNGs (8-bit RGBA, no filter): [r, g, b, a] at (x, y).
function pixels(png) {
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])
    const chunks = {}
    for (let at = 8; at < png.length;) {
        const length = png.readUInt32BE(at)
        const type = png.toString("ascii", at + 4, at + 8)
        const data = png.subarray(at + 8, at + 8 + length)
        assert.equal(png.readUInt32BE(at + 8 + length), zlib.crc32(png.subarray(at + 4, at + 8 + length)) >>> 0, `the CRC of ${type}`)
        chunks[type] = Buffer.concat([chunks[type] ?? Buffer.alloc(0), data])
        at += 12 + length
    }
    assert.ok("IEND" in chunks)
    const width = chunks.IHDR.readUInt32BE(0)
    const height = chunks.IHDR.readUInt32BE(4)
    assert.deepEqual([chunks.IHDR[8], chunks.IHDR[9]], [8, 6], "8 bits a channel, RGBA")
    const rows = zlib.inflateSync(chunks.IDAT)
    assert.equal(rows.length, height * (1 + width * 4))
    return { width, height, at: (x, y) => [...rows.subarray(y * (1 + width * 4) + 1 + x * 4, y * (1 + width * 4) + 5 + x * 4)] }
}

const lum = ([r, g, b]) => 0.3 * r + 0.59 * g + 0.11 * b

test("each size is a PNG of that size: clear corners, a dark ground, a light pawn", () => {
    for (const size of [192, 512, 48]) {
        const { width, height, at } = pixels(drawIcon(size))
        assert.deepEqual([width, height], [size, size])
        assert.equal(at(0, 0)[3], 0, "a clear corner")
        assert.equal(at(size - 1, size - 1)[3], 0, "a clear corner")
        const ground = at(Math.round(size * 0.1), Math.round(size * 0.5))
        const head = at(Math.round(size * 0.5), Math.round(size * 0.3))
        const base = at(Math.round(size * 0.5), Math.round(size * 0.75))
        for (const p of [ground, head, base]) assert.equal(p[3], 255, `opaque inside: ${p}`)
        assert.ok(lum(ground) < 80 && lum(head) > 200 && lum(base) > 200, `${ground} ${head} ${base}`)
    }
})
