#include "control/limits.h"

T_Limits Derive_Limits(const T_Go_Values& go, bool white_to_move, int plies_played) {
  // A share of the mover's clock: 1/240 at the start, 1/120 from move 40 on.
  int moves_to_come = 80 - plies_played / 2;
  if (moves_to_come < 40) moves_to_come = 40;
  const double own_time = white_to_move ? go.white_time : go.black_time;
  T_Limits limits{-1.0, -1.0, -1.0, go.depth, false, go.nodes, go.mate, false};
  if (own_time != -1.0) {
    limits.time_budget = own_time / (3 * moves_to_come);
    limits.iteration_limit = 50 * limits.time_budget;
  }
  // A fixed time per move is a deadline for the whole search, counted from
  // "go": a GUI that gives it forfeits an engine that runs over.
  if (go.time_per_move != -1.0) {
    limits.time_budget = go.time_per_move;
    limits.iteration_limit = -1.0;
    limits.search_limit = go.time_per_move;
  }
  if (limits.time_budget != -1.0 || go.infinite) limits.depth_limit = DEPTH_CAP;
  // A node budget or a mate goal ends the search by itself; a depth given
  // with it still applies.
  if (limits.depth_limit == 0 && (go.nodes != NO_NODE_LIMIT || go.mate != NO_MATE_GOAL))
    limits.depth_limit = DEPTH_CAP;
  if (limits.depth_limit == 0) limits.depth_limit = 1;
  if (limits.depth_limit > DEPTH_CAP) limits.depth_limit = DEPTH_CAP;
  // Analysis has no end of its own: UCI wants "bestmove" only when asked.
  limits.wait_for_stop = go.infinite && limits.time_budget == -1.0;
  // A mate goal alone searches like an analysis until it is met: a GUI that
  // goes away ends it.
  const bool mate_goal_alone = go.mate != NO_MATE_GOAL && go.depth == 0 && go.nodes == NO_NODE_LIMIT;
  limits.end_of_input_stops = limits.wait_for_stop || (mate_goal_alone && limits.time_budget == -1.0);
  return limits;
}
