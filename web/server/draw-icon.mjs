// The page's icon as a PNG of any size, drawn here so that the build needs
// no image tool: a light pawn on a dark rounded square, the same picture
// as page/icon.svg (coordinates on a 0..1 square).
import zlib from "node:zlib"

const BACK = [0x2e, 0x4a, 0x3a]
const PIECE = [0xf3, 0xea, 0xd3]

// The pawn: head, body widening downwards, base.
function inPawn(x, y) {
    const head = (x - 0.5) ** 2 + (y - 0.3) ** 2 <= 0.115 ** 2
    const t = (y - 0.4) / 0.32
    const body = t >= 0 && t <= 1 && Math.abs(x - 0.5) <= 0.07 + 0.13 * t
    const base = y >= 0.7 && y <= 0.8 && Math.abs(x - 0.5) <= 0.26
    return head || body || base
}

// Inside the background's square with corners rounded by r.
function inBack(x, y, r = 0.18) {
    const cx = Math.min(Math.max(x, r), 1 - r)
    const cy = Math.min(Math.max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
}

function chunk(type, data) {
    const head = Buffer.alloc(8)
    head.writeUInt32BE(data.length, 0)
    head.write(type, 4, "ascii")
    const crc = Buffer.alloc(4)
    crc.writeUInt32BE(zlib.crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0)
    return Buffer.concat([head, data, crc])
}

// RGBA, each pixel the mean of 4x4 samples (smooth edges).
export function drawIcon(size) {
    const S = 4
    const rows = Buffer.alloc(size * (1 + size * 4))
    for (let py = 0; py < size; py++) {
        const row = py * (1 + size * 4)
        rows[row] = 0 // no filter
        for (let px = 0; px < size; px++) {
            let back = 0
            let piece = 0
            for (let sy = 0; sy < S; sy++) {
                for (let sx = 0; sx < S; sx++) {
                    const x = (px + (sx + 0.5) / S) / size
                    const y = (py + (sy + 0.5) / S) / size
                    if (inPawn(x, y)) piece++
                    else if (inBack(x, y)) back++
                }
            }
            const cover = back + piece
            const at = row + 1 + px * 4
            for (let c = 0; c < 3; c++) rows[at + c] = cover ? Math.round((BACK[c] * back + PIECE[c] * piece) / cover) : 0
            rows[at + 3] = Math.round((255 * cover) / (S * S))
        }
    }
    const header = Buffer.alloc(13)
    header.writeUInt32BE(size, 0)
    header.writeUInt32BE(size, 4)
    header[8] = 8 // bits per channel
    header[9] = 6 // RGBA
    return Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk("IHDR", header),
        chunk("IDAT", zlib.deflateSync(rows, { level: 9 })),
        chunk("IEND", Buffer.alloc(0)),
    ])
}
