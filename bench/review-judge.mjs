// The review's marks against an outside judge. Every position of the games
// of a match log (tests/e2e/match.mjs) is scored by our engine at a review
// strength ("go nodes N", as the page's review asks) and by Debian's
// stockfish at a greater depth ("go depth D"); each engine's scores are
// then judged by the review's own rules (web/chess/review.mjs: Win%, the
// mark thresholds, decided positions). Only the moves the players chose
// are judged, not the match's opening moves.
//
//   node bench/review-judge.mjs LOG.jsonl [--games N] [--nodes N] [--depth D]
//        [--ours PATH] [--judge PATH] [--judge-threads N] [--cache FILE] [--win-k K]
//
// Defaults: every game of the log, 1000000 nodes (the page's Normal),
// depth 18, build/engine, /usr/games/stockfish on 1 thread, cache /tmp/review-judge.json
// (the scores by engine and position, so that a run stopped half-way goes
// on where it was). --win-k judges with another constant in the Win% curve
// than the review's (to try one out on the scores already in the cache).
//
// The two engines' centipawns are not on one scale. The report gives the
// agreement twice: with the review's curve applied to both as they are,
// and with the judge's centipawns first multiplied by the slope of ours
// against its (least squares through zero, over the positions both score
// within 4 pawns), so that both curves give the same Win% to the same
// position on average.
import fs from "node:fs"
import path from "node:path"
import { fileURLToPath } from "node:url"
import { Chess } from "../tests/e2e/node_modules/chess.js/dist/esm/chess.js"
import { lastScore } from "../tests/e2e/match.mjs"
import { Engine, playText } from "../tests/e2e/uci-engine.mjs"
import { judgeMove, WIN_PERCENT_K } from "../web/chess/review.mjs"

// The Win% constant lichess publishes, for comparison with the review's own.
const PUBLISHED_K = 0.00368208

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..")

function parseArgs(argv) {
    const cfg = { log: null, games: Infinity, nodes: 1000000, depth: 18, ours: path.join(repo, "build", "engine"),
        judge: "/usr/games/stockfish", judgeThreads: 1, cache: "/tmp/review-judge.json", winK: WIN_PERCENT_K }
    for (let i = 0; i < argv.length; i++) {
        const a = argv[i]
        const value = () => argv[++i]
        if (a === "--games") cfg.games = Number(value())
        else if (a === "--nodes") cfg.nodes = Number(value())
        else if (a === "--depth") cfg.depth = Number(value())
        else if (a === "--ours") cfg.ours = value()
        else if (a === "--judge") cfg.judge = value()
        else if (a === "--judge-threads") cfg.judgeThreads = Number(value())
        else if (a === "--cache") cfg.cache = value()
        else if (a === "--win-k") cfg.winK = Number(value())
        else if (!a.startsWith("--") && !cfg.log) cfg.log = a
        else throw new Error(`unknown argument ${a}`)
    }
    if (!cfg.log) throw new Error("usage: node bench/review-judge.mjs LOG.jsonl [--games N] [--nodes N] [--depth D]")
    return cfg
}

// Each game of the log as {label, fens, movers, judged}: the FEN of every
// position from the start to the end, the side that made each move, and
// from which move on the players chose (after the opening). A final
// position with no move to search has its score already: mated, or 0.
function readGames(cfg) {
    const games = []
    for (const line of fs.readFileSync(cfg.log, "utf8").split("\n")) {
        if (!line.trim() || games.length >= cfg.games) continue
        const record = JSON.parse(line)
        const chess = new Chess()
        const fens = [chess.fen()]
        const movers = []
        for (const text of record.moves) {
            movers.push(chess.turn())
            if (!playText(chess, text)) throw new Error(`game ${record.game}: bad move ${text}`)
            fens.push(chess.fen())
        }
        const final = chess.isCheckmate() ? { mate: 0, mated: chess.turn() }
            : chess.isStalemate() || chess.isInsufficientMaterial() ? { cp: 0 } : null
        const judged = record.opening.split(/\s+/).filter(Boolean).length
        games.push({ label: `${record.white}-${record.black} game ${record.game}`, fens, movers, judged, final })
    }
    return games
}

// The score of the last first line before bestmove, from White's side.
async function scoreOf(engine, fen, go) {
    const pvLines = []
    engine.send(`position fen ${fen}`)
    engine.send(go)
    await engine.waitFor((l) => l.startsWith("bestmove"), 600000, "bestmove", (l) => {
        if (l.startsWith("info") && l.includes(" pv ")) pvLines.push(l)
    })
    const last = lastScore(pvLines)
    if (!last) throw new Error(`no score for ${fen}`)
    const [kind, value] = last.split(" ")
    const sign = fen.split(" ")[1] === "w" ? 1 : -1
    return kind === "cp" ? { cp: sign * Number(value) } : { mate: sign * Number(value) }
}

// Scores every position of the games with one engine, keeping each result
// in the cache as it comes. Runs both engines side by side, one process each.
async function scoreAll(games, who, binary, options, go, cache, cfg) {
    const key = `${who}|${go}`
    cache[key] ??= {}
    const known = cache[key]
    const engine = await Engine.start(binary, who, options)
    let done = 0
    try {
        for (const game of games) {
            engine.send("ucinewgame")
            await engine.sync()
            for (let i = 0; i < game.fens.length; i++) {
                const fen = game.fens[i]
                if (i === game.fens.length - 1 && game.final) continue
                if (!known[fen]) {
                    known[fen] = await scoreOf(engine, fen, go)
                    if (++done % 25 === 0) {
                        fs.writeFileSync(cfg.cache, JSON.stringify(cache))
                        console.error(`${who}: ${done} positions searched`)
                    }
                }
            }
        }
    } finally {
        await engine.quit()
        fs.writeFileSync(cfg.cache, JSON.stringify(cache))
    }
    return known
}

