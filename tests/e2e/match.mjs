// A tournament-manager loop: our engine against other UCI engines, one game
// at a time or several at once, with real clocks measured on the wall. Every
// move of both sides and every principal variation of ours is checked by
// chess.js. A side loses on an illegal move, on time (clock below zero after
// its move), on a crash or on a hang (no bestmove within its clock plus 5 s);
// a crashed or hung engine is started afresh for the next game. Prints per
// opponent the score, the Elo difference with its 95% margin and the fault
// counts of both sides, and writes every game as one JSON line to the log
// (with each move's time and its mover's score, and the machine's load
// average at the game's end).
//
// usage: node match.mjs --engine PATH --opponent OPPONENT [--opponent OPPONENT ...]
//          [--engine-option NAME=VALUE ...] [--engine-args ARGS]
//          [--engine-nodes N] [--engine-movetime MS]
//          [--games N] [--tc BASE_MS+INC_MS | --tc MOVES/PERIOD_MS] [--log FILE] [--max-plies N]
//          [--hash MB] [--seed N] [--concurrency N]
//   OPPONENT: NAME=PATH[|Option Name=value|...], the options sent with setoption,
//   for example "sf1400=/usr/games/stockfish|UCI_LimitStrength=true|UCI_Elo=1400"
//   --engine-option (repeatable) sends our engine "setoption name NAME value
//   VALUE", for example --engine-option UCI_LimitStrength=true; --engine-args
//   gives it command-line arguments (split at spaces).
//   --engine-nodes N asks our engine for each move with "go nodes N" instead
//   of the clock, --engine-movetime MS with "go movetime MS", and both
//   together with "go nodes N movetime MS" (whichever ends first; the
//   report counts the moves that took the whole MS). The opponents keep
//   their clocks; ours is not charged and cannot run out. The report gives
//   our time per move.
//   --games is per opponent; games come in pairs, one opening each, with
//   colours swapped, and the opponents take turns pair by pair.
//   --tc MOVES/PERIOD_MS: moves in a period, such as 40/20000 (40 moves in
//   20 s): each side's clock starts at PERIOD_MS, gets PERIOD_MS more after
//   every MOVES of its moves, and "go" says how many are left ("movestogo").
//   --concurrency N plays N games at once (default 1), each game between its
//   own engine processes; give it no more than the machine's cores, since
//   the clocks run on the wall.
//
// Another script can play a match with runMatch(cfg), which returns the
// scores (see parseArgs for the fields of cfg).

