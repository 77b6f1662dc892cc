// Everything the engine asks of the operating system: standard input read
// one line at a time, the count of input waiting, a millisecond clock and
// the mode of standard output. One implementation per system (posix.cpp,
// windows.cpp); the rest of the engine is the same source on both.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t LINE_CAPACITY = 65536;  // 65535 characters and the NUL

// Standard output unbuffered, and binary on Windows so that every line ends
// with a bare line feed there too. Called once at start-up.
void Setup_Standard_Streams();

// Reads the next line into `line` (LINE_CAPACITY bytes), without its line
// feed and without a carriage return right before it. Returns false at end
// of input with nothing read, on a read error, and for a line of more than
// 65535 characters (and at every read after such a line). A last line
// without a line feed is still returned.
bool Read_Line(char* line);

// Non-zero when a line read would not wait for a line that is not there
// yet (end of input counts as waiting). Never blocks.
uint32_t Input_Waiting();

// Milliseconds of a monotonic wall clock, counted from the first reading.
// A GUI's clock runs on wall time; the process's CPU time lags it when the
// machine is loaded.
int32_t Clock_Milliseconds();

#ifdef ENGINE_TEST_CLOCK
// Only in the builds of the tests that drive the clock (the engine program
// never has it): when set, Clock_Milliseconds answers with it instead.
extern int32_t (*test_clock)();
#endif

// The transposition table's memory: `bytes` zero-filled, or null when the
// system has none to give. On Linux the block is aligned to 2 MB and the
// kernel is asked to back it with 2 MB pages, so that a probe seldom misses
// the processor's cache of address translations. Release_Table takes the
// block and the size it was asked with (a null block is nothing to release).
void* Allocate_Table(size_t bytes);
void Release_Table(void* table, size_t bytes);

// For the tools: standard output sent to the null device, and back.
int Silence_Standard_Output();
void Restore_Standard_Output(int saved);
