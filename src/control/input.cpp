#include "control/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Bytes read from the descriptor and not yet handed out as lines.
char pending[1 << 17];
size_t pending_start = 0, pending_end = 0;
bool input_ended = false;

size_t Pending_Size() { return pending_end - pending_start; }

// One read() of whatever is there (blocking when `wait` is set and nothing
// is). Returns false when nothing more can ever arrive.
bool Fill(bool wait) {
  if (input_ended) return false;
  if (!wait) {
    pollfd p{0, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return true;
  }
  if (pending_start == pending_end) pending_start = pending_end = 0;
  if (pending_end == sizeof pending) {  // compact to make room
    std::memmove(pending, pending + pending_start, Pending_Size());
    pending_end -= pending_start;
    pending_start = 0;
  }
  if (pending_end == sizeof pending) return true;  // a huge partial line: let Read_Line drain it first
  ssize_t n;
  do n = read(0, pending + pending_end, sizeof pending - pending_end);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    input_ended = true;
    return false;
  }
  pending_end += (size_t)n;
  return true;
}

bool Give_Up() {
  input_ended = true;
  pending_start = pending_end = 0;
  return false;
}

bool Line_Buffered() { return std::memchr(pending + pending_start, '\n', Pending_Size()) != nullptr; }

}  // namespace

bool Read_Line(char* line) {
  size_t length = 0;
  for (;;) {
    while (pending_start < pending_end) {
      char c = pending[pending_start++];
      if (c == '\n') {
        if (length > 0 && line[length - 1] == '\r') --length;
        if (length > LINE_CAPACITY - 1) return Give_Up();
        line[length] = '\0';
        return true;
      }
      // One character beyond the limit is held back to see whether it is
      // the carriage return of a line end; a second one fails the read, and
      // every read after it: the rest of that line is never taken for a
      // command.
      if (length == LINE_CAPACITY) return Give_Up();
      line[length++] = c;
    }
    if (!Fill(true)) {
      if (length == 0) return false;
      if (line[length - 1] == '\r') --length;
      if (length > LINE_CAPACITY - 1) return false;
      line[length] = '\0';
      return true;
    }
  }
}

uint32_t Input_Waiting() {
  Fill(false);
  if (Line_Buffered() || input_ended) return (uint32_t)Pending_Size() + 1;
  return 0;
}
