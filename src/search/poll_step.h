// The polling step between the principal search and the quiescence search:
// every 50001 calls it has the driver look at input and clock.
#pragma once

#include "search/quiescence.h"
#include "search/search_context.h"

template <class Us>
inline int Poll(T_SearchContext* context, T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv) {
  if (context->node_poll > 50000) Poll_Now(context);
  ++context->node_poll;
  return Quiescence<Us>(b, alpha, beta, ply, on_pv);
}
