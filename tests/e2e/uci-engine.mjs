// A UCI engine process driven through its pipes (start, options, a move on
// the clock), and the chess.js checks of the move text: what the tournament
// clients (selfplay.mjs, match.mjs) share, and the one driver of the tools
// that speak UCI to an engine (tools/, bench/, tests/e2e/).
//
// chess.js (npm ci in tests/e2e) is needed by checkPv only: a tool that
// drives a process and checks no moves runs without it.

import { spawn } from 'node:child_process';
import { performance } from 'node:perf_hooks';

const { Chess } = await import('chess.js').catch(() => ({ Chess: null }));

export const HANDSHAKE_MS = 10000; // uciok / readyok must come within this

export class Failure extends Error {}

// One engine process with a line reader on its output. The settings (the
// last argument, each optional):
//   stderr    'pipe' (kept in this.stderr), 'inherit' or 'ignore';
//   env       the process's environment (default: this one's);
//   onLine    called with every output line as it comes, before any wait
//             sees it;
//   keepLines false keeps no transcript in this.lines (long runs).
export class Engine {
  constructor(binary, name, args = [], { stderr = 'pipe', env = process.env, onLine = null, keepLines = true } = {}) {
    this.name = name;
    this.keepLines = keepLines;
    this.onLine = onLine;
    this.lines = [];        // every output line, for the evidence
    this.bad = [];          // "ERROR" / "WARNING" lines not yet reported
    this.stderr = '';
    this.exit = null;       // {code, signal} once the process has ended
    this.waiter = null;
    this.partial = '';
    this.arrival = 0;       // when the latest output chunk arrived
    this.proc = spawn(binary, args, { stdio: ['pipe', 'pipe', stderr], env });
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => this.onData(chunk));
    if (this.proc.stderr) {
      this.proc.stderr.setEncoding('utf8');
      this.proc.stderr.on('data', (chunk) => { this.stderr += chunk; });
    }
    this.proc.stdin.on('error', () => {}); // a dead engine shows up as exit
    this.proc.on('error', (err) => {
      this.exit = { code: null, signal: null, error: err.message };
      this.wake();
    });
    this.proc.on('exit', (code, signal) => {
      this.exit = { code, signal };
      this.wake();
    });
  }

  // Lines end at "\n", a "\r" before it dropped (an engine under wine).
  onData(chunk) {
    this.arrival = performance.now();
    const parts = (this.partial + chunk).split(/\r?\n/);
    this.partial = parts.pop();
    for (const line of parts) {
      if (this.keepLines) this.lines.push(line);
      if (line.startsWith('ERROR') || line.startsWith('WARNING')) this.bad.push(line);
      if (this.onLine) this.onLine(line);
      if (this.waiter) this.waiter.check(line);
    }
  }

  wake() {
    if (this.waiter) this.waiter.check(null);
  }

  get pid() {
    return this.proc.pid;
  }

  send(line) {
    this.write(line + '\n');
  }

  // Writes `text` as it is: no line end added, so a line may go in pieces.
  write(text) {
    if (this.keepLines) this.lines.push(`>> ${text.replace(/\n$/, '')}`);
    if (this.exit === null) this.proc.stdin.write(text);
  }

  // Sends `line`, then waits for the first line that starts with `prefix`.
  ask(line, prefix, timeoutMs = Infinity) {
    const reply = this.waitFor((l) => l.startsWith(prefix), timeoutMs, prefix);
    this.send(line);
    return reply;
  }

  // Resolves with the first line accepted by `match`; every line seen
  // meanwhile goes to `onLine`. Rejects on exit or after `timeoutMs`
  // (Infinity: no time limit).
  waitFor(match, timeoutMs, what, onLine = () => {}) {
    return new Promise((resolve, reject) => {
      const finish = (fn, value) => {
        clearTimeout(timer);
        this.waiter = null;
        fn(value);
      };
      const timer = timeoutMs === Infinity ? undefined : setTimeout(() => finish(reject, new Failure(
        `${this.name}: no ${what} within ${Math.round(timeoutMs)} ms`)), timeoutMs);
      this.waiter = {
        check: (line) => {
          if (line === null) {
            const e = this.exit;
            finish(reject, new Failure(`${this.name}: process ended while waiting for ${what}` +
              ` (exit code ${e.code}, signal ${e.signal}${e.error ? ', ' + e.error : ''})`));
            return;
          }
          try {
            onLine(line);
          } catch (err) {
            finish(reject, err);
            return;
          }
          if (match(line)) finish(resolve, line);
        },
      };
      if (this.exit !== null) this.wake();
    });
  }

  // A started engine: the handshake, then the options as [name, value]
  // pairs, each with setoption, and a sync after them. `args` are the
  // process's command-line arguments.
  static async start(binary, name, options = [], args = []) {
    const e = new Engine(binary, name, args);
    await e.handshake();
    if (options.length === 0) return e;
    for (const [k, v] of options) e.send(`setoption name ${k} value ${v}`);
    await e.sync();
    return e;
  }

  async handshake() {
    this.send('uci');
    await this.waitFor((l) => l.trim() === 'uciok', HANDSHAKE_MS, 'uciok');
    await this.sync();
  }

  async sync() {
    this.send('isready');
    await this.waitFor((l) => l.trim() === 'readyok', HANDSHAKE_MS, 'readyok');
  }

  // Sends a move request (see moveRequest) and waits at most `timeoutMs`
  // for the bestmove. The time spent runs from sending "go" to the arrival
  // of the output chunk that held the bestmove, so the client's own work
  // (checking the pv lines afterwards) is not charged to the engine.
  // Resolves with the move text, the "info ... pv" lines and the time
  // spent; rejects like waitFor.
  async think(request, timeoutMs) {
    const pvLines = [];
    this.send(request.position);
    const start = performance.now();
    this.send(request.go);
    const reply = await this.waitFor((l) => l.startsWith('bestmove'), timeoutMs, 'bestmove',
      (l) => { if (l.startsWith('info') && l.includes(' pv')) pvLines.push(l); });
    const move = reply.split(' ').filter((t) => t !== '')[1] ?? '';
    return { move, pvLines, spent: this.arrival - start };
  }

  kill(signal = 'SIGTERM') {
    this.proc.kill(signal);
  }

  takeBadLines() {
    const bad = this.bad;
    this.bad = [];
    return bad;
  }

  async quit() {
    if (this.exit !== null) return;
    this.send('quit');
    this.proc.stdin.end();
    const ended = new Promise((resolve) => this.proc.once('exit', resolve));
    const late = new Promise((resolve) => setTimeout(() => resolve('late'), 2000));
    if ((await Promise.race([ended, late])) === 'late' && this.exit === null) this.proc.kill('SIGKILL');
  }
}

