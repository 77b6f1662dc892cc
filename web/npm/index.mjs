// The engine for other people's pages and programs: the raw UCI line
// interface (startEngine, from engine-host.mjs) and a small promise API over
// it for the common cases.
//
//   const engine = await createEngine();
//   const { bestmove, lines } = await engine.analyse(fen, { depth: 12, lines: 3 });
//   await engine.bestMove(fen, { movetime: 500 });
//   await engine.quit();
//
// One search at a time. A call that cannot be carried out (a bad FEN, a bad
// line count, a search already running, a call after quit) is rejected
// before anything reaches the engine, so the engine stays as it was.
import { startEngine } from './engine-host.mjs';
import { parseInfo, parseBestmove } from './uci.mjs';

export { startEngine, parseInfo, parseBestmove };

export const MAX_LINES = 256;  // the engine's MultiPV range is 1 to 256

// Starts an engine and resolves once it has answered "uci" and "isready".
// options: baseUrl (where engine.js, engine.wasm and engine-worker.js are;
// default beside this file), onLine (every output line, raw).
export async function createEngine(options = {}) {
  const engine = new Engine(options);
  await engine.ready;
  return engine;
}

export class Engine {
  #host;
  #waiter = null;  // { test(line), resolve } for the line awaited
  #search = null;  // the running search: { resolve, reject, lines, onInfo }
  #lines = 1;
  #ended = null;   // why no call can be made any more
  #exit;

  constructor({ baseUrl, onLine } = {}) {
    let exited;
    this.#exit = new Promise((resolve) => { exited = resolve; });
    this.#host = startEngine({
      baseUrl,
      onLine: (line) => {
        onLine?.(line);
        this.#receive(line);
      },
      onExit: (status) => {
        this.#end('the engine has quit');
        exited(status);
      },
      onError: (message) => {
        this.#end(`the engine failed: ${message}`);
        exited(null);
      },
    });
    this.ready = this.#host.ready.then(async () => {
      await this.#ask('uci', (l) => l.startsWith('uciok'));
      await this.#ask('isready', (l) => l.startsWith('readyok'));
    });
  }

  // Searches `fen` ("startpos" or a FEN) and resolves with
  // { bestmove, ponder, lines }, lines holding the last report of each line
  // ({ multipv, depth, seldepth, score: {cp} or {mate}, nodes, nps, time,
  // pv }). limits: depth, movetime (ms) or nodes; none of them searches until
  // stop(). lines: how many best lines (1 to 256). onInfo(info): every report.
  async analyse(fen, { depth, movetime, nodes, lines = 1, onInfo } = {}) {
    this.#usable();
    if (this.#search) throw new Error('a search is running: wait for it or stop() it first');
    const position = fen === 'startpos' ? 'startpos' : `fen ${checkedFen(fen)}`;
    if (!Number.isInteger(lines) || lines < 1 || lines > MAX_LINES)
      throw new Error(`lines must be a whole number from 1 to ${MAX_LINES}, not ${lines}`);
    const go = ['go'];
    for (const [word, value] of [['depth', depth], ['movetime', movetime], ['nodes', nodes]]) {
      if (value === undefined) continue;
      if (!Number.isInteger(value) || value < 1) throw new Error(`${word} must be a whole number from 1, not ${value}`);
      go.push(word, value);
    }
    if (go.length === 1) go.push('infinite');
    // The search is claimed at once, so that a second call made before the
    // engine is ready is refused too.
    const search = { lines: new Map(), onInfo, started: false, stopped: false };
    const result = new Promise((resolve, reject) => Object.assign(search, { resolve, reject }));
    this.#search = search;
    await this.ready;
    if (this.#search !== search) return result;  // ended while starting
    if (lines !== this.#lines) {
      this.#host.send(`setoption name MultiPV value ${lines}`);
      this.#lines = lines;
    }
    this.#host.send(`position ${position}`);
    this.#host.send(go.join(' '));
    search.started = true;
    if (search.stopped) this.#host.send('stop');
    return result;
  }

  // The best move ("e2e4", or "0000" when there is none) of one search.
  async bestMove(fen, limits = {}) {
    return (await this.analyse(fen, { ...limits, lines: 1 })).bestmove;
  }

  // Ends the running search, resolving with its result (null when none runs).
  stop() {
    const search = this.#search;
    if (!search) return Promise.resolve(null);
    const result = new Promise((resolve, reject) => {
      const { resolve: done, reject: failed } = search;
      search.resolve = (r) => { done(r); resolve(r); };
      search.reject = (e) => { failed(e); reject(e); };
    });
    // A search not yet sent is stopped as soon as it is.
    if (search.started && !search.stopped) this.#host.send('stop');
    search.stopped = true;
    return result;
  }

  // Ends the engine; resolves with its exit status. A running search is
  // rejected. Calls after this one are rejected.
  quit() {
    if (!this.#ended) this.#host.send('quit');
    return this.#exit;
  }

  // A raw UCI command line, for what the promise API does not cover.
  send(line) {
    this.#usable();
    this.#host.send(line);
  }

  #usable() {
    if (this.#ended) throw new Error(this.#ended);
  }

  #ask(line, test) {
    return new Promise((resolve, reject) => {
      this.#waiter = { test, resolve, reject };
      this.#host.send(line);
    });
  }

  #receive(line) {
    if (this.#waiter?.test(line)) {
      const { resolve } = this.#waiter;
      this.#waiter = null;
      resolve(line);
      return;
    }
    const search = this.#search;
    if (!search) return;
    const info = parseInfo(line);
    if (info && !info.currmove) {
      search.lines.set(info.multipv ?? 1, { multipv: info.multipv ?? 1, ...info });
      search.onInfo?.(info);
      return;
    }
    const bestmove = parseBestmove(line);
    if (bestmove === null) return;
    this.#search = null;
    const ponder = / ponder (\S+)/.exec(line)?.[1];
    const lines = [...search.lines.values()].sort((a, b) => a.multipv - b.multipv);
    search.resolve({ bestmove, ...(ponder ? { ponder } : {}), lines });
  }

  #end(why) {
    if (this.#ended) return;
    this.#ended = why;
    const error = new Error(why);
    this.#waiter?.reject(error);
    this.#waiter = null;
    this.#search?.reject(error);
    this.#search = null;
  }
}

