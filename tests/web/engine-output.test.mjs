// The engine's output on its way to the host (web/engine/engine-library.js):
// lines written close together reach the host in one batch, whole and in
// order, and no line is held past the engine's next look at its input once
// the hold is over, nor while it reads its input, nor when it ends. The
// library's functions run here under Node.js over a small heap, with a
// clock the test moves.
import { test } from "node:test"
import assert from "node:assert/strict"
import { readFileSync } from "node:fs"
import path from "node:path"
import vm from "node:vm"
import { repo } from "./harness.mjs"

const source = readFileSync(path.join(repo, "web", "engine", "engine-library.js"), "utf8")
const encoder = new TextEncoder()
const decoder = new TextDecoder()

// The library as engine.js holds it, with the engine's side of its calls:
// write(text) is one fd_write of standard output, look() the search's look
// at its input, read() a read of input (the ring is closed: it returns at
// once), end() the worker's flushOutput when the engine has ended.
function library() {
    const heap = new ArrayBuffer(1 << 16)
    const ring = new SharedArrayBuffer(16 + 64)
    new Int32Array(ring, 0, 4)[3] = 1  // closed: a read returns at once
    const batches = []
    const context = vm.createContext({
        LibraryManager: { library: {} },
        mergeInto: (target, entries) => Object.assign(target, entries),
        Module: { inputRing: ring, onLines: (lines) => batches.push(Array.from(lines, (l) => decoder.decode(l))) },
        HEAPU8: new Uint8Array(heap),
        HEAPU32: new Uint32Array(heap),
        performance: { now: () => clock.ms },
        Atomics,
    })
    const clock = { ms: 1000 }
    vm.runInContext(source, context)
    const lib = context.LibraryManager.library
    context.engineOutput = lib.$engineOutput
    context.engineRing = lib.$engineRing
    vm.runInContext(lib.$engineOutput__postset, context)
    const write = (text) => {
        const bytes = encoder.encode(text)
        context.HEAPU8.set(bytes, 1024)
        context.HEAPU32[64 / 4] = 1024
        context.HEAPU32[64 / 4 + 1] = bytes.length
        lib.fd_write(1, 64, 1, 128)
    }
    return {
        clock,
        batches,
        write,
        look: () => lib.Web_Input_Readable(),
        read: () => lib.Web_Input_Read(2048, 64),
        end: () => context.Module.flushOutput(),
    }
}

// Each case: steps [at ms, what] from a clock at 1000 ms, and the batches
// the host gets. The first line passes at once: nothing was passed before.
const cases = [
    {
        name: "lines written within the hold come in one batch, whole and in order, with the first after it",
        steps: [[1000, "info a\n"], [1000.5, "info b\ninfo"], [1001, " c\n"], [1002, "info d\n"]],
        batches: [["info a\n"], ["info b\n", "info c\n", "info d\n"]],
    },
    {
        name: "a held line is passed at the next look at the input once the hold is over, not before",
        steps: [[1000, "info a\n"], [1001, "info b\n"], [1001.5, "look"], [1002, "look"], [1002.5, "look"]],
        batches: [["info a\n"], ["info b\n"]],
    },
    {
        name: "reading the input passes what is held at once",
        steps: [[1000, "info a\n"], [1000.1, "bestmove e2e4\n"], [1000.2, "read"]],
        batches: [["info a\n"], ["bestmove e2e4\n"]],
    },
    {
        name: "the end passes the held lines and a last line without its line feed",
        steps: [[1000, "info a\n"], [1000.1, "info b\n"], [1000.2, "bye"], [1000.3, "end"]],
        batches: [["info a\n"], ["info b\n", "bye"]],
    },
    {
        name: "lines further apart than the hold are passed one by one as they are written",
        steps: [[1000, "info a\n"], [1002, "info b\n"], [1005, "info c\n"]],
        batches: [["info a\n"], ["info b\n"], ["info c\n"]],
    },
]

for (const { name, steps, batches } of cases) {
    test(name, () => {
        const engine = library()
        for (const [at, what] of steps) {
            engine.clock.ms = at
            if (what === "look") engine.look()
            else if (what === "read") assert.equal(engine.read(), 0)
            else if (what === "end") engine.end()
            else engine.write(what)
        }
        assert.deepEqual(engine.batches, batches)
    })
}
