// Plays one long game between two engines and prints its moves on one line,
// for the engine's long-input tests. Nothing stops the game but mate or
// stalemate: no repetition or fifty-move adjudication, so drawn endings are
// shuffled on until the wanted length.
//
//   node tools/gen-long-game.mjs PLIES [ENGINE] > tests/data/long_game.txt
//
// Needs chess.js from tests/e2e (npm ci there) and Debian's stockfish.
import { createRequire } from 'node:module';
import { Engine } from '../tests/e2e/uci-engine.mjs';

const require = createRequire(new URL('../tests/e2e/package.json', import.meta.url));
const { Chess } = require('chess.js');

const plies = Number(process.argv[2] ?? 1200);
const binary = process.argv[3] ?? '/usr/games/stockfish';

const engine = new Engine(binary, 'engine', [], { stderr: 'inherit', keepLines: false });
await engine.ask('uci', 'uciok');
await engine.ask('isready', 'readyok');

// One game from a given first move; games that end in mate before the wanted
// length are dropped and the next first move is tried.
async function play(first) {
  const chess = new Chess();
  const moves = [];
  chess.move(first);
  moves.push(first);
  while (moves.length < plies && !chess.isCheckmate() && !chess.isStalemate()) {
    engine.send(`position startpos moves ${moves.join(' ')}`);
    const best = (await engine.ask('go nodes 2000', 'bestmove')).split(' ')[1];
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
  engine.kill();
  console.log(moves.join(' '));
  process.exit(0);
}
engine.kill();
process.exit(1);
