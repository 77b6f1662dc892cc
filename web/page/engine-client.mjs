// Drives the engine worker over UCI for the page: start-up handshake, one
// search at a time, stop-and-wait before the next position, Hash changes
// between searches, and a restart when the worker dies.
import { startEngine } from "./engine-host.mjs"
import { parseBestmove, parseInfo } from "./uci.mjs"

export class EngineClient {
    // onState(state, detail): "loading" | "ready" | "thinking" | "crashed"
    constructor({ hash = 32, onState = () => {}, onLine = () => {} } = {}) {
        this.hash = hash
        this.onState = onState
        this.onLineHook = onLine
        this.engine = null
        this.state = "loading"
        this.current = null // the search running in the engine
        this.pending = null // the search to start once the engine is idle
        this.stopSent = false
        this.hashDirty = false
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
        this.handshake = "uci"
        let engine
        try {
            engine = startEngine({
                onLine: (line) => generation === this.generation && this.onLine(line),
                onExit: (status) => generation === this.generation && this.onDeath(`the engine exited (status ${status})`),
                onError: (message) => generation === this.generation && this.onDeath(message || "the worker failed"),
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

    send(line) {
        if (this.engine) this.engine.send(line)
    }

    setState(state, detail) {
        this.state = state
        this.onState(state, detail)
    }

    onDeath(reason) {
        this.generation++ // ignore anything the dead worker still says
        const old = this.engine
        this.engine = null
        if (old) {
            try { old.terminate() } catch { /* already gone */ }
        }
        const lost = this.current && !this.current.cancelled ? this.current : null
        this.current = null
        // A search that was running is started again on the new engine.
        if (lost && !this.pending) this.pending = lost
        this.crashes++
        this.newGame = true
        this.setState("crashed", reason)
        // A worker that keeps dying is restarted after a growing pause.
        const delay = Math.min(5000, 200 * this.crashes)
        setTimeout(() => this.start(), delay)
    }

    onLine(line) {
        this.onLineHook(line)
        if (this.handshake === "uci") {
            if (line.trim() === "uciok") {
                this.handshake = "readyok"
                this.send(`setoption name Hash value ${this.hash}`)
                this.hashDirty = false
                this.send("isready")
            }
            return
        }
        if (this.handshake === "readyok") {
            if (line.trim() === "readyok") {
                this.handshake = null
                this.ready = true
                this.crashes = 0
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
    // go: "go ...", onInfo, onBest}. A running search is stopped first and
    // its answer dropped; only the newest request is kept waiting.
    search(request) {
        this.pending = request
        this.interrupt()
        if (!this.current) this.next()
        return request
    }

    // Stops the running search; its bestmove still reaches its onBest unless
    // it was cancelled.
    stop() {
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
            this.stop()
        }
    }

    setHash(mb) {
        this.hash = mb
        this.hashDirty = true
        if (this.ready && !this.current) this.next()
    }

    // Marks the start of a new game: ucinewgame goes before the next search.
    newGameNext() {
        this.newGame = true
    }

    isSearching() {
        return !!this.current
    }

    next() {
        if (!this.ready || this.current) return
        if (this.hashDirty) {
            this.hashDirty = false
            this.send(`setoption name Hash value ${this.hash}`)
        }
        const request = this.pending
        this.pending = null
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
    }
}
