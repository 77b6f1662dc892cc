// The page's sounds: a move, a capture, a check, the end of a game and a
// low clock, each a few notes of an oscillator (Web Audio; no sound files).
// Browsers let a page make sound only after the user has acted on it, so
// none is made before the first key or pointer press; none either while
// the page says so (a review running). The switch's element counts what
// was played and what was held back (`data-played`, `data-held`), and
// the name of the last sound played (`data-last`).

// [frequency in Hz, start, length] in seconds, and the wave of each sound.
const TUNES = {
    move: { wave: "sine", notes: [[520, 0, 0.07]] },
    capture: { wave: "triangle", notes: [[392, 0, 0.06], [262, 0.06, 0.09]] },
    check: { wave: "square", notes: [[880, 0, 0.08], [880, 0.12, 0.08]] },
    end: { wave: "sine", notes: [[523, 0, 0.12], [392, 0.13, 0.12], [262, 0.26, 0.3]] },
    low: { wave: "sine", notes: [[1320, 0, 0.05], [1320, 0.1, 0.05]] },
}
const VOLUME = 0.12

// `enabled()`: the switch is on; `quiet()`: the page holds sounds back now;
// `counter`: the element that carries the counts.
export function createSounds({ enabled, quiet, counter }) {
    const sounds = { played: 0, held: 0, context: null, heard: false }
    const count = () => {
        counter.dataset.played = String(sounds.played)
        counter.dataset.held = String(sounds.held)
    }
    count()
    const gesture = (e) => {
        if (!e.isTrusted) return
        sounds.heard = true
        const Context = window.AudioContext || window.webkitAudioContext
        if (!sounds.context && Context) sounds.context = new Context()
        if (sounds.context && sounds.context.state === "suspended") sounds.context.resume()
    }
    document.addEventListener("pointerdown", gesture, true)
    document.addEventListener("keydown", gesture, true)

    sounds.play = (name) => {
        if (!enabled()) return
        if (!sounds.heard || quiet() || !sounds.context) {
            sounds.held++
            count()
            return
        }
        const ctx = sounds.context
        const { wave, notes } = TUNES[name]
        const at = ctx.currentTime + 0.01
        for (const [frequency, start, length] of notes) {
            const osc = new OscillatorNode(ctx, { type: wave, frequency })
            const gain = new GainNode(ctx, { gain: 0 })
            // A short rise and fall, so that no note clicks.
            gain.gain.setValueAtTime(0, at + start)
            gain.gain.linearRampToValueAtTime(VOLUME, at + start + 0.01)
            gain.gain.exponentialRampToValueAtTime(0.001, at + start + length)
            osc.connect(gain).connect(ctx.destination)
            osc.start(at + start)
            osc.stop(at + start + length + 0.02)
        }
        sounds.played++
        counter.dataset.last = name
        count()
    }
    return sounds
}

// The sound of a move just played: the end of the game over a check, a
// check over a capture.
export function moveSound(move, ended) {
    if (ended) return "end"
    if (/[+#]/.test(move.san)) return "check"
    return move.san.includes("x") ? "capture" : "move"
}
