// The time of one search: one record per "go", whatever limits it (the
// engine's own rule, a fixed "movetime" or the clock manager), and the two
// checks that read it: the poll's, which stops a running search at its hard
// limit, and the driver's between iterations.
#pragma once

#include <cstdint>

#include "board/board.h"

// The time a limit counts.
enum class T_Counted : u8 {
  GO,         // since "go": the time spent pondering counts
  SEARCH,     // since limits_start: "go", or the "ponderhit"
  ITERATION,  // the running iteration's: since iteration_start, but not before limits_start
};

// Under the engine's own rule the budget and the limit are its share of the
// clock and 50 shares, both on one iteration; under "movetime" both are the
// time given, the limit a deadline for the whole search; under the clock
// manager they are its soft limit, counted from "go", and its hard limit.
struct T_SearchTime {
  int32_t go_start;         // clock reading at "go", in milliseconds
  int32_t limits_start;     // clock reading from which the limits are in force: "go", or the "ponderhit"
  double time_budget;       // soft limit, seconds: once passed no iteration follows; -1.0: none
  double time_limit;        // hard limit, seconds: the search is stopped at the first poll after it; used when above 0
  T_Counted budget_counts;  // ITERATION or GO
  T_Counted limit_counts;   // ITERATION or SEARCH
};

inline constexpr T_SearchTime NO_SEARCH_TIME = {0, 0, -1.0, -1.0, T_Counted::ITERATION, T_Counted::ITERATION};

// Seconds that `counted` measures at clock reading `now`, the running
// iteration having started at `iteration_start`.
double Counted_Seconds(const T_SearchTime& time, T_Counted counted, int32_t iteration_start, int32_t now);

// The poll's check: has the hard limit passed at `now`?
bool Hard_Limit_Passed(const T_SearchTime& time, int32_t iteration_start, int32_t now);

// The driver's check after iteration `depth` (0 when none has finished
// since the limits came in force, as at a "ponderhit"): does the time end
// the search? The budget on one iteration's time does so from depth 2
// only, that time raised to 0.01 s; a budget counted from "go" at any
// depth; and so does a hard limit on the whole search. One on a single
// iteration is the poll's alone.
bool Time_Ends_Search(const T_SearchTime& time, u8 depth, int32_t iteration_start, int32_t now);
