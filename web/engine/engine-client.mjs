// The one client of the engine, for the page and for the npm package: it
// drives the engine's worker over UCI (start-up handshake, one search at a
// time, stop-and-wait before the next position, options sent between
// searches) and restarts a worker that dies, a bounded number of times.
// It knows nothing of a board or a page: a search is a position, a "go"
// line and callbacks.
import { NOT_ISOLATED, startEngine } from "./engine-host.mjs"
import { parseBestmove, parseInfo, parseOption } from "./uci.mjs"

// Deaths in a row, with no search completed between them, after which the
// engine is left stopped instead of started again.
export const MAX_RESTARTS = 3
// A search that was running when the worker died twice is not sent again.
const MAX_SEARCH_FAILURES = 2

// The engine is started with every option in its "uci" reply (by default
// it names only Hash): the ranges of its options are learnt from those
// lines, never written down here.
export const ENGINE_ARGS = ["--all-options"]

// The engine's own bounds on a search: it never goes deeper than 50 plies
// (DEPTH_CAP of src/control/limits.h, which no option line names; a larger
// depth would be read modulo 256 and search far less), and its numbers are
// 64-bit, which JavaScript's whole numbers stay within up to
// Number.MAX_SAFE_INTEGER.
export const MAX_DEPTH = 50
const LARGEST = Number.MAX_SAFE_INTEGER

// The engine needs memory shared between the page and its worker, which a
// browser gives only to a cross-origin isolated page.
export { NOT_ISOLATED }
export function canShareMemory() {
    return typeof SharedArrayBuffer === "function" && globalThis.crossOriginIsolated !== false
}

// The "go" line of a search's limits, or an Error saying which limit the
// engine cannot take: depth 1 to 50; movetime (ms), nodes and movestogo
// whole numbers from 1; wtime, btime, winc, binc (ms) whole numbers from 0.
// No limit at all is "go infinite", which runs until stopped.
const LIMITS = [
    ["depth", 1, MAX_DEPTH],
    ["movetime", 1, LARGEST],
    ["nodes", 1, LARGEST],
    ["wtime", 0, LARGEST],
    ["btime", 0, LARGEST],
    ["winc", 0, LARGEST],
    ["binc", 0, LARGEST],
    ["movestogo", 1, LARGEST],
]
export function goLine(limits = {}) {
    const words = ["go"]
    for (const [name, low, high] of LIMITS) {
        const value = limits[name]
        if (value === undefined) continue
        if (!Number.isInteger(value) || value < low || value > high) {
            const range = high === LARGEST ? `a whole number from ${low}` : `a whole number from ${low} to ${high}`
            throw new Error(`${name} must be ${range}, not ${typeof value === "string" ? JSON.stringify(value) : value}`)
        }
        words.push(name, value)
    }
    if (words.length === 1) words.push("infinite")
    return words.join(" ")
}

export class EngineClient {
    // onState(state, detail): "loading" | "ready" | "thinking" | "crashed" | "stopped"
    // onDropped(request, reason): a search given up after repeated deaths
    // onSend(line) / onLine(line): every line to and from the engine
    // onOptions(engineOptions): the engine has listed its options (after
    // each start, before "isready" and before any option is sent)
    // maxRestarts: deaths in a row after which the engine stays stopped (0:
    // the first failure, a failed start included, is final)
    // baseUrl, version: where the engine's files are, and the build's id
    constructor({ options = {}, version, baseUrl, maxRestarts = MAX_RESTARTS, onState = () => {}, onLine = () => {}, onSend = () => {}, onDropped = () => {}, onLog = () => {}, onOptions = () => {} } = {}) {
        this.options = {} // name -> value wanted for every search
        for (const [name, value] of Object.entries(options)) this.options[name] = String(value)
        this.version = version
        this.baseUrl = baseUrl
        this.maxRestarts = maxRestarts
        this.hooks = { onState, onLine, onSend, onDropped, onLog, onOptions }
        this.engine = null
        this.state = "loading"
        this.current = null // the search running in the engine
        this.pending = null // the search to start once the engine is idle
        this.stopSent = false
        this.sent = {} // name -> value the running engine was given
        // name -> {name, type, default, min, max} of the engine's "option"
        // lines; null until an engine has answered "uci"
        this.engineOptions = null
        this.newGame = true
        this.generation = 0
        this.crashes = 0
        this.quitting = null // { promise, resolve } once quit() was called
    }

