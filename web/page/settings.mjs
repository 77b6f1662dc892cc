// The page's settings: one record, what the controls show and what the
// engine is told, kept across reloads (persist.mjs). Each setting offers a
// fixed list of values; the controls are filled from these lists.
import MEASURED_LEVELS from "./levels.json" with { type: "json" }

// The engine's strength levels (its UCI_Elo values, and "max" for no
// limit), with the rating its calibration measured for each: games against
// another engine's rated strength levels. They are ratings on that
// engine's scale, not a federation's or a site's. levels.json is their one
// record, which the documentation's table is checked against
// (tests/web/shared-rules.test.mjs).
export const LEVELS = MEASURED_LEVELS

export const TIME_CONTROLS = [
    ["mt:100", "0.1 s per move"], ["mt:500", "0.5 s per move"], ["mt:1000", "1 s per move"],
    ["mt:2000", "2 s per move"], ["mt:5000", "5 s per move"], ["mt:10000", "10 s per move"],
    ["clk:60+0", "1 min"], ["clk:180+2", "3 min + 2 s"], ["clk:300+3", "5 min + 3 s"], ["clk:900+10", "15 min + 10 s"],
]
export const HASH_SIZES = [16, 32, 64, 128, 256, 512, 1024]
export const MAX_LINES = 5

export const DEFAULT_SETTINGS = Object.freeze({
    mode: "play", // "play" | "analyse"
    colour: "w", // the user's side: "w", "b" or "none" (engine against engine)
    level: "1400", // a middle level: full strength beats most players every game
    timeControl: "mt:1000",
    hash: 32,
    multipv: 1,
    orientation: "white",
    hint: false,
    thinking: false, // in play, the engine's score, depth and line shown
    sounds: true, // the sounds of moves, of the end of a game and of a low clock
    reviewEngines: "auto", // engines a review runs at once: "auto" (by the cores) or "1".."8"
})

const CHOICES = {
    mode: ["play", "analyse"],
    colour: ["w", "b", "none"],
    timeControl: TIME_CONTROLS.map(([value]) => value),
    hash: HASH_SIZES,
    orientation: ["white", "black"],
    reviewEngines: ["auto", "1", "2", "3", "4", "5", "6", "7", "8"],
}

export function levelLabel(level) {
    const l = LEVELS.find((x) => x.value === level)
    return l ? `${l.label} (about ${l.rating})` : level
}

// The offered level nearest to a stored one: numbers below the lowest
// level give the lowest, at or above the full-strength rating "max".
function clampLevel(value) {
    if (value === "max") return "max"
    const n = Number(value)
    if (!Number.isFinite(n)) return null
    const limited = LEVELS.filter((l) => l.value !== "max")
    if (n >= Number(LEVELS.at(-1).rating)) return "max"
    let best = limited[0]
    for (const l of limited) if (Math.abs(Number(l.value) - n) < Math.abs(Number(best.value) - n)) best = l
    return best.value
}

// The settings of a stored record. Throws with a message on a field this
// page does not know or a value of the wrong type; a value of the right
// type that is not offered falls back to the default, and a level or line
// count out of range is clamped.
export function settingsFromRecord(raw) {
    if (!raw || typeof raw !== "object" || Array.isArray(raw)) throw new Error("the stored settings are not a record")
    const settings = { ...DEFAULT_SETTINGS }
    for (const [name, value] of Object.entries(raw)) {
        if (!(name in DEFAULT_SETTINGS)) throw new Error(`the stored settings have an unknown field (${name.slice(0, 20)})`)
        const expected = typeof DEFAULT_SETTINGS[name]
        const typeOk = name === "level" ? typeof value === "string" || typeof value === "number" : typeof value === expected
        if (!typeOk) throw new Error(`the stored setting ${name} has the wrong type`)
        if (name === "level") settings.level = clampLevel(value) ?? DEFAULT_SETTINGS.level
        else if (name === "multipv") settings.multipv = Number.isInteger(value) ? Math.max(1, Math.min(MAX_LINES, value)) : DEFAULT_SETTINGS.multipv
        else if (CHOICES[name]) settings[name] = CHOICES[name].includes(value) ? value : DEFAULT_SETTINGS[name]
        else settings[name] = value
    }
    return settings
}

// {kind: "movetime", ms} or {kind: "clock", base, inc} (milliseconds).
export function parseTimeControl(value) {
    const [kind, rest] = value.split(":")
    if (kind === "mt") return { kind: "movetime", ms: Number(rest) }
    const [base, inc] = rest.split("+").map(Number)
    return { kind: "clock", base: base * 1000, inc: inc * 1000 }
}

// The options the engine gets for a search that plays at the chosen level,
// and for one that should see as far as it can (analysis, hints).
export function levelOptions(level) {
    return level === "max"
        ? { UCI_LimitStrength: "false" }
        : { UCI_LimitStrength: "true", UCI_Elo: level }
}
export const FULL_STRENGTH = { UCI_LimitStrength: "false" }

// Fills the settings' selects from the lists above.
export function fillControls($) {
    const fill = (id, entries) => {
        const select = $(id)
        select.textContent = ""
        for (const [value, text] of entries) select.append(new Option(text, String(value)))
    }
    fill("level", LEVELS.map((l) => [l.value, `${l.label} · about ${l.rating}`]))
    fill("time-control", TIME_CONTROLS)
    fill("hash", HASH_SIZES.map((mb) => [mb, `${mb} MB`]))
    fill("multipv", Array.from({ length: MAX_LINES }, (_, i) => [i + 1, i === 0 ? "1 line" : `${i + 1} lines`]))
}

// Shows the settings in the controls. Set from the record at every start,
// so that a browser restoring form values on reload never shows a value
// the engine was not given.
export function showSettings($, s) {
    $("colour").value = s.colour
    $("level").value = s.level
    $("time-control").value = s.timeControl
    $("hash").value = String(s.hash)
    $("multipv").value = String(s.multipv)
    $("hint").checked = s.hint
    $("show-thinking").checked = s.thinking
    $("sound").checked = s.sounds
    $("review-engines").value = s.reviewEngines
}
