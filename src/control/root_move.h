// One root move with what the search found for it: the driver keeps one
// per line it searches, best first, and the strength limit draws among them.
#pragma once

#include "board/board.h"
#include "search/pv.h"

struct T_RootMove {
  int move;
  int score;   // from the side to move's view
  bool exact;  // searched to the end of its iteration (not cut short by a stop)
  T_PV line;   // starts with `move`
  u8 depth;    // the iteration that scored it
};
