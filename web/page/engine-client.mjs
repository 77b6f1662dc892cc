// Drives the engine worker over UCI for the page: start-up handshake, one
// search at a time, stop-and-wait before the next position, options sent
// between searches, and a bounded restart when the worker dies.
import { startEngine } from "./engine-host.mjs"
import { parseBestmove, parseInfo } from "./uci.mjs"

// Deaths in a row, with no search completed between them, after which the
// engine is left stopped instead of started again.
export const MAX_RESTARTS = 3
// A search that was running when the worker died twice is not sent again.
const MAX_SEARCH_FAILURES = 2

// The engine needs memory shared between the page and its worker, which a
// browser gives only to a cross-origin isolated page.
export function canShareMemory() {
    return typeof SharedArrayBuffer === "function" && globalThis.crossOriginIsolated !== false
}

export class EngineClient {
    // onState(state, detail): "loading" | "ready" | "thinking" | "crashed" | "stopped"
    // onDropped(request, reason): a search given up after repeated deaths
    // onSend(line) / onLine(line): every line to and from the engine
    constructor({ options = {}, version, onState = () => {}, onLine = () => {}, onSend = () => {}, onDropped = () => {}, onLog = () => {} } = {}) {
        this.options = {} // name -> value wanted for every search
        for (const [name, value] of Object.entries(options)) this.options[name] = String(value)
        this.version = version
        this.hooks = { onState, onLine, onSend, onDropped, onLog }
        this.engine = null
        this.state = "loading"
        this.current = null // the search running in the engine
        this.pending = null // the search to start once the engine is idle
        this.stopSent = false
        this.sent = {} // name -> value the running engine was given
        this.newGame = true
        this.generation = 0
        this.crashes = 0
    }

    start() {
        const generation = ++this.generation
        this.setState("loading")
        this.ready = false
        this.current = null
        this.stopSent = false
        this.sent = {}
        this.handshake = "uci"
        if (!canShareMemory()) {
            // Nothing a restart could mend: the page is not isolated.
            this.setState("stopped", "this page is not cross-origin isolated, so it has no shared memory")
            return
        }
        let engine
        try {
            engine = startEngine({
                version: this.version,
                onLine: (line) => generation === this.generation && this.onLine(line),
                onExit: (status) => generation === this.generation && this.onDeath(`the engine exited (status ${status})`),
                onError: (message) => generation === this.generation && this.onDeath(message || "the worker failed"),
                onLog: (message) => this.hooks.onLog(message),
            })
        } catch (e) {
            this.onDeath(e.message)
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

    send(line) {
        if (!this.engine) return
        this.hooks.onSend(line)
        this.engine.send(line)
    }

    setState(state, detail) {
        this.state = state
        this.hooks.onState(state, detail)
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
        const stopped = this.crashes > MAX_RESTARTS
        this.setState(stopped ? "stopped" : "crashed", reason)
        if (dropped) this.hooks.onDropped(dropped, reason)
        if (stopped) return
        // A worker that keeps dying is restarted after a growing pause.
        const delay = Math.min(5000, 200 * this.crashes)
        setTimeout(() => this.start(), delay)
    }

    onLine(line) {
        this.hooks.onLine(line)
        if (this.handshake === "uci") {
            if (line.trim() === "uciok") {
                this.handshake = "readyok"
                this.send("isready")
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
            if (search && !search.cancelled && search.onBest) search.onBest(best, search)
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
    // onBest}. A running search is stopped first and its answer dropped;
    // only the newest request is kept waiting.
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