import { appendFileSync, realpathSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { pathToFileURL } from 'node:url';
import { Chess } from 'chess.js';
import { Engine, Failure, checkPv, gameOver, moveRequest, playText } from './uci-engine.mjs';

const GRACE_MS = 5000; // a bestmove later than the clock plus this is a hang
// A player on a node budget alone (--engine-nodes N) has no clock: its
// bestmove is a hang when later than this plus N / 100 ms (100 nodes a
// millisecond); with a movetime, when later than it plus GRACE_MS.
const NODES_HANG_MS = 60000;

// Short, varied openings in coordinate text; each is played twice, once
// with either colour. Mostly balanced lines, 4 to 8 plies.
const OPENINGS = [
  'e2e4 e7e5 g1f3 b8c6 f1b5 a7a6',
  'e2e4 e7e5 g1f3 b8c6 f1c4 f8c5',
  'e2e4 e7e5 g1f3 b8c6 d2d4 e5d4',
  'e2e4 e7e5 g1f3 g8f6 f3e5 d7d6',
  'e2e4 e7e5 b1c3 g8f6 f2f4 d7d5',
  'e2e4 e7e5 f2f4 e5f4 g1f3 g7g5',
  'e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6',
  'e2e4 c7c5 g1f3 b8c6 d2d4 c5d4 f3d4 g7g6',
  'e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 a7a6',
  'e2e4 c7c5 b1c3 b8c6 g2g3 g7g6',
  'e2e4 c7c5 c2c3 g8f6 e4e5 f6d5',
  'e2e4 e7e6 d2d4 d7d5 b1c3 g8f6',
  'e2e4 e7e6 d2d4 d7d5 e4e5 c7c5',
  'e2e4 e7e6 d2d4 d7d5 b1d2 c7c5',
  'e2e4 c7c6 d2d4 d7d5 e4e5 c8f5',
  'e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5',
  'e2e4 d7d6 d2d4 g8f6 b1c3 g7g6',
  'e2e4 g7g6 d2d4 f8g7 b1c3 d7d6',
  'e2e4 d7d5 e4d5 d8d5 b1c3 d5a5',
  'e2e4 g8f6 e4e5 f6d5 d2d4 d7d6',
  'e2e4 b8c6 d2d4 d7d5 b1c3 d5e4',
  'd2d4 d7d5 c2c4 e7e6 b1c3 g8f6',
  'd2d4 d7d5 c2c4 c7c6 g1f3 g8f6',
  'd2d4 d7d5 c2c4 d5c4 g1f3 g8f6 e2e3 e7e6',
  'd2d4 d7d5 g1f3 g8f6 c1f4 e7e6',
  'd2d4 d7d5 e2e3 g8f6 f1d3 c7c5',
  'd2d4 g8f6 c2c4 e7e6 b1c3 f8b4',
  'd2d4 g8f6 c2c4 e7e6 g1f3 b7b6',
  'd2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6',
  'd2d4 g8f6 c2c4 g7g6 b1c3 d7d5',
  'd2d4 g8f6 c2c4 c7c5 d4d5 b7b5',
  'd2d4 g8f6 c2c4 c7c5 d4d5 e7e6 b1c3 e6d5',
  'd2d4 f7f5 g2g3 g8f6 f1g2 e7e6',
  'd2d4 g8f6 c1g5 e7e6 e2e4 h7h6',
  'd2d4 e7e6 c2c4 f8b4 c1d2 d8e7',
  'c2c4 e7e5 b1c3 g8f6 g1f3 b8c6',
  'c2c4 c7c5 b1c3 b8c6 g2g3 g7g6',
  'c2c4 g8f6 b1c3 e7e6 e2e4 d7d5',
  'c2c4 e7e6 g1f3 d7d5 g2g3 g8f6',
  'g1f3 d7d5 g2g3 g8f6 f1g2 c7c6',
  'g1f3 g8f6 c2c4 b7b6 g2g3 c8b7',
  'g1f3 c7c5 e2e4 d7d6 f1b5 c8d7',
  'g2g3 d7d5 f1g2 e7e5 d2d3 g8f6',
  'b2b3 e7e5 c1b2 b8c6 e2e3 g8f6',
  'f2f4 d7d5 g1f3 g8f6 e2e3 g7g6',
  'b1c3 d7d5 e2e4 d5d4 c3e2 e7e5',
  'e2e4 e7e5 g1f3 d7d6 d2d4 e5d4 f3d4 g8f6',
  'e2e4 e7e5 g1f3 b8c6 b1c3 g8f6 f1b5 f8b4',
  'd2d4 d7d5 c2c4 b8c6 b1c3 d5c4',
  'e2e4 c7c5 g1f3 d7d6 f1b5 b8c6 e1g1 c8d7',
].map((line) => line.split(' '));

function usage(msg) {
  if (msg) console.error(msg);
  console.error('usage: node match.mjs --engine PATH --opponent NAME=PATH[|Option=value...] ' +
    '[--opponent ...] [--engine-option NAME=VALUE ...] [--engine-args ARGS] [--engine-nodes N] ' +
    '[--engine-movetime MS] ' +
    '[--games N] [--tc BASE_MS+INC_MS] [--log FILE] [--max-plies N] [--hash MB] [--seed N] ' +
    '[--concurrency N]');
  process.exit(2);
}

// "Name=value" as a [name, value] pair for setoption (the name may hold spaces).
function optionPair(text) {
  const k = text.indexOf('=');
  if (k <= 0) usage(`bad option "${text}"`);
  return [text.slice(0, k), text.slice(k + 1)];
}

// A player: {name, path, options: [[name, value], ...], args: [...], nodes,
// movetime}, from NAME=PATH[|Option Name=value|...]. `args` are its
// command-line arguments; with `nodes` or `movetime` above 0 it plays each
// move with "go nodes N" and/or "movetime MS" instead of on the clock.
function parsePlayer(text) {
  const [head, ...opts] = text.split('|');
  const eq = head.indexOf('=');
  if (eq <= 0) usage(`bad opponent "${text}"`);
  return { name: head.slice(0, eq), path: head.slice(eq + 1), options: opts.map(optionPair), args: [],
    nodes: 0, movetime: 0 };
}

// The "go" of a player without a clock, or null for one on the clock.
function fixedGo(player) {
  const words = [];
  if (player.nodes > 0) words.push(`nodes ${player.nodes}`);
  if (player.movetime > 0) words.push(`movetime ${player.movetime}`);
  return words.length > 0 ? `go ${words.join(' ')}` : null;
}

// The match's settings. `engine` is our engine as a player record (named
// "ours"), `opponents` theirs, `log` the JSONL file.
function parseArgs(argv) {
  const a = { engine: null, opponents: [], games: 20, baseMs: 2000, incMs: 50, log: null,
    maxPlies: 400, hash: 16, seed: 0, concurrency: 1 };
  let path = null;
  const options = [];
  let args = [];
  let nodes = 0;
  let movetime = 0;
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i];
    const val = argv[++i];
    if (val === undefined) usage(`${key} needs a value`);
    if (key === '--engine') path = val;
    else if (key === '--engine-option') options.push(optionPair(val));
    else if (key === '--engine-args') args = val.split(' ').filter((t) => t !== '');
    else if (key === '--engine-nodes') nodes = Number(val);
    else if (key === '--engine-movetime') movetime = Number(val);
    else if (key === '--opponent') a.opponents.push(parsePlayer(val));
    else if (key === '--games') a.games = Number(val);
    else if (key === '--tc') {
      const m = /^(\d+)\+(\d+)$/.exec(val), period = /^(\d+)\/(\d+)$/.exec(val);
      if (m) {
        a.baseMs = Number(m[1]); a.incMs = Number(m[2]);
      } else if (period && Number(period[1]) > 0) {
        a.periodMoves = Number(period[1]); a.baseMs = Number(period[2]); a.incMs = 0;
      } else usage(`bad time control "${val}"`);
    } else if (key === '--log') a.log = val;
    else if (key === '--max-plies') a.maxPlies = Number(val);
    else if (key === '--hash') a.hash = Number(val);
    else if (key === '--seed') a.seed = Number(val);
    else if (key === '--concurrency') a.concurrency = Number(val);
    else usage(`unknown argument ${key}`);
  }
  if (!path || a.opponents.length === 0 || !(a.games > 0) || !(a.baseMs > 0)) usage();
  if (!Number.isInteger(a.concurrency) || a.concurrency < 1) usage(`bad concurrency "${a.concurrency}"`);
  if (!Number.isInteger(nodes) || nodes < 0) usage(`bad node count "${nodes}"`);
  if (!Number.isInteger(movetime) || movetime < 0) usage(`bad movetime "${movetime}"`);
  a.engine = { name: 'ours', path, options, args, nodes, movetime };
  a.log ??= `/tmp/match-${Date.now()}.jsonl`;
  return a;
}

