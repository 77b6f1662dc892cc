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
// says nothing about the position. Both sides' scores count. When one
// player is the stronger (the clock manager against the engine's own
// rule, say), its results run ahead of its scores and the other's behind
// them, which would read as a steeper curve: the fit takes that out with
// a second constant, an offset in the exponent for the player that moves
// (+b for the log's "ours", -b for its opponent), and reports k with it.
import fs from "node:fs"
import { WIN_PERCENT_K as REVIEW_K } from "../web/chess/review.mjs"

const logs = process.argv.slice(2)
if (logs.length === 0) {
    console.error("usage: node bench/winpct-fit.mjs LOG.jsonl [LOG.jsonl ...]")
    process.exit(2)
}

// [cp, points, player] (player +1 for "ours", -1 for the opponent) of every scored move of the games that ended on the board.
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
                const moverOurs = (game.white === "ours") === moverWhite
                out.push([Number(m[1]), moverWhite ? whitePoints : 1 - whitePoints, moverOurs ? 1 : -1])
            })
        }
    }
    return { out, games, skipped }
}

const predict = (k, cp, offset = 0) => 1 / (1 + Math.exp(-(k * cp + offset)))

function logLikelihood(k, b, data) {
    let sum = 0
    for (const [cp, y, player] of data) {
        const p = Math.min(1 - 1e-12, Math.max(1e-12, predict(k, cp, b * player)))
        sum += y * Math.log(p) + (1 - y) * Math.log(1 - p)
    }
    return sum
}

// The peak of a concave function on [lo, hi], by golden-section search.
function argmax(f, lo, hi, tolerance) {
    const g = (Math.sqrt(5) - 1) / 2
    let a = hi - g * (hi - lo)
    let b = lo + g * (hi - lo)
    while (hi - lo > tolerance) {
        if (f(a) > f(b)) hi = b
        else lo = a
        a = hi - g * (hi - lo)
        b = lo + g * (hi - lo)
    }
    return (lo + hi) / 2
}

// The log-likelihood is concave in (k, b): the best b for each k, and the
// best k over those.
const bestOffset = (k, data) => argmax((b) => logLikelihood(k, b, data), -3, 3, 1e-5)
const profile = (k, data) => logLikelihood(k, bestOffset(k, data), data)
const fitK = (data, withOffset) =>
    argmax((k) => (withOffset ? profile(k, data) : logLikelihood(k, 0, data)), 1e-5, 0.05, 1e-8)

// The standard error of k from the curvature of the (profile) log-likelihood
// (moves of one game are not independent, so this is a lower bound).
function standardError(k, f) {
    const h = k * 1e-3
    const second = (f(k + h) - 2 * f(k) + f(k - h)) / (h * h)
    return Math.sqrt(-1 / second)
}

const { out: data, games, skipped } = samples(logs)
if (data.length === 0) {
    console.error("no scored moves in these logs")
    process.exit(1)
}
const plainK = fitK(data, false)
const k = fitK(data, true)
const b = bestOffset(k, data)
console.log(`${games} games (${skipped} left out), ${data.length} scored moves`)
console.log(`review's k = ${REVIEW_K}`)
console.log(`fitted k = ${plainK.toFixed(6)} (± ${standardError(plainK, (x) => logLikelihood(x, 0, data)).toFixed(6)} at least) without a player term`)
console.log(`fitted k = ${k.toFixed(6)} (± ${standardError(k, (x) => profile(x, data)).toFixed(6)} at least) with the player term b = ${b.toFixed(3)}` +
    ` (at a score of 0, the log's "ours" makes ${(100 * predict(0, 0, b)).toFixed(1)} % of the points)`)
console.log(`log-likelihood per move: fitted ${(logLikelihood(k, b, data) / data.length).toFixed(4)}, review's ${(logLikelihood(REVIEW_K, 0, data) / data.length).toFixed(4)}`)

const bands = [-100000, -600, -400, -250, -150, -75, -25, 25, 75, 150, 250, 400, 600, 100000]
console.log("\nscore band        moves   observed  review's curve  fitted curve (with the player term)")
for (let i = 0; i + 1 < bands.length; i++) {
    const inBand = data.filter(([cp]) => cp >= bands[i] && cp < bands[i + 1])
    if (inBand.length === 0) continue
    const mean = (f) => inBand.reduce((s, d) => s + f(d), 0) / inBand.length
    const label = `${bands[i] <= -100000 ? "" : bands[i]} .. ${bands[i + 1] >= 100000 ? "" : bands[i + 1]}`
    console.log(`${label.padEnd(16)} ${String(inBand.length).padStart(6)}   ${(100 * mean(([, y]) => y)).toFixed(1).padStart(6)}%` +
        `   ${(100 * mean(([cp]) => predict(REVIEW_K, cp))).toFixed(1).padStart(10)}%` +
        `   ${(100 * mean(([cp, , player]) => predict(k, cp, b * player))).toFixed(1).padStart(10)}%`)
}
