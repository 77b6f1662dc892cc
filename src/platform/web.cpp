// The platform layer in the browser and under Node.js (WebAssembly).
//
// The engine runs on a worker thread of its host (a page, or Node's main
// thread), which writes command lines into a ring in shared memory; the
// engine reads the ring through the same input buffer as on POSIX, blocking
// with Atomics.wait when it is empty. The host closing the ring is the end
// of input. Output goes to the host as raw bytes, one whole line at a time
// (web/engine/engine-library.js).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "platform/input_buffer.h"
#include "platform/platform.h"

// The ring's side in JavaScript (web/engine/engine-library.js).
extern "C" {
int Web_Input_Readable();
int Web_Input_Read(char* into, int capacity);
int Web_Output_Silence(int silent);
}

namespace {

bool Readable_Now() { return Web_Input_Readable() != 0; }

long Read_Ring(char* into, size_t capacity) {
  return Web_Input_Read(into, capacity > 0x40000000 ? 0x40000000 : (int)capacity);
}

const T_ByteSource input_ring{Readable_Now, Read_Ring};

}  // namespace

void Setup_Standard_Streams() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

bool Read_Line(char* line) { return Buffered_Read_Line(input_ring, line); }

uint32_t Input_Waiting() { return Buffered_Input_Waiting(input_ring); }

int32_t Clock_Milliseconds() {
  // The host's monotonic clock (performance.now), counted from the first
  // reading as on the other systems.
  static const double base = emscripten_get_now();
  return (int32_t)(emscripten_get_now() - base);
}

// The host drops output while silenced; the returned value restores it.
int Silence_Standard_Output() {
  std::fflush(stdout);
  return Web_Output_Silence(1);
}

void Restore_Standard_Output(int saved) {
  std::fflush(stdout);
  Web_Output_Silence(saved);
}

void* Allocate_Table(size_t bytes) { return std::calloc(bytes, 1); }

void Release_Table(void* table, size_t) { std::free(table); }