    start() {
        if (this.quitting) return
        const generation = ++this.generation
        this.setState("loading")
        this.ready = false
        this.current = null
        this.stopSent = false
        this.sent = {}
        this.listed = {}
        this.handshake = "uci"
        if (!canShareMemory()) {
            // Nothing a restart could mend: the page is not isolated.
            this.stopForGood(NOT_ISOLATED)
            return
        }
        let engine
        try {
            engine = startEngine({
                version: this.version,
                baseUrl: this.baseUrl,
                args: ENGINE_ARGS,
                onLine: (line) => generation === this.generation && this.onLine(line),
                onExit: (status) => generation === this.generation && this.onExit(status),
                onError: (message) => generation === this.generation && this.onDeath(message || "the worker failed"),
                onLog: (message) => this.hooks.onLog(message),
            })
        } catch (e) {
            this.onDeath(`the engine failed to load: ${e && e.message ? e.message : e}`)
            return
        }
        this.engine = engine
        Promise.resolve(engine.ready).then(
            () => generation === this.generation && this.send("uci"),
            (e) => generation === this.generation && this.onDeath(`the engine failed to load: ${e && e.message ? e.message : e}`),
        )
    }

    // Starts again after the engine was left stopped (a user's request).
    restart() {
        this.crashes = 0
        this.start()
    }

    // Ends the engine with "quit"; resolves with its exit status (null when
    // it was not running). Nothing is started again after it.
    quit() {
        if (this.quitting) return this.quitting.promise
        let resolve
        const promise = new Promise((r) => { resolve = r })
        this.quitting = { promise, resolve }
        if (this.engine) this.send("quit")
        else {
            this.stopForGood("the engine has quit")
            resolve(null)
        }
        return promise
    }

    send(line) {
        if (!this.engine) return
        this.hooks.onSend(line)
        this.engine.send(line)
    }

    // A raw command of the caller's. An option it sets (named in any case,
    // as UCI allows) is sent again before the next search that wants
    // another value.
    sendRaw(line) {
        const option = /^\s*setoption\s+name\s+(.+?)(?:\s+value\b|\s*$)/i.exec(line)
        if (option) {
            for (const name of Object.keys(this.sent)) {
                if (name.toLowerCase() === option[1].toLowerCase()) delete this.sent[name]
            }
        }
        this.send(line)
    }

    setState(state, detail) {
        this.state = state
        this.hooks.onState(state, detail)
    }

    onExit(status) {
        if (!this.quitting) {
            this.onDeath(`the engine exited (status ${status})`)
            return
        }
        this.generation++
        this.engine = null
        this.ready = false
        this.stopForGood("the engine has quit")
        this.quitting.resolve(status)
    }

    // The engine is left stopped: every search it held is given up, through
    // its onError(error, search). A page's search without onError stays
    // waiting for a restart(); after quit() nothing waits.
    stopForGood(reason) {
        const held = [this.current, this.pending].filter((s) => s && !s.cancelled)
        this.current = null
        if (this.quitting) this.pending = null
        this.setState("stopped", reason)
        for (const search of held) search.onError?.(new Error(reason), search)
    }

    onDeath(reason) {
        this.generation++ // ignore anything the dead worker still says
        const old = this.engine
        this.engine = null
        this.ready = false
        if (old) {
            try { old.terminate() } catch { /* already gone */ }
        }
        const lost = this.current && !this.current.cancelled ? this.current : null
        this.current = null
        let dropped = null
        if (lost) {
            lost.failures = (lost.failures || 0) + 1
            if (lost.failures >= MAX_SEARCH_FAILURES) dropped = lost
            // A search that was running is started again on the new engine.
            else if (!this.pending) this.pending = lost
        }
        this.crashes++
        this.newGame = true
        const stopped = !!this.quitting || this.crashes > this.maxRestarts
        if (stopped) this.stopForGood(reason)
        else this.setState("crashed", reason)
        if (dropped) {
            this.hooks.onDropped(dropped, reason)
            dropped.onError?.(new Error(reason), dropped)
        }
        if (stopped) {
            if (this.quitting) this.quitting.resolve(null)
            return
        }
        // A worker that keeps dying is restarted after a growing pause.
        const delay = Math.min(5000, 200 * this.crashes)
        setTimeout(() => this.start(), delay)
    }

