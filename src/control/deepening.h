// Iterative deepening: one search for one "go", with its "info" lines and
// the final "bestmove".
#pragma once

#include "board/board.h"
#include "control/limits.h"

// `plies_played`: the moves of the last "position" command's list, which
// the clock rules count.
void Deepening(T_Bitboard* position, const T_GoValues& go, int plies_played);

// Nodes of every iteration since the counter was last reset (for bench).
extern u64 search_total_nodes;

// Does an iteration that a stop cut short replace the last iteration's
// result? Only some of its root moves finished, and the last best move need
// not be among them: it is searched first only while the root's table entry
// keeps it, and another store can evict that. So the best finished move
// (`move`, `score`) replaces the last result only when it is the same move
// or scores better for the side to move. Scores are white-relative.
bool Stopped_Iteration_Stands(bool white_to_move, int move, int score, int last_move, int last_score);
