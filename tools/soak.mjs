// node tools/soak.mjs [--commands N] [--seed S] ENGINE [ARGS...]
//
// One engine process fed a long seeded mix of commands: position (start
// position or a FEN, with a few moves), go depth 1 to 3, isready, ucinewgame
// and setoption Hash with sizes from 1 to 64 MB. Every isready must be
// answered and every go must give a bestmove, no line may start with ERROR
// or WARNING, and the process must not grow: its resident size (where /proc
// shows it) is read with a 1 MB table after the handshake, after the first
// tenth of the commands (once the allocator has seen every table size) and
// at the end, and the end may not exceed the second reading by more than
// 8 MB. Exits 1 on any fault.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createInterface } from 'node:readline';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  if (at < 0) return fallback;
  const value = Number(argv[at + 1]);
  argv.splice(at, 2);
  return value;
};
const commands = option('--commands', 2000);
const seed = option('--seed', 1);
const [binary, ...args] = argv;
if (!binary) {
  console.error('usage: node tools/soak.mjs [--commands N] [--seed S] ENGINE [ARGS...]');
  process.exit(2);
}

let state = seed >>> 0 || 1;  // xorshift32: the same mix for the same seed
const random = (n) => {
  state ^= state << 13; state >>>= 0;
  state ^= state >>> 17;
  state ^= state << 5; state >>>= 0;
  return state % n;
};
const FENS = [
  'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
  '6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1',
];
const START_LINES = ['', ' moves e2e4', ' moves e2e4 e7e5 g1f3', ' moves d2d4 g8f6 c2c4 e7e6'];

const engine = spawn(binary, args, { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = createInterface({ input: engine.stdout });
const faults = [];
let waiting = null;
lines.on('line', (line) => {
  if (line.startsWith('ERROR') || line.startsWith('WARNING')) faults.push(line);
  if (waiting && line.startsWith(waiting.prefix)) {
    const { resolve } = waiting;
    waiting = null;
    resolve();
  }
});
engine.on('exit', (code) => {
  if (waiting) waiting.reject(new Error(`the engine ended (status ${code})`));
});
const ask = (line, prefix) => new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error(`no ${prefix} within 60 s after "${line}"`)), 60000);
  waiting = { prefix, resolve: () => { clearTimeout(timer); resolve(); }, reject };
  engine.stdin.write(line + '\n');
});
const residentKb = () => {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${engine.pid}/status`, 'utf8'))[1]);
  } catch {
    return NaN; // no /proc entry for the engine itself (another system, a wrapper)
  }
};

try {
  await ask('uci', 'uciok');
  await ask('isready', 'readyok');
  const startKb = residentKb();
  let readyok = 0, bestmoves = 0, settledKb = NaN;
  // The table back to its first size, so that the readings compare.
  const reading = async () => {
    engine.stdin.write('setoption name Hash value 1\n');
    await ask('isready', 'readyok');
    ++readyok;
    return residentKb();
  };
  for (let n = 0; n < commands; ++n) {
    if (n === Math.floor(commands / 10)) settledKb = await reading();
    const pick = random(10);
    if (pick < 3) {
      const text = random(2) ? `startpos${START_LINES[random(START_LINES.length)]}` : `fen ${FENS[random(FENS.length)]}`;
      engine.stdin.write(`position ${text}\n`);
    } else if (pick < 5) {
      await ask(`go depth ${1 + random(3)}`, 'bestmove');
      ++bestmoves;
    } else if (pick < 7) {
      await ask('isready', 'readyok');
      ++readyok;
    } else if (pick < 8) {
      engine.stdin.write('ucinewgame\n');
    } else {
      engine.stdin.write(`setoption name Hash value ${1 + random(64)}\n`);
    }
  }
  const endKb = await reading();
  engine.stdin.write('quit\n');
  console.log(`${commands} commands: ${bestmoves} searches, ${readyok} isready answered`);
  console.log(`resident size: ${startKb} kB after the handshake, ${settledKb} kB after a tenth, ${endKb} kB at the end`);
  if (endKb > settledKb + 8192) faults.push(`the process grew by ${endKb - settledKb} kB`);
} catch (error) {
  faults.push(error.message);
  engine.kill();
}
for (const fault of faults) console.error(`soak: ${fault}`);
process.exit(faults.length ? 1 : 0);
