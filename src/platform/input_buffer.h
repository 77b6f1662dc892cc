// Standard input read through the engine's own buffer, shared by the
// systems whose input is a stream of bytes that can be asked, without
// blocking, whether a read would return at once (POSIX descriptors, the
// browser's input ring). Nothing in the buffer is hidden from the
// pending-input count, which counts only complete lines (and a line already
// too long, whose read fails at once), so the search never waits on a line
// that is still being written.
#pragma once

#include <cstddef>
#include <cstdint>

struct T_ByteSource {
  // True when a read would return at once: bytes are there, or the input
  // has ended.
  bool (*readable_now)();
  // Reads what is there into `into`, blocking until at least one byte
  // comes. Returns the count, or 0 or less when nothing more can ever
  // arrive (end of input or an error).
  long (*read)(char* into, size_t capacity);
};

// The platform layer's Read_Line and Input_Waiting over one source.
bool Buffered_Read_Line(const T_ByteSource& source, char* line);
uint32_t Buffered_Input_Waiting(const T_ByteSource& source);