// --- Score and Elo -------------------------------------------------------

// Elo difference of a mean score s, by the logistic model.
const eloOf = (s) => -400 * Math.log10(1 / s - 1);

// Elo and its 95% margin: the standard deviation of the mean score from the
// trinomial (win/draw/loss) variance, mapped through d(Elo)/ds.
function eloEstimate(w, d, l) {
  const n = w + d + l;
  if (n === 0) return { score: NaN, elo: NaN, margin: NaN };
  const s = (w + 0.5 * d) / n;
  const variance = (w * (1 - s) ** 2 + d * (0.5 - s) ** 2 + l * s ** 2) / n;
  const stdevMean = Math.sqrt(variance / n);
  const slope = 400 / (Math.LN10 * s * (1 - s));
  return { score: s, elo: eloOf(s), margin: 1.96 * stdevMean * slope };
}

// --- Engines -------------------------------------------------------------

const freshCounts = () => ({ illegal: 0, timeLoss: 0, crash: 0, hang: 0, illegalPv: 0, badLines: 0 });

function startEngine(player, hash) {
  const options = player.options.slice();
  if (!options.some(([k]) => k === 'Hash')) options.unshift(['Hash', String(hash)]);
  return Engine.start(player.path, player.name, options, player.args ?? []);
}

// "quit", and a kill if the engine has not ended within 2 s.
async function stopEngine(e) {
  if (e) await e.quit();
}

