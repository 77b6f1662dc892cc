// Scores of the search: white-relative, so white maximises and black
// minimises. A mate found at ply p scores MATE_SCORE - p * MATE_PLY_STEP for
// the side that mates.
#pragma once

inline constexpr int SCORE_INFINITE = 9999999;
inline constexpr int MATE_SCORE = 1000000;  // a mate at ply 0
inline constexpr int MATE_PLY_STEP = 1000;  // each ply nearer the root scores this much more
// Scores further than this from zero are mates: a mate is found at a ply
// below MAX_PLY (100), so even the farthest one scores more.
inline constexpr int MATE_THRESHOLD = 900000;

// Mate (or king capture) at `ply`, from the point of view of colour Us
// delivering it: positive for white.
template <class Us>
constexpr int Mate_Score_For(int ply) {
  return Us::sign * (MATE_SCORE / MATE_PLY_STEP - ply) * MATE_PLY_STEP;
}

// True when `a` is strictly better than `b` for colour Us.
template <class Us>
constexpr bool Better(int a, int b) {
  return Us::colour ? a > b : a < b;
}
