// node tools/long-analysis.mjs [--minutes M] [--fen FEN] ENGINE [ARGS...]
//
// A long "go infinite" (default 30 minutes, from a middlegame position),
// then "stop": prints how long the bestmove took after the stop, the
// engine's resident size at the start, at its largest and at the end (where
// /proc shows it), the deepest iteration reached, and how many "info" lines
// printed a negative node count (an iteration's count is printed as a signed
// 32-bit number). Exits 1 when no bestmove comes within 10 s of the stop.
import { readFileSync } from 'node:fs';
import { Engine } from '../tests/e2e/uci-engine.mjs';

const argv = process.argv.slice(2);
const take = (name, fallback) => {
  const at = argv.indexOf(name);
  if (at < 0) return fallback;
  const value = argv[at + 1];
  argv.splice(at, 2);
  return value;
};
const minutes = Number(take('--minutes', '30'));
const fen = take('--fen', 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8');
const [binary, ...args] = argv;
const resident = () => {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${engine.pid}/status`, 'utf8'))[1]);
  } catch {
    return NaN;
  }
};
let negative = 0, infoLines = 0, depth = 0, stopAt = 0, largest = 0, last = '';
const onLine = (line) => {
  if (line.startsWith('info  nps')) {
    ++infoLines;
    last = line;
    const nodes = Number(/ nodes (-?\d+)/.exec(line)[1]);
    if (nodes < 0) ++negative;
    depth = Math.max(depth, Number(/ depth (\d+)/.exec(line)[1]));
  }
  if (line.startsWith('bestmove')) {
    const ms = performance.now() - stopAt;
    const endKb = resident();
    console.log(`${line} ${ms.toFixed(0)} ms after stop`);
    console.log(`resident size: start ${startKb} kB, largest ${Math.max(largest, endKb)} kB, end ${endKb} kB`);
    console.log(`deepest iteration ${depth}, ${infoLines} info lines, ${negative} with a negative node count`);
    console.log(`last info: ${last}`);
    engine.send('quit');
    process.exit(0);
  }
};
const engine = new Engine(binary, 'engine', args, { stderr: 'inherit', onLine, keepLines: false });
engine.write(`uci\nisready\nposition fen ${fen}\ngo infinite\n`);
const startKb = await new Promise((resolve) => setTimeout(() => resolve(resident()), 2000));
const sampler = setInterval(() => { largest = Math.max(largest, resident()); }, 10000);
setTimeout(() => {
  clearInterval(sampler);
  stopAt = performance.now();
  engine.send('stop');
  setTimeout(() => {
    console.log('no bestmove within 10 s of stop');
    process.exit(1);
  }, 10000);
}, minutes * 60000);
