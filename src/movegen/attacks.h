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

// Where enemy pawns attack the king of colour Us from.
template <class Us>
constexpr const T_SquareTable& Pawn_Checks() {
  if constexpr (Us::colour) return pawn_checks_white_king;
  else return pawn_checks_black_king;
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
  if (Pawn_Checks<Us>()[k] & them[PAWN]) return PAWN;
  return 0;
}

// What a node can tell about its moves' legality before making them, for
// the king of colour Us (the first one, as King_Attacked takes it).
struct T_LegalityFilter {
  u64 shielding;  // from-squares of the moves that are made and tested
  u64 evasions;   // the to-squares that answer every check; all when not in check
};

namespace attacks_detail {

// Ray D from the king on k: an enemy slider of kind a or c nearest on it
// checks, and only its square or the squares between answer that check; a
// piece of colour Us nearest on it with such a slider right behind is pinned.
template <class Us, T_Direction D>
inline void Ray_Legality(const T_Bitboard* b, int k, u8 a, u8 c, T_LegalityFilter* filter) {
  using Them = typename Us::Them;
  const u64 blockers = Ray_Table<D>()[k] & b->all_piece;
  if (!blockers) return;
  const int first = Nearest_Blocker<D>(blockers);
  if (Us::All(b) & square_bit[first]) {
    if (Slider_On_Ray<Them, D>(b, first, a, c)) filter->shielding |= square_bit[first];
  } else {
    const u8 code = Them::Names(b)[first];
    if (code == a || code == c) filter->evasions &= Ray_Table<D>()[k] ^ Ray_Table<D>()[first];
  }
}

// A checker that cannot be blocked is answered only on its own square; two
// of one kind cannot both be taken by one move.
inline void Contact_Checkers(u64 checkers, T_LegalityFilter* filter) {
  if (checkers) filter->evasions &= (checkers & (checkers - 1)) ? 0 : checkers;
}

}  // namespace attacks_detail

// A move whose from-square is not shielding leaves the king unattacked
// exactly when its to-square is an evasion, so it needs no make and test.
// Shielding are the kings' squares (a king move is always tested), those of
// the pinned pieces and, when en passant is possible, the rank of its pawns
// that may take (taking removes a second piece). Any other move empties a
// square that shields nothing, so it adds no attacker, and it ends a check
// only by taking the checker or standing between. A side without a king is
// never attacked: every move is legal.
template <class Us>
inline T_LegalityFilter Legality_Filter(const T_Bitboard* b) {
  using namespace attacks_detail;
  const u64 king = Us::Pieces(b)[KING];
  if (!king) return {0, ~0ULL};
  const int k = Bit_Scan_Forward(king);
  const u64* them = Us::Them::Pieces(b);
  T_LegalityFilter filter{king, ~0ULL};
  if (b->taking_passage_yes) filter.shielding |= 0xFFULL << (8 * Us::en_passant_rank);
  // Rays with no enemy slider of the right kind on their whole line neither
  // check nor pin.
  if (straight_lines[k] & (them[ROOK] | them[QUEEN])) {
    Ray_Legality<Us, NORTH>(b, k, ROOK, QUEEN, &filter);
    Ray_Legality<Us, SOUTH>(b, k, ROOK, QUEEN, &filter);
    Ray_Legality<Us, WEST>(b, k, ROOK, QUEEN, &filter);
    Ray_Legality<Us, EAST>(b, k, ROOK, QUEEN, &filter);
  }
  if (diagonal_lines[k] & (them[BISHOP] | them[QUEEN])) {
    Ray_Legality<Us, NORTH_EAST>(b, k, BISHOP, QUEEN, &filter);
    Ray_Legality<Us, NORTH_WEST>(b, k, BISHOP, QUEEN, &filter);
    Ray_Legality<Us, SOUTH_WEST>(b, k, BISHOP, QUEEN, &filter);
    Ray_Legality<Us, SOUTH_EAST>(b, k, BISHOP, QUEEN, &filter);
  }
  Contact_Checkers(knight_moves[k] & them[KNIGHT], &filter);
  Contact_Checkers(king_moves[k] & them[KING], &filter);
  Contact_Checkers(Pawn_Checks<Us>()[k] & them[PAWN], &filter);
  return filter;
}

enum T_Legality : u8 { MOVE_LEGAL, MOVE_ILLEGAL, MOVE_TO_TEST };

// What the filter says of one move: legal, illegal, or to be made and tested.
inline T_Legality Legality(int move, const T_LegalityFilter& filter) {
  if ((filter.shielding >> Move_From(move)) & 1) return MOVE_TO_TEST;
  return ((filter.evasions >> Move_To(move)) & 1) ? MOVE_LEGAL : MOVE_ILLEGAL;
}

// Whether the opponent of Us attacks square q (as a king of Us standing
// there would be attacked): each line of q is looked at in one piece
// instead of ray by ray.
template <class Us>
[[gnu::always_inline]] inline bool Square_Attacked(const T_Bitboard* b, int q) {
  using namespace attacks_detail;
  const u64* them = Us::Them::Pieces(b);
  const u64 straight = them[ROOK] | them[QUEEN], diagonal = them[BISHOP] | them[QUEEN];
  if ((straight_lines[q] & straight) && (Straight_Reach(q, b->all_piece) & straight)) return true;
  if ((diagonal_lines[q] & diagonal) && (Diagonal_Reach(q, b->all_piece) & diagonal)) return true;
  return ((knight_moves[q] & them[KNIGHT]) | (king_moves[q] & them[KING]) | (Pawn_Checks<Us>()[q] & them[PAWN])) != 0;
}

// The same answer as King_Attacked's, as a truth value.
template <class Us>
[[gnu::always_inline]] inline bool King_In_Check(const T_Bitboard* b) {
  const u64 king = Us::Pieces(b)[KING];
  return king && Square_Attacked<Us>(b, Bit_Scan_Forward(king));
}

inline u8 White_King_Attacked(const T_Bitboard* b) { return King_Attacked<T_WhiteTraits>(b); }
inline u8 Black_King_Attacked(const T_Bitboard* b) { return King_Attacked<T_BlackTraits>(b); }
