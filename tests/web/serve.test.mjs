// The page's static server (web/server/serve.mjs), started as a child process on
// a scratch root with files, symlinks in and out, and a secret beside it.
import { test, before, after } from "node:test"
import assert from "node:assert/strict"
import { spawn } from "node:child_process"
import fs from "node:fs"
import http from "node:http"
import net from "node:net"
import os from "node:os"
import path from "node:path"
import { fileURLToPath } from "node:url"

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..")
const serveScript = path.join(repo, "web", "server", "serve.mjs")

const SECRET = "top secret outside the root"
let scratch, root, server, base

// Starts serve.mjs and resolves with its child process and printed URL.
function startServer(args, env = {}) {
    return new Promise((resolve, reject) => {
        const child = spawn(process.execPath, [serveScript, ...args], {
            env: { ...process.env, ...env },
            stdio: ["ignore", "pipe", "pipe"],
        })
        let out = ""
        let err = ""
        const timer = setTimeout(() => reject(new Error(`no URL printed: ${out} ${err}`)), 10000)
        child.stdout.on("data", (d) => {
            out += d
            const m = out.match(/http:\/\/([\d.]+):(\d+)\//)
            if (m) {
                clearTimeout(timer)
                resolve({ child, host: m[1], port: Number(m[2]), url: m[0] })
            }
        })
        child.stderr.on("data", (d) => { err += d })
        child.on("exit", (code) => {
            clearTimeout(timer)
            reject(new Error(`server exited with ${code}: ${err}`))
        })
    })
}

function stopServer(s) {
    return new Promise((resolve) => {
        if (s.child.exitCode !== null) return resolve()
        s.child.once("exit", resolve)
        s.child.kill("SIGTERM")
    })
}

// A raw request: the path goes out exactly as written (no URL normalising).
function request(port, method, rawPath, host = "127.0.0.1") {
    return new Promise((resolve, reject) => {
        const req = http.request({ host, port, method, path: rawPath, agent: false }, (res) => {
            const chunks = []
            res.on("data", (c) => chunks.push(c))
            res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString("latin1") }))
        })
        req.on("error", reject)
        req.end()
    })
}

function assertIsolationHeaders(res, what) {
    assert.equal(res.headers["cross-origin-opener-policy"], "same-origin", `COOP on ${what}`)
    assert.equal(res.headers["cross-origin-embedder-policy"], "require-corp", `COEP on ${what}`)
}

before(async () => {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), "serve-test-"))
    root = path.join(scratch, "root")
    const outside = path.join(scratch, "outside")
    fs.mkdirSync(path.join(root, "sub"), { recursive: true })
    fs.mkdirSync(path.join(root, "empty-dir"))
    fs.mkdirSync(outside)
    fs.writeFileSync(path.join(root, "index.html"), "<!doctype html><title>home</title>")
    fs.writeFileSync(path.join(root, "sub", "index.html"), "sub home")
    fs.writeFileSync(path.join(root, "engine.wasm"), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]))
    fs.writeFileSync(path.join(root, "app.mjs"), "export const a = 1\n")
    fs.writeFileSync(path.join(root, "engine.js"), "var b = 2\n")
    fs.writeFileSync(path.join(root, "style.css"), "body{}\n")
    fs.writeFileSync(path.join(root, "pieces.svg"), "<svg/>")
    fs.writeFileSync(path.join(outside, "secret.txt"), SECRET)
    fs.writeFileSync(path.join(scratch, "secret.txt"), SECRET)
    fs.symlinkSync(path.join(outside, "secret.txt"), path.join(root, "file-out"))
    fs.symlinkSync(outside, path.join(root, "dir-out"))
    fs.symlinkSync(path.join(root, "app.mjs"), path.join(root, "link-in.mjs"))
    server = await startServer(["--root", root, "--port", "0"])
    base = server.url
})

after(async () => {
    if (server) await stopServer(server)
    fs.rmSync(scratch, { recursive: true, force: true })
})

test("prints the real port of --port 0 and listens on 127.0.0.1 only", async () => {
    assert.equal(server.host, "127.0.0.1")
    assert.ok(server.port > 0)
    assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/$/)
    // Bound to all interfaces, the server would answer on any loopback address.
    await assert.rejects(
        new Promise((resolve, reject) => {
            const s = net.connect({ host: "127.0.0.2", port: server.port }, () => { s.destroy(); resolve() })
            s.on("error", reject)
        }),
        /ECONNREFUSED/,
    )
})

