// node tools/uci-bench.mjs [--transcript] [--fens FILE] [--depth N] [--setoption NAME=VALUE]... ENGINE [ARGS...]
//
// The bench through UCI: the bench positions searched to the bench depth in
// one engine process, as the bench tool does (uci, isready, ucinewgame, then
// position and go depth for each, waiting for every bestmove), and the node
// counts of all "info" lines summed. Checks a built engine binary itself,
// such as a release artifact, against the bench signature. --transcript
// also prints every line the engine wrote, the nps figure masked, so that
// two builds' transcripts can be compared with diff (the time field too).
// --fens and --depth search other positions (one FEN a line) to another
// depth; --setoption NAME=VALUE (repeatable) sets an option first, such as
// MultiPV=3 (the node total then counts each iteration once).
import { readFileSync } from 'node:fs';
import { Engine } from '../tests/e2e/uci-engine.mjs';

const header = readFileSync(new URL('../src/uci/bench_positions.h', import.meta.url), 'utf8');
let depth = Number(/BENCH_DEPTH = (\d+)/.exec(header)[1]);
let fens = [...header.matchAll(/^\s*"([^"]+)",?$/gm)].map((m) => m[1]);

const command = process.argv.slice(2);
let transcript = false;
const options = [];
for (;;) {
  if (command[0] === '--transcript') transcript = true;
  else if (command[0] === '--setoption') options.push(command.splice(1, 1)[0].split('='));
  else if (command[0] === '--depth') depth = Number(command.splice(1, 1)[0]);
  else if (command[0] === '--fens') {
    fens = readFileSync(command.splice(1, 1)[0], 'utf8').split('\n').map((l) => l.trim()).filter(Boolean);
  } else break;
  command.shift();
}
const [binary, ...args] = command;
if (!binary) {
  console.error('usage: node tools/uci-bench.mjs [--transcript] [--fens FILE] [--depth N] [--setoption NAME=VALUE]... ENGINE [ARGS...]');
  process.exit(2);
}
let nodes = 0;
const onLine = (line) => {
  if (transcript) console.log(line.replace(/^info  nps -?\d+/, 'info  nps N').replace(/ time \d+ pv /, ' time T pv '));
  if (line.startsWith('ERROR')) console.error(line);
  const counted = / nodes (-?\d+) /.exec(line);
  // Every line of an iteration carries the iteration's count.
  const firstLine = !/ multipv /.test(line) || / multipv 1 /.test(line);
  if (line.startsWith('info  nps') && counted && firstLine) nodes += Number(counted[1]);
};
const engine = new Engine(binary, 'engine', args, { stderr: 'inherit', onLine, keepLines: false });

let started = 0;
const timer = setTimeout(() => {
  console.error('uci-bench: no answer within 10 minutes');
  process.exit(1);
}, 600000);
try {
  await engine.ask('uci', 'uciok');
  for (const [name, value] of options) engine.send(`setoption name ${name} value ${value}`);
  await engine.ask('isready', 'readyok');
  engine.send('ucinewgame');
  started = performance.now();
  for (const fen of fens) {
    engine.send(`position fen ${fen}`);
    await engine.ask(`go depth ${depth}`, 'bestmove');
  }
} catch {
  console.error('uci-bench: the engine ended early');
  process.exit(1);
}
const searchMs = Math.round(performance.now() - started);
clearTimeout(timer);
engine.send('quit');
console.log(`positions ${fens.length} depth ${depth}`);
console.log(`Nodes searched  : ${nodes}`);
if (!transcript) console.log(`Search time (ms): ${searchMs}`);
