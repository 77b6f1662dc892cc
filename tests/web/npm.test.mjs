// The npm package as its users meet it: assembled from this tree and the
// WebAssembly engine of build-web (or WEB_ROOT) by tools/assemble-npm.mjs,
// packed, installed offline in a scratch project, and used there by Node.js
// processes and by a page in headless Chromium on a host without the
// isolation headers.
import { test, before, after } from "node:test"
import assert from "node:assert/strict"
import { execFileSync, spawn } from "node:child_process"
import fs from "node:fs"
import os from "node:os"
import path from "node:path"
import { pathToFileURL } from "node:url"
import { launchChromium, repo, slowFactor, startServer, webRoot } from "./harness.mjs"

const timeout = 120000 * slowFactor
let scratch, app, vorel

before(async () => {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), "npm-test-"))
    const folder = path.join(scratch, "package")
    execFileSync(process.execPath, [path.join(repo, "tools", "assemble-npm.mjs"), folder, path.join(webRoot, "engine"), "0.0.0-test"], { stdio: "ignore" })
    execFileSync("npm", ["pack", "--silent", "--pack-destination", scratch], { cwd: folder, stdio: "ignore" })
    app = path.join(scratch, "app")
    fs.mkdirSync(app)
    fs.writeFileSync(path.join(app, "package.json"), '{ "name": "scratch", "private": true }\n')
    execFileSync("npm", ["install", "--offline", "--no-audit", "--no-fund", path.join(scratch, "vorel-0.0.0-test.tgz")], { cwd: app, stdio: "ignore" })
    vorel = await import(pathToFileURL(path.join(app, "node_modules", "vorel", "index.mjs")))
})

after(() => {
    if (scratch) fs.rmSync(scratch, { recursive: true, force: true })
})

// Runs `source` as a module of the scratch project with Node.js: resolves
// with its exit code and output.
let scripts = 0
function runInApp(source) {
    const file = path.join(app, `script-${++scripts}.mjs`)
    fs.writeFileSync(file, source)
    const child = spawn(process.execPath, [file], { cwd: app })
    let stdout = "", stderr = ""
    child.stdout.on("data", (d) => { stdout += d })
    child.stderr.on("data", (d) => { stderr += d })
    return new Promise((resolve) => child.on("close", (code) => resolve({ code, stdout, stderr })))
}

test("an engine that cannot start rejects the promises its caller holds, and Node.js lives on", { timeout }, async () => {
    // Two ways to fail: no engine files at all (the host throws at once),
    // and an engine.wasm that is not WebAssembly (the worker fails later).
    const broken = path.join(scratch, "broken")
    fs.mkdirSync(broken)
    for (const f of ["engine-worker.js", "engine.js"]) fs.copyFileSync(path.join(app, "node_modules", "vorel", "engine", f), path.join(broken, f))
    fs.writeFileSync(path.join(broken, "engine.wasm"), "not WebAssembly")
    const fixtures = [
        ["no engine files", pathToFileURL(path.join(scratch, "nowhere") + "/").href, /no such file/],
        ["a broken engine.wasm", pathToFileURL(broken + "/").href, /could not start/],
    ]
    // What a caller does, and how many messages it catches (and prints,
    // one a line) with each fixture. An engine that failed at once refuses
    // the search, so stop() has none to stop.
    const uses = [
        ["createEngine, caught", `try { await createEngine({ baseUrl }) } catch (e) { console.log(e.message) }`, [1, 1]],
        ["new Engine() alone", `new Engine({ baseUrl })`, [0, 0]],
        ["a search asked for at once, caught", `const engine = new Engine({ baseUrl })
            await engine.analyse("startpos", { depth: 2 }).catch((e) => console.log(e.message))`, [1, 1]],
        ["a search and stop, both caught", `const engine = new Engine({ baseUrl })
            const search = engine.analyse("startpos").catch((e) => console.log(e.message))
            await engine.stop().catch((e) => console.log(e.message))
            await search`, [1, 2]],
    ]
    for (const [k, [fixture, baseUrl, why]] of fixtures.entries()) {
        for (const [use, code, counts] of uses) {
            const caught = counts[k]
            const run = await runInApp(`import { createEngine, Engine } from "vorel"\nconst baseUrl = ${JSON.stringify(baseUrl)}\n${code}\n`)
            const what = `${fixture}, ${use}: ${run.stderr}`
            assert.equal(run.code, 0, what)
            assert.doesNotMatch(run.stderr, /unhandled|Error/i, what)
            const messages = run.stdout.split("\n").filter(Boolean)
            assert.equal(messages.length, caught, what)
            for (const message of messages) assert.match(message, why, what)
        }
    }
})