    onLine(line) {
        this.hooks.onLine(line)
        if (this.handshake === "uci") {
            const option = parseOption(line)
            if (option) this.listed[option.name] = option
            if (line.trim() === "uciok") {
                this.handshake = "readyok"
                this.engineOptions = this.listed
                this.hooks.onOptions(this.engineOptions)
                // The hook may have ended the engine (quit()).
                if (!this.quitting) this.send("isready")
            }
            return
        }
        if (this.handshake === "readyok") {
            if (line.trim() === "readyok") {
                this.handshake = null
                this.ready = true
                this.setState("ready")
                this.next()
            }
            return
        }
        const best = parseBestmove(line)
        if (best !== null) {
            const search = this.current
            this.current = null
            this.stopSent = false
            // Only a finished search shows that this engine works.
            this.crashes = 0
            const ponder = / ponder (\S+)/.exec(line)
            if (search && !search.cancelled && search.onBest) search.onBest(best, search, ponder ? ponder[1] : undefined)
            if (!this.current) this.next()
            return
        }
        if (line.startsWith("info")) {
            const info = parseInfo(line)
            const search = this.current
            if (info && search && !search.cancelled && search.onInfo) search.onInfo(info, search)
        }
    }

    // Starts a search: {startFen, moves: [uci], fen (searched position),
    // go: "go ...", options: {name: value} for this search only, onInfo,
    // onBest(bestmove, search, ponder), onError(error, search) when it will
    // never end with a best move (the engine stopped for good, or the
    // search killed it twice), check(engineOptions): called with the
    // options the engine listed just before the search is sent; an Error it
    // throws goes to onError and nothing of the search is sent}. A running
    // search is stopped first and its answer dropped; only the newest
    // request is kept waiting.
    search(request) {
        this.pending = request
        this.interrupt()
        if (!this.current) this.next()
        return request
    }

    // Stops the running search; its bestmove still reaches its onBest unless
    // it was cancelled. A search waiting for the engine (the user pressed
    // Stop while the page was switching to a new position) is stopped as
    // soon as it starts, so that it too ends with a best move.
    stop() {
        if (this.pending) this.pending.stopAtStart = true
        this.stopCurrent()
    }

    stopCurrent() {
        if (this.current && !this.stopSent) {
            this.stopSent = true
            this.send("stop")
        }
    }

    // Drops the running and waiting searches (their answers are ignored).
    cancel() {
        this.pending = null
        this.interrupt()
    }

    interrupt() {
        if (this.current) {
            this.current.cancelled = true
            this.stopCurrent()
        }
    }

    // An option for every later search; sent before the next one, and again
    // to an engine started after a death.
    setOption(name, value) {
        this.options[name] = String(value)
        if (this.ready && !this.current) this.next()
    }

    // Marks the start of a new game: ucinewgame goes before the next search.
    newGameNext() {
        this.newGame = true
    }

    isSearching() {
        return !!this.current
    }

    sendOptions(extra = {}) {
        for (const [name, value] of Object.entries({ ...this.options, ...extra })) {
            if (this.sent[name] === String(value)) continue
            this.sent[name] = String(value)
            this.send(`setoption name ${name} value ${value}`)
        }
    }

    next() {
        if (!this.ready || this.current) return
        const request = this.pending
        this.pending = null
        if (request && request.check) {
            try {
                request.check(this.engineOptions)
            } catch (error) {
                request.onError?.(error, request)
                // Its onError may have asked for another search already.
                this.next()
                return
            }
        }
        this.sendOptions(request ? request.options : {})
        if (!request) {
            if (this.state !== "ready") this.setState("ready")
            return
        }
        if (this.newGame) {
            this.newGame = false
            this.send("ucinewgame")
        }
        this.current = request
        this.stopSent = false
        const start = request.startFen ? `fen ${request.startFen}` : "startpos"
        const moves = request.moves && request.moves.length ? ` moves ${request.moves.join(" ")}` : ""
        this.send(`position ${start}${moves}`)
        this.send(request.go)
        this.setState("thinking")
        if (request.stopAtStart) this.stopCurrent()
    }
}
