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
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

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
const engine = spawn(binary, args, { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = createInterface({ input: engine.stdout });
let waiting = null;
let nodes = 0;
lines.on('line', (line) => {
  if (transcript) console.log(line.replace(/^info  nps -?\d+/, 'info  nps N').replace(/ time \d+ pv /, ' time T pv '));
  if (line.startsWith('ERROR')) console.error(line);
  const counted = / nodes (-?\d+) /.exec(line);
  // Every line of an iteration carries the iteration's count.
  const firstLine = !/ multipv /.test(line) || / multipv 1 /.test(line);
  if (line.startsWith('info  nps') && counted && firstLine) nodes += Number(counted[1]);
  if (waiting && line.startsWith(waiting.prefix)) {
    const { resolve } = waiting;
    waiting = null;
    resolve();
  }
});
engine.on('exit', () => waiting && waiting.reject(new Error('the engine ended early')));

function ask(line, prefix) {
  return new Promise((resolve, reject) => {
    waiting = { prefix, resolve, reject };
    engine.stdin.write(line + '\n');
  });
}

let started = 0;
const timer = setTimeout(() => {
  console.error('uci-bench: no answer within 10 minutes');
  process.exit(1);
}, 600000);
try {
  await ask('uci', 'uciok');
  for (const [name, value] of options) engine.stdin.write(`setoption name ${name} value ${value}\n`);
  await ask('isready', 'readyok');
  engine.stdin.write('ucinewgame\n');
  started = performance.now();
  for (const fen of fens) {
    engine.stdin.write(`position fen ${fen}\n`);
    await ask(`go depth ${depth}`, 'bestmove');
  }
} catch (error) {
  console.error(`uci-bench: ${error.message}`);
  process.exit(1);
}
const searchMs = Math.round(performance.now() - started);
clearTimeout(timer);
engine.stdin.write('quit\n');
console.log(`positions ${fens.length} depth ${depth}`);
console.log(`Nodes searched  : ${nodes}`);
if (!transcript) console.log(`Search time (ms): ${searchMs}`);
