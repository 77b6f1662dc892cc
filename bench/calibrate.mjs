// Calibration of the engine's strength limit on the scale of Debian's
// stockfish: at each point our engine (with UCI_LimitStrength=true and
// UCI_Elo=SET, at full strength, or at a fixed node budget) plays matches
// under tests/e2e/match.mjs against anchors of known rating: stockfish held
// back by its own UCI_Elo (1350 to 2850), or our engine at a level measured
// earlier in the same run, rated at its measured rating ("chaining", for
// levels below stockfish's floor). The rating of a point is the maximum-
// likelihood Elo over all its games given the anchors' ratings (draws as half
// points), with a 95% margin from the spread of the scores around the fitted
// model, widened by the margins of chained anchors. Prints a Markdown table.
//
// usage: node bench/calibrate.mjs [--engine PATH] [--engine-args ARGS]
//          [--points LIST] [--games N] [--tc BASE_MS+INC_MS] [--concurrency N]
//          [--seed N] [--log-dir DIR] [--spread ELO] [--stockfish PATH] [--hash MB]
//          [--nodes-movetime MS] [--engine-option NAME=VALUE ...]
//   LIST: points separated by commas, played in this order, each
//     LEVEL[:ANCHOR/ANCHOR/...]
//   LEVEL: SET (UCI_LimitStrength=true, UCI_Elo=SET), "full" (no limit), or
//     nN (no limit, and "go nodes N movetime MS" for every move instead of
//     the clock: MS, from --nodes-movetime, only as a safety net for a
//     search whose node count stops growing; the table counts the moves it
//     stopped. Default 1000 + N / 100 ms; 0 sends no movetime)
//   ANCHOR: ELO (stockfish at UCI_Elo ELO) or @LEVEL (our engine at a level
//     measured before in the list, for example @1350 or @n3000)
//   Without anchors, a SET point plays stockfish at SET - spread, SET and
//   SET + spread, those of them in 1350..2850; if fewer than two are left,
//   the levels with a set rating measured before, the nearest in measured
//   rating first, fill up to two. "full" and nN points play stockfish at
//   1350, 2100 and 2850 unless given anchors.
//   --games is per point (default 60), shared out evenly among its anchors
//   in pairs of games (one opening, both colours). Defaults: --engine
//   build/engine, --points full:1350/1550/1750,1500,1350,1200,1050,900,
//   --engine-option (repeatable) sends our engine "setoption name NAME value
//   VALUE" at every point, after the level's own options, for example
//   --engine-option "Clock Manager=true" for a row with the clock manager.
//   --tc 1000+10, --concurrency 2 (give it no more than the machine's
//   cores: the clocks run on the wall), --spread 150, --stockfish
//   /usr/games/stockfish, --hash 16, --log-dir /tmp/calibrate (one JSONL
//   game log per point, point-LEVEL.jsonl, and the table as table.md).
// The exit status is 1 when our engine made a fault (a time loss, an
// illegal move or pv, a crash or a hang) in any game.

import { mkdirSync, realpathSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runMatch } from '../tests/e2e/match.mjs';
import { Engine } from '../tests/e2e/uci-engine.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const SF_MIN = 1350;
const SF_MAX = 2850;
const Z95 = 1.96;

function usage(msg) {
  if (msg) console.error(msg);
  console.error('usage: node bench/calibrate.mjs [--engine PATH] [--engine-args ARGS] [--points LIST] ' +
    '[--games N] [--tc BASE_MS+INC_MS] [--concurrency N] [--seed N] [--log-dir DIR] [--spread ELO] ' +
    '[--stockfish PATH] [--hash MB] [--nodes-movetime MS] [--engine-option NAME=VALUE ...]');
  process.exit(2);
}

// A level: {key, set (UCI_Elo or null), nodes (0 on the clock)}.
function parseLevel(text) {
  if (text === 'full') return { key: 'full', set: null, nodes: 0 };
  let m = /^n(\d+)$/.exec(text);
  if (m && Number(m[1]) > 0) return { key: text, set: null, nodes: Number(m[1]) };
  m = /^\d+$/.exec(text);
  if (m) return { key: text, set: Number(text), nodes: 0 };
  return usage(`bad level "${text}"`);
}