const scoresOf = (game, known) => game.fens.map((fen, i) =>
    (i === game.fens.length - 1 && game.final) ? game.final : known[fen])

// Least-squares slope through zero of ours against the judge's centipawns.
function slope(games, ours, theirs) {
    let xy = 0
    let xx = 0
    for (const game of games) {
        const a = scoresOf(game, ours)
        const b = scoresOf(game, theirs)
        for (let i = 0; i < a.length; i++) {
            if (!Number.isFinite(a[i].cp) || !Number.isFinite(b[i].cp)) continue
            if (Math.abs(a[i].cp) > 400 || Math.abs(b[i].cp) > 400) continue
            xy += a[i].cp * b[i].cp
            xx += b[i].cp * b[i].cp
        }
    }
    return xy / xx
}

const scaled = (score, factor) => (Number.isFinite(score.cp) ? { cp: score.cp * factor } : score)

// The judged moves' marks, "label ply" -> mark, for one engine's scores.
function marksOf(games, known, factor) {
    const marks = new Map()
    for (const game of games) {
        const scores = scoresOf(game, known).map((s) => scaled(s, factor))
        for (let i = game.judged; i < game.movers.length; i++) {
            marks.set(`${game.label} ply ${i + 1}`, judgeMove(scores[i], scores[i + 1], game.movers[i]))
        }
    }
    return marks
}

const percent = (part, whole) => (whole ? `${(100 * part / whole).toFixed(0)}% (${part} of ${whole})` : "n/a")

function report(title, ourMarks, theirMarks) {
    const keys = [...ourMarks.keys()]
    const is = (marks, k, ...which) => which.includes(marks.get(k))
    const ourBlunders = keys.filter((k) => is(ourMarks, k, "blunder"))
    const theirBlunders = keys.filter((k) => is(theirMarks, k, "blunder"))
    const count = (marks, mark) => keys.filter((k) => marks.get(k) === mark).length
    console.log(`\n${title}`)
    console.log(`  marks (?! ? ??): ours ${count(ourMarks, "inaccuracy")} ${count(ourMarks, "mistake")} ${count(ourMarks, "blunder")},` +
        ` judge ${count(theirMarks, "inaccuracy")} ${count(theirMarks, "mistake")} ${count(theirMarks, "blunder")}, of ${keys.length} moves`)
    console.log(`  judge's blunders we mark as blunders: ${percent(theirBlunders.filter((k) => is(ourMarks, k, "blunder")).length, theirBlunders.length)},` +
        ` at least as mistakes: ${percent(theirBlunders.filter((k) => is(ourMarks, k, "blunder", "mistake")).length, theirBlunders.length)}`)
    console.log(`  our blunders the judge confirms as blunders: ${percent(ourBlunders.filter((k) => is(theirMarks, k, "blunder")).length, ourBlunders.length)},` +
        ` at least as mistakes: ${percent(ourBlunders.filter((k) => is(theirMarks, k, "blunder", "mistake")).length, ourBlunders.length)}`)
    const missed = theirBlunders.filter((k) => !is(ourMarks, k, "blunder", "mistake"))
    const unconfirmed = ourBlunders.filter((k) => !is(theirMarks, k, "blunder", "mistake"))
    if (missed.length) console.log(`  judge's blunders we mark less than a mistake: ${missed.join(", ")}`)
    if (unconfirmed.length) console.log(`  our blunders the judge marks less than a mistake: ${unconfirmed.join(", ")}`)
}

const cfg = parseArgs(process.argv.slice(2))
const games = readGames(cfg)
const cache = fs.existsSync(cfg.cache) ? JSON.parse(fs.readFileSync(cfg.cache, "utf8")) : {}
const oursGo = `go nodes ${cfg.nodes}`
const judgeGo = `go depth ${cfg.depth}`
const [ours, theirs] = await Promise.all([
    scoreAll(games, "ours", cfg.ours, [], oursGo, cache, cfg),
    scoreAll(games, "judge", cfg.judge, [["Threads", String(cfg.judgeThreads)], ["Hash", "64"]], judgeGo, cache, cfg),
])
const factor = slope(games, ours, theirs)
const positions = games.reduce((s, g) => s + g.fens.length, 0)
console.log(`${games.length} games, ${positions} positions; ours at "${oursGo}", the judge at "${judgeGo}"`)
console.log(`slope of our centipawns against the judge's: ${factor.toFixed(3)}`)
console.log(`the published constant ${PUBLISHED_K}, fitted to another engine's centipawns, carried to ours by the slope: ${(PUBLISHED_K / factor).toFixed(5)}`)
// The curve with constant K on centipawns cp is the review's on cp * K / WIN_PERCENT_K.
const curve = cfg.winK / WIN_PERCENT_K
if (cfg.winK !== WIN_PERCENT_K) console.log(`judged with the constant ${cfg.winK} in place of the review's ${WIN_PERCENT_K}`)
const ourMarks = marksOf(games, ours, curve)
report("The review's curve on both scales as they are:", ourMarks, marksOf(games, theirs, curve))
report(`The judge's centipawns times ${factor.toFixed(3)}:`, ourMarks, marksOf(games, theirs, factor * curve))
