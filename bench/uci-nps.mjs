// node bench/uci-nps.mjs MILLISECONDS ENGINE [ARGS...]
//
// Searches a few positions for a fixed time each ("go movetime") and prints
// the engine's own nodes-per-second figure from its last "info" line that
// has one, per position and on average.
import { Engine } from '../tests/e2e/uci-engine.mjs';

const positions = [
  'startpos',
  'fen r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4',
  'fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
];
const [milliseconds, binary, ...args] = process.argv.slice(2);
let nps = 0;
const engine = new Engine(binary, 'engine', args, {
  stderr: 'ignore',
  onLine: (line) => {
    const figure = / nps (\d+)/.exec(line);
    if (line.startsWith('info') && figure) nps = Number(figure[1]);
  },
  keepLines: false,
});
await engine.ask('uci', 'uciok');
await engine.ask('isready', 'readyok');
const figures = [];
for (const position of positions) {
  engine.send('ucinewgame');
  engine.send(`position ${position}`);
  nps = 0;
  await engine.ask(`go movetime ${milliseconds}`, 'bestmove');
  figures.push(nps);
}
engine.send('quit');
const mean = Math.round(figures.reduce((a, b) => a + b, 0) / figures.length);
console.log(`${figures.join(' ')} mean ${mean}`);