// An anchor as written: {sf: ELO} or {own: LEVEL_KEY}.
function parseAnchor(text) {
  if (text.startsWith('@')) return { own: parseLevel(text.slice(1)).key };
  const elo = Number(text);
  if (!Number.isInteger(elo) || elo < SF_MIN || elo > SF_MAX) {
    usage(`stockfish's UCI_Elo goes from ${SF_MIN} to ${SF_MAX}, not "${text}"`);
  }
  return { sf: elo };
}

function parseArgs(argv) {
  const a = { engine: resolve(ROOT, 'build/engine'), engineArgs: [], engineOptions: [],
    points: 'full:1350/1550/1750,1500,1350,1200,1050,900', games: 60, baseMs: 1000, incMs: 10,
    concurrency: 2, seed: 0, logDir: '/tmp/calibrate', spread: 150, stockfish: '/usr/games/stockfish', hash: 16,
    nodesMovetime: null };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i];
    const val = argv[++i];
    if (val === undefined) usage(`${key} needs a value`);
    if (key === '--engine') a.engine = resolve(val);
    else if (key === '--engine-args') a.engineArgs = val.split(' ').filter((t) => t !== '');
    else if (key === '--engine-option') {
      const at = val.indexOf('=');
      if (at <= 0) usage(`bad engine option "${val}": NAME=VALUE`);
      a.engineOptions.push([val.slice(0, at), val.slice(at + 1)]);
    } else if (key === '--points') a.points = val;
    else if (key === '--games') a.games = Number(val);
    else if (key === '--tc') {
      const m = /^(\d+)\+(\d+)$/.exec(val);
      if (!m) usage(`bad time control "${val}"`);
      a.baseMs = Number(m[1]); a.incMs = Number(m[2]);
    } else if (key === '--concurrency') a.concurrency = Number(val);
    else if (key === '--seed') a.seed = Number(val);
    else if (key === '--log-dir') a.logDir = val;
    else if (key === '--spread') a.spread = Number(val);
    else if (key === '--stockfish') a.stockfish = val;
    else if (key === '--hash') a.hash = Number(val);
    else if (key === '--nodes-movetime') a.nodesMovetime = Number(val);
    else usage(`unknown argument ${key}`);
  }
  if (!(a.games >= 2) || !(a.spread > 0) || !(a.baseMs > 0)) usage();
  if (!Number.isInteger(a.concurrency) || a.concurrency < 1) usage(`bad concurrency "${a.concurrency}"`);
  a.points = a.points.split(',').filter((p) => p !== '').map((text) => {
    const [level, anchors] = text.split(':');
    return { level: parseLevel(level), anchors: anchors ? anchors.split('/').map(parseAnchor) : null };
  });
  // Own anchors must be measured before they are used.
  const seen = new Set();
  for (const p of a.points) {
    for (const an of p.anchors ?? []) {
      if (an.own && !seen.has(an.own)) usage(`@${an.own} is used before it is measured`);
    }
    if (seen.has(p.level.key)) usage(`level ${p.level.key} twice`);
    seen.add(p.level.key);
  }
  return a;
}

// --- Rating of a point ----------------------------------------------------

const expected = (r, anchor) => 1 / (1 + 10 ** ((anchor - r) / 400));
const slopeOf = (p) => (Math.LN10 / 400) * p * (1 - p); // d(expected score)/d(rating)

// Root of a decreasing function on [lo, hi] by bisection.
function bisect(f, lo, hi) {
  for (let i = 0; i < 100; i++) {
    const mid = (lo + hi) / 2;
    if (f(mid) > 0) lo = mid; else hi = mid;
  }
  return (lo + hi) / 2;
}

