#include "movegen/attack_tables.h"

#if defined(ENGINE_PEXT) && defined(__BMI2__)

T_SliderLookup straight_lookup, diagonal_lookup;
// 102,400 straight entries and 5,248 diagonal ones: 2 to the number of inner
// squares on the lines of each square, summed over the board.
u64 slider_reach[102400 + 5248];

namespace {

// The squares of a slider's lines whose occupancy can change its reach: all
// but the board's edges, except the edges the slider stands on.
u64 Inner_Squares(u64 lines, int s) {
  constexpr u64 file_a = 0x0101010101010101ULL, file_h = file_a << 7, rank_1 = 0xFFULL, rank_8 = rank_1 << 56;
  const u64 edges = ((rank_1 | rank_8) & ~(rank_1 << (8 * Rank_Of(s)))) | ((file_a | file_h) & ~(file_a << File_Of(s)));
  return lines & ~edges;
}

u32 Fill(T_SliderLookup* lookup, const T_SquareTable& lines, u64 (*reach)(int, u64), u32 next) {
  for (int s = 0; s < 64; ++s) {
    const u64 mask = Inner_Squares(lines[s], s);
    lookup->mask[s] = mask;
    lookup->offset[s] = next;
    const u32 count = 1u << Square_Count(mask);
    for (u32 i = 0; i < count; ++i) slider_reach[next + i] = reach(s, _pdep_u64(i, mask));
    next += count;
  }
  return next;
}

const bool filled = [] {
  Fill(&diagonal_lookup, diagonal_lines, Diagonal_Reach_By_Rays, Fill(&straight_lookup, straight_lines, Straight_Reach_By_Rays, 0));
  return true;
}();

}  // namespace

#endif
