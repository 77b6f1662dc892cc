// Move-path enumeration ("perft") over the engine's own search path: capture
// generator, quiet generator, make, own-king test, unmake; the last ply
// counted without making its moves.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

struct T_PerftDivide {
  std::string move;  // move text with promotion letter
  u64 nodes;
};

// How the last ply is found: its legal moves counted from target sets, or
// made (those the legality filter cannot judge) and the king tested.
enum T_LastPly : u8 { LAST_PLY_COUNTED, LAST_PLY_MADE };

// Leaf count at `depth` plies below `board` (left unchanged).
u64 Perft(T_Bitboard* board, int depth, T_LastPly last_ply = LAST_PLY_COUNTED);
// Per legal root move, in list order.
std::vector<T_PerftDivide> Perft_Divide(T_Bitboard* board, int depth);

// Like Perft, and at every node also verifies the incremental key against the
// key from scratch, `eval` against the material from scratch, and that
// unmake restores every field but hash_key. Returns false and describes the
// first failure in `failure`. Needs Zobrist_Init and Eval_Init to have run,
// and the board's key and eval to be set from scratch.
bool Perft_Check(T_Bitboard* board, int depth, u64* nodes, std::string* failure);
