/*
 * Classifies standard input once, keeps the answer in the caller's T_InputCheck, and counts
 * waiting input accordingly.
 */
#include "platform/input_check.h"

bool Input_Is_Pipe_With(T_InputCheck* check, const T_InputCalls& calls) {
  if (!check->set_up) {
    check->set_up = true;
    check->handle = calls.standard_input();
    uint32_t mode = 0;
    // The mode query fails on anything but a console, so its failure decides the kind.
    check->is_pipe = !calls.get_console_mode(check->handle, &mode);
    if (!check->is_pipe) {
      calls.set_console_mode(check->handle, mode & ~CONSOLE_EVENTS_NOT_WANTED);
      // This discards input already queued, so repeating it later would lose typed commands.
      calls.flush_console_input(check->handle);
    }
  }
  return check->is_pipe;
}

uint32_t Input_Waiting_With(T_InputCheck* check, const T_InputCalls& calls) {
  if (Input_Is_Pipe_With(check, calls)) {
    uint32_t bytes = 0;
    return calls.pipe_bytes(check->handle, &bytes) ? bytes : 1;
  }
  uint32_t events = 0;
  // A failed count reads as nothing waiting, the opposite of the pipe branch.
  if (!calls.console_events(check->handle, &events)) return 0;
  return events >= 2 ? events : 0;
}
