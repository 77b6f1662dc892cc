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
//        [--jobs N] [--judge-jobs N] [--searchmoves all|marked] [--sweep] [--clear-each]
//
// Defaults: every game of the log, 1000000 nodes (the page's Normal),
// depth 18, build/engine, /usr/games/stockfish on 1 thread, cache /tmp/review-judge.json
// (the scores by engine and position, so that a run stopped half-way goes
// on where it was). --win-k judges with another constant in the Win% curve
// than the review's (to try one out on the scores already in the cache).
// --jobs N runs N processes of our engine (default 1) and --judge-jobs N
// as many of the judge (default --jobs), each taking whole games.
// --clear-each sends our engine "ucinewgame" before every search, not only
// before each game (as the page's review does),
// and caches those scores apart.
//
// Two searches of one position (--searchmoves, or --sweep): a move is also
// judged by the score of its position's own search (the best move's) against
// the score of "go nodes N searchmoves <played>" from that same position (the
// played move's), both by our engine. With "all" every judged move gets its
// searchmoves search (but one that is the position's own best move, whose
// score is the position's); with "marked" (the cheaper form) only the moves
// today's rule marks at all (?! or worse). Those scores are cached too, by
// position, move and node count.
//
// --sweep (implies --searchmoves all unless told "marked") re-judges from the
// cache, with no search, over a grid of thresholds: for each method (today's
// rule, the two searches on every move, the two searches on the moves a first
// pass marks) and each threshold, the precision and recall of ?? (the move's
// loss at least the threshold) and of ? or ?? (the same with the mistake
// threshold) against the judge's marks (its centipawns scaled by the slope,
// today's thresholds). The spread: the standard deviation of a bootstrap over
// games, the same figures on the odd and on the even games apart, and, when
// the cache holds the other run of these games (with --clear-each or
// without), today's figures there; by each spread it says which changes are
// better on the precision of ?? and no worse on its recall beyond it.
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
import { judgeMove, MARK_THRESHOLDS, moveLoss, WIN_PERCENT_K } from "../web/chess/review.mjs"

// The Win% constant lichess publishes, for comparison with the review's own.
const PUBLISHED_K = 0.00368208

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..")

function parseArgs(argv) {
    const cfg = { log: null, games: Infinity, nodes: 1000000, depth: 18, ours: path.join(repo, "build", "engine"),
        judge: "/usr/games/stockfish", judgeThreads: 1, cache: "/tmp/review-judge.json", winK: WIN_PERCENT_K,
        jobs: 1, judgeJobs: null, searchmoves: null, sweep: false, clearEach: false }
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
        else if (a === "--jobs") cfg.jobs = Number(value())
        else if (a === "--judge-jobs") cfg.judgeJobs = Number(value())
        else if (a === "--searchmoves") cfg.searchmoves = value()
        else if (a === "--sweep") cfg.sweep = true
        else if (a === "--clear-each") cfg.clearEach = true
        else if (!a.startsWith("--") && !cfg.log) cfg.log = a
        else throw new Error(`unknown argument ${a}`)
    }
    cfg.judgeJobs ??= cfg.jobs
    if (cfg.sweep) cfg.searchmoves ??= "all"
    if (cfg.searchmoves !== null && !["all", "marked"].includes(cfg.searchmoves)) throw new Error(`--searchmoves all or marked, not ${cfg.searchmoves}`)
    if (!(cfg.jobs >= 1) || !(cfg.judgeJobs >= 1)) throw new Error("--jobs and --judge-jobs need a number from 1")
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
        const moves = []
        for (const text of record.moves) {
            movers.push(chess.turn())
            if (!playText(chess, text)) throw new Error(`game ${record.game}: bad move ${text}`)
            moves.push(text)
            fens.push(chess.fen())
        }
        const final = chess.isCheckmate() ? { mate: 0, mated: chess.turn() }
            : chess.isStalemate() || chess.isInsufficientMaterial() ? { cp: 0 } : null
        const judged = record.opening.split(/\s+/).filter(Boolean).length
        games.push({ label: `${record.white}-${record.black} game ${record.game}`, number: record.game, fens, movers, moves, judged, final })
    }
    return games
}

