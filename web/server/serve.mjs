// Static file server for the web page:
//   node web/server/serve.mjs [--root DIR] [--port N] [--plain]
//
// Listens on 127.0.0.1 only. Every response carries the two cross-origin
// isolation headers, since without them the page gets no SharedArrayBuffer
// and the wasm engine cannot start its threads. Only files inside the root
// are served: the requested path is decoded, resolved, and its real path
// (symlinks followed) must still lie inside the root's real path.
import http from "node:http"
import fs from "node:fs"
import path from "node:path"
import { fileURLToPath } from "node:url"

const here = path.dirname(fileURLToPath(import.meta.url))

const MIME = {
    ".html": "text/html; charset=utf-8",
    ".htm": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".json": "application/json; charset=utf-8",
    ".map": "application/json; charset=utf-8",
    ".wasm": "application/wasm",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".jpg": "image/jpeg",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
    ".md": "text/plain; charset=utf-8",
}

const ISOLATION_HEADERS = {
    "Cross-Origin-Opener-Policy": "same-origin",
    "Cross-Origin-Embedder-Policy": "require-corp",
    "Cross-Origin-Resource-Policy": "same-origin",
    "X-Content-Type-Options": "nosniff",
}

// Beside the page (the unpacked release, build-web/), the folder it is
// in; in the source tree, the build's output.
function defaultRoot() {
    if (fs.existsSync(path.join(here, "index.html"))) return here
    return path.resolve(here, "..", "..", "build-web")
}

function parseArgs(argv) {
    const opts = {
        root: defaultRoot(),
        plain: false,
        port: process.env.PORT !== undefined && process.env.PORT !== "" ? Number(process.env.PORT) : 8080,
    }
    for (let i = 0; i < argv.length; i++) {
        const arg = argv[i]
        const value = argv[i + 1]
        if (arg === "--root" && value !== undefined) {
            opts.root = path.resolve(value)
            i++
        } else if (arg === "--plain") {
            opts.plain = true
        } else if (arg === "--port" && value !== undefined) {
            opts.port = Number(value)
            i++
        } else {
            throw new Error(`unknown argument: ${arg}\nusage: node serve.mjs [--root DIR] [--port N] [--plain]`)
        }
    }
    if (!Number.isInteger(opts.port) || opts.port < 0 || opts.port > 65535) {
        throw new Error(`bad port: ${opts.port}`)
    }
    return opts
}

function inside(root, candidate) {
    const rel = path.relative(root, candidate)
    return rel === "" || (!rel.startsWith("..") && !path.isAbsolute(rel))
}

// Maps a request path to a file below root, or gives an HTTP status.
function resolveRequest(realRoot, rawUrl) {
    let pathname = rawUrl.split("?")[0].split("#")[0]
    let decoded
    try {
        decoded = decodeURIComponent(pathname)
    } catch {
        return { status: 400 }
    }
    // Backslashes and NUL bytes have no place in a web path; refusing them
    // outright keeps them from acting as separators anywhere downstream.
    if (decoded.includes("\\") || decoded.includes("\0")) return { status: 403 }
    if (!decoded.startsWith("/")) return { status: 403 }
    const segments = decoded.split("/")
    if (segments.includes("..")) return { status: 403 }
    if (decoded.endsWith("/")) decoded += "index.html"
    const candidate = path.resolve(realRoot, "." + decoded)
    if (!inside(realRoot, candidate)) return { status: 403 }
    const entry = realEntry(realRoot, candidate)
    if (entry.status) return entry
    if (entry.stat.isDirectory()) {
        const index = realEntry(realRoot, path.join(entry.real, "index.html"))
        if (index.status) return index
        return index.stat.isFile() ? { file: index.real, size: index.stat.size } : { status: 404 }
    }
    if (!entry.stat.isFile()) return { status: 404 }
    return { file: entry.real, size: entry.stat.size }
}

// The real path of what a request names, followed through links, and its
// stat; 404 when it does not exist, 403 when its real place is outside the
// root.
function realEntry(realRoot, candidate) {
    let real, stat
    try {
        real = fs.realpathSync(candidate)
        stat = fs.statSync(real)
    } catch {
        return { status: 404 }
    }
    if (!inside(realRoot, real)) return { status: 403 }
    return { real, stat }
}

const REASONS = { 400: "Bad Request", 403: "Forbidden", 404: "Not Found", 405: "Method Not Allowed", 500: "Internal Server Error" }

// plain: serve as a plain static host does (GitHub Pages, python3 -m
// http.server): no isolation headers, and engine.wasm as a bare
// application/octet-stream. The page then makes itself isolated.
export function createServer(root, { plain = false } = {}) {
    const realRoot = fs.realpathSync(root)
    return http.createServer((req, res) => {
        for (const [name, value] of Object.entries(plain ? { "X-Content-Type-Options": "nosniff" } : ISOLATION_HEADERS)) res.setHeader(name, value)
        res.setHeader("Cache-Control", "no-cache")
        const fail = (status, extra = {}) => {
            const body = `${status} ${REASONS[status]}\n`
            res.writeHead(status, {
                "Content-Type": "text/plain; charset=utf-8",
                "Content-Length": Buffer.byteLength(body),
                ...extra,
            })
            res.end(req.method === "HEAD" ? undefined : body)
        }
        if (req.method !== "GET" && req.method !== "HEAD") {
            fail(405, { Allow: "GET, HEAD" })
            return
        }
        const found = resolveRequest(realRoot, req.url || "/")
        if (!found.file) {
            fail(found.status)
            return
        }
        const extension = path.extname(found.file).toLowerCase()
        const type = (plain && extension === ".wasm" ? null : MIME[extension]) || "application/octet-stream"
        res.writeHead(200, { "Content-Type": type, "Content-Length": found.size })
        if (req.method === "HEAD") {
            res.end()
            return
        }
        const stream = fs.createReadStream(found.file)
        stream.on("error", () => res.destroy())
        stream.pipe(res)
    })
}

if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) {
    let opts
    try {
        opts = parseArgs(process.argv.slice(2))
        if (!fs.statSync(opts.root).isDirectory()) throw new Error(`not a directory: ${opts.root}`)
    } catch (e) {
        console.error(e.message)
        process.exit(2)
    }
    const server = createServer(opts.root, { plain: opts.plain })
    server.on("error", (e) => {
        console.error(e.message)
        process.exit(1)
    })
    server.listen(opts.port, "127.0.0.1", () => {
        const { port } = server.address()
        console.log(`Serving ${opts.root} at http://127.0.0.1:${port}/${opts.plain ? " (plain: no isolation headers)" : ""}`)
    })
    const shutdown = () => {
        server.close()
        server.closeAllConnections()
        process.exit(0)
    }
    process.on("SIGINT", shutdown)
    process.on("SIGTERM", shutdown)
}
