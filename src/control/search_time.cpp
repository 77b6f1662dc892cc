/*
 * Checks a search's elapsed time against the limits in its time record. The clock reading is
 * passed in, and both checks get their seconds from Counted_Seconds, which picks the start that a
 * limit counts from.
 */
#include "control/search_time.h"

namespace {

// The shortest duration an iteration's budget is compared with.
constexpr double LEAST_ITERATION_SECONDS = 0.01;

}  // namespace

double Counted_Seconds(const T_SearchTime& time, T_Counted counted, int32_t iteration_start, int32_t now) {
  int32_t from = time.limits_start;
  if (counted == T_Counted::GO) from = time.go_start;
  // An iteration begun while pondering counts only from the "ponderhit": started at 1000 with
  // limits_start 4000, it measures 0.5 s at 4500, not 3.5 s.
  if (counted == T_Counted::ITERATION && iteration_start > time.limits_start) from = iteration_start;
  return (now - from) / 1000.0;
}

bool Hard_Limit_Passed(const T_SearchTime& time, int32_t iteration_start, int32_t now) {
  return time.time_limit > 0 && Counted_Seconds(time, time.limit_counts, iteration_start, now) > time.time_limit;
}

bool Time_Ends_Search(const T_SearchTime& time, u8 depth, int32_t iteration_start, int32_t now) {
  if (time.time_budget != -1.0) {
    const double counted = Counted_Seconds(time, time.budget_counts, iteration_start, now);
    if (time.budget_counts != T_Counted::ITERATION && counted > time.time_budget) return true;
    // With a budget of 0.005 s, a depth 2 iteration that took 2 ms counts as 0.01 s and ends the
    // search.
    if (time.budget_counts == T_Counted::ITERATION && depth >= 2 &&
        time.time_budget < (counted < LEAST_ITERATION_SECONDS ? LEAST_ITERATION_SECONDS : counted))
      return true;
  }
  return time.limit_counts != T_Counted::ITERATION && Hard_Limit_Passed(time, iteration_start, now);
}