// Maximum-likelihood rating from games against anchors of known rating.
// `groups` are {rating, margin (the anchor's own 95% margin, 0 for
// stockfish), w, d, l}. Returns {rating, margin} or, when every game was won
// (lost), {bound}: the rating above (below) which the player is with 95%.
export function mlRating(groups) {
  const games = groups.reduce((n, g) => n + g.w + g.d + g.l, 0);
  const points = groups.reduce((s, g) => s + g.w + 0.5 * g.d, 0);
  const lo = Math.min(...groups.map((g) => g.rating)) - 2000;
  const hi = Math.max(...groups.map((g) => g.rating)) + 2000;
  if (games === 0) return { rating: NaN, margin: NaN };
  if (points === 0 || points === games) {
    // The rating at which a sweep this clean has a 5% chance.
    const won = points === games;
    const logChance = (r) => groups.reduce((s, g) => {
      const p = expected(r, g.rating);
      return s + (g.w + g.d + g.l) * Math.log(won ? p : 1 - p);
    }, 0);
    return { bound: bisect((r) => (won ? Math.log(0.05) - logChance(r) : logChance(r) - Math.log(0.05)), lo, hi),
      won };
  }
  // The likelihood equation: points scored = points expected.
  const rating = bisect((r) => points - groups.reduce((s, g) => s + (g.w + g.d + g.l) * expected(r, g.rating), 0),
    lo, hi);
  // Sandwich variance: the spread of the game scores around the model's
  // expectation, over the squared information.
  let spread = 0;
  let info = 0;
  let anchorMargin = 0;
  for (const g of groups) {
    const p = expected(rating, g.rating);
    spread += g.w * (1 - p) ** 2 + g.d * (0.5 - p) ** 2 + g.l * p ** 2;
    const weight = (g.w + g.d + g.l) * slopeOf(p);
    info += weight;
    anchorMargin += weight * g.margin; // chained anchors' errors move together
  }
  anchorMargin /= info;
  const statMargin = Z95 * Math.sqrt(spread) / info;
  return { rating, margin: Math.sqrt(statMargin ** 2 + anchorMargin ** 2) };
}

// --- The points -------------------------------------------------------------

// Our engine at a level, as a player record of match.mjs.
function levelPlayer(name, level, cfg) {
  const options = [...(level.set === null ? [] : [['UCI_LimitStrength', 'true'], ['UCI_Elo', String(level.set)]]),
    ...cfg.engineOptions];
  const movetime = level.nodes === 0 ? 0 : (cfg.nodesMovetime ?? 1000 + Math.round(level.nodes / 100));
  return { name, path: cfg.engine, options, args: cfg.engineArgs, nodes: level.nodes, movetime };
}

// The anchors of a point as player records with their ratings.
function anchorsOf(point, measured, cfg) {
  let list = point.anchors;
  if (!list && point.level.set === null) list = [SF_MIN, 2100, SF_MAX].map((sf) => ({ sf }));
  if (!list) {
    const set = point.level.set;
    list = [...new Set([set - cfg.spread, set, set + cfg.spread])]
      .filter((e) => e >= SF_MIN && e <= SF_MAX).map((sf) => ({ sf }));
    const chained = [...measured.values()]
      .filter((m) => m.level.set !== null && Number.isFinite(m.rating))
      .sort((x, y) => Math.abs(x.rating - set) - Math.abs(y.rating - set));
    while (list.length < 2 && chained.length > 0) list.push({ own: chained.shift().level.key });
    if (list.length === 0) {
      throw new Error(`point ${set}: below stockfish's floor and no level measured before to chain from`);
    }
  }
  return list.map((an) => {
    if (an.sf !== undefined) {
      return { name: `sf${an.sf}`, path: cfg.stockfish, nodes: 0, args: [], rating: an.sf, margin: 0,
        options: [['Threads', '1'], ['UCI_LimitStrength', 'true'], ['UCI_Elo', String(an.sf)]] };
    }
    const m = measured.get(an.own);
    if (!m || !Number.isFinite(m.rating)) throw new Error(`@${an.own} has no finite measured rating to chain from`);
    return { ...levelPlayer(`own-${an.own}`, m.level, cfg), rating: m.rating, margin: m.margin };
  });
}