// --- One game ------------------------------------------------------------

// A side that runs out of time draws when the other side has no mating
// material at all (bare king, or king and one minor piece).
function cannotMate(chess, colour) {
  const pieces = chess.board().flat().filter((p) => p && p.color === colour && p.type !== 'k');
  return pieces.length === 0 || (pieces.length === 1 && (pieces[0].type === 'n' || pieces[0].type === 'b'));
}

// The score of the last first-line "info ... pv" of a move, in the mover's
// view, as the engine wrote it ("cp 31", "mate -2"); null when it gave none.
export function lastScore(pvLines) {
  for (let i = pvLines.length - 1; i >= 0; i--) {
    const multipv = / multipv (\d+)/.exec(pvLines[i]);
    if (multipv && multipv[1] !== '1') continue;
    const score = / score (cp|mate) (-?\d+)/.exec(pvLines[i]);
    if (score) return `${score[1]} ${score[2]}`;
  }
  return null;
}

const lossFor = (side) => (side === 'w' ? '0-1' : '1-0');

// Plays one game. `players` are {w, b} records {engine, name, ours, player,
// counts} (`player` the record of parsePlayer);
// returns the game record; the engines of a side that crashed or hung are
// marked for a restart with `dead`. `share` keeps the largest share of its
// remaining clock that our engine spent on one move.
async function playGame(players, opening, cfg, label, share) {
  const chess = new Chess();
  const moves = [];
  for (const text of opening) {
    if (!playText(chess, text)) throw new Error(`opening ${opening.join(' ')}: bad move ${text}`);
    moves.push(text);
  }
  const clock = { w: cfg.baseMs, b: cfg.baseMs };
  const times = [];  // wall ms per move played by the engines
  const scores = []; // the mover's last score of its first line per move ("cp 31", "mate -2"), or null
  const ourTime = { moves: 0, ms: 0, max: 0, atMovetime: 0, atMovetimeMs: 0 }; // our engine's share of them
  const events = []; // faults, with the evidence
  for (const side of ['w', 'b']) {
    const p = players[side];
    p.engine.send('ucinewgame');
    try {
      await p.engine.sync();
    } catch (err) {
      if (!(err instanceof Failure)) throw err;
      const kind = p.engine.exit !== null ? 'crash' : 'hang';
      p.counts[kind]++;
      p.dead = true;
      events.push({ kind, side: p.name, ply: 0, msg: err.message });
      return { result: lossFor(side), reason: `${p.name} ${kind} before the game`, moves, times, events };
    }
  }

  let over = gameOver(chess, moves.length, cfg.maxPlies);
  while (!over) {
    const side = chess.turn();
    const p = players[side];
    const engine = p.engine;
    const fen = chess.fen();
    // Moves in a period: the side's moves left before its clock is refilled.
    const movesMade = Math.floor(moves.length / 2);
    const movesToGo = cfg.periodMoves ? cfg.periodMoves - (movesMade % cfg.periodMoves) : 0;
    const request = moveRequest(moves, clock, cfg.incMs, movesToGo);
    const fixed = fixedGo(p.player); // no clock of its own
    if (fixed) request.go = fixed;
    const { nodes, movetime } = p.player;
    const hangMs = movetime > 0 ? movetime + GRACE_MS
      : nodes > 0 ? NODES_HANG_MS + nodes / 100 : clock[side] + GRACE_MS;
    engine.lines = []; // the evidence of this move only
    const evidence = () => [
      `position: ${fen}`, `sent: ${request.position}`, `sent: ${request.go}`,
      ...engine.lines.slice(2).filter((l) => !l.startsWith('info currmove')),
      ...(engine.stderr ? [`stderr: ${engine.stderr.trim()}`] : []),
    ];
    const fault = (kind, msg) => {
      p.counts[kind]++;
      const ev = { kind, side: p.name, ply: moves.length + 1, msg, clockBefore: Math.round(clock[side]),
        evidence: evidence() };
      events.push(ev);
      console.log(`  ${label}: ${p.name} ${kind}: ${msg}`);
      return ev;
    };

    let reply;
    try {
      reply = await engine.think(request, hangMs);
    } catch (err) {
      if (!(err instanceof Failure)) throw err;
      const crashed = engine.exit !== null;
      fault(crashed ? 'crash' : 'hang', err.message);
      p.dead = true;
      over = { result: lossFor(side), reason: `${p.name} ${crashed ? 'crashed' : 'hung'}` };
      break;
    }
    // The clock stopped when the bestmove chunk arrived; checks come after.
    const { move: text, pvLines, spent } = reply;

    if (p.ours) {
      for (const l of pvLines) {
        try { checkPv(l, fen); } catch (err) {
          if (!(err instanceof Failure)) throw err;
          fault('illegalPv', err.message);
        }
      }
      const bad = engine.takeBadLines();
      if (bad.length) fault('badLines', bad.join(' | '));
      ourTime.moves++;
      ourTime.ms += spent;
      ourTime.max = Math.max(ourTime.max, spent);
      if (nodes > 0 && movetime > 0 && spent >= movetime) { ourTime.atMovetime++; ourTime.atMovetimeMs += spent; }
      if (!fixed && spent / clock[side] > share.part) {
        share.part = spent / clock[side];
        share.where = `${label}, ply ${moves.length + 1}, ${Math.round(spent)} of ${Math.round(clock[side])} ms,` +
          ` position ${fen}, move ${text}`;
      }
    }

    times.push(Math.round(spent));
    scores.push(lastScore(pvLines));
    if (!fixed) clock[side] -= spent;
    if (clock[side] < 0) {
      fault('timeLoss', `${Math.round(spent)} ms spent, clock ${Math.round(clock[side])} ms`);
      const other = side === 'w' ? 'b' : 'w';
      over = cannotMate(chess, other)
        ? { result: '1/2-1/2', reason: `${p.name} lost on time, opponent cannot mate` }
        : { result: lossFor(side), reason: `${p.name} lost on time` };
      break;
    }
    if (!playText(chess, text)) {
      fault('illegal', `illegal bestmove "${text}"`);
      over = { result: lossFor(side), reason: `${p.name} illegal move ${text}` };
      break;
    }
    moves.push(text);
    if (!fixed) clock[side] += cfg.incMs;
    if (!fixed && movesToGo === 1) clock[side] += cfg.baseMs;  // the period's last move: the next period
    over = gameOver(chess, moves.length, cfg.maxPlies);
  }

  // Our "ERROR" lines written after the last bestmove must be counted too.
  for (const side of ['w', 'b']) {
    const p = players[side];
    if (!p.ours || p.dead) continue;
    try {
      await p.engine.sync();
    } catch (err) {
      if (!(err instanceof Failure)) throw err;
      p.counts[p.engine.exit !== null ? 'crash' : 'hang']++;
      p.dead = true;
      events.push({ kind: 'after game', side: p.name, msg: err.message });
    }
    const bad = p.engine.takeBadLines();
    if (bad.length) { p.counts.badLines++; events.push({ kind: 'badLines', side: p.name, msg: bad.join(' | ') }); }
  }
  ourTime.ms = Math.round(ourTime.ms);
  ourTime.max = Math.round(ourTime.max);
  ourTime.atMovetimeMs = Math.round(ourTime.atMovetimeMs);
  return { ...over, moves, times, scores, ourTime, events, clocks: { w: Math.round(clock.w), b: Math.round(clock.b) } };
}