// The score of the last first line before bestmove, from White's side.
async function scoreOf(engine, fen, go) {
    const pvLines = []
    engine.send(`position fen ${fen}`)
    engine.send(go)
    const done = await engine.waitFor((l) => l.startsWith("bestmove"), 600000, "bestmove", (l) => {
        if (l.startsWith("info") && l.includes(" pv ")) pvLines.push(l)
    })
    const best = typeof done === "string" ? done.split(/\s+/)[1] : undefined
    const last = lastScore(pvLines)
    if (!last) throw new Error(`no score for ${fen}`)
    const [kind, value] = last.split(" ")
    const sign = fen.split(" ")[1] === "w" ? 1 : -1
    const score = kind === "cp" ? { cp: sign * Number(value) } : { mate: sign * Number(value) }
    return best ? { ...score, best } : score
}

// Runs the searches `tasksOf(game)` gives ({id, fen, go}) for every game,
// with `jobs` processes of one engine each taking whole games (a
// "ucinewgame" before each), and keeps each result in the cache under
// cache[key][id] as it comes; what is cached already is not searched again.
async function searchAll(games, who, binary, options, jobs, key, tasksOf, cache, cfg, what, clearEach = false) {
    cache[key] ??= {}
    const known = cache[key]
    let next = 0
    let done = 0
    const worker = async (name) => {
        const engine = await Engine.start(binary, name, options)
        try {
            while (next < games.length) {
                const game = games[next++]
                engine.send("ucinewgame")
                await engine.sync()
                for (const task of tasksOf(game)) {
                    if (known[task.id]) continue
                    if (clearEach) {
                        engine.send("ucinewgame")
                        await engine.sync()
                    }
                    known[task.id] = await scoreOf(engine, task.fen, task.go)
                    if (++done % 25 === 0) {
                        fs.writeFileSync(cfg.cache, JSON.stringify(cache))
                        console.error(`${who}: ${done} ${what} searched`)
                    }
                }
            }
        } finally {
            await engine.quit()
            fs.writeFileSync(cfg.cache, JSON.stringify(cache))
        }
    }
    await Promise.all(Array.from({ length: Math.min(jobs, games.length) }, (_, j) => worker(jobs > 1 ? `${who}${j + 1}` : who)))
    return known
}

// Scores every position of the games with one engine (but a final mate or
// stalemate, which has its score). Both engines run side by side.
function scoreAll(games, who, binary, options, go, cache, cfg, jobs = 1, clearEach = false) {
    const tasksOf = (game) => game.fens.flatMap((fen, i) => (i === game.fens.length - 1 && game.final) ? [] : [{ id: fen, fen, go }])
    return searchAll(games, who, binary, options, jobs, `${who}|${go}${clearEach ? "|ucinewgame each" : ""}`, tasksOf, cache, cfg, "positions", clearEach)
}

// The played moves' scores from "go nodes N searchmoves <played>" in the
// position before each, keyed "FEN move". `wanted(game, i)` picks the moves;
// a move that is the position's own best move is not searched again.
function scoreMoves(games, cfg, ours, cache, wanted) {
    const go = `go nodes ${cfg.nodes}`
    const tasksOf = (game) => {
        const tasks = []
        for (let i = game.judged; i < game.movers.length; i++) {
            const fen = game.fens[i]
            if (!wanted(game, i) || ours[fen]?.best === game.moves[i]) continue
            tasks.push({ id: `${fen} ${game.moves[i]}`, fen, go: `${go} searchmoves ${game.moves[i]}` })
        }
        return tasks
    }
    return searchAll(games, "ours", cfg.ours, [], cfg.jobs, `ours|${go} searchmoves${cfg.clearEach ? "|ucinewgame each" : ""}`, tasksOf, cache, cfg, "played moves", cfg.clearEach)
}