test("serves files with their types and the isolation headers", async () => {
    const cases = [
        // [path, type prefix, body check]
        ["/", "text/html", "<title>home</title>"],
        ["/index.html", "text/html", "<title>home</title>"],
        ["/sub/", "text/html", "sub home"],
        ["/sub", "text/html", "sub home"],
        ["/engine.wasm", "application/wasm", "asm"],
        ["/app.mjs", "text/javascript", "export const a"],
        ["/engine.js", "text/javascript", "var b"],
        ["/style.css", "text/css", "body{}"],
        ["/pieces.svg", "image/svg+xml", "<svg/>"],
        ["/link-in.mjs", "text/javascript", "export const a"],
        ["/app.mjs?v=3", "text/javascript", "export const a"],
        ["/%61pp.mjs", "text/javascript", "export const a"],
    ]
    for (const [p, type, body] of cases) {
        const res = await request(server.port, "GET", p)
        assert.equal(res.status, 200, p)
        assert.ok(res.headers["content-type"].startsWith(type), `${p}: ${res.headers["content-type"]}`)
        assert.ok(res.body.includes(body), p)
        assertIsolationHeaders(res, p)
    }
})

test("HEAD gives the headers of GET without a body", async () => {
    const get = await request(server.port, "GET", "/engine.wasm")
    const head = await request(server.port, "HEAD", "/engine.wasm")
    assert.equal(head.status, 200)
    assert.equal(head.body, "")
    assert.equal(head.headers["content-type"], "application/wasm")
    assert.equal(head.headers["content-length"], String(get.body.length))
    assertIsolationHeaders(head, "HEAD")
})

test("nothing outside the root is served", async () => {
    const paths = [
        "/../secret.txt",
        "/../outside/secret.txt",
        "/sub/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2e%2e%2fsecret.txt",
        "/..%2fsecret.txt",
        "/%2E%2E%2Foutside%2Fsecret.txt",
        "/..%5csecret.txt",
        "/%5c..%5csecret.txt",
        "/sub/..%5c..%5csecret.txt",
        "/..\\secret.txt",
        "/%2f" + scratch.slice(1) + "/secret.txt",
        "//" + scratch.slice(1) + "/secret.txt",
        scratch + "/secret.txt",
        "/file-out",
        "/dir-out/secret.txt",
        "/dir-out/",
        "/secret.txt%00.html",
    ]
    for (const p of paths) {
        const res = await request(server.port, "GET", p)
        assert.ok([400, 403, 404].includes(res.status), `${p} gave ${res.status}`)
        assert.ok(!res.body.includes(SECRET), `${p} leaked the secret`)
        assertIsolationHeaders(res, p)
    }
})

test("missing files are 404, other methods 405, bad escapes 400, all with the headers", async () => {
    const cases = [
        ["GET", "/missing.html", 404],
        ["GET", "/sub/missing/", 404],
        ["GET", "/empty-dir/", 404],
        ["HEAD", "/missing.wasm", 404],
        ["POST", "/", 405],
        ["PUT", "/index.html", 405],
        ["DELETE", "/index.html", 405],
        ["OPTIONS", "/", 405],
        ["PATCH", "/missing", 405],
        ["GET", "/%zz", 400],
    ]
    for (const [method, p, status] of cases) {
        const res = await request(server.port, method, p)
        assert.equal(res.status, status, `${method} ${p}`)
        assertIsolationHeaders(res, `${method} ${p}`)
        if (status === 405) assert.match(res.headers.allow, /GET/)
    }
})

test("takes its port from PORT when no --port is given", async () => {
    // A port that was free a moment ago.
    const port = await new Promise((resolve) => {
        const s = net.createServer().listen(0, "127.0.0.1", () => {
            const p = s.address().port
            s.close(() => resolve(p))
        })
    })
    const s = await startServer(["--root", root], { PORT: String(port) })
    try {
        assert.equal(s.port, port)
        const res = await request(port, "GET", "/")
        assert.equal(res.status, 200)
    } finally {
        await stopServer(s)
    }
})
