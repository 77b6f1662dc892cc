// Plays one long game between two engines and prints its moves on one line,
// for the engine's long-input tests. Nothing stops the game but mate or
// stalemate: no repetition or fifty-move adjudication, so drawn endings are
// shuffled on until the wanted length.
//
//   node tools/gen-long-game.mjs PLIES [ENGINE] > tests/data/long_game.txt
//
// Needs chess.js from tests/e2e (npm ci there) and Debian's stockfish.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import readline from 'node:readline';

const require = createRequire(new URL('../tests/e2e/package.json', import.meta.url));
const { Chess } = require('chess.js');

const plies = Number(process.argv[2] ?? 1200);
const binary = process.argv[3] ?? '/usr/games/stockfish';

function start() {
  const child = spawn(binary, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => {
    if (waiting.length && line.startsWith(waiting[0].prefix)) waiting.shift().resolve(line);
  });
  return {
    send: (text) => child.stdin.write(text + '\n'),
    until: (prefix) => new Promise((resolve) => waiting.push({ prefix, resolve })),
    quit: () => child.kill(),
  };
}

const engine = start();
engine.send('uci');
await engine.until('uciok');
engine.send('isready');
await engine.until('readyok');

// One game from a given first move; games that end in mate before the wanted
// length are dropped and the next first move is tried.
async function play(first) {
  const chess = new Chess();
  const moves = [];
  chess.move(first);
  moves.push(first);
  while (moves.length < plies && !chess.isCheckmate() && !chess.isStalemate()) {
    engine.send(`position startpos moves ${moves.join(' ')}`);
    engine.send('go nodes 2000');
    const best = (await engine.until('bestmove')).split(' ')[1];
    chess.move({ from: best.slice(0, 2), to: best.slice(2, 4), promotion: best[4] });
    moves.push(best);
  }
  return moves;
}

for (const first of ['e2e4', 'd2d4', 'c2c4', 'g1f3', 'b2b3', 'g2g3', 'e2e3', 'd2d3']) {
  const moves = await play(first);
  if (moves.length < plies) {
    console.error(`${first}: game ended after ${moves.length} plies`);
    continue;
  }
  engine.quit();
  console.log(moves.join(' '));
  process.exit(0);
}
engine.quit();
process.exit(1);
