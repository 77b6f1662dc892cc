// King-attack tests: is the king of one side attacked right now?
//
// Each returns the code of the first attacker found (sliding lines first,
// then knights, king, pawns) or 0; callers use it as a truth value. A side
// without a king (a FEN may say so) is never attacked.
#pragma once

#include "board/colour_traits.h"
#include "movegen/attack_tables.h"
#include "movegen/move.h"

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

namespace attacks_detail {

// The piece of colour Us that stands first on ray D from square k, when an
// enemy slider of kind a or c stands right behind it: it is pinned.
template <class Us, T_Direction D>
inline u64 Pinned_On_Ray(const T_Bitboard* b, int k, u8 a, u8 c) {
  const u64 blockers = Ray_Table<D>()[k] & b->all_piece;
  if (!blockers) return 0;
  const int first = Nearest_Blocker<D>(blockers);
  if (!(Us::All(b) & square_bit[first])) return 0;
  return Slider_On_Ray<typename Us::Them, D>(b, first, a, c) ? square_bit[first] : 0;
}

}  // namespace attacks_detail

// Squares from which a move may leave the king of colour Us attacked: every
// square when the king is attacked; else those of its pinned pieces, its
// kings (a king move is always tested) and, when en passant is possible, the
// rank of its pawns that may take (taking removes a second piece). A side
// without a king is never attacked: none. Any other move only empties its
// own square, which shields nothing, and adds no attacker, so the king
// stays unattacked.
template <class Us>
inline u64 Shielding_Squares(const T_Bitboard* b) {
  using namespace attacks_detail;
  const u64 king = Us::Pieces(b)[KING];
  if (!king) return 0;
  if (King_Attacked<Us>(b)) return ~0ULL;
  const int k = Bit_Scan_Forward(king);
  const u64* them = Us::Them::Pieces(b);
  u64 shielding = king;
  if (b->taking_passage_yes) shielding |= 0xFFULL << (8 * Us::en_passant_rank);
  // Rays with no enemy slider of the right kind on their whole line pin nothing.
  if (straight_lines[k] & (them[ROOK] | them[QUEEN]))
    shielding |= Pinned_On_Ray<Us, NORTH>(b, k, ROOK, QUEEN) | Pinned_On_Ray<Us, SOUTH>(b, k, ROOK, QUEEN) |
                 Pinned_On_Ray<Us, WEST>(b, k, ROOK, QUEEN) | Pinned_On_Ray<Us, EAST>(b, k, ROOK, QUEEN);
  if (diagonal_lines[k] & (them[BISHOP] | them[QUEEN]))
    shielding |= Pinned_On_Ray<Us, NORTH_EAST>(b, k, BISHOP, QUEEN) | Pinned_On_Ray<Us, NORTH_WEST>(b, k, BISHOP, QUEEN) |
                 Pinned_On_Ray<Us, SOUTH_WEST>(b, k, BISHOP, QUEEN) | Pinned_On_Ray<Us, SOUTH_EAST>(b, k, BISHOP, QUEEN);
  return shielding;
}

// Whether a move must be made and its king tested to know if it leaves the
// king attacked (see Shielding_Squares).
inline bool May_Expose_King(int move, u64 shielding) { return (shielding >> Move_From(move)) & 1; }

inline u8 White_King_Attacked(const T_Bitboard* b) { return King_Attacked<T_WhiteTraits>(b); }
inline u8 Black_King_Attacked(const T_Bitboard* b) { return King_Attacked<T_BlackTraits>(b); }
