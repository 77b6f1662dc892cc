// The two clocks of a clock game, in milliseconds. The clock of the side to
// move runs from the first move on; each move adds the increment to the
// mover's clock. history[ply] is what both clocks showed at that ply, so
// that a take-back or a branch sets them back with the game.
export class Clocks {
    constructor() {
        this.reset(null)
    }

    // tc: {kind: "clock", base, inc} or anything else for no clocks.
    reset(tc) {
        this.w = this.b = tc && tc.kind === "clock" ? tc.base : 0
        this.running = false
        this.history = [{ w: this.w, b: this.b }]
        this.turnStart = Date.now()
    }

    remaining(side, sideToMove) {
        let t = this[side]
        if (this.running && sideToMove === side) t -= Date.now() - this.turnStart
        return t
    }

    // After a move added at the end of the game, which now has `length` plies.
    afterMove(mover, tc, length) {
        if (tc.kind !== "clock") return
        const now = Date.now()
        if (this.running) this[mover] -= now - this.turnStart
        this[mover] += tc.inc
        this.running = true
        this.turnStart = now
        this.history[length] = { w: this.w, b: this.b }
    }

    // Back to what the clocks showed at `ply` (a take-back, or a move played
    // from an earlier position).
    backTo(ply) {
        const snap = this.history[ply]
        if (snap) Object.assign(this, { w: snap.w, b: snap.b })
        this.history.length = ply + 1
        this.turnStart = Date.now()
        if (ply === 0) this.running = false
    }

    // Stops the running clock where it stands.
    pause(sideToMove) {
        if (!this.running) return
        this[sideToMove] = this.remaining(sideToMove, sideToMove)
        this.running = false
    }

    resume() {
        this.running = true
        this.turnStart = Date.now()
    }

    // The clocks as they stand now, for storage. A reload or a closed
    // browser does not count against the player: the clock of the side to
    // move goes on from this figure when the page comes back.
    toRecord(sideToMove) {
        return {
            w: Math.max(0, this.remaining("w", sideToMove)), b: Math.max(0, this.remaining("b", sideToMove)),
            running: this.running, history: this.history.map((h) => ({ w: h.w, b: h.b })),
        }
    }
}

const isTime = (v) => typeof v === "number" && Number.isFinite(v) && v >= 0

// The clocks of a stored record, for a game of `length` plies; throws with a
// message on a record of the wrong shape.
export function clocksFromRecord(r, length) {
    const clocks = new Clocks()
    if (r === undefined || r === null) return clocks
    const ok = typeof r === "object" && isTime(r.w) && isTime(r.b) && typeof r.running === "boolean"
        && Array.isArray(r.history) && r.history.length >= 1 && r.history.length <= length + 1
        && r.history.every((h) => h && isTime(h.w) && isTime(h.b))
    if (!ok) throw new Error("the stored clocks are not clocks")
    Object.assign(clocks, { w: r.w, b: r.b, running: r.running, history: r.history.map((h) => ({ w: h.w, b: h.b })) })
    clocks.turnStart = Date.now()
    return clocks
}

// 1:05:09, 4:59, and tenths under ten seconds (0:09.9), cut down as a
// clock shows them: never more time than is left.
export function formatClock(ms) {
    const t = Math.max(0, ms)
    if (t < 10000) {
        const tenths = Math.floor(t / 100)
        return `0:0${Math.floor(tenths / 10)}.${tenths % 10}`
    }
    const total = Math.floor(t / 1000)
    const h = Math.floor(total / 3600)
    const m = Math.floor((total % 3600) / 60)
    const sec = String(total % 60).padStart(2, "0")
    return h ? `${h}:${String(m).padStart(2, "0")}:${sec}` : `${m}:${sec}`
}