// The played move's score as the two searches see it: the position's own
// when the move is its best, else its searchmoves search's; null when not
// searched.
function playedScore(game, i, ours, played) {
    const fen = game.fens[i]
    if (ours[fen]?.best === game.moves[i]) return ours[fen]
    return played[`${fen} ${game.moves[i]}`] ?? null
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
// The curve with constant K on centipawns cp is the review's on cp * K / WIN_PERCENT_K.
const curve = cfg.winK / WIN_PERCENT_K
// Today's loss of move i of a game, from one engine's position scores.
const todayLoss = (game, known, i, factor) => moveLoss(scaled(scoresOf(game, known)[i], factor),
    scaled(scoresOf(game, known)[i + 1], factor), game.movers[i])
let played = null
const [ours, theirs] = await Promise.all([
    (async () => {
        const known = await scoreAll(games, "ours", cfg.ours, [], oursGo, cache, cfg, cfg.jobs, cfg.clearEach)
        if (cfg.searchmoves) {
            const wanted = cfg.searchmoves === "all" ? () => true
                : (game, i) => todayLoss(game, known, i, curve) >= MARK_THRESHOLDS.inaccuracy
            played = await scoreMoves(games, cfg, known, cache, wanted)
        }
        return known
    })(),
    scoreAll(games, "judge", cfg.judge, [["Threads", String(cfg.judgeThreads)], ["Hash", "64"]], judgeGo, cache, cfg, cfg.judgeJobs),
])
const factor = slope(games, ours, theirs)
const positions = games.reduce((s, g) => s + g.fens.length, 0)
console.log(`${games.length} games, ${positions} positions; ours at "${oursGo}", the judge at "${judgeGo}"`)
console.log(`slope of our centipawns against the judge's: ${factor.toFixed(3)}`)
console.log(`the published constant ${PUBLISHED_K}, fitted to another engine's centipawns, carried to ours by the slope: ${(PUBLISHED_K / factor).toFixed(5)}`)
if (cfg.winK !== WIN_PERCENT_K) console.log(`judged with the constant ${cfg.winK} in place of the review's ${WIN_PERCENT_K}`)
const ourMarks = marksOf(games, ours, curve)
report("The review's curve on both scales as they are:", ourMarks, marksOf(games, theirs, curve))
report(`The judge's centipawns times ${factor.toFixed(3)}:`, ourMarks, marksOf(games, theirs, factor * curve))

// ---- the sweep: thresholds and methods re-judged from the cache ----

const SWEEP_THRESHOLDS = [8, 10, 12, 15, 18, 20, 22, 25, 30, 35]
const BOOTSTRAP_ROUNDS = 1000

// A small seeded generator (mulberry32), so that a rerun prints the same spread.
function random(seed) {
    let a = seed >>> 0
    return () => {
        a = (a + 0x6d2b79f5) >>> 0
        let t = Math.imul(a ^ (a >>> 15), 1 | a)
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296
    }
}

// Per game, per judged move: the loss by each method, and the judge's mark.
function sweepRows(games, ours, played, theirs, factor) {
    return games.map((game) => {
        const mine = scoresOf(game, ours).map((s) => scaled(s, curve))
        const judge = scoresOf(game, theirs).map((s) => scaled(s, factor * curve))
        const rows = []
        for (let i = game.judged; i < game.movers.length; i++) {
            const mover = game.movers[i]
            const today = moveLoss(mine[i], mine[i + 1], mover)
            const score = playedScore(game, i, ours, played)
            const two = score ? moveLoss(mine[i], scaled(score, curve), mover) : null
            rows.push({ today, two, best: ours[game.fens[i]]?.best === game.moves[i], judge: judgeMove(judge[i], judge[i + 1], mover) })
        }
        return { game, rows }
    })
}

// The methods: each a move's loss from its row, or null when it lacks a search.
const METHODS = {
    today: (r) => r.today,
    "two searches": (r) => r.two,
    "two searches on marked": (r) => (r.today >= MARK_THRESHOLDS.inaccuracy ? r.two : 0),
}

// Per game {tp, marked, judged} for one method, threshold and judge's marks.
function tallies(perGame, method, threshold, judgeMarks) {
    return perGame.map(({ rows }) => {
        const t = { tp: 0, marked: 0, judged: 0 }
        for (const r of rows) {
            const loss = METHODS[method](r)
            const ours = loss >= threshold
            const theirs = judgeMarks.includes(r.judge)
            t.marked += ours
            t.judged += theirs
            t.tp += ours && theirs
        }
        return t
    })
}

const ratio = (a, b) => (b ? a / b : NaN)
function figures(list) {
    const s = list.reduce((a, t) => ({ tp: a.tp + t.tp, marked: a.marked + t.marked, judged: a.judged + t.judged }), { tp: 0, marked: 0, judged: 0 })
    return { precision: ratio(s.tp, s.marked), recall: ratio(s.tp, s.judged), ...s }
}

// Standard deviation of a list of numbers (NaNs left out).
function sd(values) {
    const v = values.filter(Number.isFinite)
    const mean = v.reduce((s, x) => s + x, 0) / v.length
    return Math.sqrt(v.reduce((s, x) => s + (x - mean) ** 2, 0) / (v.length - 1))
}

// The same games resampled with replacement, BOOTSTRAP_ROUNDS times: index lists.
function resamples(n) {
    const next = random(42)
    return Array.from({ length: BOOTSTRAP_ROUNDS }, () => Array.from({ length: n }, () => Math.floor(next() * n)))
}

const pc = (x, digits = 0) => (Number.isFinite(x) ? (100 * x).toFixed(digits) : "n/a")

function sweep(games, ours, played, theirs, factor, other) {
    const perGame = sweepRows(games, ours, played, theirs, factor)
    const samples = resamples(perGame.length)
    const odd = perGame.map((g, i) => (g.game.number % 2 === 1 ? i : -1)).filter((i) => i >= 0)
    const even = perGame.map((g, i) => (g.game.number % 2 === 0 ? i : -1)).filter((i) => i >= 0)
    const moves = perGame.reduce((s, g) => s + g.rows.length, 0)
    const searched = (pick) => perGame.reduce((s, g) => s + g.rows.filter((r) => !r.best && pick(r)).length, 0)
    const missing = perGame.reduce((s, g) => s + g.rows.filter((r) => r.two === null).length, 0)
    // A method some move lacks a search for is left out (--searchmoves marked).
    const methods = Object.keys(METHODS).filter((m) => perGame.every((g) => g.rows.every((r) => METHODS[m](r) !== null)))
    console.log(`\nThe sweep: ${perGame.length} games, ${moves} judged moves; the judge's marks at today's thresholds on its scaled scores`)
    console.log(`  searchmoves searches: ${searched(() => true)} for every move, ${searched((r) => r.today >= MARK_THRESHOLDS.inaccuracy)} for the moves a first pass marks` +
        ` (the rest are the position's own best move)${missing ? `; ${missing} moves have no searchmoves score: ${Object.keys(METHODS).filter((m) => !methods.includes(m)).join(", ")} left out` : ""}`)
    console.log(`  each cell: precision / recall in %, (bootstrap sd over games), [odd games | even games]`)
    const kinds = [["??", ["blunder"]], ["? or ??", ["blunder", "mistake"]]]
    const table = {}
    for (const [sign, judgeMarks] of kinds) {
        console.log(`\n  ${sign} (a move marked when its loss is at least the threshold):`)
        console.log(`  | threshold | ${methods.join(" | ")} |`)
        console.log(`  |---|${methods.map(() => "---").join("|")}|`)
        for (const threshold of SWEEP_THRESHOLDS) {
            const cells = []
            for (const method of methods) {
                const list = tallies(perGame, method, threshold, judgeMarks)
                const all = figures(list)
                const boot = samples.map((idx) => figures(idx.map((i) => list[i])))
                const halves = [odd, even].map((idx) => figures(idx.map((i) => list[i])))
                table[`${sign}|${method}|${threshold}`] = { all, list, halves, sdP: sd(boot.map((b) => b.precision)), sdR: sd(boot.map((b) => b.recall)) }
                const e = table[`${sign}|${method}|${threshold}`]
                cells.push(`${pc(all.precision)} / ${pc(all.recall)} (${pc(e.sdP)} / ${pc(e.sdR)}) [${pc(halves[0].precision)}/${pc(halves[0].recall)} | ${pc(halves[1].precision)}/${pc(halves[1].recall)}] n=${all.marked}`)
            }
            console.log(`  | ${threshold} | ${cells.join(" | ")} |`)
        }
    }
    // The rule: better on the precision of ?? and no worse on its recall,
    // beyond the spread between two runs of one method, today's rule at
    // today's blunder threshold: on the odd games against the even games,
    // and, when the cache holds it, against the other run on the same games
    // (with "ucinewgame" before each search where this one has it before
    // each game only, or the other way round).
    const base = table[`??|today|${MARK_THRESHOLDS.blunder}`]
    console.log(`\n  today's rule at ${MARK_THRESHOLDS.blunder}: ?? precision ${pc(base.all.precision, 1)} %, recall ${pc(base.all.recall, 1)} %`)
    const spreads = [{ name: "odd against even games", p: Math.abs(base.halves[0].precision - base.halves[1].precision),
        r: Math.abs(base.halves[0].recall - base.halves[1].recall) }]
    if (other) {
        const o = figures(tallies(sweepRows(games, other.ours, other.played, theirs, factor), "today", MARK_THRESHOLDS.blunder, ["blunder"]))
        console.log(`  the other run (${other.name}): ?? precision ${pc(o.precision, 1)} %, recall ${pc(o.recall, 1)} %`)
        spreads.push({ name: `this run against the other (${other.name})`, p: Math.abs(base.all.precision - o.precision), r: Math.abs(base.all.recall - o.recall) })
    }
    for (const spread of spreads) {
        console.log(`  spread between two runs, ${spread.name}: precision ${pc(spread.p, 1)} points, recall ${pc(spread.r, 1)} points`)
        const counted = []
        for (const method of methods) {
            for (const threshold of SWEEP_THRESHOLDS) {
                const e = table[`??|${method}|${threshold}`]
                const dP = e.all.precision - base.all.precision
                const dR = e.all.recall - base.all.recall
                // The paired bootstrap: both on the same resampled games.
                const d = samples.map((idx) => {
                    const a = figures(idx.map((k) => e.list[k]))
                    const b = figures(idx.map((k) => base.list[k]))
                    return [a.precision - b.precision, a.recall - b.recall]
                })
                if (dP > spread.p && dR >= -spread.r) {
                    counted.push(`${method} at ${threshold}: precision ${dP >= 0 ? "+" : ""}${pc(dP, 1)} (paired sd ${pc(sd(d.map((x) => x[0])), 1)}), recall ${dR >= 0 ? "+" : ""}${pc(dR, 1)} (paired sd ${pc(sd(d.map((x) => x[1])), 1)}) points`)
                }
            }
        }
        console.log(counted.length ? `    changes that count:\n      ${counted.join("\n      ")}` : "    no change counts: keep today's rule")
    }
}

if (cfg.sweep) {
    // The other run of the same method, if the cache has it whole.
    const otherSuffix = cfg.clearEach ? "" : "|ucinewgame each"
    const otherOurs = cache[`ours|${oursGo}${otherSuffix}`]
    const otherPlayed = cache[`ours|${oursGo} searchmoves${otherSuffix}`] ?? {}
    const whole = otherOurs && games.every((g) => g.fens.every((fen, i) => (i === g.fens.length - 1 && g.final) || otherOurs[fen]))
    const other = whole ? { ours: otherOurs, played: otherPlayed, name: cfg.clearEach ? "ucinewgame before each game" : "ucinewgame before each search" } : null
    sweep(games, ours, played ?? {}, theirs, factor, other)
}
