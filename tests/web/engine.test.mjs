// The WebAssembly engine behind its host (web/engine/engine-host.mjs), under
// Node.js and in a Chromium worker: it starts, answers, and a "stop" during
// "go infinite" is answered at its next look at the input. The time from
// "stop" to "bestmove" is printed (median of several); one that takes longer
// than a generous bound, scaled by TEST_SLOW_FACTOR, fails the test, and so
// does a hang, at the test's timeout.
import { test, before, after } from "node:test"
import assert from "node:assert/strict"
import { spawn } from "node:child_process"
import path from "node:path"
import { pathToFileURL } from "node:url"
import { launchChromium, slowFactor, startServer, webRoot } from "./harness.mjs"

const STOPS = 7
const STOP_BOUND_MS = 5000 * slowFactor
const timeout = 120000 * slowFactor

// Runs in Node and, as its source text, in the page: starts an engine,
// lets "go infinite" reach depth 5 each time, sends "stop" and measures the
// time to "bestmove", which must come within `bound` ms. Returns the
// milliseconds, sorted.
async function measureStops(startEngine, stops, bound) {
    let listener = null
    const engine = startEngine({ onLine: (line) => listener && listener(line) })
    const until = (test) => new Promise((resolve) => {
        listener = (line) => { if (test(line)) { listener = null; resolve(line) } }
    })
    try {
        await engine.ready
        engine.send("uci")
        await until((l) => l.startsWith("uciok"))
        engine.send("isready")
        await until((l) => l.startsWith("readyok"))
        const times = []
        for (let i = 0; i < stops; i++) {
            engine.send(`position startpos moves ${["e2e4", "d2d4", "g1f3", "c2c4", "b1c3", "e2e3", "g2g3"][i % 7]}`)
            engine.send("go infinite")
            await until((l) => / depth 5 /.test(l) && l.startsWith("info  nps"))
            const sent = performance.now()
            let timer
            const late = new Promise((resolve, reject) => {
                timer = setTimeout(() => reject(new Error(`no bestmove within ${bound} ms of stop`)), bound)
            })
            const done = until((l) => l.startsWith("bestmove "))
            engine.send("stop")
            const line = await Promise.race([done, late])
            clearTimeout(timer)
            times.push(performance.now() - sent)
            if (!/^bestmove [a-h][1-8][a-h][1-8][qrbn]?$/.test(line)) throw new Error(`bad answer ${line}`)
        }
        return times.sort((a, b) => a - b)
    } finally {
        engine.close()
    }
}

const median = (sorted) => sorted[Math.floor(sorted.length / 2)]

const report = (where, times) => console.log(`stop to bestmove ${where}: median ${median(times).toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms`)

test("under Node.js, stop during go infinite is answered at once", { timeout }, async () => {
    const { startEngine } = await import(pathToFileURL(path.join(webRoot, "engine", "engine-host.mjs")))
    report("under Node.js", await measureStops(startEngine, STOPS, STOP_BOUND_MS))
})

test("engine-cli.mjs passes the engine's exit status on", { timeout }, async () => {
    for (const [input, status] of [["uci\nquit\n", 1], ["uci\n", 0]]) {
        const child = spawn(path.join(webRoot, "engine", "engine-cli.mjs"), [], { stdio: ["pipe", "pipe", "inherit"] })
        child.stdout.resume()
        child.stdin.end(input)
        const code = await new Promise((resolve) => child.on("exit", resolve))
        assert.equal(code, status, `after ${JSON.stringify(input)}`)
    }
})

let server, baseUrl, browser
before(async () => {
    ;({ server, baseUrl } = await startServer(webRoot))
    browser = await launchChromium()
})
after(async () => {
    await browser?.close()
    server?.kill()
})

test("in a Chromium worker, stop during go infinite is answered at once", { timeout }, async () => {
    const page = await browser.newPage()
    // Any file of the folder makes a cross-origin isolated document to run in.
    await page.goto(new URL("engine/ring.mjs", baseUrl).href)
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true)
    const times = await page.evaluate(async ([source, stops, bound]) => {
        const { startEngine } = await import("/engine/engine-host.mjs")
        const measure = new Function(`return (${source})`)()
        return measure(startEngine, stops, bound)
    }, [measureStops.toString(), STOPS, STOP_BOUND_MS])
    report("in Chromium", times)
    await page.close()
})
