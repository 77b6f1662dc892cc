#!/usr/bin/env node
// The WebAssembly engine as a console UCI program under Node.js: standard
// input goes to the engine byte for byte, its output comes out byte for
// byte, and the process exits with the engine's status. Command-line words
// go to the engine as its own ("engine-cli.mjs bench").
import { startEngine } from './engine-host.mjs';

// The lines of one batch from the engine leave in one write.
let pending = [];
const writePending = () => {
  if (pending.length === 0) return;
  const bytes = pending.length === 1 ? pending[0] : Buffer.concat(pending);
  pending = [];
  process.stdout.write(bytes);
};

const engine = startEngine({
  args: process.argv.slice(2),
  onBytes: (bytes) => {
    if (pending.length === 0) queueMicrotask(writePending);
    pending.push(bytes);
  },
  onExit: (status) => finish(status),
  onLog: (message) => process.stderr.write(`engine-cli: ${message}\n`),
  onError: (message) => {
    process.stderr.write(`engine-cli: ${message}\n`);
    finish(2);
  },
});

function finish(status) {
  writePending();
  process.stdin.destroy();
  // Exit once everything written has left, as a native program's output
  // has when it ends.
  process.stdout.write('', () => process.exit(status));
}

process.stdin.on('data', (chunk) => engine.sendBytes(new Uint8Array(chunk.buffer, chunk.byteOffset, chunk.length)));
process.stdin.on('end', () => engine.close());
process.stdout.on('error', () => {});
