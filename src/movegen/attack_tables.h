// Constant geometry tables, computed by the compiler.
//
// Sliding attacks are cut out of a ray at its first blocker (ray from the
// slider XOR ray beyond the blocker XOR the blocker), so no table depends on
// occupancy.
#pragma once

#include "board/board.h"
#include "board/squares.h"

namespace attack_tables_detail {

constexpr bool On_Board(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

constexpr T_SquareTable Steps(const int (*steps)[2], int count) {
  T_SquareTable table{};
  for (int s = 0; s < 64; ++s)
    for (int i = 0; i < count; ++i) {
      int file = s % 8 + steps[i][0], rank = s / 8 + steps[i][1];
      if (On_Board(file, rank)) table[s] |= 1ULL << (rank * 8 + file);
    }
  return table;
}

constexpr T_SquareTable Ray(int file_step, int rank_step) {
  T_SquareTable table{};
  for (int s = 0; s < 64; ++s)
    for (int file = s % 8 + file_step, rank = s / 8 + rank_step; On_Board(file, rank);
         file += file_step, rank += rank_step)
      table[s] |= 1ULL << (rank * 8 + file);
  return table;
}

// Pawn capture squares. Rank 1 and rank 8 entries stay empty: no pawn stands
// there in a position the engine accepts, and the table covers all 64
// squares so that no square can index past its end.
constexpr T_SquareTable Pawn_Attacks(int rank_step) {
  T_SquareTable table{};
  for (int s = 8; s < 56; ++s)
    for (int file_step : {-1, 1}) {
      int file = s % 8 + file_step, rank = s / 8 + rank_step;
      if (On_Board(file, rank)) table[s] |= 1ULL << (rank * 8 + file);
    }
  return table;
}

constexpr int white_pawn_checks[2][2] = {{-1, 1}, {1, 1}};
constexpr int black_pawn_checks[2][2] = {{-1, -1}, {1, -1}};
constexpr int king_steps[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr int knight_steps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};

}  // namespace attack_tables_detail

inline constexpr T_SquareTable king_moves = attack_tables_detail::Steps(attack_tables_detail::king_steps, 8);
inline constexpr T_SquareTable knight_moves = attack_tables_detail::Steps(attack_tables_detail::knight_steps, 8);
inline constexpr T_SquareTable ray_north = attack_tables_detail::Ray(0, 1);
inline constexpr T_SquareTable ray_south = attack_tables_detail::Ray(0, -1);
inline constexpr T_SquareTable ray_west = attack_tables_detail::Ray(-1, 0);
inline constexpr T_SquareTable ray_east = attack_tables_detail::Ray(1, 0);
inline constexpr T_SquareTable ray_north_east = attack_tables_detail::Ray(1, 1);
inline constexpr T_SquareTable ray_north_west = attack_tables_detail::Ray(-1, 1);
inline constexpr T_SquareTable ray_south_east = attack_tables_detail::Ray(1, -1);
inline constexpr T_SquareTable ray_south_west = attack_tables_detail::Ray(-1, -1);
inline constexpr T_SquareTable pawn_attacks_white = attack_tables_detail::Pawn_Attacks(1);
// The four rook rays and the four bishop rays of each square, joined.
inline constexpr T_SquareTable straight_lines = [] {
  T_SquareTable table{};
  for (int s = 0; s < 64; ++s) table[s] = ray_north[s] | ray_south[s] | ray_west[s] | ray_east[s];
  return table;
}();
inline constexpr T_SquareTable diagonal_lines = [] {
  T_SquareTable table{};
  for (int s = 0; s < 64; ++s) table[s] = ray_north_east[s] | ray_north_west[s] | ray_south_west[s] | ray_south_east[s];
  return table;
}();
inline constexpr T_SquareTable pawn_attacks_black = attack_tables_detail::Pawn_Attacks(-1);
// The squares from which an enemy pawn attacks a king on s: the two squares
// diagonally in front of it, on every rank.
inline constexpr T_SquareTable pawn_checks_white_king =
    attack_tables_detail::Steps(attack_tables_detail::white_pawn_checks, 2);
inline constexpr T_SquareTable pawn_checks_black_king =
    attack_tables_detail::Steps(attack_tables_detail::black_pawn_checks, 2);

// Directions, each with the bit scan that finds the nearest square on it:
// rays whose squares increase from the slider use the forward scan.
enum T_Direction : u8 { NORTH, WEST, SOUTH, EAST, NORTH_EAST, NORTH_WEST, SOUTH_WEST, SOUTH_EAST };

template <T_Direction D>
constexpr const T_SquareTable& Ray_Table() {
  if constexpr (D == NORTH) return ray_north;
  else if constexpr (D == WEST) return ray_west;
  else if constexpr (D == SOUTH) return ray_south;
  else if constexpr (D == EAST) return ray_east;
  else if constexpr (D == NORTH_EAST) return ray_north_east;
  else if constexpr (D == NORTH_WEST) return ray_north_west;
  else if constexpr (D == SOUTH_WEST) return ray_south_west;
  else return ray_south_east;
}

template <T_Direction D>
constexpr bool Ray_Increases() {
  return D == NORTH || D == EAST || D == NORTH_EAST || D == NORTH_WEST;
}

// Nearest occupied square of a non-empty set of squares on ray D.
template <T_Direction D>
inline u8 Nearest_Blocker(u64 blockers) {
  if constexpr (Ray_Increases<D>()) return Bit_Scan_Forward(blockers);
  else return Bit_Scan_Reverse(blockers);
}

// The squares a slider on s reaches along the line of rays Up (squares above
// s) and Down (below), each ray up to and including its first occupied
// square. Taking the nearest blocker below from the one above leaves the
// run of bits between the two, both included.
template <T_Direction Up, T_Direction Down>
inline u64 Line_Reach(int s, u64 occupied) {
  static_assert(Ray_Increases<Up>() && !Ray_Increases<Down>());
  const u64 line = Ray_Table<Up>()[s] | Ray_Table<Down>()[s];
  const u64 above = Ray_Table<Up>()[s] & occupied, below = Ray_Table<Down>()[s] & occupied;
  const u64 nearest_below = 0x8000000000000000ULL >> __builtin_clzll(below | 1);  // bit 0 when nothing is below
  return line & (above ^ (above - nearest_below));
}

inline u64 Straight_Reach_By_Rays(int s, u64 occupied) {
  return Line_Reach<NORTH, SOUTH>(s, occupied) | Line_Reach<EAST, WEST>(s, occupied);
}

inline u64 Diagonal_Reach_By_Rays(int s, u64 occupied) {
  return Line_Reach<NORTH_EAST, SOUTH_WEST>(s, occupied) | Line_Reach<NORTH_WEST, SOUTH_EAST>(s, occupied);
}

// The squares a rook on s reaches along its file, each way up to and
// including the first occupied square. With no blocker the scans land on h8
// and a1, whose rays onwards are empty.
inline u64 File_Reach_By_Rays(int s, u64 occupied) {
  u64 up = ray_north[s];
  up ^= ray_north[Bit_Scan_Forward((up & occupied) | (1ULL << 63))];
  u64 down = ray_south[s];
  down ^= ray_south[Bit_Scan_Reverse((down & occupied) | 1)];
  return up | down;
}

#if defined(ENGINE_PEXT) && defined(__BMI2__)
#include <immintrin.h>

// On processors with a fast PEXT the reach is one table read: the occupied
// squares of the slider's lines, the board's edges left out (a piece on the
// last square of a ray changes nothing), packed into an index. The tables
// (860 KB) are filled from the ray functions above when the program starts.
struct T_SliderLookup {
  u64 mask[64];
  u32 offset[64];
};
extern T_SliderLookup straight_lookup, diagonal_lookup;
extern u64 slider_reach[];

inline u64 Straight_Reach(int s, u64 occupied) {
  return slider_reach[straight_lookup.offset[s] + _pext_u64(occupied, straight_lookup.mask[s])];
}
inline u64 Diagonal_Reach(int s, u64 occupied) {
  return slider_reach[diagonal_lookup.offset[s] + _pext_u64(occupied, diagonal_lookup.mask[s])];
}
inline u64 File_Reach(int s, u64 occupied) { return Straight_Reach(s, occupied) & (0x0101010101010101ULL << File_Of(s)); }
#else
inline u64 File_Reach(int s, u64 occupied) { return File_Reach_By_Rays(s, occupied); }
inline u64 Straight_Reach(int s, u64 occupied) { return Straight_Reach_By_Rays(s, occupied); }
inline u64 Diagonal_Reach(int s, u64 occupied) { return Diagonal_Reach_By_Rays(s, occupied); }
#endif
