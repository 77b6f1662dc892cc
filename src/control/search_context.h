// The search context and the search clock, shared by the driver, the
// searches and the polling steps.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "control/input.h"

struct T_SearchContext {
  u16 node_poll;    // polling calls since the last look at input and clock
  u8 stop_search;   // 1: every search node returns at once
  u64 nodes;        // legal moves made by root and principal search this iteration
  char poll_line[LINE_CAPACITY];
  u8 best_from;     // squares of the best root move so far
  u8 best_to;
  u8 null_move_on;
  double time_limit;  // hard limit on one iteration, seconds; applied only when above 0
};

extern T_SearchContext search_context;
extern int32_t iteration_start;  // clock readings in milliseconds
extern int32_t clock_now;
extern double elapsed;           // seconds since iteration_start, at least 0.01

// Milliseconds of a monotonic wall clock. A GUI's clock runs on wall time;
// the process's CPU time lags it when the machine is loaded.
int32_t Clock_Milliseconds();

// Reads and acts on input and clock: "quit" ends the process, "stop" and a
// passed time limit set the stop flag, "isready" is answered.
void Poll_Input_And_Clock(T_SearchContext* context);
