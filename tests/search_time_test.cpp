// The two checks of a search's time record at given clock readings: the
// poll's (has the hard limit passed?) and the driver's between iterations
// (does the time end the search?), for the engine's own rule, a fixed
// "movetime" and the clock manager, before and after a "ponderhit".
#include <gtest/gtest.h>

#include <string>

#include "control/search_time.h"

namespace {

// Clock readings in milliseconds: "go" at 1000; where a "ponderhit" came,
// at 4000 (or 1200).
constexpr T_SearchTime rule = {1000, 1000, 0.25, 12.5, T_Counted::ITERATION, T_Counted::ITERATION};
constexpr T_SearchTime rule_hit = {1000, 4000, 0.25, 12.5, T_Counted::ITERATION, T_Counted::ITERATION};
constexpr T_SearchTime rule_small = {1000, 1000, 0.005, 0.25, T_Counted::ITERATION, T_Counted::ITERATION};
constexpr T_SearchTime rule_empty = {1000, 1000, 0.0, 0.0, T_Counted::ITERATION, T_Counted::ITERATION};  // "wtime 0"
constexpr T_SearchTime fixed = {1000, 1000, 2.0, 2.0, T_Counted::ITERATION, T_Counted::SEARCH};
constexpr T_SearchTime fixed_hit = {1000, 4000, 2.0, 2.0, T_Counted::ITERATION, T_Counted::SEARCH};
constexpr T_SearchTime fixed_tiny = {1000, 1000, 0.005, 0.005, T_Counted::ITERATION, T_Counted::SEARCH};
constexpr T_SearchTime fixed_zero = {1000, 1000, 0.0, 0.0, T_Counted::ITERATION, T_Counted::SEARCH};
constexpr T_SearchTime managed = {1000, 1000, 0.5, 2.0, T_Counted::GO, T_Counted::SEARCH};
constexpr T_SearchTime managed_hit = {1000, 4000, 0.5, 2.0, T_Counted::GO, T_Counted::SEARCH};
constexpr T_SearchTime managed_early_hit = {1000, 1200, 0.5, 2.0, T_Counted::GO, T_Counted::SEARCH};
constexpr T_SearchTime none = {1000, 1000, -1.0, -1.0, T_Counted::ITERATION, T_Counted::ITERATION};

struct Case {
  const char* what;
  const T_SearchTime* time;
  int32_t iteration_start, now;
  int depth;  // the iteration just finished; 0: none since the limits came in force
  bool hard_passed, ends;
};

const Case cases[] = {
    // The engine's own rule: the budget against the iteration's time, from
    // depth 2 on, that time raised to 0.01 s; the limit on one iteration.
    {"rule: iteration at its budget", &rule, 1000, 1250, 2, false, false},
    {"rule: iteration over its budget", &rule, 1000, 1251, 2, false, true},
    {"rule: over its budget at depth 1", &rule, 1000, 1251, 1, false, false},
    {"rule: a later iteration counts from its own start", &rule, 9000, 9200, 7, false, false},
    {"rule: a later iteration over its budget", &rule, 9000, 9300, 7, false, true},
    {"rule: a 1 ms iteration counts 10 ms", &rule_small, 1000, 1001, 2, false, true},
    {"rule: no budget at depth 1 however short", &rule_small, 1000, 1001, 1, false, false},
    {"rule: an empty clock ends at depth 2", &rule_empty, 1000, 1000, 2, false, true},
    {"rule: an empty clock's limit applies never", &rule_empty, 1000, 99000, 1, false, false},
    {"rule: iteration at its limit", &rule, 20000, 32500, 5, false, true},
    {"rule: iteration over its limit", &rule, 20000, 32501, 5, true, true},
    {"rule: the limit counts the iteration, not the search", &rule, 20000, 25000, 5, false, true},
    {"rule: the iteration's limit is the poll's alone", &rule, 1000, 14000, 1, true, false},
    {"rule after ponderhit: counted from the hit", &rule_hit, 2000, 4200, 3, false, false},
    {"rule after ponderhit: over its budget", &rule_hit, 2000, 4300, 3, false, true},
    {"rule after ponderhit: at its limit", &rule_hit, 2000, 16500, 3, false, true},
    {"rule after ponderhit: over its limit", &rule_hit, 2000, 16501, 3, true, true},
    // "movetime": a deadline for the whole search, at any depth.
    {"movetime: at the deadline", &fixed, 2500, 3000, 3, false, false},
    {"movetime: past the deadline", &fixed, 2500, 3001, 1, true, true},
    {"movetime after ponderhit: counted from the hit", &fixed_hit, 4500, 6000, 3, false, false},
    {"movetime after ponderhit: past the deadline", &fixed_hit, 4500, 6001, 3, true, true},
    {"movetime under 10 ms: depth 2 is the last", &fixed_tiny, 1000, 1001, 2, false, true},
    {"movetime under 10 ms: at the deadline", &fixed_tiny, 1000, 1005, 1, false, false},
    {"movetime 0: depth 2 is the last", &fixed_zero, 1000, 1000, 2, false, true},
    {"movetime 0: no deadline", &fixed_zero, 1000, 99000, 1, false, false},
    // The clock manager: soft from "go" at any depth, hard on the search.
    {"manager: at the soft limit", &managed, 1000, 1500, 1, false, false},
    {"manager: past the soft limit", &managed, 1000, 1501, 1, false, true},
    {"manager: the soft limit counts from go, not the iteration", &managed, 1400, 1600, 4, false, true},
    {"manager: at the hard limit", &managed, 2000, 3000, 4, false, true},
    {"manager: past the hard limit", &managed, 2000, 3001, 4, true, true},
    {"manager: pondered past the soft limit, at the hit", &managed_hit, 2000, 4000, 0, false, true},
    {"manager: the hard limit counts from the hit", &managed_hit, 2000, 6000, 6, false, true},
    {"manager: past the hard limit from the hit", &managed_hit, 2000, 6001, 6, true, true},
    {"manager: a hit before the soft limit", &managed_early_hit, 1100, 1200, 0, false, false},
    {"manager: after an early hit, soft from go", &managed_early_hit, 1100, 1501, 2, false, true},
    {"manager: after an early hit, hard from the hit", &managed_early_hit, 1100, 3100, 5, false, true},
    {"manager: after an early hit, past hard", &managed_early_hit, 1100, 3201, 5, true, true},
    // No clock: nothing ends the search.
    {"no clock", &none, 1000, 999000, 9, false, false},
};

TEST(SearchTime, LimitsCountWhatTheirRuleCounts) {
  for (const Case& c : cases) {
    EXPECT_EQ(Hard_Limit_Passed(*c.time, c.iteration_start, c.now), c.hard_passed) << c.what;
    EXPECT_EQ(Time_Ends_Search(*c.time, (u8)c.depth, c.iteration_start, c.now), c.ends) << c.what;
  }
}

TEST(SearchTime, CountedSeconds) {
  EXPECT_DOUBLE_EQ(Counted_Seconds(managed_hit, T_Counted::GO, 5000, 6500), 5.5);
  EXPECT_DOUBLE_EQ(Counted_Seconds(managed_hit, T_Counted::SEARCH, 5000, 6500), 2.5);
  EXPECT_DOUBLE_EQ(Counted_Seconds(managed_hit, T_Counted::ITERATION, 5000, 6500), 1.5);
  EXPECT_DOUBLE_EQ(Counted_Seconds(managed_hit, T_Counted::ITERATION, 3000, 6500), 2.5);  // not before the hit
}

}  // namespace
