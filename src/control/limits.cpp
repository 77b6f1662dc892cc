#include "control/limits.h"

namespace {

// An iteration's share of the mover's clock is 1 / (SHARE_DIVISOR * moves
// to come), where the moves to come count down from EXPECTED_GAME_MOVES
// with the moves played, to no fewer than LEAST_MOVES_TO_COME: 1/240 at the
// start, 1/120 from move 40 on.
constexpr int EXPECTED_GAME_MOVES = 80;
constexpr int LEAST_MOVES_TO_COME = 40;
constexpr int SHARE_DIVISOR = 3;
// An iteration that runs this many shares is stopped.
constexpr int ITERATION_LIMIT_SHARES = 50;

}  // namespace

T_Limits Derive_Limits(const T_GoValues& go, bool white_to_move, int plies_played, const T_ClockManager& manager) {
  int moves_to_come = EXPECTED_GAME_MOVES - plies_played / 2;
  if (moves_to_come < LEAST_MOVES_TO_COME) moves_to_come = LEAST_MOVES_TO_COME;
  const double own_time = white_to_move ? go.white_time : go.black_time;
  T_Limits limits{NO_SEARCH_TIME, go.depth, false, go.nodes, go.mate, false};
  T_SearchTime& time = limits.time;
  const bool managed = manager.on && own_time != -1.0;
  if (own_time != -1.0 && !managed) {
    time.time_budget = own_time / (SHARE_DIVISOR * moves_to_come);
    time.time_limit = ITERATION_LIMIT_SHARES * time.time_budget;
  }
  // The clock manager's soft limit counts the time spent pondering; its
  // hard limit counts from "ponderhit".
  if (managed) {
    const T_ClockBudget budget = Clock_Budget(own_time, white_to_move ? go.white_increment : go.black_increment,
                                              go.moves_to_go, manager.move_overhead_ms, plies_played);
    time = {0, 0, budget.soft, budget.hard, T_Counted::GO, T_Counted::SEARCH};
  }
  // A fixed time per move is a deadline for the whole search, counted from
  // "go": a GUI that gives it forfeits an engine that runs over. As the
  // budget of one iteration it ends a search of less than 10 ms at depth 2.
  if (go.time_per_move != -1.0)
    time = {0, 0, go.time_per_move, go.time_per_move, T_Counted::ITERATION, T_Counted::SEARCH};
  const bool timed = time.time_budget != -1.0;
  if (timed || go.infinite) limits.depth_limit = DEPTH_CAP;
  // A node budget or a mate goal ends the search by itself; a depth given
  // with it still applies.
  if (limits.depth_limit == 0 && (go.nodes != NO_NODE_LIMIT || go.mate != NO_MATE_GOAL))
    limits.depth_limit = DEPTH_CAP;
  if (limits.depth_limit == 0) limits.depth_limit = 1;
  if (limits.depth_limit > DEPTH_CAP) limits.depth_limit = DEPTH_CAP;
  // Analysis has no end of its own: UCI wants "bestmove" only when asked.
  limits.wait_for_stop = go.infinite && !timed;
  // A mate goal alone searches like an analysis until it is met: a GUI that
  // goes away ends it.
  const bool mate_goal_alone = go.mate != NO_MATE_GOAL && go.depth == 0 && go.nodes == NO_NODE_LIMIT;
  limits.end_of_input_stops = limits.wait_for_stop || (mate_goal_alone && !timed);
  return limits;
}