// --- The match -----------------------------------------------------------

// The time control in words, with the players that play without a clock.
function clocks(cfg) {
  const tc = cfg.periodMoves ? `${cfg.periodMoves} moves in ${cfg.baseMs} ms` : `${cfg.baseMs} ms + ${cfg.incMs} ms`;
  const fixed = [cfg.engine, ...cfg.opponents].filter((p) => fixedGo(p));
  if (fixed.length === 0) return tc;
  return `${tc} (${fixed.map((p) => `${p.name} at ${fixedGo(p)}`).join(', ')})`;
}

// Our faults of one opponent's games: what makes the match fail.
const faultsOf = (o) => o.ourCounts.illegal + o.ourCounts.timeLoss + o.ourCounts.crash + o.ourCounts.hang +
  o.ourCounts.illegalPv + o.ourCounts.badLines;

function report(result, cfg) {
  console.log(`\nresults at ${clocks(cfg)}, from our engine's side:`);
  for (const o of result.opponents) {
    const { w, d, l } = o.score;
    const n = w + d + l;
    const e = eloEstimate(w, d, l);
    // A clean sweep has no finite estimate: give the one-sided 95% bound
    // instead (the rule of three: the score's bound is 3 / games).
    const bound = n > 3 ? Math.abs(eloOf(3 / n)).toFixed(0) : 'inf';
    const elo = Number.isFinite(e.elo) ? `${e.elo >= 0 ? '+' : ''}${e.elo.toFixed(0)} +/- ${e.margin.toFixed(0)}`
      : (e.score === 1 ? `above +${bound} (95%)` : `below -${bound} (95%)`);
    const c = (k) => `${o.ourCounts[k]}/${o.theirCounts[k]}`;
    console.log(`vs ${o.name}: ${n} games, +${w} =${d} -${l}, score ${(100 * e.score).toFixed(1)}%, Elo ${elo}`);
    console.log(`  ours/theirs: illegal moves ${c('illegal')}, time losses ${c('timeLoss')},` +
      ` crashes ${c('crash')}, hangs ${c('hang')}; our illegal pv ${o.ourCounts.illegalPv},` +
      ` our ERROR/WARNING lines ${o.ourCounts.badLines}`);
    const t = o.ourTime;
    console.log(`  our time per move: ${t.moves ? (t.ms / t.moves).toFixed(1) : '-'} ms on average,` +
      ` ${t.max} ms at most (${t.moves} moves` +
      `${cfg.engine.nodes > 0 && cfg.engine.movetime > 0 ? `, ${t.atMovetime} of them stopped by the movetime` : ''})`);
  }
  if (!fixedGo(cfg.engine)) {
    console.log(`largest share of the remaining clock our engine spent on one move: ` +
      `${(100 * result.share.part).toFixed(1)}% (${result.share.where})`);
  }
}