// The FEN as one line of single-spaced fields, or an error naming what is
// wrong with it: six fields (the counters may be left out), eight ranks of
// eight squares, one king a side, no pawn on the first or last rank.
export function checkedFen(fen) {
  const fail = (why) => { throw new Error(`bad FEN ${JSON.stringify(fen)}: ${why}`); };
  if (typeof fen !== 'string') fail('not a string');
  const fields = fen.trim().split(/\s+/);
  if (fields.length < 4 || fields.length > 6) fail('a FEN has 4 to 6 fields');
  const [placement, side, castling, passant, ...counters] = fields;
  const ranks = placement.split('/');
  if (ranks.length !== 8) fail('the placement needs 8 ranks');
  for (const rank of ranks) {
    if (!/^[1-8pnbrqkPNBRQK]+$/.test(rank)) fail(`"${rank}" is not a rank`);
    const squares = [...rank].reduce((n, c) => n + (c >= '1' && c <= '8' ? Number(c) : 1), 0);
    if (squares !== 8) fail(`"${rank}" does not hold 8 squares`);
  }
  for (const king of ['K', 'k'])
    if (placement.split(king).length !== 2) fail(`there must be one ${king === 'K' ? 'white' : 'black'} king`);
  if (/[pP]/.test(ranks[0] + ranks[7])) fail('a pawn on the first or last rank');
  if (!/^[wb]$/.test(side)) fail('the side to move is w or b');
  if (!/^(-|K?Q?k?q?)$/.test(castling) || castling === '') fail('castling is - or letters of KQkq');
  if (!/^(-|[a-h][36])$/.test(passant)) fail('the en passant square is - or a square on rank 3 or 6');
  if (counters.some((c) => !/^\d+$/.test(c))) fail('the move counters are whole numbers');
  return fields.join(' ');
}
