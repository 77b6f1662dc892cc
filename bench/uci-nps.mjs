// node bench/uci-nps.mjs MILLISECONDS ENGINE [ARGS...]
//
// Searches a few positions for a fixed time each ("go movetime") and prints
// the engine's own nodes-per-second figure from its last "info" line that
// has one, per position and on average.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

const positions = [
  'startpos',
  'fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4',
  'fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
];
const [milliseconds, binary, ...args] = process.argv.slice(2);
const engine = spawn(binary, args, { stdio: ['pipe', 'pipe', 'ignore'] });
const lines = createInterface({ input: engine.stdout });
let waiting = null, nps = 0;
lines.on('line', (line) => {
  const figure = / nps (\d+)/.exec(line);
  if (line.startsWith('info') && figure) nps = Number(figure[1]);
  if (waiting && line.startsWith(waiting.prefix)) {
    const resolve = waiting.resolve;
    waiting = null;
    resolve();
  }
});
const ask = (line, prefix) => new Promise((resolve) => {
  waiting = { prefix, resolve };
  engine.stdin.write(line + '\n');
});
await ask('uci', 'uciok');
await ask('isready', 'readyok');
const figures = [];
for (const position of positions) {
  engine.stdin.write('ucinewgame\n');
  engine.stdin.write(`position ${position}\n`);
  nps = 0;
  await ask(`go movetime ${milliseconds}`, 'bestmove');
  figures.push(nps);
}
engine.stdin.write('quit\n');
const mean = Math.round(figures.reduce((a, b) => a + b, 0) / figures.length);
console.log(`${figures.join(' ')} mean ${mean}`);
