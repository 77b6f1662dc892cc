// One search's control: what ends it and when. Owned by the driver
// (Deepening), which sets it up for each "go"; read by the poll, which sets
// the search's stop flag from it; changed by "ponderhit" in one place
// (Put_Limits_In_Force).
#pragma once

#include <cstdint>

#include "control/limits.h"

struct T_SearchControl {
  T_Limits limits;           // in force now
  T_Limits after_ponderhit;  // what "ponderhit" puts in force (a ponder search runs without time limits until then)
  int32_t search_start;      // clock reading at "go"
  int32_t limits_start;      // the time limits count from here: "go", or the "ponderhit"
  bool pondering;            // thinking on the opponent's time, until "ponderhit"
  // A "stop" (or the end of input where it acts as one) reached the search.
  // Kept apart from the stop flag, which a limit of the search sets too: an
  // analysis or a ponder search that ended by itself still waits for it.
  bool stop_received;
  bool poll_reads_input = true;  // false: the poll looks at the clock only (bench)
};

extern T_SearchControl search_control;

// Puts `limits` in force from clock reading `now` on: the control record and
// the search context's iteration limit.
void Put_Limits_In_Force(const T_Limits& limits, int32_t now);