// The two lines that ask for a move in a game from the start position:
// the moves so far, and "go" with both clocks (ms) and the increment, and
// the moves to the next time control when there is one.
export function moveRequest(moves, clock, incMs, movesToGo = 0) {
  return {
    position: `position startpos moves ${moves.join(' ')}`,
    go: `go wtime ${Math.floor(clock.w)} btime ${Math.floor(clock.b)} winc ${incMs} binc ${incMs}` +
      (movesToGo > 0 ? ` movestogo ${movesToGo}` : ''),
  };
}

// Coordinate text of a chess.js move: e2e4, e7e8q, e1g1.
export const uciText = (m) => m.from + m.to + (m.promotion ?? '');

// Plays a move given as coordinate text if it is legal, letter for letter:
// a promotion needs its letter and any other move must have none.
export function playText(chess, text) {
  if (!/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(text)) return false;
  let moved;
  try {
    moved = chess.move({ from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] });
  } catch {
    return false;
  }
  if (uciText(moved) === text) return true;
  chess.undo();
  return false;
}

// Checks that the moves after "pv" form a legal line from `fen`.
export function checkPv(line, fen) {
  if (!Chess) throw new Failure('checking a pv needs chess.js: npm ci in tests/e2e');
  const tokens = line.split(' ').filter((t) => t !== '');
  const at = tokens.indexOf('pv');
  if (at < 0) return;
  const pv = tokens.slice(at + 1);
  const chess = new Chess(fen);
  for (let i = 0; i < pv.length; i++) {
    if (!playText(chess, pv[i])) {
      throw new Failure(`illegal pv move ${pv[i]} (pv index ${i}, position ${chess.fen()})` +
        `\n  info line: "${line}"`);
    }
  }
}

// How a game ends by the rules, or by adjudication after maxPlies; null
// while it goes on.
export function gameOver(chess, plies, maxPlies) {
  if (chess.isCheckmate()) return { result: chess.turn() === 'w' ? '0-1' : '1-0', reason: 'checkmate' };
  if (chess.isStalemate()) return { result: '1/2-1/2', reason: 'stalemate' };
  if (chess.isThreefoldRepetition()) return { result: '1/2-1/2', reason: 'threefold repetition' };
  if (chess.isInsufficientMaterial()) return { result: '1/2-1/2', reason: 'insufficient material' };
  if (chess.isDrawByFiftyMoves()) return { result: '1/2-1/2', reason: '50-move rule' };
  if (plies >= maxPlies) return { result: '1/2-1/2', reason: `adjudicated after ${maxPlies} plies` };
  return null;
}
