// The engine behind polyglot, the UCI-to-xboard adapter: a scripted xboard
// session (handshake, ping, a short game on a clock, quit) in which every
// move that polyglot relays must be legal. Our replies are chosen by a
// seeded generator among the legal moves.
//
// usage: node polyglot-check.mjs POLYGLOT_BINARY INI_FILE [ENGINE_MOVES=6]

import { spawn } from 'node:child_process';
import { Chess } from 'chess.js';
import { playText, uciText } from './uci-engine.mjs';

const STEP_MS = 15000; // every awaited reply must come within this

const [polyglot, ini, movesArg = '6'] = process.argv.slice(2);
if (!polyglot || !ini) {
  console.error('usage: node polyglot-check.mjs POLYGLOT_BINARY INI_FILE [ENGINE_MOVES=6]');
  process.exit(2);
}

const proc = spawn(polyglot, [ini], { stdio: ['pipe', 'pipe', 'pipe'] });
const transcript = [];
let pending = '';
let waiter = null;
let exited = null;
const queue = [];
proc.stdout.setEncoding('utf8');
proc.stdout.on('data', (chunk) => {
  const parts = (pending + chunk).split('\n');
  pending = parts.pop();
  for (const line of parts) {
    transcript.push(`<< ${line}`);
    queue.push(line);
  }
  if (waiter) waiter();
});
proc.stderr.setEncoding('utf8');
proc.stderr.on('data', (chunk) => transcript.push(`stderr: ${chunk.trim()}`));
proc.stdin.on('error', () => {});
proc.on('exit', (code, signal) => { exited = { code, signal }; if (waiter) waiter(); });

function fail(msg) {
  console.log(transcript.join('\n'));
  console.log(`FAIL ${msg}`);
  if (exited === null) proc.kill('SIGKILL');
  process.exit(1);
}

function send(line) {
  transcript.push(`>> ${line}`);
  proc.stdin.write(line + '\n');
}

// Waits for the first line that `match` accepts; lines that polyglot
// writes about errors or illegal moves fail the check at once.
function expect(match, what) {
  return new Promise((resolve) => {
    const timer = setTimeout(() => fail(`no ${what} within ${STEP_MS} ms`), STEP_MS);
    const look = () => {
      while (queue.length) {
        const line = queue.shift();
        if (/^(Illegal move|Error|tellusererror|telluser)/i.test(line)) fail(`polyglot wrote "${line}"`);
        if (match(line)) {
          clearTimeout(timer);
          waiter = null;
          resolve(line);
          return;
        }
      }
      if (exited !== null) fail(`polyglot ended (code ${exited.code}, signal ${exited.signal}) before ${what}`);
    };
    waiter = look;
    look();
  });
}

// A small seeded generator, so that a failing session can be replayed.
let seed = 12345;
const nextRandom = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };

const chess = new Chess();
send('xboard');
send('protover 2');
await expect((l) => /^feature .*done=1/.test(l), 'feature done=1');
send('ping 1');
await expect((l) => l === 'pong 1', 'pong 1');
send('new');
send('level 40 1 0');
send('post');
let ours = 2000; // centiseconds on our clock, as xboard would keep it
for (let i = 0; i < Number(movesArg); i++) {
  send(`time ${ours}`);
  send(`otim ${ours}`);
  if (i === 0) send('go');
  const line = await expect((l) => /^move /.test(l) || l.startsWith('resign') || /^(1-0|0-1|1\/2-1\/2)/.test(l),
    `move ${i + 1}`);
  if (!line.startsWith('move ')) fail(`expected a move, got "${line}"`);
  const text = line.slice(5).trim();
  if (!playText(chess, text)) fail(`illegal move "${text}" relayed in position ${chess.fen()}`);
  console.log(`engine move ${i + 1}: ${text}`);
  if (chess.isGameOver() || i + 1 === Number(movesArg)) break;
  const legal = chess.moves({ verbose: true });
  const reply = uciText(legal[Math.floor(nextRandom() * legal.length)]);
  playText(chess, reply);
  send(`usermove ${reply}`);
  if (chess.isGameOver()) break;
  ours -= 50;
}
send('ping 2');
await expect((l) => l === 'pong 2', 'pong 2');
send('quit');
proc.stdin.end();
await new Promise((resolve) => {
  const timer = setTimeout(() => fail('polyglot did not end within 5 s of quit'), 5000);
  const done = () => { clearTimeout(timer); resolve(); };
  if (exited !== null) done(); else proc.on('exit', done);
});
console.log(`moves: ${chess.history({ verbose: true }).map(uciText).join(' ')}`);
console.log(`polyglot ended with code ${exited.code}`);
console.log('PASS');
