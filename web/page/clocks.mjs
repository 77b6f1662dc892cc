// The two clocks of a clock game, in milliseconds. The clock of the side to
// move runs from the first move on; each move adds the increment to the
// mover's clock. Time once spent stays spent: a take-back undoes moves, not
// seconds, so nothing here ever sets a clock back to an earlier figure.
export class Clocks {
    constructor() {
        this.reset(null)
    }

    // tc: {kind: "clock", base, inc} or anything else for no clocks.
    reset(tc) {
        this.w = this.b = tc && tc.kind === "clock" ? tc.base : 0
        this.running = false
        this.turnStart = Date.now()
    }

    // The time the running clock has used since it started. A clock may be
    // set to start a moment from now (a pause between two engines' moves):
    // until then it has used nothing.
    used() {
        return Math.max(0, Date.now() - this.turnStart)
    }

    remaining(side, sideToMove) {
        let t = this[side]
        if (this.running && sideToMove === side) t -= this.used()
        return t
    }

    // After a move added at the end of the game. `startIn`: the next clock
    // starts that many ms from now rather than at once.
    afterMove(mover, tc, { startIn = 0 } = {}) {
        if (tc.kind !== "clock") return
        if (this.running) this[mover] -= this.used()
        this[mover] += tc.inc
        this.running = true
        this.turnStart = Date.now() + startIn
    }

    // A take-back while `thinking` was to move: the time it used is charged
    // to it, and the clock of the side to move then runs on from what it
    // shows. Back at the start position the clocks stop, as before the
    // first move.
    takeBack(thinking, atStart) {
        this.pause(thinking)
        if (!atStart) this.resume()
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

    // Time that passed while the page was closed, charged to `side`.
    charge(side, ms) {
        if (ms > 0) this[side] = Math.max(0, this[side] - ms)
    }

    // The clocks as they stand now, for storage, with the moment they were
    // read (`at`), so that the page can tell on its return how long it was
    // away.
    toRecord(sideToMove) {
        return {
            w: Math.max(0, this.remaining("w", sideToMove)), b: Math.max(0, this.remaining("b", sideToMove)),
            running: this.running, at: Date.now(),
        }
    }
}

const isTime = (v) => typeof v === "number" && Number.isFinite(v) && v >= 0

// The clocks of a stored record, with `away`: the ms since the record was
// written (0 when it does not say); throws with a message on a record of
// the wrong shape. Records of earlier versions of the page carry a history
// of past figures, which is not used any more.
export function clocksFromRecord(r) {
    const clocks = new Clocks()
    clocks.away = 0
    if (r === undefined || r === null) return clocks
    const ok = typeof r === "object" && isTime(r.w) && isTime(r.b) && typeof r.running === "boolean"
        && (r.at === undefined || isTime(r.at))
    if (!ok) throw new Error("the stored clocks are not clocks")
    const now = Date.now()
    Object.assign(clocks, { w: r.w, b: r.b, running: r.running, turnStart: now })
    if (r.at !== undefined) clocks.away = Math.max(0, now - r.at)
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
