// The rules of a command line, shared by the systems' line readers: a line
// ends at a line feed, a carriage return right before it is dropped, and a
// line of more than 65535 characters fails the read.
#pragma once

#include "platform/platform.h"

struct T_LineBuilder {
  enum Step { MORE, DONE, TOO_LONG };

  char* line;
  size_t length = 0;

  explicit T_LineBuilder(char* into) : line(into) {}

  // One character of input. One character beyond the limit is held back to
  // see whether it is the carriage return of a line end; a second one fails.
  Step Push(char c) {
    if (c == '\n') return Finish() ? DONE : TOO_LONG;
    if (length == LINE_CAPACITY) return TOO_LONG;
    line[length++] = c;
    return MORE;
  }

  // Input ended: true when what was read still makes a line.
  bool End_Of_Input() { return length > 0 && Finish(); }

 private:
  bool Finish() {
    if (length > 0 && line[length - 1] == '\r') --length;
    if (length > LINE_CAPACITY - 1) return false;
    line[length] = '\0';
    return true;
  }
};
