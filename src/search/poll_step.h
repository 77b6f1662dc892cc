// The polling step between the principal search and the quiescence search:
// every POLL_INTERVAL + 1 calls it has the driver look at input and clock,
// then it searches the horizon node's captures.
#pragma once

#include "search/quiescence.h"
#include "search/search_context.h"

// Horizon nodes between two looks at input and clock: a few hundredths of a
// second of search at most, so that "stop" and the clock are seen at once.
inline constexpr u16 POLL_INTERVAL = 50000;

// A horizon node: a look at input and clock when one is due, then the
// quiescence search's score of the node.
template <class Us>
inline int Poll_Then_Quiescence(T_SearchContext* context, T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv) {
  if (context->node_poll > POLL_INTERVAL) Poll_Now(context);
  ++context->node_poll;
  return Quiescence<Us>(b, alpha, beta, ply, on_pv);
}
