// The search context, the search clock, and the polling step that stands
// between the principal search and the quiescence search: every 50001 calls
// it looks at standard input ("stop", "quit", "isready") and at the clock.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "control/input.h"
#include "search/quiescence.h"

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

// Reads and acts on input and clock; called once every 50001 polling calls.
void Poll_Input_And_Clock(T_SearchContext* context);

template <class Us>
inline int Poll(T_SearchContext* context, T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv) {
  if (context->node_poll > 50000) Poll_Input_And_Clock(context);
  ++context->node_poll;
  return Quiescence<Us>(b, alpha, beta, ply, on_pv);
}
