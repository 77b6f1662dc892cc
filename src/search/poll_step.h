// The polling step between the principal search and the quiescence search:
// every poll_interval + 1 calls (POLL_INTERVAL unless the driver asks for
// more) it has the driver look at input and clock,
// then it searches the horizon node's captures.
#pragma once

#include "search/quiescence.h"
#include "search/search_context.h"

// Horizon nodes between two looks at input and clock: a few hundredths of a
// second of search at most, so that "stop" and the clock are seen at once.
inline constexpr u16 POLL_INTERVAL = 50000;
// The clock manager's: a few thousandths, for bullet's hard limits of a
// few tens of milliseconds. How often the poll looks changes when a limit
// is seen, never the tree.
inline constexpr u16 FINE_POLL_INTERVAL = 4000;

// A horizon node: a look at input and clock when one is due, then the
// quiescence search's score of the node.
template <class Us>
inline int Poll_Then_Quiescence(T_SearchContext* context, T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv) {
  if (context->node_poll > context->poll_interval) Poll_Now(context);
  ++context->node_poll;
  return Quiescence<Us>(b, alpha, beta, ply, on_pv);
}
