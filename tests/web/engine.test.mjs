// The WebAssembly engine behind its host (web/engine/engine-host.mjs), under
// Node.js and in a Chromium worker: it starts, answers, and a "stop" during
// "go infinite" is answered at its next look at the input. The time from
// "stop" to "bestmove" is printed (median of several), not asserted: the
// machines are shared.
import { test, before, after } from "node:test"
import assert from "node:assert/strict"
import { spawn } from "node:child_process"
import path from "node:path"
import { pathToFileURL } from "node:url"
import { launchChromium, startServer, webRoot } from "./harness.mjs"

const STOPS = 7

// Runs in Node and, as its source text, in the page: starts an engine,
// lets "go infinite" reach depth 5 each time, sends "stop" and measures the
// time to "bestmove". Returns the milliseconds, sorted.
async function measureStops(startEngine, stops) {
    let listener = null
    const engine = startEngine({ onLine: (line) => listener && listener(line) })
    const until = (test) => new Promise((resolve) => {
        listener = (line) => { if (test(line)) { listener = null; resolve(line) } }
    })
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
        const done = until((l) => l.startsWith("bestmove "))
        engine.send("stop")
        const line = await done
        times.push(performance.now() - sent)
        if (!/^bestmove [a-h][1-8][a-h][1-8][qrbn]?$/.test(line)) throw new Error(`bad answer ${line}`)
    }
    engine.close()
    return times.sort((a, b) => a - b)
}

const median = (sorted) => sorted[Math.floor(sorted.length / 2)]

test("under Node.js, stop during go infinite is answered at once", async () => {
    const { startEngine } = await import(pathToFileURL(path.join(webRoot, "engine-host.mjs")))
    const times = await measureStops(startEngine, STOPS)
    console.log(`stop to bestmove under Node.js: median ${median(times).toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms`)
    assert.equal(times.length, STOPS)
})

test("engine-cli.mjs passes the engine's exit status on", async () => {
    for (const [input, status] of [["uci\nquit\n", 1], ["uci\n", 0]]) {
        const child = spawn(path.join(webRoot, "engine-cli.mjs"), [], { stdio: ["pipe", "pipe", "inherit"] })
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

test("in a Chromium worker, stop during go infinite is answered at once", async () => {
    const page = await browser.newPage()
    // Any file of the folder makes a cross-origin isolated document to run in.
    await page.goto(new URL("ring.mjs", baseUrl).href)
    assert.equal(await page.evaluate(() => self.crossOriginIsolated), true)
    const times = await page.evaluate(async ([source, stops]) => {
        const { startEngine } = await import("/engine-host.mjs")
        const measure = new Function(`return (${source})`)()
        return measure(startEngine, stops)
    }, [measureStops.toString(), STOPS])
    console.log(`stop to bestmove in Chromium: median ${median(times).toFixed(1)} ms, max ${times.at(-1).toFixed(1)} ms`)
    assert.equal(times.length, STOPS)
    await page.close()
})