// Every game of the match in the order they are dealt out: pair by pair,
// the opponents in turn, our engine white in the first game of a pair.
function schedule(opponents, cfg) {
  const games = [];
  for (let pair = 0; pair < Math.ceil(cfg.games / 2); pair++) {
    const opening = OPENINGS[(pair + cfg.seed) % OPENINGS.length];
    for (const o of opponents) {
      for (let g = 2 * pair; g < Math.min(2 * pair + 2, cfg.games); g++) games.push({ o, g, opening });
    }
  }
  return games;
}

// Plays one game of the schedule on a table's engines, starting those not
// running yet, records it, and stops an engine that crashed or hung so that
// the table's next game starts it afresh.
async function playOnTable(table, { o, g, opening }, cfg, share) {
  table.ours ??= await startEngine(cfg.engine, cfg.hash);
  if (!table.theirs.has(o)) table.theirs.set(o, await startEngine(o, cfg.hash));
  const oursWhite = g % 2 === 0;
  const me = { engine: table.ours, name: 'ours', ours: true, player: cfg.engine, counts: o.ourCounts, dead: false };
  const them = { engine: table.theirs.get(o), name: o.name, ours: false, player: o, counts: o.theirCounts,
    dead: false };
  const players = oursWhite ? { w: me, b: them } : { w: them, b: me };
  const label = `${o.name} game ${g + 1}`;
  const game = await playGame(players, opening, cfg, label, share);
  const ourPoints = game.result === '1/2-1/2' ? 0.5 : ((game.result === '1-0') === oursWhite ? 1 : 0);
  o.score[ourPoints === 1 ? 'w' : ourPoints === 0 ? 'l' : 'd']++;
  if (game.ourTime) {
    o.ourTime.moves += game.ourTime.moves;
    o.ourTime.ms += game.ourTime.ms;
    o.ourTime.max = Math.max(o.ourTime.max, game.ourTime.max);
    o.ourTime.atMovetime += game.ourTime.atMovetime;
    o.ourTime.atMovetimeMs += game.ourTime.atMovetimeMs;
  }
  console.log(`${label} (ours ${oursWhite ? 'white' : 'black'}, opening ${opening.join(' ')}): ` +
    `${game.result} ${game.reason}, ${game.moves.length} plies; ` +
    `+${o.score.w} =${o.score.d} -${o.score.l}`);
  appendFileSync(cfg.log, JSON.stringify({
    opponent: o.name, game: g + 1, tc: cfg.periodMoves ? `${cfg.periodMoves}/${cfg.baseMs}` : `${cfg.baseMs}+${cfg.incMs}`,
    ...(fixedGo(me.player) ? { ourGo: fixedGo(me.player) } : {}),
    ...(fixedGo(them.player) ? { theirGo: fixedGo(them.player) } : {}),
    white: players.w.name, black: players.b.name, opening: opening.join(' '), ...game,
    load: Math.round(100 * loadavg()[0]) / 100, // the machine's load at the end: busy cores slow the clocks
  }) + '\n');
  if (me.dead) { await stopEngine(table.ours); table.ours = null; }
  if (them.dead) { await stopEngine(table.theirs.get(o)); table.theirs.delete(o); }
}

