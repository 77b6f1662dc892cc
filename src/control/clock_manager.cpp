#include "control/clock_manager.h"

namespace {

// Sudden death (no "movestogo"): the time is spread as if the control came
// as many moves on as a game is likely to last from here: MOST_MOVES_AHEAD
// at the start, one fewer every PLIES_PER_MOVE_AHEAD plies played, never
// fewer than LEAST_MOVES_AHEAD. With "movestogo", that many moves, but no
// more than MOST_MOVES_AHEAD.
constexpr int MOST_MOVES_AHEAD = 50;
constexpr int PLIES_PER_MOVE_AHEAD = 4;
constexpr int LEAST_MOVES_AHEAD = 20;
// A move's target is its share of what the moves ahead may spend. An
// iteration takes about as long as all those before it together, so a
// search that starts its last iteration before this part of the target
// ends, on average, near the target itself.
constexpr double SOFT_PER_TARGET = 0.6;
// The hard limit: this many targets, and never more than a share of the
// clock, larger the fewer moves are left before the control.
constexpr double HARD_PER_TARGET = 5.0;
constexpr double HARD_SHARE = 0.3;
constexpr double HARD_SHARE_LAST_MOVES = 0.5;  // added, over the moves to go
// Whatever the clock says, a search gets this much: it always finishes its
// first iteration, which takes far less.
constexpr double LEAST_TIME = 0.001;

double Clamp(double x, double low, double high) { return x < low ? low : x > high ? high : x; }

int Moves_Ahead(int plies_played) {
  const int ahead = MOST_MOVES_AHEAD - (plies_played > 0 ? plies_played : 0) / PLIES_PER_MOVE_AHEAD;
  return ahead < LEAST_MOVES_AHEAD ? LEAST_MOVES_AHEAD : ahead;
}

}  // namespace

T_ClockBudget Clock_Budget(double own_time, double increment, int moves_to_go, int move_overhead_ms,
                           int plies_played) {
  const double overhead = Clamp(move_overhead_ms, 0, MOVE_OVERHEAD_MAX) / 1000.0;
  const double time = own_time > 0 ? own_time : 0;
  const double inc = increment > 0 ? increment : 0;
  const int horizon = moves_to_go <= 0                ? Moves_Ahead(plies_played)
                      : moves_to_go < MOST_MOVES_AHEAD ? moves_to_go
                                                       : MOST_MOVES_AHEAD;
  // What the moves to the horizon may spend: the clock and the increments
  // still to come, less the overhead of each move and one more kept in hand.
  const double pool = time + inc * (horizon - 1) - overhead * (horizon + 1);
  const double target = pool / horizon;
  // A move never takes more than its share of the clock, less the overhead:
  // the clock never runs down to nothing, and with "movestogo" it lasts
  // until the control.
  const double share = moves_to_go > 0 ? HARD_SHARE + HARD_SHARE_LAST_MOVES / horizon : HARD_SHARE;
  double hard = HARD_PER_TARGET * target;
  if (hard > share * time - overhead) hard = share * time - overhead;
  if (hard < LEAST_TIME) hard = LEAST_TIME;
  return {Clamp(SOFT_PER_TARGET * target, LEAST_TIME, hard), hard};
}
