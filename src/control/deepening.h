// Iterative deepening: one search for one "go", with its "info" lines and
// the final "bestmove".
#pragma once

#include "board/board.h"

// Times in seconds, -1.0 when not given; depth 0 when not given.
void Deepening(T_Bitboard* position, u8 depth, u8 infinite, double white_time, double black_time,
               double time_per_move);
