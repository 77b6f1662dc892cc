// node tools/uci-bench.mjs [--transcript] ENGINE [ARGS...]
//
// The bench through UCI: the bench positions searched to the bench depth in
// one engine process, as the bench tool does (uci, isready, ucinewgame, then
// position and go depth for each, waiting for every bestmove), and the node
// counts of all "info" lines summed. Checks a built engine binary itself,
// such as a release artifact, against the bench signature. --transcript
// also prints every line the engine wrote, the nps figure masked, so that
// two builds' transcripts can be compared with diff.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const header = readFileSync(new URL('../src/uci/bench_positions.h', import.meta.url), 'utf8');
const depth = Number(/BENCH_DEPTH = (\d+)/.exec(header)[1]);
const fens = [...header.matchAll(/^\s*"([^"]+)",?$/gm)].map((m) => m[1]);

const command = process.argv.slice(2);
const transcript = command[0] === '--transcript';
if (transcript) command.shift();
const [binary, ...args] = command;
if (!binary) {
  console.error('usage: node tools/uci-bench.mjs [--transcript] ENGINE [ARGS...]');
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
  if (line.startsWith('info  nps') && counted) nodes += Number(counted[1]);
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

const timer = setTimeout(() => {
  console.error('uci-bench: no answer within 10 minutes');
  process.exit(1);
}, 600000);
try {
  await ask('uci', 'uciok');
  await ask('isready', 'readyok');
  engine.stdin.write('ucinewgame\n');
  for (const fen of fens) {
    engine.stdin.write(`position fen ${fen}\n`);
    await ask(`go depth ${depth}`, 'bestmove');
  }
} catch (error) {
  console.error(`uci-bench: ${error.message}`);
  process.exit(1);
}
clearTimeout(timer);
engine.stdin.write('quit\n');
console.log(`positions ${fens.length} depth ${depth}`);
console.log(`Nodes searched  : ${nodes}`);
