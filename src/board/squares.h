// The one-square sets, the ground floor of every square table: the board
// reads and writes its occupancy through them, the attack tables build on
// them.
#pragma once

#include <array>

#include "board/board.h"

typedef std::array<u64, 64> T_SquareTable;

// square_bit[s]: the set holding square s alone.
inline constexpr T_SquareTable square_bit = [] {
  T_SquareTable table{};
  for (int s = 0; s < 64; ++s) table[s] = 1ULL << s;
  return table;
}();