test("limits the engine cannot take are refused with the reason, and the engine answers after each", { timeout }, async () => {
    const engine = await vorel.createEngine()
    try {
        const refused = [
            // The engine searches no deeper than 50; 256 would be read as 0
            // and search one ply.
            [{ depth: 256 }, /depth must be a whole number from 1 to 50, not 256/],
            [{ depth: 51 }, /depth must be a whole number from 1 to 50/],
            [{ depth: 0 }, /depth must be/],
            [{ depth: 2.5 }, /depth must be/],
            [{ depth: "8" }, /depth must be a whole number from 1 to 50, not "8"/],
            [{ movetime: 0 }, /movetime must be a whole number from 1/],
            [{ movetime: Infinity }, /movetime must be/],
            [{ nodes: 2 ** 64 }, /nodes must be a whole number from 1/],
            [{ nodes: NaN }, /nodes must be/],
            [{ wtime: -5, btime: 1000 }, /wtime must be a whole number from 0/],
            [{ wtime: 1000, btime: 1000, movestogo: 0 }, /movestogo must be/],
            [{ dpeth: 5 }, /no search limit dpeth/],
        ]
        for (const [limits, why] of refused) {
            await assert.rejects(engine.analyse("startpos", limits), why, JSON.stringify(limits))
            assert.match(await engine.bestMove("startpos", { depth: 1 }), /^[a-h][1-8][a-h][1-8]$/)
        }
        // The largest depth is taken, and runs until stopped.
        const deepest = engine.analyse("startpos", { depth: 50 })
        await new Promise((resolve) => setTimeout(resolve, 200))
        const stopped = await engine.stop()
        assert.equal(stopped, await deepest)
        assert.ok(stopped.lines[0].depth >= 1)
    } finally {
        await engine.quit()
    }
})

