// Starts the WebAssembly engine on a worker thread and talks UCI with it:
// in a page through a Web Worker, under Node.js through worker_threads.
//
//   const engine = startEngine({ onLine, onBytes, onExit, onError });
//   await engine.ready;
//   engine.send('uci');
//
// onLine(text)     each output line without its line feed (the engine's
//                  messages are in code page 1251, decoded here)
// onBytes(bytes)   each output line as raw bytes, line feed included
// onExit(status)   the engine ended: 0 at the end of input, 1 on "quit"
// onError(message) the worker failed to start or died
// onLog(message)   a warning of the WebAssembly runtime; the engine goes on
// version          the build's id, put in the engine files' URLs (browser)
// baseUrl          where engine.js, engine.wasm and engine-worker.js are
//                  (default: beside this file)
// args             the engine's command-line words (["bench"], say)
import { createRingBuffer, InputRingWriter } from './ring.mjs';

const isNode = typeof process === 'object' && !!process.versions?.node && typeof window === 'undefined';
const nodeModules = isNode
  ? { threads: await import('node:worker_threads'), fs: await import('node:fs'), url: await import('node:url') }
  : null;

// Why the engine cannot run in a page that is not cross-origin isolated, and
// what mends it: its input is memory shared with the worker.
export const NOT_ISOLATED = 'this page is not cross-origin isolated, so it has no shared memory (SharedArrayBuffer), ' +
  'which the engine needs: serve it with the headers Cross-Origin-Opener-Policy: same-origin and ' +
  'Cross-Origin-Embedder-Policy: require-corp, or load isolate.js as the page\'s first script';

const encoder = new TextEncoder();
const decoder = new TextDecoder('windows-1251');

export function startEngine({ onLine, onBytes, onExit, onError, onLog, baseUrl, version, args = [] } = {}) {
  if (typeof SharedArrayBuffer !== 'function') throw new Error(NOT_ISOLATED);
  const base = new URL('.', baseUrl ?? import.meta.url);
  const ring = createRingBuffer();
  const input = new InputRingWriter(ring);
  let ended = false;
  let resolveReady, rejectReady;
  const ready = new Promise((resolve, reject) => { resolveReady = resolve; rejectReady = reject; });
  ready.catch(() => {});

  const end = () => {
    ended = true;
    input.cancel();
  };
  const receive = (m) => {
    if (ended) return;
    if (m.type === 'ready') resolveReady();
    else if (m.type === 'lines') {
      for (const bytes of m.lines) {  // Uint8Arrays, as the worker sent them
        if (ended) return;
        onBytes?.(bytes);
        if (onLine) {
          const n = bytes.length > 0 && bytes[bytes.length - 1] === 10 ? bytes.length - 1 : bytes.length;
          onLine(decoder.decode(bytes.subarray(0, n)));
        }
      }
    } else if (m.type === 'exit') {
      end();
      worker.terminate();
      onExit?.(m.status);
    } else if (m.type === 'log') {
      onLog?.(m.message);
    } else if (m.type === 'error') {
      fail(m.message);
    }
  };
  const fail = (message) => {
    if (ended) return;
    end();
    worker.terminate();
    rejectReady(new Error(message));
    onError?.(message);
  };

  let worker;
  if (isNode) {
    const file = nodeModules.url.fileURLToPath(new URL('engine-worker.js', base));
    const wasmBinary = nodeModules.fs.readFileSync(nodeModules.url.fileURLToPath(new URL('engine.wasm', base)));
    worker = new nodeModules.threads.Worker(file);
    worker.on('message', receive);
    worker.on('error', (e) => fail(String(e?.message ?? e)));
    worker.on('exit', () => fail('the engine worker stopped'));
    worker.postMessage({ inputRing: ring, wasmBinary, args });
  } else {
    const url = new URL('engine-worker.js', base);
    if (version) url.searchParams.set('v', version);
    worker = new Worker(url);
    worker.onmessage = (e) => receive(e.data);
    worker.onerror = (e) => { e.preventDefault?.(); fail(String(e?.message ?? 'the engine worker failed')); };
    worker.postMessage({ inputRing: ring, args });
  }

  return {
    ready,
    // One command line, without its line feed.
    send(line) { input.write(encoder.encode(line + '\n')); },
    // Raw bytes, passed on as they are.
    sendBytes(bytes) { input.write(bytes); },
    // The end of input: the engine ends as at the end of a pipe.
    close() { input.close(); },
    terminate() {
      if (ended) return;
      end();
      worker.terminate();
    },
  };
}
