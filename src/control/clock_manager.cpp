#include "control/clock_manager.h"

namespace {

// Sudden death (no "movestogo"): the time is spread as if the control came
// this many moves on; with "movestogo" no further than this either.
constexpr int MOVES_HORIZON = 40;
// The hard limit: this many soft budgets, and never more than a share of
// the clock, larger the fewer moves are left before the control.
constexpr double HARD_PER_SOFT = 5.0;
constexpr double HARD_SHARE = 0.3;
constexpr double HARD_SHARE_LAST_MOVES = 0.5;  // added, over the moves to go
// Whatever the clock says, a search gets this much: it always finishes its
// first iteration, which takes far less.
constexpr double LEAST_TIME = 0.001;

double Clamp(double x, double low, double high) { return x < low ? low : x > high ? high : x; }

}  // namespace

T_ClockBudget Clock_Budget(double own_time, double increment, int moves_to_go, int move_overhead_ms) {
  const double overhead = Clamp(move_overhead_ms, 0, MOVE_OVERHEAD_MAX) / 1000.0;
  const double time = own_time > 0 ? own_time : 0;
  const double inc = increment > 0 ? increment : 0;
  const int horizon = moves_to_go > 0 && moves_to_go < MOVES_HORIZON ? moves_to_go : MOVES_HORIZON;
  // What the moves to the horizon may spend: the clock and the increments
  // still to come, less the overhead of each move and one more kept in hand.
  const double pool = time + inc * (horizon - 1) - overhead * (horizon + 1);
  double soft = pool / horizon;
  // A move never takes more than its share of the clock, less the overhead:
  // the clock never runs down to nothing, and with "movestogo" it lasts
  // until the control.
  const double share = moves_to_go > 0 ? HARD_SHARE + HARD_SHARE_LAST_MOVES / horizon : HARD_SHARE;
  double hard = HARD_PER_SOFT * soft;
  if (hard > share * time - overhead) hard = share * time - overhead;
  if (hard < LEAST_TIME) hard = LEAST_TIME;
  soft = Clamp(soft, LEAST_TIME, hard);
  return {soft, hard};
}
