// The pending-input check of a Windows standard input, a console or a pipe,
// with its system calls behind a seam: windows.cpp hands it the real calls,
// the tests hand it their own, on any system.
#pragma once

#include <cstdint>

struct T_InputCalls {
  void* (*standard_input)();                                  // GetStdHandle
  bool (*get_console_mode)(void* handle, uint32_t* mode);     // GetConsoleMode
  bool (*set_console_mode)(void* handle, uint32_t mode);      // SetConsoleMode
  bool (*flush_console_input)(void* handle);                  // FlushConsoleInputBuffer
  bool (*console_events)(void* handle, uint32_t* count);      // GetNumberOfConsoleInputEvents
  bool (*pipe_bytes)(void* handle, uint32_t* bytes);          // PeekNamedPipe, no data asked for
};

// Decided at the first call and kept for the rest of the run.
struct T_InputCheck {
  bool set_up = false;
  void* handle = nullptr;
  bool is_pipe = false;  // or a file: anything that is not a console
};

// Console mode bits cleared at set-up: window and mouse input, so that
// resize and mouse events are not queued as input.
inline constexpr uint32_t CONSOLE_EVENTS_NOT_WANTED = 0x18;

// Whether standard input is a pipe or a file (anything but a console); the
// first call sets the check up, as the first pending-input check does.
bool Input_Is_Pipe_With(T_InputCheck* check, const T_InputCalls& calls);

// Bytes waiting on a pipe (1 when the pipe cannot be asked, such as a file:
// a read then returns at once), or the console's waiting events when there
// are two or more (a key press and its release).
uint32_t Input_Waiting_With(T_InputCheck* check, const T_InputCalls& calls);
