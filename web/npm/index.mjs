// The engine for other people's pages and programs: the raw UCI line
// interface (startEngine, from engine-host.mjs) and a small promise API for
// the common cases, over the engine client the page uses too
// (engine-client.mjs).
//
//   const engine = await createEngine();
//   const { bestmove, lines } = await engine.analyse(fen, { depth: 12, lines: 3 });
//   await engine.bestMove(fen, { movetime: 500 });
//   const { moves, accuracy } = await engine.review(pgnText, { nodes: 100000 });
//   await engine.quit();
//
// One search at a time. A call that cannot be carried out (a FEN of an
// impossible position, a limit or option the engine cannot take, a search
// already running, a call after quit) is rejected before anything reaches
// the engine, so the engine stays as it was. An engine that fails (at
// start-up or later) rejects the promises its caller holds, and no other.
import { startEngine } from '../engine/engine-host.mjs';
import { parseInfo, parseBestmove } from '../engine/uci.mjs';
import { EngineClient, MAX_DEPTH, goLine } from '../engine/engine-client.mjs';
import { readFen } from '../chess/fen.mjs';
import { Game } from '../chess/game.mjs';
import { applyReview, mainLine } from '../chess/review.mjs';
import { searchLine } from '../chess/review-loop.mjs';
import { MAX_REVIEW_ENGINES, freshSearcher, reviewEngineCount, searchPool } from '../chess/review-pool.mjs';
import { START_FEN, isFinal, moveFromUci, playMove } from '../chess/rules.mjs';

export { startEngine, parseInfo, parseBestmove, MAX_DEPTH };

// Nodes a review searches each position for when given neither depth nor
// nodes: the page's quick review, a few seconds for a 40-move game.
export const REVIEW_NODES = 200000;

// What a review's searches are sent, whatever the caller set: one line at
// full strength. The next search sends the caller's own values again.
const REVIEW_OPTIONS = { UCI_LimitStrength: 'false', MultiPV: '1' };

// The engine's options that createEngine({ options }) and setOption take.
// MultiPV is the `lines` of a search. What each accepts (true or false, or
// a whole number in a range) is what the engine lists in its "uci" reply.
export const OPTIONS = Object.freeze([
  'Hash',               // megabytes of the transposition table
  'UCI_LimitStrength',  // play at UCI_Elo
  'UCI_Elo',
  'Clock Manager',      // spend wtime/btime by the clock, not a fixed share
  'Move Overhead',      // ms the clock manager keeps in hand each move
]);

// An Error unless `name` is one of OPTIONS.
function checkName(name) {
  if (OPTIONS.includes(name)) return;
  const lines = name === 'MultiPV' ? ' (the number of lines is the `lines` of a search)' : '';
  throw new Error(`no option ${JSON.stringify(name)}${lines}: the options are ${OPTIONS.join(', ')}`);
}

// The option's value as the engine reads it, or an Error saying what it
// accepts by the engine's own option lines (`listed`, the engine client's
// engineOptions).
function optionValue(name, value, listed) {
  checkName(name);
  const option = Object.hasOwn(listed, name) ? listed[name] : null;
  if (!option) throw new Error(`this engine lists no option ${JSON.stringify(name)}`);
  const shown = typeof value === 'string' ? JSON.stringify(value) : String(value);
  if (option.type === 'check') {
    if (typeof value !== 'boolean') throw new Error(`${name} must be true or false, not ${shown}`);
  } else if (!Number.isInteger(value) || value < option.min || value > option.max) {
    throw new Error(`${name} must be a whole number from ${option.min} to ${option.max}, not ${shown}`);
  }
  return String(value);
}

// An Error unless `lines` is in the engine's MultiPV range.
function checkLines(lines, listed) {
  const { min, max } = listed.MultiPV;
  if (!Number.isInteger(lines) || lines < min || lines > max)
    throw new Error(`lines must be a whole number from ${min} to ${max}, not ${lines}`);
}

// Starts an engine and resolves once it has answered "uci" and "isready";
// rejects when it cannot start. Its options are checked against the ranges
// the engine lists once it has answered "uci", before any is sent: one it
// cannot take rejects the start (and ends that engine).
// options: baseUrl (where engine.js, engine.wasm and engine-worker.js are;
// default the package's engine/ folder), onLine (every output line, raw),
// onSend (every line sent to the engine), options ({ name: value } of
// OPTIONS).
export async function createEngine(options = {}) {
  const engine = new Engine(options);
  await engine.ready;
  return engine;
}

