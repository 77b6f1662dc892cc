// The engine's imports from its host, linked into engine.js (emcc
// --js-library). The worker sets, before the module starts:
//   Module.inputRing   the SharedArrayBuffer of the input ring (web/engine/ring.mjs)
//   Module.onLines     called with an array of whole output lines, each its
//                      bytes and line feed, in the order written
// Output bytes are passed on as they are: the engine's messages are not
// UTF-8, so nothing here decodes them.
//
// Lines go to the host in batches: each passing costs the host a message and
// a wake-up, which during a search at thousands of lines a second is a good
// part of the engine's time when host and engine share a processor. A line
// written within HOLD_MS of the last passing is held, and the held lines are
// passed with the next line written after HOLD_MS, at the search's next look
// at its input (every few milliseconds), when the engine reads its input, and
// when it ends. Nothing is held while the engine waits for input.
mergeInto(LibraryManager.library, {
  $engineRing: {
    control: null,
    data: null,
    open: function () {
      if (engineRing.control === null) {
        // Four control words, then the bytes: SEQ, WRITE, READ, CLOSED.
        engineRing.control = new Int32Array(Module['inputRing'], 0, 4);
        engineRing.data = new Uint8Array(Module['inputRing'], 16);
      }
      return engineRing.control;
    },
    waiting: function (c) {
      return (Atomics.load(c, 1) - Atomics.load(c, 2)) >>> 0;
    },
  },

  Web_Input_Readable__deps: ['$engineRing', '$engineOutput'],
  Web_Input_Readable: function () {
    engineOutput.passDue();
    var c = engineRing.open();
    return engineRing.waiting(c) > 0 || Atomics.load(c, 3) !== 0 ? 1 : 0;
  },

  // Blocks on the sequence word until bytes come or the ring is closed;
  // returns the count read, 0 at the end of input.
  Web_Input_Read__deps: ['$engineRing', '$engineOutput'],
  Web_Input_Read: function (into, capacity) {
    engineOutput.pass();
    var c = engineRing.open();
    for (;;) {
      var seq = Atomics.load(c, 0);
      var available = engineRing.waiting(c);
      if (available > 0) {
        var n = Math.min(available, capacity);
        var read = Atomics.load(c, 2) >>> 0, size = engineRing.data.length;
        for (var i = 0; i < n; i++) HEAPU8[into + i] = engineRing.data[(read + i) % size];
        Atomics.store(c, 2, (read + n) | 0);
        return n;
      }
      if (Atomics.load(c, 3) !== 0) return 0;
      Atomics.wait(c, 0, seq);
    }
  },

  $engineOutput: {
    HOLD_MS: 2,
    silent: 0,
    partial: [],  // the pieces of a line without its line feed yet
    held: [],     // whole lines not yet passed on
    passed: -Infinity,  // when lines were last passed on (performance.now)
    pass: function () {
      if (engineOutput.held.length === 0) return;
      var lines = engineOutput.held;
      engineOutput.held = [];
      engineOutput.passed = performance.now();
      Module['onLines'](lines);
    },
    passDue: function () {
      if (engineOutput.held.length > 0 && performance.now() - engineOutput.passed >= engineOutput.HOLD_MS) engineOutput.pass();
    },
  },
  // Module.flushOutput(): the held lines and what is left of a last line
  // without its line feed, passed on when the engine has ended.
  $engineOutput__postset: "Module['flushOutput'] = function () {" +
    "  engineOutput.held = engineOutput.held.concat(engineOutput.partial); engineOutput.partial = [];" +
    "  engineOutput.pass();" +
    "};",

  Web_Output_Silence__deps: ['$engineOutput'],
  Web_Output_Silence: function (silent) {
    var was = engineOutput.silent;
    engineOutput.silent = silent;
    return was;
  },

  // Standard output and error: bytes gathered into whole lines for the host.
  fd_write__deps: ['$engineOutput'],
  fd_write__postset: '',
  fd_write: function (fd, iov, iovcnt, pnum) {
    var written = 0;
    for (var i = 0; i < iovcnt; i++) {
      var ptr = HEAPU32[(iov + i * 8) >> 2], len = HEAPU32[(iov + i * 8 + 4) >> 2];
      written += len;
      if (engineOutput.silent || (fd !== 1 && fd !== 2)) continue;
      var bytes = HEAPU8.subarray(ptr, ptr + len), start = 0;
      for (var k = 0; k < len; k++) {
        if (bytes[k] !== 10) continue;
        engineOutput.partial.push(bytes.slice(start, k + 1));
        var line = engineOutput.partial.length === 1 ? engineOutput.partial[0] : concatBytes(engineOutput.partial);
        engineOutput.partial = [];
        engineOutput.held.push(line);
        start = k + 1;
      }
      if (start < len) engineOutput.partial.push(bytes.slice(start, len));
    }
    engineOutput.passDue();
    HEAPU32[pnum >> 2] = written;
    return 0;

    function concatBytes(parts) {
      var total = 0;
      parts.forEach(function (p) { total += p.length; });
      var out = new Uint8Array(total), at = 0;
      parts.forEach(function (p) { out.set(p, at); at += p.length; });
      return out;
    }
  },
});
