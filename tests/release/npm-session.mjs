// A session through the npm package's promise API, run by tools/check-dist.sh
// from a scratch project that installed the package's tarball:
//   node npm-session.mjs BENCH_POSITIONS_HEADER SIGNATURE
// the bench positions at the bench depth, whose node total must be the
// signature; several lines; stop; the calls it must refuse, after each of
// which the engine still answers; and quit. Prints what it got.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createEngine, startEngine } from 'vorel';

const [header, signature] = process.argv.slice(2);
const text = readFileSync(header, 'utf8');
const depth = Number(/BENCH_DEPTH = (\d+)/.exec(text)[1]);
const fens = [...text.matchAll(/^\s*"([^"]+)",?$/gm)].map((m) => m[1]);
assert.equal(typeof startEngine, 'function');

const engine = await createEngine();
engine.send('ucinewgame');
let nodes = 0;
for (const fen of fens) {
  const result = await engine.analyse(fen, { depth, onInfo: (info) => { nodes += info.nodes ?? 0; } });
  assert.match(result.bestmove, /^[a-h][1-8][a-h][1-8][qrbn]?$/);
}
console.log(`bench through the promise API: ${fens.length} positions, depth ${depth}, ${nodes} nodes`);
assert.equal(nodes, Number(signature));

const three = await engine.analyse('startpos', { depth: 6, lines: 3 });
console.log('startpos, depth 6, 3 lines:');
for (const line of three.lines) console.log(`  ${line.multipv}: depth ${line.depth} score ${JSON.stringify(line.score)} pv ${line.pv.join(' ')}`);
assert.deepEqual(three.lines.map((l) => l.multipv), [1, 2, 3]);
assert.equal(new Set(three.lines.map((l) => l.pv[0])).size, 3);
assert.equal(three.bestmove, three.lines[0].pv[0]);

// Refused before anything reaches the engine, which answers afterwards.
const kings = '8/8/8/8/8/8/8/K7 w - - 0 1';
const refused = [
  [() => engine.analyse('8/8/8/8/8/8/8 w - - 0 1', { depth: 1 }), /bad FEN .*8 ranks/],
  [() => engine.analyse(kings, { depth: 1 }), /bad FEN .*one black king/],
  [() => engine.analyse('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', { depth: 1 }), /side to move/],
  [() => engine.analyse('startpos', { depth: 1, lines: 0 }), /lines must be a whole number from 1 to 256/],
  [() => engine.analyse('startpos', { depth: 1, lines: 257 }), /lines must be/],
  [() => engine.analyse('startpos', { depth: 1, lines: 1.5 }), /lines must be/],
  [() => engine.bestMove('startpos', { depth: -3 }), /depth must be a whole number/],
  [() => engine.bestMove('startpos', { depth: 256 }), /depth must be a whole number from 1 to 50/],
  [() => engine.analyse('r3k3/8/8/8/8/8/3Q4/4K3 w KQq - 0 1', { depth: 1 }), /bad FEN .*castling rights KQ without/],
  [() => engine.analyse('k7/8/8/8/8/8/8/R6K w - - 0 1', { depth: 1 }), /bad FEN .*side not to move is in check/],
];
for (const [call, message] of refused) {
  await assert.rejects(call, message);
  assert.match(await engine.bestMove('startpos', { depth: 3 }), /^[a-h][1-8][a-h][1-8]$/);
}

const endless = engine.analyse('startpos', { lines: 2 });
await assert.rejects(engine.analyse('startpos', { depth: 1 }), /a search is running/);
await new Promise((resolve) => setTimeout(resolve, 300));
const stopped = await engine.stop();
assert.equal(stopped, await endless);
console.log(`go infinite, then stop: bestmove ${stopped.bestmove}, ${stopped.lines.length} lines`);
assert.equal(await engine.bestMove('6k1/8/6K1/8/8/8/8/R7 w - - 0 1', { depth: 3 }), 'a1a8');  // the mate
assert.equal(await engine.bestMove('8/8/8/8/8/5k2/6q1/7K w - - 0 1', { depth: 3 }), '0000');  // mated

console.log(`quit: status ${await engine.quit()}`);
await assert.rejects(engine.bestMove('startpos', { depth: 1 }), /the engine has quit/);
assert.throws(() => engine.send('uci'), /the engine has quit/);
console.log('npm package session: ok');