export class Engine {
  #client;
  #search = null;  // the running search or review: { done } (its result's promise), and cancel() for a review
  #ended = null;   // why no call can be made any more
  #refused = null; // an option given before the engine listed its own, that it cannot take
  #wanted = [];    // [name, value] given before the engine listed its options

  constructor({ baseUrl, onLine, onSend, options = {} } = {}) {
    for (const [name, value] of Object.entries(options)) {
      checkName(name);
      this.#wanted.push([name, value]);
    }
    let started, failed;
    // Resolves once the engine answered; a failed start rejects it, and
    // reaches only a caller that awaits it.
    this.ready = new Promise((resolve, reject) => { started = resolve; failed = reject; });
    this.ready.catch(() => {});
    this.#client = new EngineClient({
      baseUrl,
      maxRestarts: 0,  // a program is told of a failure, not given a new engine
      onLine: (line) => onLine?.(line),
      onSend: (line) => onSend?.(line),
      onOptions: (listed) => this.#listed(listed),
      onState: (state, detail) => {
        if (state === 'ready') started();
        if (state !== 'stopped') return;
        this.#ended ??= detail;
        failed(new Error(this.#ended));
      },
    });
    this.#client.start();
  }

  // The engine has listed its options: the ones given before are checked
  // against them, and handed to the client, which sends them after
  // "isready". One the engine cannot take ends the engine, the start
  // rejected with why.
  #listed(listed) {
    const wanted = this.#wanted;
    this.#wanted = [];
    try {
      for (const [name, value] of wanted) this.#client.setOption(name, optionValue(name, value, listed));
    } catch (error) {
      this.#refused = error;
      this.#ended ??= error.message;
      this.#client.quit();
    }
  }

  // Searches `fen` ("startpos" or a FEN) and resolves with
  // { bestmove, ponder, lines }, lines holding the last report of each line
  // ({ multipv, depth, seldepth, score: {cp} or {mate}, nodes, nps, time,
  // pv }). limits: depth (1 to MAX_DEPTH), movetime (ms), nodes, or a
  // clock (wtime, btime, winc, binc in ms, movestogo); none of them
  // searches until stop(). lines: how many best lines (1 to the engine's
  // largest MultiPV; checked as soon as the engine has listed it).
  // onInfo(info): every report.
  async analyse(fen, { lines = 1, onInfo, ...limits } = {}) {
    this.#usable();
    if (this.#search) throw new Error('a search is running: wait for it or stop() it first');
    const startFen = fen === 'startpos' ? null : checkedFen(fen);
    const listed = this.#client.engineOptions;
    if (listed) checkLines(lines, listed);
    const known = ['depth', 'movetime', 'nodes', 'wtime', 'btime', 'winc', 'binc', 'movestogo'];
    const unknown = Object.keys(limits).filter((name) => !known.includes(name));
    if (unknown.length) throw new Error(`no search limit ${unknown.join(', ')}: the limits are ${known.join(', ')}`);
    const go = goLine(limits);
    const found = new Map();
    const search = {};
    search.done = new Promise((resolve, reject) => {
      this.#client.search({
        startFen,
        go,
        options: { MultiPV: String(lines) },
        // A search asked for before the engine listed its options.
        check: (options) => checkLines(lines, options),
        onInfo: (info) => {
          if (info.currmove) return;
          found.set(info.multipv ?? 1, { multipv: info.multipv ?? 1, ...info });
          onInfo?.(info);
        },
        onBest: (bestmove, _, ponder) => {
          this.#search = null;
          const best = [...found.values()].sort((a, b) => a.multipv - b.multipv);
          resolve({ bestmove, ...(ponder ? { ponder } : {}), lines: best });
        },
        onError: (error) => {
          this.#search = null;
          reject(this.#refused ?? error);
        },
      });
    });
    // The search is claimed at once, so that a second call made before the
    // engine is ready is refused too.
    this.#search = search;
    return search.done;
  }

  // The best move ("e2e4", or "0000" when there is none) of one search.
  async bestMove(fen, limits = {}) {
    return (await this.analyse(fen, { ...limits, lines: 1 })).bestmove;
  }

  // Ends the running search, resolving with its result (null when none runs).
  // A search not yet sent to the engine is stopped as soon as it is.
  // A review is ended as its signal would end it (it rejects with an
  // AbortError), and stop() resolves with null.
  stop() {
    const search = this.#search;
    if (!search) return Promise.resolve(null);
    if (search.cancel) {
      search.cancel(new DOMException('the review was stopped', 'AbortError'));
      return Promise.resolve(null);
    }
    this.#client.stop();
    return search.done;
  }

  // Reviews the main line of the first game of a PGN text (its variations
  // are left out): each position searched once, one line at full strength,
  // to `depth` (1 to MAX_DEPTH) or for `nodes` (default REVIEW_NODES), never
  // both; a checkmate or stalemate on the board is judged as it stands.
  // Resolves with { moves, accuracy, counts, thresholds }: one entry per
  // move, { ply, color ('w' | 'b'), uci, san, before, after (the scores
  // from White's side, {cp} or {mate}; a mate on the board {mate: 0,
  // mated: 'w' | 'b'}), mark (null, 'inaccuracy', 'mistake' or 'blunder'),
  // better (for a marked move the engine preferred another to: { uci, san,
  // line: [uci], lineSan: [san] }, else null) }; each side's accuracy
  // (0 to 100 with one decimal, null for a side without a move) and mark
  // counts; and the Win% losses the marks start at. onProgress({ done,
  // total }) follows each position searched; `signal` (an AbortSignal)
  // ends it, as stop() does: the search stops at once and the promise
  // rejects with the signal's reason (an AbortError). Refused like a
  // search while one runs, and a search is refused while it runs.
  // `engines` (1 to MAX_REVIEW_ENGINES, default 1): engines searching at
  // once, this one and more started for the review on worker threads with
  // this one's options, quit at its end (never more than there are
  // positions). Every position is searched from a cleared table, so the
  // result is the same whatever the number; an extra engine that fails
  // leaves its positions to the others.
  async review(pgn, { onProgress, signal, engines = 1, ...limits } = {}) {
    this.#usable();
    if (this.#search) throw new Error('a search is running: wait for it or stop() it first');
    const unknown = Object.keys(limits).filter((name) => name !== 'depth' && name !== 'nodes');
    if (unknown.length) throw new Error(`no review option ${unknown.join(', ')}: the options are depth, nodes, engines, onProgress, signal`);
    if (!Number.isInteger(engines) || engines < 1 || engines > MAX_REVIEW_ENGINES)
      throw new Error(`engines must be a whole number from 1 to ${MAX_REVIEW_ENGINES}, not ${typeof engines === 'string' ? JSON.stringify(engines) : engines}`);
    if (limits.depth !== undefined && limits.nodes !== undefined) throw new Error('a review takes depth or nodes, not both');
    const go = goLine(limits.depth === undefined && limits.nodes === undefined ? { nodes: REVIEW_NODES } : limits);
    if (onProgress !== undefined && typeof onProgress !== 'function') throw new Error('onProgress must be a function');
    if (signal !== undefined && !(signal instanceof AbortSignal)) throw new Error('signal must be an AbortSignal');
    if (typeof pgn !== 'string') throw new Error('the PGN must be a string');
    signal?.throwIfAborted();
    const game = new Game();
    game.loadPgn(pgn);
    const line = mainLine(game);
    if (line.length < 2) throw new Error('the PGN has no moves to review');
    const startFen = game.startFen === START_FEN ? null : game.startFen;
    const count = reviewEngineCount(engines, 1, line.filter((node) => !isFinal(node.pos)).length);
    const extras = [];
    for (let k = 1; k < count; k++) {
      const extra = new EngineClient({ baseUrl: this.#client.baseUrl, maxRestarts: 0, options: this.#client.options });
      extras.push(extra);
      extra.start();
    }
    const clients = [this.#client, ...extras];
    // The review is claimed at once: a search asked for meanwhile is refused.
    const review = {};
    this.#search = review;
    const searches = new AbortController();
    review.done = new Promise((resolve, reject) => {
      const end = (error, value) => {
        if (this.#search !== review) return;
        this.#search = null;
        signal?.removeEventListener('abort', aborted);
        for (const extra of extras) {
          extra.cancel();
          extra.quit();
        }
        if (error) reject(error);
        else resolve(value);
      };
      // The search in the engine is dropped and stopped at once; the
      // client answers the next call once the engine has stopped.
      review.cancel = (reason) => {
        if (this.#search !== review) return;
        searches.abort(reason);
        end(reason);
      };
      const aborted = () => review.cancel(signal.reason ?? new DOMException('the review was aborted', 'AbortError'));
      signal?.addEventListener('abort', aborted);
      searchLine(line, {
        nodes: limits.nodes,
        searchers: searchPool(clients.map((client) => freshSearcher(client, { startFen, go, options: REVIEW_OPTIONS })), {
          lost: (error, k) => clients[k].state === 'stopped',
        }).searchers,
        signal: searches.signal,
        // The caller hears of each position searched, not of the start.
        onProgress: ({ done, total, searched }) => {
          if (searched) onProgress?.({ done, total });
        },
      }).then((results) => {
        try {
          end(null, reviewOf(game, line, results));
        } catch (error) {
          end(error);
        }
      }, end);
    });
    return review.done;
  }

  // An option (one of OPTIONS) for every later search; sent to the engine
  // before the next one. Before the engine has listed its options the value
  // is kept and checked then, as createEngine's options are.
  setOption(name, value) {
    this.#usable();
    const listed = this.#client.engineOptions;
    if (listed) this.#client.setOption(name, optionValue(name, value, listed));
    else {
      checkName(name);
      this.#wanted.push([name, value]);
    }
  }

  // Ends the engine; resolves with its exit status. A running search is
  // rejected. Calls after this one are rejected.
  quit() {
    this.#ended ??= 'the engine has quit';
    return this.#client.quit();
  }

  // A raw UCI command line, for what the promise API does not cover.
  send(line) {
    this.#usable();
    this.#client.sendRaw(line);
  }

  #usable() {
    if (this.#ended) throw new Error(this.#ended);
  }
}

// The FEN as the engine is given it, or an Error saying why the position
// cannot be searched. A FEN of the board alone, or of fewer fields, is
// completed: White to move, castling rights where king and rook stand on
// their home squares, no en passant square, 0 1. Refused: what is not a
// FEN, a side without exactly one king, the side not to move in check, a
// pawn on the first or last rank, more pieces than promotions give, and a
// castling right whose king and rook are not on their home squares.
export function checkedFen(fen) {
  const fail = (why) => { throw new Error(`bad FEN ${JSON.stringify(fen)}: ${why}`); };
  if (typeof fen !== 'string') fail('not a string');
  const read = readFen(fen);
  if (!read.ok) fail(read.reason);
  const dropped = read.castlingDropped;
  if (dropped) {
    fail(`castling right${dropped.length > 1 ? 's' : ''} ${dropped} without ${dropped.length > 1 ? 'their' : 'its'} ` +
      'king and rook on their home squares (the king on e1 or e8, the rook in its corner)');
  }
  return read.fen;
}

// The review's result from the engine's results by position (review.mjs
// judges the moves and reckons the accuracy in the game's tree).
function reviewOf(game, line, results) {
  const { accuracy, counts, thresholds } = applyReview(game, results);
  const scoreAt = (i) => {
    const node = line[i];
    if (node.pos.isCheckmate()) return { mate: 0, mated: node.pos.turn === 'white' ? 'w' : 'b' };
    if (node.pos.isStalemate()) return { cp: 0 };
    return { ...node.eval };
  };
  const moves = line.slice(1).map((node, k) => {
    const result = results[k];
    const better = node.mark && result.best !== node.move.uci ? sanLine(line[k].pos, result.pv) : null;
    return {
      ply: k + 1, color: node.move.color, uci: node.move.uci, san: node.move.san,
      before: scoreAt(k), after: scoreAt(k + 1), mark: node.mark ?? null,
      better: better && { uci: better.line[0], san: better.lineSan[0], ...better },
    };
  });
  return { moves, accuracy, counts, thresholds };
}

// A line of UCI moves from `pos` with their SAN, up to its first move that
// is not legal there.
function sanLine(pos, ucis) {
  const line = [], lineSan = [];
  for (const uci of ucis) {
    const move = moveFromUci(pos, uci);
    if (!move) break;
    const played = playMove(pos, move);
    line.push(uci);
    lineSan.push(played.san);
    pos = played.pos;
  }
  return line.length ? { line, lineSan } : null;
}