async function measure(point, measured, cfg) {
  const anchors = anchorsOf(point, measured, cfg);
  const perAnchor = 2 * Math.ceil(cfg.games / anchors.length / 2);
  const level = point.level;
  console.log(`\n=== point ${level.key}: ${perAnchor} games against each of ` +
    `${anchors.map((a) => `${a.name} (${a.rating.toFixed(0)})`).join(', ')}`);
  const result = await runMatch({
    engine: levelPlayer('ours', level, cfg),
    opponents: anchors, games: perAnchor, baseMs: cfg.baseMs, incMs: cfg.incMs, hash: cfg.hash, seed: cfg.seed,
    concurrency: cfg.concurrency, log: `${cfg.logDir}/point-${level.key}.jsonl`,
  });
  const groups = result.opponents.map((o) => ({ rating: o.rating, margin: o.margin, ...o.score }));
  const est = mlRating(groups);
  const time = { moves: 0, ms: 0, atMovetime: 0, atMovetimeMs: 0 };
  for (const o of result.opponents) for (const k of Object.keys(time)) time[k] += o.ourTime[k];
  const theirFaults = result.opponents.reduce((n, o) => n + o.theirCounts.timeLoss + o.theirCounts.crash +
    o.theirCounts.hang + o.theirCounts.illegal, 0);
  const row = {
    level, ...est, rating: est.rating ?? NaN, margin: est.margin ?? NaN,
    games: groups.reduce((n, g) => n + g.w + g.d + g.l, 0),
    points: groups.reduce((s, g) => s + g.w + 0.5 * g.d, 0),
    // The moves stopped by the movetime (a stalled node count) are left out.
    msPerMove: (time.ms - time.atMovetimeMs) / (time.moves - time.atMovetime), atMovetime: time.atMovetime,
    opponents: result.opponents.map((o) => `${o.name}${o.name.startsWith('own-') ? ` (${o.rating.toFixed(0)})` : ''}` +
      ` +${o.score.w}=${o.score.d}-${o.score.l}`),
    ourFaults: result.faults, theirFaults,
  };
  console.log(`=== point ${level.key}: ${cells(row).join(' | ')}`);
  return row;
}

// --- The table --------------------------------------------------------------

function cells(row) {
  let rating;
  let margin;
  if (row.bound !== undefined) {
    rating = `${row.won ? '>' : '<'} ${row.bound.toFixed(0)}`;
    margin = '(95% bound)';
  } else {
    rating = row.rating.toFixed(0);
    margin = `± ${row.margin.toFixed(0)}`;
  }
  const faults = (row.ourFaults || row.theirFaults ? `; faults ours ${row.ourFaults}, theirs ${row.theirFaults}` : '') +
    (row.atMovetime ? `; ${row.atMovetime} moves stopped by the movetime` : '');
  return [row.level.key, rating, margin, String(row.games), `${(100 * row.points / row.games).toFixed(1)}%`,
    row.msPerMove.toFixed(1), row.opponents.join(', ') + faults];
}

function table(rows, cfg) {
  const head = ['set', 'measured', '95%', 'games', 'score', 'ms/move', 'opponents (from our side)'];
  const lines = [
    `| ${head.join(' | ')} |`, `|${head.map(() => '---').join('|')}|`,
    ...rows.map((r) => `| ${cells(r).join(' | ')} |`),
    '', `At ${cfg.baseMs} ms + ${cfg.incMs} ms a game. set: the UCI_Elo given with UCI_LimitStrength=true;` +
    ' full: no limit; nN: no limit and "go nodes N" for each move. sfE: stockfish at UCI_Elo E;' +
    ' own-LEVEL (R): our engine at a level measured above, rated R. ms/move: our mean time per move' +
    ' (without the moves stopped by the movetime).',
  ];
  return lines.join('\n');
}

// Tells when the engine's uci reply does not list the limit (with the
// arguments of --engine-args): an engine without it plays the points with a
// set rating at full strength.
async function checkOptions(cfg) {
  if (!cfg.points.some((p) => p.level.set !== null)) return;
  const e = await Engine.start(cfg.engine, 'probe', [], cfg.engineArgs);
  const offers = (name) => e.lines.some((l) => l.startsWith(`option name ${name} `));
  if (!offers('UCI_LimitStrength') || !offers('UCI_Elo')) {
    console.log(`note: the engine's uci reply (arguments: "${cfg.engineArgs.join(' ')}") does not list` +
      ' UCI_LimitStrength and UCI_Elo; without them the points with a set rating play at full strength');
  }
  await e.quit();
}

async function main() {
  const cfg = parseArgs(process.argv.slice(2));
  mkdirSync(cfg.logDir, { recursive: true });
  await checkOptions(cfg);
  const measured = new Map();
  const rows = [];
  for (const point of cfg.points) {
    const row = await measure(point, measured, cfg);
    measured.set(point.level.key, row);
    rows.push(row);
    writeFileSync(`${cfg.logDir}/table.md`, table(rows, cfg) + '\n');
  }
  console.log(`\n${table(rows, cfg)}\n\nlogs and table in ${cfg.logDir}`);
  process.exit(rows.some((r) => r.ourFaults > 0) ? 1 : 0);
}

// Run as a program (not imported by another script).
if (process.argv[1] && realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) await main();
