// The options a GUI may set beyond the table size: several lines, a limited
// strength and thinking on the opponent's time. Their defaults leave the
// search and its output exactly as they are without them.
#pragma once

#include "control/clock_manager.h"

inline constexpr int MULTIPV_MIN = 1;
inline constexpr int MULTIPV_MAX = 256;  // as many as a move list holds
inline constexpr int ELO_MIN = 900;
inline constexpr int ELO_MAX = 1900;
inline constexpr int ELO_DEFAULT = 1600;

struct T_EngineOptions {
  int multipv = 1;              // lines reported per iteration
  bool limit_strength = false;  // play at `elo` instead of full strength
  int elo = ELO_DEFAULT;
  bool ponder = false;          // "go ponder" thinks until "ponderhit", "bestmove" names a ponder move
  bool clock_manager = false;   // spend the clock by the time left, the increment and "movestogo"
  int move_overhead = MOVE_OVERHEAD_DEFAULT;  // milliseconds the clock manager keeps in hand each move
};

extern T_EngineOptions engine_options;
