// The limits of one search: the values of a "go" line and the depth and
// time limits the driver derives from them.
#pragma once

#include "board/board.h"
#include "control/clock_manager.h"
#include "control/search_time.h"

inline constexpr u64 NO_NODE_LIMIT = ~(u64)0;
inline constexpr int NO_MATE_GOAL = -1;

// Times in seconds, -1.0 when not given (any other value, 0 and negative
// ones included, counts as given); depth 0 when not given.
struct T_GoValues {
  u8 depth = 0;
  u8 infinite = 0;
  bool ponder = false;  // "ponder": think on the opponent's time (only with the Ponder option)
  double white_time = -1.0, black_time = -1.0, time_per_move = -1.0;
  double white_increment = -1.0, black_increment = -1.0;  // read by the clock manager only
  int moves_to_go = 0;                                     // the same; 0 when not given
  u64 nodes = NO_NODE_LIMIT;  // at least 1 when given
  int mate = NO_MATE_GOAL;    // moves, 0 or more when given
  // "searchmoves": the words that follow it up to the next keyword, each
  // followed by a blank, in a buffer of the reader (valid until the next
  // "go" line is read); null when the line has none.
  const char* search_moves = nullptr;
};

inline constexpr u8 DEPTH_CAP = 50;  // no search goes deeper

struct T_Limits {
  T_SearchTime time;       // the search's time; its starts are set by the driver at "go"
  u8 depth_limit;          // 1 to DEPTH_CAP
  bool wait_for_stop;      // analysis: "bestmove" only on "stop" or the end of input
  u64 node_budget;         // counted nodes of the whole search ("go nodes"); NO_NODE_LIMIT: none
  int mate_goal;           // an iteration that mates in this many moves or fewer ends the search; NO_MATE_GOAL: none
  bool end_of_input_stops; // the search has no end of its own but the depth cap: the end of input acts as "stop"
};

// `plies_played`: the number of moves in the last "position" command's list.
// With the clock manager off the limits are the engine's own rule, and its
// settings change nothing. The time record's starts are left at 0.
T_Limits Derive_Limits(const T_GoValues& go, bool white_to_move, int plies_played, const T_ClockManager& manager = {});
