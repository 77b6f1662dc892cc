// Standard input, read by the engine's own line reader.
//
// The reader keeps its own buffer over file descriptor 0, so nothing read
// ahead is hidden from Input_Waiting: the command loop and the search's
// polling step both read lines through it.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t LINE_CAPACITY = 65536;  // 65535 characters and the NUL

// Reads the next line into `line` (LINE_CAPACITY bytes), without its line
// feed and without a carriage return right before it. Returns false at end
// of input with nothing read, on a read error, and for a line of more than
// 65535 characters. A last line without a line feed is still returned.
bool Read_Line(char* line);

// Number of bytes of complete lines waiting to be read (end of input counts
// as waiting, since a read then returns at once). Never blocks; 0 means a
// line read would have to wait.
uint32_t Input_Waiting();
