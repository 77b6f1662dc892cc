// The platform layer on Windows.
//
// Standard input is read with ReadFile on its handle, never through the C
// runtime, whose text mode would also end the input at a Ctrl-Z byte. A pipe
// (or a file) is read through the engine's shared input buffer, as on POSIX:
// the pending-input check counts complete lines only, so a search never
// blocks in a read on a line that a front end is still writing. PeekNamedPipe
// tells whether bytes are there. A console is read a line's bytes at a time:
// later lines stay in the console, where Input_Waiting sees them.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input_buffer.h"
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

bool Is_Pipe() { return Input_Is_Pipe_With(&input_check, windows_calls); }

// The pipe as a byte source for the input buffer. A pipe that cannot be
// asked (a file, or a pipe whose writer has gone) is readable at once: its
// read returns data, or the end.
bool Pipe_Readable_Now() {
  uint32_t bytes = 0;
  return !Pipe_Bytes(GetStdHandle(STD_INPUT_HANDLE), &bytes) || bytes > 0;
}

long Pipe_Read(char* into, size_t capacity) {
  const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD want = capacity < 65536 ? (DWORD)capacity : 65536;
  uint32_t bytes = 0;
  if (Pipe_Bytes(handle, &bytes) && bytes > 0 && bytes < want) want = bytes;
  DWORD got = 0;
  if (!ReadFile(handle, into, want, &got, nullptr)) return 0;  // a broken pipe is the end of input
  return (long)got;
}

const T_ByteSource pipe_input{Pipe_Readable_Now, Pipe_Read};

// Reads the next bytes of the console, one at a time, blocking until one
// comes; returns 0 at the end of input or on a read error.
DWORD Read_Console_Byte(char* into) {
  DWORD got = 0;
  if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), into, 1, &got, nullptr)) return 0;
  return got;
}

}  // namespace

void Setup_Standard_Streams() {
  _setmode(_fileno(stdout), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
}

bool Read_Line(char* line) {
  if (Is_Pipe()) return Buffered_Read_Line(pipe_input, line);
  if (input_ended) return false;
  T_LineBuilder builder(line);
  for (;;) {
    char c;
    if (Read_Console_Byte(&c) == 0) {
      input_ended = true;
      return builder.End_Of_Input();
    }
    switch (builder.Push(c)) {
      case T_LineBuilder::DONE: return true;
      case T_LineBuilder::TOO_LONG: input_ended = true; return false;
      case T_LineBuilder::MORE: break;
    }
  }
}

uint32_t Input_Waiting() {
  if (Is_Pipe()) return Buffered_Input_Waiting(pipe_input);
  return Input_Waiting_With(&input_check, windows_calls);
}

#ifdef ENGINE_TEST_CLOCK
int32_t (*test_clock)() = nullptr;
#endif

int32_t Clock_Milliseconds() {
#ifdef ENGINE_TEST_CLOCK
  if (test_clock) return test_clock();
#endif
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
