#include "platform/input_buffer.h"

#include <cstring>

#include "platform/line_builder.h"

namespace {

// Bytes read from the source and not yet handed out as lines.
char pending[1 << 17];
size_t pending_start = 0, pending_end = 0;
bool input_ended = false;

size_t Pending_Size() { return pending_end - pending_start; }

// One read of whatever is there (blocking when `wait` is set and nothing
// is). Returns false when nothing more can ever arrive.
bool Fill(const T_ByteSource& source, bool wait) {
  if (input_ended) return false;
  if (!wait && !source.readable_now()) return true;
  if (pending_start == pending_end) pending_start = pending_end = 0;
  if (pending_end == sizeof pending) {  // compact to make room
    std::memmove(pending, pending + pending_start, Pending_Size());
    pending_end -= pending_start;
    pending_start = 0;
  }
  if (pending_end == sizeof pending) return true;  // a huge partial line: let the line read drain it first
  const long n = source.read(pending + pending_end, sizeof pending - pending_end);
  if (n <= 0) {
    input_ended = true;
    return false;
  }
  pending_end += (size_t)n;
  return true;
}

// After a line that is too long, every read fails: the rest of that line is
// never taken for a command.
bool Give_Up() {
  input_ended = true;
  pending_start = pending_end = 0;
  return false;
}

bool Line_Buffered() { return std::memchr(pending + pending_start, '\n', Pending_Size()) != nullptr; }

// More characters than a line may hold: the line read returns on them
// without waiting (failing when no line feed is among them), and the search
// must make it, since a full buffer takes no more input and a "stop" behind
// the line would never be seen.
bool Line_Too_Long_Buffered() { return Pending_Size() > LINE_CAPACITY; }

}  // namespace

bool Buffered_Read_Line(const T_ByteSource& source, char* line) {
  T_LineBuilder builder(line);
  for (;;) {
    while (pending_start < pending_end) {
      switch (builder.Push(pending[pending_start++])) {
        case T_LineBuilder::DONE: return true;
        case T_LineBuilder::TOO_LONG: return Give_Up();
        case T_LineBuilder::MORE: break;
      }
    }
    if (!Fill(source, true)) return builder.End_Of_Input();
  }
}

uint32_t Buffered_Input_Waiting(const T_ByteSource& source) {
  Fill(source, false);
  if (Line_Buffered() || Line_Too_Long_Buffered() || input_ended) return (uint32_t)Pending_Size() + 1;
  return 0;
}
