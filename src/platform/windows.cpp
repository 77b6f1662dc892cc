// The platform layer on Windows.
//
// Standard input is read with ReadFile on its handle, never through the C
// runtime, whose text mode would also end the input at a Ctrl-Z byte. A
// line read takes exactly that line's bytes: later lines stay in the pipe or
// the console, where Input_Waiting sees them.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input_check.h"
#include "platform/line_builder.h"
#include "platform/platform.h"

namespace {

T_InputCheck input_check;
bool input_ended = false;

void* Standard_Input() { return GetStdHandle(STD_INPUT_HANDLE); }
bool Get_Console_Mode(void* handle, uint32_t* mode) {
  DWORD value = 0;
  const bool ok = GetConsoleMode(handle, &value) != 0;
  *mode = value;
  return ok;
}
bool Set_Console_Mode(void* handle, uint32_t mode) { return SetConsoleMode(handle, mode) != 0; }
bool Flush_Console_Input(void* handle) { return FlushConsoleInputBuffer(handle) != 0; }
bool Console_Events(void* handle, uint32_t* count) {
  DWORD value = 0;
  const bool ok = GetNumberOfConsoleInputEvents(handle, &value) != 0;
  *count = value;
  return ok;
}
bool Pipe_Bytes(void* handle, uint32_t* bytes) {
  DWORD value = 0;
  const bool ok = PeekNamedPipe(handle, nullptr, 0, nullptr, &value, nullptr) != 0;
  *bytes = value;
  return ok;
}

const T_InputCalls windows_calls{Standard_Input,  Get_Console_Mode, Set_Console_Mode,
                                  Flush_Console_Input, Console_Events, Pipe_Bytes};

// Reads the next bytes of standard input, never past a line feed: on a pipe
// up to the first line feed among the bytes already there (all of them if
// there is none), otherwise one byte. Blocks until at least one byte comes;
// returns 0 at the end of input or on a read error.
DWORD Read_Some(char* into, DWORD capacity) {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD want = 1, peeked = 0, available = 0;
  if (PeekNamedPipe(handle, into, capacity, &peeked, &available, nullptr) && peeked > 0) {
    const void* feed = std::memchr(into, '\n', peeked);
    want = feed ? (DWORD)((const char*)feed - into) + 1 : peeked;
  }
  DWORD got = 0;
  if (!ReadFile(handle, into, want, &got, nullptr)) return 0;
  return got;
}

}  // namespace

void Setup_Standard_Streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

bool Read_Line(char* line) {
  static char chunk[4096];
  if (input_ended) return false;
  T_LineBuilder builder(line);
  for (;;) {
    const DWORD got = Read_Some(chunk, sizeof chunk);
    if (got == 0) {
      input_ended = true;
      return builder.End_Of_Input();
    }
    for (DWORD i = 0; i < got; ++i) {
      switch (builder.Push(chunk[i])) {
        case T_LineBuilder::DONE: return true;  // the chunk ends at this line feed
        case T_LineBuilder::TOO_LONG: input_ended = true; return false;
        case T_LineBuilder::MORE: break;
      }
    }
  }
}

uint32_t Input_Waiting() { return Input_Waiting_With(&input_check, windows_calls); }

int32_t Clock_Milliseconds() {
  static LARGE_INTEGER frequency, base;
  static const bool started = QueryPerformanceFrequency(&frequency) && QueryPerformanceCounter(&base);
  (void)started;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (int32_t)((now.QuadPart - base.QuadPart) * 1000 / frequency.QuadPart);
}

int Silence_Standard_Output() {
  std::fflush(stdout);
  const int saved = _dup(1);
  const int null_output = _open("NUL", _O_WRONLY);
  if (null_output >= 0) {
    _dup2(null_output, 1);
    _close(null_output);
  }
  return saved;
}

void Restore_Standard_Output(int saved) {
  std::fflush(stdout);
  if (saved < 0) return;
  _dup2(saved, 1);
  _close(saved);
}

void* Allocate_Table(size_t bytes) { return std::calloc(bytes, 1); }

void Release_Table(void* table, size_t) { std::free(table); }
