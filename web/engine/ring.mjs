// The input ring shared between the host thread and the engine's worker:
// a SharedArrayBuffer holding four 32-bit control words and the bytes.
//
//   word  name     written by  meaning
//   0     SEQ      host        bumped (and notified) on every write and on close
//   1     WRITE    host        bytes written so far (wraps at 2^32)
//   2     READ     engine      bytes read so far (wraps at 2^32)
//   3     CLOSED   host        1 once the host has ended the input
//
// The host never blocks: what does not fit waits in its own queue until
// the engine has read enough (see InputRingWriter).
export const SEQ = 0, WRITE = 1, READ = 2, CLOSED = 3;
export const HEADER_BYTES = 16;
export const RING_BYTES = 1 << 20;

export function createRingBuffer(bytes = RING_BYTES) {
  return new SharedArrayBuffer(HEADER_BYTES + bytes);
}

export class InputRingWriter {
  constructor(buffer) {
    this.control = new Int32Array(buffer, 0, 4);
    this.data = new Uint8Array(buffer, HEADER_BYTES);
    this.queue = [];  // Uint8Arrays not yet in the ring
    this.closing = false;
    this.timer = null;
  }

  write(bytes) {
    if (this.closing || bytes.length === 0) return;
    this.queue.push(bytes);
    this.flush();
  }

  // Ends the input once everything queued has gone into the ring.
  close() {
    if (this.closing) return;
    this.closing = true;
    this.flush();
  }

  flush() {
    const c = this.control, capacity = this.data.length;
    let moved = false;
    while (this.queue.length > 0) {
      const write = Atomics.load(c, WRITE) >>> 0;
      const free = capacity - ((write - (Atomics.load(c, READ) >>> 0)) >>> 0);
      if (free === 0) break;
      const head = this.queue[0];
      const n = Math.min(free, head.length);
      for (let i = 0; i < n; i++) this.data[(write + i) % capacity] = head[i];
      Atomics.store(c, WRITE, (write + n) | 0);
      moved = true;
      if (n === head.length) this.queue.shift();
      else this.queue[0] = head.subarray(n);
    }
    if (this.queue.length === 0 && this.closing && Atomics.load(c, CLOSED) === 0) {
      Atomics.store(c, CLOSED, 1);
      moved = true;
    }
    if (moved) {
      Atomics.add(c, SEQ, 1);
      Atomics.notify(c, SEQ);
    }
    // A full ring: try again shortly, never blocking the host.
    if ((this.queue.length > 0 || (this.closing && Atomics.load(c, CLOSED) === 0)) && this.timer === null) {
      this.timer = setTimeout(() => { this.timer = null; this.flush(); }, 2);
    }
  }

  cancel() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.queue = [];
  }
}
