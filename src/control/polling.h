// The polling step that stands between the principal search and the
// quiescence search: every 50001 calls it looks at standard input ("stop",
// "quit", "isready") and at the clock.
#pragma once

#include "control/search_context.h"
#include "search/quiescence.h"

template <class Us>
inline int Poll(T_SearchContext* context, T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv) {
  if (context->node_poll > 50000) Poll_Input_And_Clock(context);
  ++context->node_poll;
  return Quiescence<Us>(b, alpha, beta, ply, on_pv);
}
