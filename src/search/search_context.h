// The search context, shared by the driver, the root and principal searches
// and the polling step, and the hooks through which the search asks the
// layer that drives it to look at input and clock and to report root moves.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/move.h"

struct T_SearchContext {
  u16 node_poll;    // polling calls since the last look at input and clock
  u8 stop_search;   // 1: every search node returns at once
  u64 nodes;        // legal moves made by root and principal search this iteration
  u8 best_from;     // squares of the best root move so far
  u8 best_to;
  u8 null_move_on;
  u64 node_limit = ~(u64)0;  // the count of `nodes` at which this iteration stops: what is left of the search's budgets
  u64 null_move_nodes = 0;   // moves made in null-move trees, which `nodes` leaves out
  u16 poll_interval = 50000;  // horizon nodes between two polls (POLL_INTERVAL, or finer under the clock manager)
};

extern T_SearchContext search_context;

// Counts a legal move made by the root or principal search; the last node
// of the budget stops the search, so a node-limited search is cut exactly
// where its count reaches the budget.
inline void Count_Node(T_SearchContext* context) {
  if (++context->nodes >= context->node_limit) context->stop_search = 1;
}

// Installed by the driver before it searches; until then they do nothing,
// so the searches can also run on their own (tests, tools).
struct T_SearchHooks {
  // Reads and acts on input and clock: may set stop_search or end the process.
  void (*poll)(T_SearchContext* context);
  // Tells the interface which root move is being searched.
  void (*report_currmove)(const T_List* list, u8 number, u8 index, u8 depth);
};
extern T_SearchHooks search_hooks;

// Quiescence nodes since the last look at input and clock.
extern u32 quiescence_poll;

// A look at input and clock; both polling counts start again after it.
inline void Poll_Now(T_SearchContext* context) {
  search_hooks.poll(context);
  context->node_poll = 0;
  quiescence_poll = 0;
}
