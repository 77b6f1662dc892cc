// King-attack tests: is the king of one side attacked right now?
//
// Each returns the code of the first attacker found (sliding lines first,
// then knights, king, pawns) or 0; callers use it as a truth value. A side
// without a king (a FEN may say so) is never attacked.
#pragma once

#include "board/colour_traits.h"
#include "movegen/attack_tables.h"

namespace attacks_detail {

// Code of the nearest blocker on ray D from square k when it is a piece of
// colour Them of one of the two codes a or b, else 0.
template <class Them, T_Direction D>
inline u8 Slider_On_Ray(const T_Bitboard* b, int k, u8 a, u8 c) {
  u64 blockers = Ray_Table<D>()[k] & b->all_piece;
  if (!blockers) return 0;
  u8 code = Them::Names(b)[Nearest_Blocker<D>(blockers)];
  return (code == a || code == c) ? code : 0;
}

}  // namespace attacks_detail

// Whether the king of colour Us is attacked by colour Them.
template <class Us>
inline u8 King_Attacked(const T_Bitboard* b) {
  using Them = typename Us::Them;
  using namespace attacks_detail;
  u64 king = Us::Pieces(b)[KING];
  if (!king) return 0;
  int k = Bit_Scan_Forward(king);
  const u64* them = Them::Pieces(b);
  u8 code;
  // The ray look-ups are skipped when no enemy slider of the right kind
  // stands on any of the lines; the answer is the same either way.
  if (straight_lines[k] & (them[ROOK] | them[QUEEN])) {
    if ((code = Slider_On_Ray<Them, NORTH>(b, k, ROOK, QUEEN))) return code;
    if ((code = Slider_On_Ray<Them, WEST>(b, k, ROOK, QUEEN))) return code;
    if ((code = Slider_On_Ray<Them, SOUTH>(b, k, ROOK, QUEEN))) return code;
    if ((code = Slider_On_Ray<Them, EAST>(b, k, ROOK, QUEEN))) return code;
  }
  if (diagonal_lines[k] & (them[BISHOP] | them[QUEEN])) {
    if ((code = Slider_On_Ray<Them, NORTH_EAST>(b, k, BISHOP, QUEEN))) return code;
    if ((code = Slider_On_Ray<Them, NORTH_WEST>(b, k, BISHOP, QUEEN))) return code;
    if ((code = Slider_On_Ray<Them, SOUTH_WEST>(b, k, BISHOP, QUEEN))) return code;
    if ((code = Slider_On_Ray<Them, SOUTH_EAST>(b, k, BISHOP, QUEEN))) return code;
  }
  if (knight_moves[k] & them[KNIGHT]) return KNIGHT;
  if (king_moves[k] & them[KING]) return KING;
  // Pawns: the two squares diagonally in front of the king; shifts drop what
  // falls off the board and the file masks stop wrapping at the edges.
  const u64 file_a = 0x0101010101010101ULL, file_h = file_a << 7;
  u64 at = square_bit[k];
  u64 pawn_squares = Us::colour ? ((at << 7) & ~file_h) | ((at << 9) & ~file_a)
                                : ((at >> 7) & ~file_a) | ((at >> 9) & ~file_h);
  if (pawn_squares & them[PAWN]) return PAWN;
  return 0;
}

inline u8 White_King_Attacked(const T_Bitboard* b) { return King_Attacked<White_Traits>(b); }
inline u8 Black_King_Attacked(const T_Bitboard* b) { return King_Attacked<Black_Traits>(b); }
