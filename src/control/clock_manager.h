// The clock manager, switched on by the "Clock Manager" option: a move's
// share of the clock from the time left, the increment and the moves to the
// next time control, less the "Move Overhead" kept in hand for the GUI's
// and the operating system's delays. Off, the engine keeps its own rule (a
// fixed share of the time left, increments ignored; see limits.cpp).
#pragma once

inline constexpr int MOVE_OVERHEAD_DEFAULT = 10;  // milliseconds
inline constexpr int MOVE_OVERHEAD_MAX = 5000;

struct T_ClockManager {
  bool on = false;
  int move_overhead_ms = MOVE_OVERHEAD_DEFAULT;
};

// A move's time, in seconds, both above 0 and soft <= hard.
struct T_ClockBudget {
  double soft;  // from "go": no iteration starts after it
  double hard;  // from "go" (or "ponderhit"): the search is stopped at it
};

// `own_time` and `increment` in seconds as "go" gives them (a negative
// increment counts as none); `moves_to_go` 0 or less when not given;
// `move_overhead_ms` is clamped to 0 to MOVE_OVERHEAD_MAX; `plies_played`
// counts the game's moves so far (the later, the fewer are likely ahead).
T_ClockBudget Clock_Budget(double own_time, double increment, int moves_to_go, int move_overhead_ms,
                           int plies_played);