test("FENs: impossible setups refused with the reason; fewer fields completed as the page completes them", { timeout }, async () => {
    const engine = await vorel.createEngine()
    try {
        const refused = [
            ["r3k3/8/8/8/8/8/3Q4/4K3 w KQq - 0 1", /castling rights KQ without their king and rook on their home squares/],
            ["4k3/8/8/8/8/8/8/RK5R w K - 0 1", /castling right K without its king and rook/],
            ["k7/8/8/8/8/8/8/R6K w - - 0 1", /the side not to move is in check/],
            ["P6k/8/8/8/8/8/8/K7 w - - 0 1", /a pawn stands on the first or last rank/],
            ["k7/8/8/8/8/2QQQQQQ/8/QQQQ3K b - - 0 1", /White has more pieces than promotions could give/],
            ["8/8/8/8/8/8/8/K7 w - - 0 1", /one black king/],
            ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", /side to move/],
        ]
        for (const [fen, why] of refused) {
            await assert.rejects(engine.analyse(fen, { depth: 1 }), (e) => e.message.startsWith(`bad FEN "${fen}": `) && why.test(e.message), fen)
        }
        await assert.rejects(engine.analyse(42, { depth: 1 }), { message: "bad FEN 42: not a string" })
        const completed = [
            ["6k1/8/6K1/8/8/8/8/R7", "6k1/8/6K1/8/8/8/8/R7 w - - 0 1"],
            ["r3k2r/8/8/8/8/8/8/R3K2R", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1"],
            ["r3k2r/8/8/8/8/8/8/1R2K2R b", "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq - 0 1"],
            ["r3k2r/8/8/8/8/8/8/R3K2R w Qk", "r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1"],
            ["4k3/8/8/8/8/8/8/RK5R", "4k3/8/8/8/8/8/8/RK5R w - - 0 1"],
        ]
        for (const [fen, full] of completed) assert.equal(vorel.checkedFen(fen), full, fen)
        // The board alone is searched with White to move: the mate in one.
        assert.equal(await engine.bestMove("6k1/8/6K1/8/8/8/8/R7", { depth: 3 }), "a1a8")
    } finally {
        await engine.quit()
    }
})

test("options reach the engine (the clock manager's among them), a raw setoption hides none, and what the engine cannot take is refused", { timeout }, async () => {
    const sent = []
    const engine = await vorel.createEngine({ options: { "Clock Manager": true, "Move Overhead": 250 }, onSend: (line) => sent.push(line) })
    try {
        const clock = { wtime: 3000, btime: 3000, winc: 30, binc: 30 }
        assert.match((await engine.analyse("startpos", clock)).bestmove, /^[a-h][1-8][a-h][1-8]$/)
        const before = (line) => sent.indexOf(line) >= 0 && sent.indexOf(line) < sent.indexOf("go wtime 3000 btime 3000 winc 30 binc 30")
        assert.ok(before("setoption name Clock Manager value true"), sent.join("\n"))
        assert.ok(before("setoption name Move Overhead value 250"), sent.join("\n"))
        engine.setOption("Move Overhead", 0)
        await engine.analyse("startpos", { depth: 1 })
        assert.ok(sent.includes("setoption name Move Overhead value 0"), sent.join("\n"))
        // An option set by a raw command is set again for a search that
        // wants another value.
        engine.send("setoption name multipv value 3")
        assert.equal((await engine.analyse("startpos", { depth: 2 })).lines.length, 1)

        const refused = [
            [{ "Move Overhead": 5001 }, /Move Overhead must be a whole number from 0 to 5000, not 5001/],
            [{ "Move Overhead": -1 }, /Move Overhead must be/],
            [{ "Move Overhead": "50" }, /Move Overhead must be a whole number from 0 to 5000, not "50"/],
            [{ "Clock Manager": "true" }, /Clock Manager must be true or false/],
            [{ Hash: 0 }, /Hash must be a whole number from 1 to 1024/],
            [{ MultiPV: 3 }, /no option "MultiPV" \(the number of lines is the `lines` of a search\)/],
            [{ "Clock manager": true }, /no option "Clock manager": the options are .*Clock Manager, Move Overhead/],
        ]
        for (const [options, why] of refused) {
            await assert.rejects(vorel.createEngine({ options }), why, JSON.stringify(options))
            const [[name, value]] = Object.entries(options)
            assert.throws(() => engine.setOption(name, value), why)
        }
    } finally {
        await engine.quit()
    }
})

test("in a page on a host without the isolation headers: a plain reason, and the package's isolate.js mends it", { timeout }, async () => {
    fs.copyFileSync(path.join(app, "node_modules", "vorel", "isolate.js"), path.join(app, "isolate.js"))
    const importMap = JSON.stringify({
        imports: {
            vorel: "/node_modules/vorel/index.mjs",
            chessops: "/node_modules/vorel/node_modules/chessops/dist/esm/index.js",
            "@badrap/result": "/node_modules/vorel/node_modules/@badrap/result/dist/mjs/index.mjs",
        },
    })
    const pageWith = (head) => `<!doctype html><meta charset="utf-8">${head}
<script type="importmap">${importMap}</script>
<script type="module">
  import { createEngine } from "vorel"
  if (window.pageIsolation?.state !== "reloading") {
    try {
      const engine = await createEngine()
      window.result = { isolated: crossOriginIsolated, bestmove: await engine.bestMove("startpos", { depth: 4 }), status: await engine.quit() }
    } catch (e) {
      window.result = { isolated: crossOriginIsolated, error: String(e && e.message || e) }
    }
  }
</script>`
    fs.writeFileSync(path.join(app, "bare.html"), pageWith(""))
    fs.writeFileSync(path.join(app, "isolated.html"), pageWith('<script src="isolate.js"></script>'))
    const { server, baseUrl } = await startServer(app, ["--plain"])
    const browser = await launchChromium()
    try {
        const cases = [
            ["bare.html", (r) => assert.match(r.error, /not cross-origin isolated.*Cross-Origin-Embedder-Policy: require-corp, or load isolate\.js/)],
            ["isolated.html", (r) => assert.deepEqual({ ...r, bestmove: /^[a-h][1-8][a-h][1-8]$/.test(r.bestmove) }, { isolated: true, bestmove: true, status: 1 })],
        ]
        for (const [file, check] of cases) {
            const page = await browser.newPage()
            await page.goto(`${baseUrl}${file}`)
            const result = await (await page.waitForFunction(() => window.result, null, { timeout: 60000 * slowFactor })).jsonValue()
            console.log(`${file}: ${JSON.stringify(result)}`)
            check(result)
            await page.close()
        }
    } finally {
        await browser.close()
        server.kill()
    }
})

// A game where White leaves its queen en prise and Black takes it; the
// variation and the comment are not the main line's and are left out.
const QUEEN_LOST = '[Event "?"]\n\n1. e4 d5 (1... e5 2. Nf3) 2. Qg4 {here} Bxg4 *'

test("a review judges the main line's moves at full strength, one line, and the caller's options come back after", { timeout }, async () => {
    const sent = []
    const engine = await vorel.createEngine({ options: { UCI_LimitStrength: true, UCI_Elo: 900 }, onSend: (line) => sent.push(line) })
    // 1. Nf3 Nf6 2. Ng1 Ng8 ... for 600 half-moves: long, and legal.
    const shuffles = Array.from({ length: 150 }, (_, k) => `${2 * k + 1}. Nf3 Nf6 ${2 * k + 2}. Ng1 Ng8`).join(" ")
    const games = [
        ["a queen left en prise", QUEEN_LOST, { nodes: 20000 }, 5, (r) => {
            assert.deepEqual(r.moves.map((m) => [m.san, m.color, m.mark]), [["e4", "w", null], ["d5", "b", null], ["Qg4", "w", "blunder"], ["Bxg4", "b", null]])
            const qg4 = r.moves[2]
            assert.ok(qg4.before.cp > -100 && qg4.after.cp < -500, JSON.stringify(qg4))
            assert.ok(qg4.better.uci !== "d1g4" && qg4.better.line[0] === qg4.better.uci && qg4.better.lineSan[0] === qg4.better.san, JSON.stringify(qg4.better))
            assert.ok(r.accuracy.black > r.accuracy.white, JSON.stringify(r.accuracy))
            assert.deepEqual(r.counts, { white: { inaccuracy: 0, mistake: 0, blunder: 1 }, black: { inaccuracy: 0, mistake: 0, blunder: 0 } })
        }],
        // The mate on the board is not searched: four searches for five
        // positions, and the last move judged from the board.
        ["a mate on the board", "1. f3 e5 2. g4 Qh4# 0-1", { depth: 3 }, 4, (r) => {
            assert.deepEqual(r.moves.at(-1).after, { mate: 0, mated: "w" })
            assert.deepEqual(r.moves.at(-1).before, { mate: -1 })
            assert.equal(r.moves[2].mark, "blunder")
        }],
        ["600 half-moves", shuffles, { nodes: 200 }, 601, (r) => assert.equal(r.moves.length, 600)],
    ]
    try {
        for (const [name, pgn, limits, positions, check] of games) {
            await engine.analyse("startpos", { depth: 2, lines: 3 })
            const from = sent.length
            const progress = []
            const result = await engine.review(pgn, { ...limits, onProgress: (p) => progress.push(p) })
            const during = sent.slice(from)
            assert.equal(during.filter((line) => line.startsWith("go ")).length, positions, name)
            const [[limit, value]] = Object.entries(limits)
            assert.ok(during.every((line) => !line.startsWith("go ") || line === `go ${limit} ${value}`), name)
            const firstGo = during.findIndex((line) => line.startsWith("go "))
            for (const option of ["UCI_LimitStrength value false", "MultiPV value 1"]) {
                assert.ok(during.slice(0, firstGo).includes(`setoption name ${option}`), `${name}: ${during.join("\n")}`)
            }
            // The engine goes straight from one position to the next: the
            // caller's options are not sent back between two of them.
            const lastGo = during.findLastIndex((line) => line.startsWith("go "))
            // Each position from a cleared table: ucinewgame before it.
            assert.deepEqual(during.slice(firstGo, lastGo + 1).filter((line) => !/^(position|go) /.test(line) && line !== "ucinewgame"), [], name)
            const cleared = during.map((line, k) => [line, during[k - 2]]).filter(([line]) => line.startsWith("go "))
            assert.ok(cleared.every(([, before]) => before === "ucinewgame"), name)
            assert.deepEqual(progress, Array.from({ length: positions }, (_, k) => ({ done: k + 1, total: positions })), name)
            result.moves.forEach((move, k) => {
                assert.equal(move.ply, k + 1, name)
                if (k) assert.deepEqual(move.before, result.moves[k - 1].after, name)
                if (!move.mark) assert.equal(move.better, null, name)
            })
            for (const side of ["white", "black"]) assert.equal(result.accuracy[side], Math.round(result.accuracy[side] * 10) / 10, name)
            check(result)
            // The caller's strength and lines are the engine's again for
            // the next search.
            await engine.analyse("startpos", { depth: 1, lines: 2 })
            const last = (option) => sent.findLast((line) => line.startsWith(`setoption name ${option} `))
            assert.equal(last("UCI_LimitStrength"), "setoption name UCI_LimitStrength value true", name)
            assert.equal(last("MultiPV"), "setoption name MultiPV value 2", name)
        }
    } finally {
        await engine.quit()
    }
})

test("a review ended by its signal or by stop() rejects with an AbortError, its search stopped at once, and the engine answers after", { timeout }, async () => {
    const sent = []
    let onGo = null
    const engine = await vorel.createEngine({ onSend: (line) => { sent.push(line); if (line.startsWith("go ")) onGo?.() } })
    try {
        // How the review is ended once its first search runs; each would
        // search far too long to end by itself.
        const ends = [
            ["the signal's own reason", (controller) => controller.abort(), (e) => e.name === "AbortError" && e instanceof DOMException],
            ["a reason given", (controller) => controller.abort(new DOMException("enough", "AbortError")), (e) => e.name === "AbortError" && e.message === "enough"],
            ["stop()", async () => assert.equal(await engine.stop(), null), (e) => e.name === "AbortError" && e.message === "the review was stopped"],
        ]
        for (const [name, end, rejection] of ends) {
            const controller = new AbortController()
            const running = new Promise((resolve) => { onGo = resolve })
            const review = engine.review(QUEEN_LOST, { depth: 50, signal: controller.signal })
            review.catch(() => {}) // checked below; a failed check must not leave it unhandled
            await running
            onGo = null
            // The engine is busy with the review: a search is refused.
            await assert.rejects(engine.analyse("startpos", { depth: 1 }), /a search is running/, name)
            const before = sent.length
            const ended = end(controller)
            assert.deepEqual(sent.slice(before), ["stop"], name)
            await ended
            await assert.rejects(review, rejection, name)
            assert.match(await engine.bestMove("startpos", { depth: 1 }), /^[a-h][1-8][a-h][1-8]$/, name)
        }
        // A signal already aborted: refused, and nothing sent.
        const before = sent.length
        await assert.rejects(engine.review(QUEEN_LOST, { nodes: 100, signal: AbortSignal.abort() }), { name: "AbortError" })
        assert.equal(sent.length, before)
        // A review asked for while a search runs is refused, not queued.
        const search = engine.analyse("startpos", { depth: 50 })
        await assert.rejects(engine.review(QUEEN_LOST, { nodes: 100 }), /a search is running: wait for it or stop\(\) it first/)
        await engine.stop()
        await search
    } finally {
        await engine.quit()
    }
})

test("a review refuses a PGN without moves, an illegal move and limits the engine cannot take, and the engine answers after each", { timeout }, async () => {
    const engine = await vorel.createEngine()
    try {
        const refused = [
            ["", {}, /The PGN text is empty/],
            ['[White "Someone"]\n\n*', {}, /the PGN has no moves to review/],
            ["1. e4 e5 2. Ke3", {}, /Not a valid PGN: 2\. Ke3 is not a legal move there/],
            ["not a game", {}, /Not a valid PGN/],
            [null, {}, /the PGN must be a string/],
            [QUEEN_LOST, { depth: 256 }, /depth must be a whole number from 1 to 50, not 256/],
            [QUEEN_LOST, { depth: 0 }, /depth must be a whole number from 1 to 50/],
            [QUEEN_LOST, { nodes: 0 }, /nodes must be a whole number from 1/],
            [QUEEN_LOST, { nodes: 2.5 }, /nodes must be a whole number from 1/],
            [QUEEN_LOST, { depth: 4, nodes: 1000 }, /a review takes depth or nodes, not both/],
            [QUEEN_LOST, { movetime: 100 }, /no review option movetime: the options are depth, nodes, engines, onProgress, signal/],
            [QUEEN_LOST, { movetime: 100, lines: 2 }, /Error: no review option movetime, lines: the options are depth, nodes, engines, onProgress, signal$/],
            [QUEEN_LOST, { engines: 0 }, /Error: engines must be a whole number from 1 to 8, not 0$/],
            [QUEEN_LOST, { engines: 9 }, /Error: engines must be a whole number from 1 to 8, not 9$/],
            [QUEEN_LOST, { engines: "2" }, /Error: engines must be a whole number from 1 to 8, not "2"$/],
            [QUEEN_LOST, { onProgress: 5 }, /Error: onProgress must be a function$/],
            [QUEEN_LOST, { signal: {} }, /Error: signal must be an AbortSignal$/],
        ]
        for (const [pgn, options, why] of refused) {
            const what = `${JSON.stringify(pgn)} ${JSON.stringify(options)}`
            await assert.rejects(engine.review(pgn, options), why, what)
            assert.match(await engine.bestMove("startpos", { depth: 1 }), /^[a-h][1-8][a-h][1-8]$/, what)
        }
    } finally {
        await engine.quit()
    }
})

test("a review on two or three engines (worker threads) gives what one gives, and so do eight on a game of two positions", { timeout }, async () => {
    const game = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nd4 4. Nxe5 Qg5 5. Nxf7 Qxg2 6. Rf1 Qxe4+ 7. Be2 Nf3# 0-1"
    const sent = []
    const engine = await vorel.createEngine({ options: { Hash: 8 }, onSend: (line) => sent.push(line) })
    const gos = () => sent.filter((line) => line.startsWith("go ")).length
    try {
        const one = await engine.review(game, { nodes: 30000 })
        assert.equal(gos(), 14)
        for (const engines of [2, 3]) {
            const from = gos()
            const progress = []
            const many = await engine.review(game, { nodes: 30000, engines, onProgress: (p) => progress.push(p) })
            assert.deepEqual(many, one, `${engines} engines`)
            // This engine searched only its share.
            assert.ok(gos() - from < 14, `${gos() - from} of 14 searched here`)
            assert.deepEqual(progress, Array.from({ length: 14 }, (_, k) => ({ done: k + 1, total: 14 })))
        }
        // Eight asked for, two positions to search.
        const short = await engine.review("1. e4 *", { nodes: 3000 })
        assert.deepEqual(await engine.review("1. e4 *", { nodes: 3000, engines: 8 }), short)
        assert.match(await engine.bestMove("startpos", { depth: 1 }), /^[a-h][1-8][a-h][1-8]$/)
    } finally {
        await engine.quit()
    }
})

test("lines, the search limits and the options are held to the engine's own ranges, before and after it has answered", { timeout }, async () => {
    const seen = [], sent = []
    const engine = await vorel.createEngine({ onLine: (line) => seen.push(line), onSend: (line) => sent.push(line) })
    const { parseOption } = await import(pathToFileURL(path.join(app, "node_modules", "vorel", "uci.mjs")))
    const range = Object.fromEntries(seen.map(parseOption).filter(Boolean).map((o) => [o.name, o]))
    const whole = (name, { min, max }) => (value) => `${name} must be a whole number from ${min} to ${max}, not ${value}`
    const lines = whole("lines", range.MultiPV)
    const depth = whole("depth", { min: 1, max: vorel.MAX_DEPTH })
    try {
        // [the search's limits, the refusal, or null and how many lines it
        // gives]; each bounded, so that one taken in error ends too.
        const searches = [
            [{ lines: 0, depth: 1 }, lines(0)],
            [{ lines: 1, depth: 1 }, null, 1],
            // The start position has 20 moves: the most lines a search gives there.
            [{ lines: range.MultiPV.max, depth: 1 }, null, 20],
            [{ lines: range.MultiPV.max + 1, depth: 1 }, lines(range.MultiPV.max + 1)],
            [{ lines: 2.5, depth: 1 }, lines(2.5)],
            [{ lines: "3", depth: 1 }, lines(3)],
            [{ lines: -1, depth: 1 }, lines(-1)],
            [{ depth: 0 }, depth(0)],
            [{ depth: vorel.MAX_DEPTH + 1 }, depth(vorel.MAX_DEPTH + 1)],
            [{ nodes: 0 }, "nodes must be a whole number from 1, not 0"],
            [{ nodes: 1 }, null, 1],
            [{ movetime: 0 }, "movetime must be a whole number from 1, not 0"],
            [{ movetime: 1 }, null, 1],
            [{ dpeth: 5, nods: 1 }, "no search limit dpeth, nods: the limits are depth, movetime, nodes, wtime, btime, winc, binc, movestogo"],
        ]
        for (const [limits, refusal, count] of searches) {
            const what = JSON.stringify(limits)
            if (refusal) {
                await assert.rejects(engine.analyse("startpos", limits), (e) => e.message === refusal, what)
                // Asked for before the engine answered: refused all the same,
                // and nothing of it is sent.
                const told = []
                const fresh = new vorel.Engine({ onSend: (line) => told.push(line) })
                await assert.rejects(fresh.analyse("startpos", limits), (e) => e.message === refusal, `${what}, at once`)
                assert.match(await fresh.bestMove("startpos", { depth: 1 }), /^[a-h][1-8][a-h][1-8]$/, `${what}, at once`)
                assert.deepEqual(told.filter((l) => l.startsWith("go ") || l.startsWith("setoption name MultiPV")), ["setoption name MultiPV value 1", "go depth 1"], `${what}, at once`)
                await fresh.quit()
            } else {
                const found = (await engine.analyse("startpos", limits)).lines
                assert.deepEqual(found.map((l) => l.multipv), Array.from({ length: count }, (_, k) => k + 1), what)
                assert.equal(sent.findLast((l) => l.startsWith("go ")), `go ${Object.entries(limits).filter(([k]) => k !== "lines").flat().join(" ")}`, what)
            }
        }
        // [option, value, refused]; a value taken is sent before the next search.
        const [hash, elo, overhead] = [range.Hash, range.UCI_Elo, range["Move Overhead"]]
        const options = [
            ["Hash", hash.min - 1, true], ["Hash", hash.min, false], ["Hash", hash.max + 1, true],
            ["UCI_Elo", elo.min - 1, true], ["UCI_Elo", elo.min, false], ["UCI_Elo", elo.max, false], ["UCI_Elo", elo.max + 1, true], ["UCI_Elo", elo.min + 0.5, true], ["UCI_Elo", NaN, true],
            ["Move Overhead", overhead.min - 1, true], ["Move Overhead", overhead.min, false], ["Move Overhead", overhead.max, false], ["Move Overhead", overhead.max + 1, true],
        ]
        for (const [name, value, refused] of options) {
            const what = `${name} ${value}`
            const refusal = whole(name, range[name])(value)
            // Given before the engine answered: to createEngine, and to
            // setOption at once.
            const starts = [
                () => vorel.createEngine({ options: { [name]: value } }),
                () => { const fresh = new vorel.Engine(); fresh.setOption(name, value); return fresh.ready.then(() => fresh) },
            ]
            for (const start of starts) {
                if (refused) await assert.rejects(start(), (e) => e.message === refusal, `${what}, before`)
                else await (await start()).quit()
            }
            if (refused) {
                assert.throws(() => engine.setOption(name, value), (e) => e.message === refusal, what)
                continue
            }
            engine.setOption(name, value)
            await engine.analyse("startpos", { depth: 1 })
            const go = sent.lastIndexOf("go depth 1")
            assert.equal(sent.slice(0, go).findLast((l) => l.startsWith(`setoption name ${name} `)), `setoption name ${name} value ${value}`, what)
        }
    } finally {
        await engine.quit()
    }
})

test("a stop() before the search has started resolves with that search's result, and the next search has its own", { timeout }, async () => {
    const sent = []
    // Asked for and stopped before the engine has answered: its "go" and
    // its "stop" follow each other once it has.
    const engine = new vorel.Engine({ onSend: (line) => sent.push(line) })
    try {
        const search = engine.analyse("startpos")
        const stopped = engine.stop()
        assert.deepEqual(sent.filter((l) => l.startsWith("go ")), [])
        const result = await stopped
        assert.equal(result, await search)
        assert.match(result.bestmove, /^[a-h][1-8][a-h][1-8]$/)
        assert.equal(sent[sent.indexOf("go infinite") + 1], "stop", sent.join(" | "))
        // A mate in one has one right answer: a stray start-position move
        // would show.
        assert.equal(await engine.bestMove("6k1/8/6K1/8/8/8/8/R7 w - - 0 1", { depth: 3 }), "a1a8")
        assert.equal(sent.filter((l) => l === "stop").length, 1, sent.join(" | "))
        assert.equal(await engine.stop(), null)
    } finally {
        await engine.quit()
    }
})

test("a review with neither depth nor nodes searches REVIEW_NODES a position, without onProgress, from the PGN's own start", { timeout }, async () => {
    const sent = [], seen = []
    const engine = await vorel.createEngine({ onSend: (line) => sent.push(line), onLine: (line) => seen.push(line) })
    try {
        const games = [
            // One move: two positions to search.
            ["1. e4 *", "startpos", (r) => assert.deepEqual(r.moves.map((m) => m.san), ["e4"])],
            // From a set-up position: the mate in one is judged from there.
            ['[SetUp "1"]\n[FEN "6k1/8/6K1/8/8/8/8/R7 w - - 0 1"]\n\n1. Ra8# 1-0', "fen 6k1/8/6K1/8/8/8/8/R7 w - - 0 1", (r) => {
                assert.deepEqual(r.moves.map((m) => [m.san, m.mark]), [["Ra8#", null]])
                assert.deepEqual(r.moves[0].before, { mate: 1 })
            }],
        ]
        for (const [pgn, start, check] of games) {
            const from = sent.length
            const result = await engine.review(pgn)
            const during = sent.slice(from)
            assert.ok(during.filter((l) => l.startsWith("go ")).every((l) => l === `go nodes ${vorel.REVIEW_NODES}`), during.join(" | "))
            assert.ok(during.some((l) => l === "go nodes " + vorel.REVIEW_NODES), pgn)
            assert.ok(during.filter((l) => l.startsWith("position ")).every((l) => l.startsWith(`position ${start}`)), during.join(" | "))
            check(result)
        }
        // A raw command reaches the engine as it is.
        const readies = seen.filter((l) => l.trim() === "readyok").length
        engine.send("isready")
        await new Promise((resolve) => { const wait = () => seen.filter((l) => l.trim() === "readyok").length > readies ? resolve() : setTimeout(wait, 10); wait() })
    } finally {
        const quitting = engine.quit()
        // Refused at once, not only once the engine has gone.
        assert.throws(() => engine.setOption("Hash", 1), /^Error: the engine has quit$/)
        await quitting
    }
})
