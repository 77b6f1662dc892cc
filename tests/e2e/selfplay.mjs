// Self-play of the engine against itself through its UCI pipes, the way a
// tournament manager drives it: two engine processes, real clocks measured on
// the wall, and every move and principal variation checked against the rules
// by chess.js. A game fails on an illegal bestmove or pv, a loss on time, a
// crash, a missing bestmove, or any "ERROR" / "WARNING" line from the engine.
//
// usage: node selfplay.mjs ENGINE_BINARY [GAMES=4] [BASE_MS=1000] [INC_MS=50]

import { Chess } from 'chess.js';
import { Engine, Failure, checkPv, gameOver, moveRequest, playText } from './uci-engine.mjs';

const MAX_PLIES = 200;          // adjudicated a draw after this many plies
const BESTMOVE_GRACE_MS = 5000; // bestmove must come within the clock plus this

// Two plies each, so that the games differ from the first move on.
const OPENINGS = [
  ['e2e4', 'e7e5'], ['d2d4', 'd7d5'], ['c2c4', 'e7e5'], ['g1f3', 'd7d5'],
  ['e2e4', 'c7c5'], ['d2d4', 'g8f6'], ['e2e4', 'e7e6'], ['b1c3', 'c7c5'],
];


// Worst clock margin over the whole run: the least time left after a move.
const margin = { left: Infinity, where: '' };
// Largest share of its clock that one move took.
const share = { part: 0, where: '' };

async function playGame(engines, game, baseMs, incMs) {
  const white = engines[game % 2];
  const black = engines[1 - (game % 2)];
  const opening = OPENINGS[game % OPENINGS.length];
  const chess = new Chess();
  const moves = [];
  for (const text of opening) {
    playText(chess, text);
    moves.push(text);
  }
  const clock = { w: baseMs, b: baseMs };
  const label = `game ${game + 1} (${white.name} white, ${black.name} black, opening ${opening.join(' ')})`;

  for (const e of engines) {
    e.send('ucinewgame');
    await e.sync();
  }

  let over = gameOver(chess, moves.length, MAX_PLIES);
  while (!over) {
    const side = chess.turn();
    const ply = moves.length + 1;
    const engine = side === 'w' ? white : black;
    const fen = chess.fen();
    const request = moveRequest(moves, clock, incMs);
    const firstLine = engine.lines.length;
    const evidence = () => [
      `  position: ${fen}`,
      `  sent: ${request.position}`,
      `  sent: ${request.go}`,
      '  engine output since then (currmove lines left out):',
      ...engine.lines.slice(firstLine + 2)
        .filter((l) => !l.startsWith('info currmove'))
        .map((l) => `    ${l}`),
      ...(engine.stderr ? [`  stderr: ${engine.stderr.trim()}`] : []),
    ].join('\n');

    let reply;
    try {
      reply = await engine.think(request, clock[side] + BESTMOVE_GRACE_MS);
    } catch (err) {
      if (err instanceof Failure) err.message = `${label}, ply ${ply}: ${err.message}\n${evidence()}`;
      throw err;
    }
    const { move: text, pvLines, spent } = reply;
    const fail = (msg) => new Failure(`${label}, ply ${ply}: ${msg}\n${evidence()}`);
    try {
      for (const l of pvLines) checkPv(l, fen);
    } catch (err) {
      throw fail(err.message);
    }

    const bad = engine.takeBadLines();
    if (bad.length) throw fail(`engine wrote: ${bad.join(' | ')}`);

    if (!playText(chess, text)) throw fail(`illegal bestmove "${text}"`);
    moves.push(text);

    if (spent / clock[side] > share.part) {
      share.part = spent / clock[side];
      share.where = `${label}, ply ${ply}, ${Math.round(spent)} of ${Math.round(clock[side])} ms`;
    }
    clock[side] -= spent;
    if (clock[side] < margin.left) {
      margin.left = clock[side];
      margin.where = `${label}, ply ${ply}, ${Math.round(spent)} ms spent`;
    }
    if (clock[side] < 0) {
      throw fail(`lost on time: ${Math.round(spent)} ms spent, clock ${Math.round(clock[side])} ms`);
    }
    clock[side] += incMs;
    over = gameOver(chess, moves.length, MAX_PLIES);
  }

  // Lines written after the last bestmove ("ERROR from(Deepening)" comes
  // after it) must have arrived before the game is judged.
  for (const e of engines) {
    await e.sync();
    const bad = e.takeBadLines();
    if (bad.length) throw new Failure(`${label}: ${e.name} wrote after its last move: ${bad.join(' | ')}`);
  }
  return { label, ...over, plies: moves.length, moves };
}

async function startEngines(binary) {
  return [await Engine.start(binary, 'engine A'), await Engine.start(binary, 'engine B')];
}

async function main() {
  const [binary, gamesArg = '4', baseArg = '1000', incArg = '50'] = process.argv.slice(2);
  const games = Number(gamesArg), baseMs = Number(baseArg), incMs = Number(incArg);
  if (!binary || !(games > 0) || !(baseMs > 0) || !(incMs >= 0)) {
    console.error('usage: node selfplay.mjs ENGINE_BINARY [GAMES=4] [BASE_MS=1000] [INC_MS=50]');
    process.exit(2);
  }
  console.log(`${games} games of ${binary} against itself, ${baseMs} ms + ${incMs} ms per move`);

  let passed = 0, failed = 0;
  let engines = null;
  for (let game = 0; game < games; game++) {
    try {
      if (!engines) engines = await startEngines(binary);
      const g = await playGame(engines, game, baseMs, incMs);
      passed++;
      console.log(`${g.label}: ${g.result} (${g.reason}), ${g.plies} plies, PASS`);
      console.log(`  moves: ${g.moves.join(' ')}`);
    } catch (err) {
      if (!(err instanceof Failure)) throw err;
      failed++;
      console.log(`FAIL ${err.message}`);
      // Start the next game on fresh processes.
      if (engines) await Promise.all(engines.map((e) => e.quit()));
      engines = null;
    }
  }
  if (engines) await Promise.all(engines.map((e) => e.quit()));

  if (margin.left !== Infinity) {
    const word = margin.left < 0 ? 'worst overrun' : 'least time left';
    console.log(`${word}: ${Math.round(Math.abs(margin.left))} ms (${margin.where})`);
    console.log(`largest share of the clock in one move: ${Math.round(100 * share.part)}% (${share.where})`);
  }
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

await main();
