// Reading the engine's UCI output: info and bestmove lines as records.
// No chess rules here, so that the engine's bridge can use it alone.

// Parses an "info ..." line. Returns null for lines without a score or pv
// (currmove reports, strings), else {depth, seldepth, score, nodes, nps, time, pv}
// where score is {cp: n} or {mate: n} from the side to move's point of view.
export function parseInfo(line) {
    const t = line.trim().split(/\s+/)
    if (t[0] !== "info" || t.includes("string")) return null
    const info = { pv: [] }
    for (let i = 1; i < t.length; i++) {
        switch (t[i]) {
            case "depth": case "seldepth": case "nodes": case "nps": case "time": case "hashfull": case "multipv":
                info[t[i]] = Number(t[++i])
                break
            case "score":
                if (t[i + 1] === "cp") info.score = { cp: Number(t[i + 2]) }
                else if (t[i + 1] === "mate") info.score = { mate: Number(t[i + 2]) }
                i += 2
                while (t[i + 1] === "lowerbound" || t[i + 1] === "upperbound") info.bound = t[++i]
                break
            case "pv":
                info.pv = t.slice(i + 1)
                i = t.length
                break
            case "currmove": case "currmovenumber":
                info.currmove = true
                i++
                break
            default:
                break
        }
    }
    if (!info.score && info.pv.length === 0) return null
    return info
}

// "bestmove e2e4 [ponder ...]" -> "e2e4" (or "0000"); null for other lines.
export function parseBestmove(line) {
    const t = line.trim().split(/\s+/)
    return t[0] === "bestmove" ? (t[1] || "0000") : null
}

// "option name Move Overhead type spin default 10 min 0 max 5000" ->
// {name, type: "spin", default: 10, min: 0, max: 5000}; a check option's
// default is true or false, a spin's numbers are numbers; null for other
// lines. A name may hold blanks: it runs up to " type ".
export function parseOption(line) {
    const m = /^option\s+name\s+(.+?)\s+type\s+(\S+)(.*)$/.exec(line.trim())
    if (!m) return null
    const option = { name: m[1], type: m[2] }
    const words = m[3].trim().split(/\s+/)
    for (let i = 0; i + 1 < words.length; i += 2) {
        const [key, value] = [words[i], words[i + 1]]
        if (key !== "default" && key !== "min" && key !== "max") continue
        if (option.type === "check") option[key] = value === "true"
        else if (option.type === "spin") option[key] = Number(value)
        else option[key] = value
    }
    return option
}
