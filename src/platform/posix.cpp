// The platform layer on Linux and other POSIX systems.
//
// Standard input is read through the engine's own buffer over descriptor 0.
// Nothing in it is hidden from Input_Waiting, which counts only complete
// lines, so the search never waits on a line that is still being written.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/line_builder.h"
#include "platform/platform.h"

namespace {

// Bytes read from the descriptor and not yet handed out as lines.
char pending[1 << 17];
size_t pending_start = 0, pending_end = 0;
bool input_ended = false;

size_t Pending_Size() { return pending_end - pending_start; }

// True when a read of descriptor 0 would return at once. POLLHUP alone is
// what some terminals and pipes report at their end; an error or a closed
// descriptor also makes the read return (and end the input).
bool Readable_Now() {
  pollfd p{0, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// One read() of whatever is there (blocking when `wait` is set and nothing
// is). Returns false when nothing more can ever arrive.
bool Fill(bool wait) {
  if (input_ended) return false;
  if (!wait && !Readable_Now()) return true;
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

// After a line that is too long, every read fails: the rest of that line is
// never taken for a command.
bool Give_Up() {
  input_ended = true;
  pending_start = pending_end = 0;
  return false;
}

bool Line_Buffered() { return std::memchr(pending + pending_start, '\n', Pending_Size()) != nullptr; }

}  // namespace

void Setup_Standard_Streams() { std::setvbuf(stdout, nullptr, _IONBF, 0); }

bool Read_Line(char* line) {
  T_Line_Builder builder(line);
  for (;;) {
    while (pending_start < pending_end) {
      switch (builder.Push(pending[pending_start++])) {
        case T_Line_Builder::DONE: return true;
        case T_Line_Builder::TOO_LONG: return Give_Up();
        case T_Line_Builder::MORE: break;
      }
    }
    if (!Fill(true)) return builder.End_Of_Input();
  }
}

uint32_t Input_Waiting() {
  Fill(false);
  if (Line_Buffered() || input_ended) return (uint32_t)Pending_Size() + 1;
  return 0;
}

int32_t Clock_Milliseconds() {
  // Counted from the first reading, so the 32-bit value lasts 24 days of
  // running rather than 24 days since boot.
  static const int64_t base = [] {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
  }();
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int32_t)((int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000 - base);
}

int Silence_Standard_Output() {
  std::fflush(stdout);
  const int saved = dup(1);
  const int null_output = open("/dev/null", O_WRONLY);
  if (null_output >= 0) {
    dup2(null_output, 1);
    close(null_output);
  }
  return saved;
}

void Restore_Standard_Output(int saved) {
  std::fflush(stdout);
  if (saved < 0) return;
  dup2(saved, 1);
  close(saved);
}
