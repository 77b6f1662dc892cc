// One search's control: what ends it and when. Owned by the driver
// (Deepening), which sets it up for each "go"; read by the poll, which sets
// the search's stop flag from it; changed by "ponderhit" in one place
// (the poll's).
#pragma once

#include "control/limits.h"

struct T_SearchControl {
  T_Limits limits;  // of the "go" line, with the search's time record
  // Thinking on the opponent's time, until "ponderhit": no time limit
  // applies, and the search ends only on "stop", the end of input or
  // "ponderhit", which puts the limits in force from then on.
  bool pondering;
  // A "stop" (or the end of input where it acts as one) reached the search.
  // Kept apart from the stop flag, which a limit of the search sets too: an
  // analysis or a ponder search that ended by itself still waits for it.
  bool stop_received;
  bool poll_reads_input = true;  // false: the poll looks at the clock only (bench)
};

extern T_SearchControl search_control;
