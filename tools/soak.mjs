// node tools/soak.mjs [--commands N] [--seed S] [--no-memory] ENGINE [ARGS...]
//
// One engine process fed a long seeded mix of commands: position (start
// position or a FEN, with a few moves), go depth 1 to 3, isready, ucinewgame
// and setoption Hash with sizes from 1 to 64 MB. Every isready must be
// answered and every go must give a bestmove, no line may start with ERROR
// or WARNING, and the engine must not grow: its resident size is read from
// /proc with a 1 MB table after the handshake, after the first tenth of the
// commands (once the allocator has seen every table size) and at the end,
// and the end may not exceed the second reading by more than 8 MB. Exits 1
// on any fault, a reading that cannot be made among them.
//
// ENGINE may be a launcher rather than the engine itself: under wine,
// engine-under-wine.sh runs the pipe relay, and wine starts engine.exe as a
// Linux process of its own whose parent is not the relay. So the engine's
// process is found by what it does: among the processes this soak started
// (the started one, its descendants, and every process that carries the
// soak's mark in its environment), the one whose resident size grows by
// 16 MB or more when the table goes from 1 to 64 MB. None or several such
// is a fault. --no-memory skips the readings, for systems without /proc
// only; the output then says that memory was not checked.
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { Engine } from '../tests/e2e/uci-engine.mjs';

const argv = process.argv.slice(2);
const flag = (name) => {
  const at = argv.indexOf(name);
  if (at >= 0) argv.splice(at, 1);
  return at >= 0;
};
const noMemory = flag('--no-memory');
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
  console.error('usage: node tools/soak.mjs [--commands N] [--seed S] [--no-memory] ENGINE [ARGS...]');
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

// Every process started for the engine inherits this, wine's included.
const MARK_NAME = 'ENGINE_SOAK_MARK';
const mark = `${MARK_NAME}=${process.pid}-${Date.now()}`;
const faults = [];
const engine = new Engine(binary, 'engine', args, {
  stderr: 'inherit',
  env: { ...process.env, [MARK_NAME]: mark.slice(MARK_NAME.length + 1) },
  onLine: (line) => {
    if (line.startsWith('ERROR') || line.startsWith('WARNING')) faults.push(line);
  },
  keepLines: false,
});
const ask = (line, prefix) => engine.ask(line, prefix, 60000).catch(() => {
  throw new Error(engine.exit === null ? `no ${prefix} within 60 s after "${line}"`
    : `the engine ended (status ${engine.exit.code})`);
});

const proc = (pid, file) => readFileSync(`/proc/${pid}/${file}`, 'latin1');
const residentKb = (pid) => {
  const found = /VmRSS:\s+(\d+)/.exec(proc(pid, 'status'));
  if (!found) throw new Error(`/proc/${pid}/status shows no resident size (the process has ended)`);
  return Number(found[1]);
};
const commandLine = (pid) => {
  try {
    return proc(pid, 'cmdline').split('\0').filter(Boolean).join(' ');
  } catch {
    return '?';
  }
};
// The started process, its descendants, and the processes with the mark.
const soakProcesses = () => {
  const ours = new Set([engine.pid]);
  const parents = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const pid = Number(name);
    try {
      const stat = proc(pid, 'stat');
      parents.push([pid, Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])]);
      if (proc(pid, 'environ').split('\0').includes(mark)) ours.add(pid);
    } catch {
      // ended meanwhile, or another user's
    }
  }
  const descendants = new Set([engine.pid]);
  for (let more = true; more;) {
    more = false;
    for (const [pid, parent] of parents) {
      if (descendants.has(parent) && !descendants.has(pid)) descendants.add(pid), more = true;
    }
  }
  return [...new Set([...ours, ...descendants])];
};
const residentSizes = () => {
  const sizes = new Map();
  for (const pid of soakProcesses()) {
    try {
      sizes.set(pid, residentKb(pid));
    } catch {
      // ended meanwhile
    }
  }
  return sizes;
};
const setHash = async (mb) => {
  engine.send(`setoption name Hash value ${mb}`);
  await ask('isready', 'readyok');
};
// The process that holds the table: the engine, wherever the launcher put it.
const findEngineProcess = async () => {
  if (!existsSync(`/proc/${engine.pid}/status`)) {
    throw new Error(`no /proc/${engine.pid} to read the engine's memory from; ` +
      'on a system without /proc, --no-memory runs the soak without the growth check');
  }
  await setHash(1);
  const small = residentSizes();
  await setHash(64);
  const large = residentSizes();
  const grown = [...large].filter(([pid, kb]) => small.has(pid) && kb - small.get(pid) >= 16384);
  if (grown.length === 1) return grown[0][0];
  const seen = [...large].map(([pid, kb]) => `${pid} (${commandLine(pid)}): ${small.get(pid) ?? '-'} -> ${kb} kB`);
  throw new Error(`cannot tell the engine's process by its memory: ${grown.length} of the processes started ` +
    `grew by 16 MB or more with a 64 MB table; with 1 MB and 64 MB: ${seen.join('; ') || 'no process could be read'}`);
};

try {
  await ask('uci', 'uciok');
  await ask('isready', 'readyok');
  const enginePid = noMemory ? null : await findEngineProcess();
  const engineCommand = noMemory ? null : commandLine(enginePid);
  let readyok = 0, bestmoves = 0, settledKb = null;
  // The table back to its first size, so that the readings compare.
  const reading = async () => {
    await setHash(1);
    ++readyok;
    if (noMemory) return null;
    try {
      return residentKb(enginePid);
    } catch (error) {
      throw new Error(`cannot read the engine's resident size (process ${enginePid}): ${error.message}`);
    }
  };
  const startKb = await reading();
  for (let n = 0; n < commands; ++n) {
    if (n === Math.floor(commands / 10)) settledKb = await reading();
    const pick = random(10);
    if (pick < 3) {
      const text = random(2) ? `startpos${START_LINES[random(START_LINES.length)]}` : `fen ${FENS[random(FENS.length)]}`;
      engine.send(`position ${text}`);
    } else if (pick < 5) {
      await ask(`go depth ${1 + random(3)}`, 'bestmove');
      ++bestmoves;
    } else if (pick < 7) {
      await ask('isready', 'readyok');
      ++readyok;
    } else if (pick < 8) {
      engine.send('ucinewgame');
    } else {
      engine.send(`setoption name Hash value ${1 + random(64)}`);
    }
  }
  const endKb = await reading();
  engine.send('quit');
  console.log(`${commands} commands: ${bestmoves} searches, ${readyok} isready answered`);
  if (noMemory) {
    console.log('resident size: not checked (--no-memory), the engine may grow unseen');
  } else {
    settledKb ??= startKb;  // fewer than ten commands
    console.log(`resident size of the engine, process ${enginePid} (${engineCommand}): ` +
      `${startKb} kB after the handshake, ${settledKb} kB after a tenth, ${endKb} kB at the end`);
    if (endKb > settledKb + 8192) faults.push(`the engine grew by ${endKb - settledKb} kB`);
  }
} catch (error) {
  faults.push(error.message);
  engine.kill();
}
for (const fault of faults) console.error(`soak: ${fault}`);
process.exit(faults.length ? 1 : 0);
