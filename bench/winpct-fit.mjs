// Does the review's Win% curve fit this engine's own scores? Reads match
// logs of tests/e2e/match.mjs (one JSON line a game, each move with its
// mover's score) and sets each score against the game's result from the
// mover's side: 1 for a win, 0.5 a draw, 0 a loss. Fits the constant k of
//   Win% = 100 / (1 + exp(-k * centipawns))
// (the review's curve, which is lichess's 50 + 50 * (2 / (1 + exp(-k cp)) - 1)
// written shorter) by maximum likelihood, and prints it beside the
// review's constant with a table of observed and predicted scores by score
// band.
//
//   node bench/winpct-fit.mjs LOG.jsonl [LOG.jsonl ...]
//
// Left out: the opening's moves (not searched), mate scores (a certain
// result either way), and games lost on time or by a fault, whose result
// says nothing about the position. Both sides' scores count, so that a
// stronger side's results above its scores and a weaker side's below
// them roughly cancel.
import fs from "node:fs"

const REVIEW_K = 0.00368208

const logs = process.argv.slice(2)
if (logs.length === 0) {
    console.error("usage: node bench/winpct-fit.mjs LOG.jsonl [LOG.jsonl ...]")
    process.exit(2)
}

// [cp, points] of every scored move of the games that ended on the board.
function samples(files) {
    const out = []
    let games = 0
    let skipped = 0
    for (const file of files) {
        for (const line of fs.readFileSync(file, "utf8").split("\n")) {
            if (!line.trim()) continue
            const game = JSON.parse(line)
            if (!Array.isArray(game.scores) || (game.events ?? []).length > 0 || /time|crash|hung|illegal/.test(game.reason)) {
                skipped++
                continue
            }
            games++
            const whitePoints = game.result === "1-0" ? 1 : game.result === "0-1" ? 0 : 0.5
            const firstWhite = game.opening.split(/\s+/).filter(Boolean).length % 2 === 0
            game.scores.forEach((score, i) => {
                const m = /^cp (-?\d+)$/.exec(score ?? "")
                if (!m) return
                const moverWhite = firstWhite === (i % 2 === 0)
                out.push([Number(m[1]), moverWhite ? whitePoints : 1 - whitePoints])
            })
        }
    }
    return { out, games, skipped }
}

const predict = (k, cp) => 1 / (1 + Math.exp(-k * cp))

function logLikelihood(k, data) {
    let sum = 0
    for (const [cp, y] of data) {
        const p = Math.min(1 - 1e-12, Math.max(1e-12, predict(k, cp)))
        sum += y * Math.log(p) + (1 - y) * Math.log(1 - p)
    }
    return sum
}

// The likelihood is concave in k: a golden-section search finds its peak.
function fitK(data) {
    let lo = 1e-5
    let hi = 0.05
    const g = (Math.sqrt(5) - 1) / 2
    let a = hi - g * (hi - lo)
    let b = lo + g * (hi - lo)
    while (hi - lo > 1e-8) {
        if (logLikelihood(a, data) > logLikelihood(b, data)) hi = b
        else lo = a
        a = hi - g * (hi - lo)
        b = lo + g * (hi - lo)
    }
    return (lo + hi) / 2
}

// The standard error of k from the curvature of the log-likelihood
// (moves of one game are not independent, so this is a lower bound).
function standardError(k, data) {
    const h = k * 1e-3
    const second = (logLikelihood(k + h, data) - 2 * logLikelihood(k, data) + logLikelihood(k - h, data)) / (h * h)
    return Math.sqrt(-1 / second)
}

const { out: data, games, skipped } = samples(logs)
if (data.length === 0) {
    console.error("no scored moves in these logs")
    process.exit(1)
}
const k = fitK(data)
console.log(`${games} games (${skipped} left out), ${data.length} scored moves`)
console.log(`fitted k = ${k.toFixed(6)} (± ${standardError(k, data).toFixed(6)} at least), review's k = ${REVIEW_K}`)
console.log(`log-likelihood per move: fitted ${(logLikelihood(k, data) / data.length).toFixed(4)}, review's ${(logLikelihood(REVIEW_K, data) / data.length).toFixed(4)}`)

const bands = [-100000, -600, -400, -250, -150, -75, -25, 25, 75, 150, 250, 400, 600, 100000]
console.log("\nscore band        moves   observed  review's curve  fitted curve")
for (let i = 0; i + 1 < bands.length; i++) {
    const inBand = data.filter(([cp]) => cp >= bands[i] && cp < bands[i + 1])
    if (inBand.length === 0) continue
    const mean = (f) => inBand.reduce((s, d) => s + f(d), 0) / inBand.length
    const label = `${bands[i] <= -100000 ? "" : bands[i]} .. ${bands[i + 1] >= 100000 ? "" : bands[i + 1]}`
    console.log(`${label.padEnd(16)} ${String(inBand.length).padStart(6)}   ${(100 * mean(([, y]) => y)).toFixed(1).padStart(6)}%` +
        `   ${(100 * mean(([cp]) => predict(REVIEW_K, cp))).toFixed(1).padStart(10)}%` +
        `   ${(100 * mean(([cp]) => predict(k, cp))).toFixed(1).padStart(10)}%`)
}