// One table: its own engine processes, on which it plays the next game of
// the shared schedule until none is left.
async function runTable(games, cfg, share) {
  const table = { ours: null, theirs: new Map() };
  while (games.length > 0) await playOnTable(table, games.shift(), cfg, share);
  await stopEngine(table.ours);
  for (const e of table.theirs.values()) await stopEngine(e);
}

// Plays the match of `cfg` (the fields of parseArgs' result: `engine` and
// each of `opponents` a player record as parsePlayer makes, `log` the file,
// emptied first) and returns {opponents, share, faults}: per opponent its
// record with the score {w, d, l} from our side, the fault counts of both
// sides (ourCounts, theirCounts) and our time per move (ourTime: moves,
// ms, max, and atMovetime and atMovetimeMs, the moves on nodes and movetime
// that took the whole movetime and their time).
export async function runMatch(cfg) {
  cfg = { games: 20, baseMs: 2000, incMs: 50, maxPlies: 400, hash: 16, seed: 0, concurrency: 1, ...cfg };
  writeFileSync(cfg.log, '');
  const opponents = cfg.opponents.map((o) => ({
    ...o, score: { w: 0, d: 0, l: 0 }, ourCounts: freshCounts(), theirCounts: freshCounts(),
    ourTime: { moves: 0, ms: 0, max: 0, atMovetime: 0, atMovetimeMs: 0 },
  }));
  console.log(`${cfg.games} games per opponent at ${clocks(cfg)}, ${cfg.concurrency} at a time; log ${cfg.log}`);
  const share = { part: 0, where: '' };
  const games = schedule(opponents, cfg);
  const tables = Array.from({ length: Math.min(cfg.concurrency, games.length) },
    () => runTable(games, cfg, share));
  await Promise.all(tables);
  return { opponents, share, faults: opponents.reduce((sum, o) => sum + faultsOf(o), 0) };
}

async function main() {
  const cfg = parseArgs(process.argv.slice(2));
  const result = await runMatch(cfg);
  report(result, cfg);
  console.log(`our faults: ${result.faults}`);
  process.exit(result.faults === 0 ? 0 : 1);
}

// Run as a program (not imported by another script).
if (process.argv[1] && import.meta.url === pathToFileURL(realpathSync(process.argv[1])).href) await main();
