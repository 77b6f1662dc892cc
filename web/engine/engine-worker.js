// The engine's worker: a classic Web Worker in the browser, a worker_threads
// worker under Node.js. It receives the input ring and starts the engine's
// main loop, which runs until the engine exits; the engine polls the ring
// itself, so this worker takes no further messages.
//
// Messages to the host:
//   { type: 'ready' }                  the module is instantiated
//   { type: 'lines', lines }          output lines in order, each raw bytes with its line feed
//   { type: 'exit', status }           the engine has ended with this status
//   { type: 'log', message }           a message of the WebAssembly runtime
//                                      (a warning: the engine goes on)
//   { type: 'error', message }         the engine could not start or crashed
//
// The start message may carry `version`, the build's id: engine.js and
// engine.wasm are then fetched with it in their query, so that no cache
// hands out an older build's half.
'use strict';

var isNode = typeof process === 'object' && process.versions && process.versions.node && typeof importScripts !== 'function';
var port, createEngineModule;
if (isNode) {
  var threads = require('worker_threads');
  port = {
    post: function (m, transfer) { threads.parentPort.postMessage(m, transfer); },
    listen: function (f) { threads.parentPort.once('message', f); },
  };
  createEngineModule = require('./engine.js');
} else {
  port = {
    post: function (m, transfer) { self.postMessage(m, transfer); },
    listen: function (f) { self.onmessage = function (e) { self.onmessage = null; f(e.data); }; },
  };
  // The version is read from this worker's own URL (engine-worker.js?v=...).
  var version = new URL(self.location.href).searchParams.get('v');
  var suffix = version ? '?v=' + encodeURIComponent(version) : '';
  importScripts('engine.js' + suffix);
  createEngineModule = self.createEngineModule;
}

port.listen(function (start) {
  var options = {
    inputRing: start.inputRing,
    onLines: function (lines) {
      port.post({ type: 'lines', lines: lines }, lines.map(function (bytes) { return bytes.buffer; }));
    },
    // The runtime's own messages are not the engine's output. Most are
    // warnings (a host that serves engine.wasm with the wrong type makes it
    // fall back from streaming compilation, and the engine still starts):
    // they go to the host as logs. A real failure ends in a rejected start
    // or a throw from callMain, reported below.
    print: function (text) { port.post({ type: 'log', message: String(text) }); },
    printErr: function (text) { port.post({ type: 'log', message: String(text) }); },
  };
  if (!isNode && suffix) options.locateFile = function (path, prefix) { return prefix + path + suffix; };
  if (start.wasmBinary) options.wasmBinary = start.wasmBinary;
  createEngineModule(options).then(function (Module) {
    port.post({ type: 'ready' });
    var status;
    try {
      // callMain passes the words to main and returns the exit status,
      // whether main returned or the engine called exit().
      status = Module.callMain(start.args || []);
    } catch (e) {
      Module.flushOutput();
      port.post({ type: 'error', message: String(e && e.message || e) });
      return;
    }
    Module.flushOutput();
    port.post({ type: 'exit', status: status });
  }, function (e) {
    port.post({ type: 'error', message: 'the engine could not start: ' + String(e && e.message || e) });
  });
});
