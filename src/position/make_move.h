// Making and taking back moves.
//
// Make moves the pieces (occupancies, per-piece sets and square arrays),
// updates side to move, en passant and castling rights, and keeps `eval`, the
// material balance, each side's phase material and the minor pieces' square
// terms. It neither tests
// legality nor touches hash_key: the caller tests the king afterwards,
// updates the key for legal moves and puts its saved key back after unmake.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "board/colour_traits.h"
#include "board/material.h"
#include "eval/eval_tables.h"
#include "movegen/attack_tables.h"
#include "movegen/move.h"

// What the board alone cannot give back; filled by make, read by unmake and
// by the key update.
struct T_Undo {
  u8 taking_passage_yes;
  u8 taking_passage_x;
  u8 taking_passage_y;
  u8 castling_Q;
  u8 castling_K;
  u8 castling_q;
  u8 castling_k;
};

// The seven state bytes stand in the board in the record's order, and the
// four castling rights of both in the order Q, K, q, k: make saves them and
// unmake puts them back as one block, and the rights are masked as one word.
static_assert(offsetof(T_Bitboard, castling_k) - offsetof(T_Bitboard, taking_passage_yes) == 6 &&
                  offsetof(T_Bitboard, castling_Q) - offsetof(T_Bitboard, taking_passage_yes) == 3 &&
                  offsetof(T_Undo, castling_Q) == 3 && sizeof(T_Undo) == 7,
              "state bytes in the order of the undo record");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "castling_Q is the low byte of the rights word");

inline u32 Rights_Word(const T_Bitboard* b) {
  u32 word;
  std::memcpy(&word, &b->castling_Q, sizeof word);
  return word;
}
inline u32 Rights_Word(const T_Undo* u) {
  u32 word;
  std::memcpy(&word, &u->castling_Q, sizeof word);
  return word;
}

namespace make_detail {

// The rights that survive a piece leaving or arriving on each square. A right
// is only ever set while its king and rook stand on their home squares (the
// FEN reader drops any other), so a piece leaving e1 is the king, one leaving
// or taken on a1 the rook, and so on: masking by both squares of a move
// clears exactly what the king move, the rook move or the rook's capture
// loses.
constexpr u32 RIGHT_Q = 0xFFu, RIGHT_K = 0xFFu << 8, RIGHT_q = 0xFFu << 16, RIGHT_k = 0xFFu << 24;
constexpr std::array<u32, 64> Rights_Kept() {
  std::array<u32, 64> keep{};
  for (u32& k : keep) k = ~0u;
  keep[0] = ~RIGHT_Q, keep[4] = ~(RIGHT_Q | RIGHT_K), keep[7] = ~RIGHT_K;
  keep[56] = ~RIGHT_q, keep[60] = ~(RIGHT_q | RIGHT_k), keep[63] = ~RIGHT_k;
  return keep;
}
inline constexpr std::array<u32, 64> rights_kept = Rights_Kept();

inline void Keep_Rights(T_Bitboard* b, u32 mask) {
  const u32 word = Rights_Word(b) & mask;
  std::memcpy(&b->castling_Q, &word, sizeof word);
}

template <class C>
inline void Put(T_Bitboard* b, int code, int s) {
  C::All(b) ^= square_bit[s];
  C::Pieces(b)[code] ^= square_bit[s];
  C::Names(b)[s] = (u8)code;
}

template <class C>
inline void Take(T_Bitboard* b, int code, int s) {
  C::All(b) ^= square_bit[s];
  C::Pieces(b)[code] ^= square_bit[s];
  C::Names(b)[s] = 0;
}

template <class C>
inline void Shift(T_Bitboard* b, int code, int from, int to) {
  u64 both = square_bit[from] | square_bit[to];
  C::All(b) ^= both;
  C::Pieces(b)[code] ^= both;
  C::Names(b)[to] = (u8)code;
  C::Names(b)[from] = 0;
}

}  // namespace make_detail

template <class Us>
inline void Make_Move(T_Bitboard* b, T_Undo* undo, const T_List* list, u8 index) {
  using Them = typename Us::Them;
  using namespace make_detail;
  const int m = list->move[index];
  const int from = Move_From(m), to = Move_To(m), type = Move_Type(m), captured = Move_Captured(m);

  std::memcpy(undo, &b->taking_passage_yes, sizeof(T_Undo));
  b->taking_passage_yes = 0;  // the file and rank keep their old values
  b->colour_move = Them::colour;

  // Quiet moves and captures, nearly every move made, come before the
  // switch over the rarer types. Their pieces are read from the move word,
  // which names what stands on its squares.
  if (type == MOVE_QUIET) {
    const int piece = Move_Piece(m);
    Shift<Us>(b, piece, from, to);
    b->minor_squares += Us::sign * (minor_square[piece][to] - minor_square[piece][from]);
    if (piece == PAWN) {
      if (to - from == 2 * Us::up) {
        b->taking_passage_yes = 1;
        b->taking_passage_x = File_Of(from);
        b->taking_passage_y = Rank_Of(from + Us::up);
      }
    } else {
      Keep_Rights(b, rights_kept[from]);
    }
  } else if (type == MOVE_CAPTURE) {
    Take<Them>(b, captured, to);
    const int piece = Move_Piece(m);
    Shift<Us>(b, piece, from, to);
    b->minor_squares += Us::sign * (minor_square[piece][to] - minor_square[piece][from] + minor_square[captured][to]);
    Keep_Rights(b, rights_kept[from] & rights_kept[to]);
    b->eval += Us::sign * piece_value[captured];
    Them::Phase_Material(b) -= (u16)phase_value[captured];
  } else switch (type) {
    case MOVE_CASTLE_LONG:
      Shift<Us>(b, KING, from, to);
      Shift<Us>(b, Us::Names(b)[Us::long_rook_home], Us::long_rook_home, Us::long_rook_target);
      Us::Castle_Long(b) = Us::Castle_Short(b) = 0;
      break;
    case MOVE_CASTLE_SHORT:
      Shift<Us>(b, KING, from, to);
      Shift<Us>(b, Us::Names(b)[Us::short_rook_home], Us::short_rook_home, Us::short_rook_target);
      Us::Castle_Long(b) = Us::Castle_Short(b) = 0;
      break;
    case MOVE_EN_PASSANT: {
      Shift<Us>(b, PAWN, from, to);
      const int passed = to - Us::up;
      Take<Them>(b, Them::Names(b)[passed], passed);
      b->eval += Us::sign * value_pawn;
      Them::Phase_Material(b) -= (u16)phase_value[PAWN];
      break;
    }
    case MOVE_PROMOTE_KNIGHT:
    case MOVE_PROMOTE_BISHOP:
    case MOVE_PROMOTE_ROOK:
    case MOVE_PROMOTE_QUEEN:
      Take<Us>(b, PAWN, from);
      Put<Us>(b, type - MOVE_PROMOTE_BASE, to);
      b->minor_squares += Us::sign * minor_square[type - MOVE_PROMOTE_BASE][to];
      b->eval += Us::sign * (piece_value[type - MOVE_PROMOTE_BASE] - value_pawn);
      Us::Phase_Material(b) += (u16)(phase_value[type - MOVE_PROMOTE_BASE] - phase_value[PAWN]);
      break;
    case MOVE_CAPTURE_PROMOTE_KNIGHT:
    case MOVE_CAPTURE_PROMOTE_BISHOP:
    case MOVE_CAPTURE_PROMOTE_ROOK:
    case MOVE_CAPTURE_PROMOTE_QUEEN: {
      Take<Us>(b, PAWN, from);
      const int victim = Them::Names(b)[to];
      Take<Them>(b, victim, to);
      Put<Us>(b, type - MOVE_CAPTURE_PROMOTE_BASE, to);
      b->minor_squares += Us::sign * (minor_square[type - MOVE_CAPTURE_PROMOTE_BASE][to] + minor_square[victim][to]);
      Keep_Rights(b, rights_kept[to]);
      b->eval += Us::sign * (piece_value[victim] + piece_value[type - MOVE_CAPTURE_PROMOTE_BASE] - value_pawn);
      Them::Phase_Material(b) -= (u16)phase_value[victim];
      Us::Phase_Material(b) += (u16)(phase_value[type - MOVE_CAPTURE_PROMOTE_BASE] - phase_value[PAWN]);
      break;
    }
    default:
      return;  // never generated: nothing moves
  }
  b->all_piece = b->all_white_piece | b->all_black_piece;
}

template <class Us>
inline void Unmake_Move(T_Bitboard* b, u8 index, const T_Undo* undo, const T_List* list) {
  using Them = typename Us::Them;
  using namespace make_detail;
  const int m = list->move[index];
  const int from = Move_From(m), to = Move_To(m), type = Move_Type(m), captured = Move_Captured(m);

  // Every state byte goes back at once: a byte that make left alone still
  // holds its saved value, so writing it again changes nothing.
  std::memcpy(&b->taking_passage_yes, undo, sizeof(T_Undo));
  b->colour_move = Us::colour;

  // The common types first, as in make.
  if (type == MOVE_QUIET) {
    const int piece = Move_Piece(m);
    Shift<Us>(b, piece, to, from);
    b->minor_squares -= Us::sign * (minor_square[piece][to] - minor_square[piece][from]);
  } else if (type == MOVE_CAPTURE) {
    const int piece = Move_Piece(m);
    Shift<Us>(b, piece, to, from);
    Put<Them>(b, captured, to);
    b->minor_squares -= Us::sign * (minor_square[piece][to] - minor_square[piece][from] + minor_square[captured][to]);
    b->eval -= Us::sign * piece_value[captured];
    Them::Phase_Material(b) += (u16)phase_value[captured];
  } else switch (type) {
    case MOVE_CASTLE_LONG:
      Shift<Us>(b, KING, to, from);
      Shift<Us>(b, Us::Names(b)[Us::long_rook_target], Us::long_rook_target, Us::long_rook_home);
      break;
    case MOVE_CASTLE_SHORT:
      Shift<Us>(b, KING, to, from);
      Shift<Us>(b, Us::Names(b)[Us::short_rook_target], Us::short_rook_target, Us::short_rook_home);
      break;
    case MOVE_EN_PASSANT:
      Shift<Us>(b, PAWN, to, from);
      Put<Them>(b, captured, to - Us::up);
      b->eval -= Us::sign * value_pawn;
      Them::Phase_Material(b) += (u16)phase_value[PAWN];
      break;
    case MOVE_PROMOTE_KNIGHT:
    case MOVE_PROMOTE_BISHOP:
    case MOVE_PROMOTE_ROOK:
    case MOVE_PROMOTE_QUEEN: {
      const int promoted = Us::Names(b)[to];
      Take<Us>(b, promoted, to);
      Put<Us>(b, PAWN, from);
      b->minor_squares -= Us::sign * minor_square[promoted][to];
      b->eval += Us::sign * (value_pawn - piece_value[promoted]);
      Us::Phase_Material(b) += (u16)(phase_value[PAWN] - phase_value[promoted]);
      break;
    }
    case MOVE_CAPTURE_PROMOTE_KNIGHT:
    case MOVE_CAPTURE_PROMOTE_BISHOP:
    case MOVE_CAPTURE_PROMOTE_ROOK:
    case MOVE_CAPTURE_PROMOTE_QUEEN: {
      const int promoted = Us::Names(b)[to];
      Take<Us>(b, promoted, to);
      Put<Us>(b, PAWN, from);
      Put<Them>(b, captured, to);
      b->minor_squares -= Us::sign * (minor_square[promoted][to] + minor_square[captured][to]);
      b->eval += Us::sign * (value_pawn - piece_value[promoted] - piece_value[captured]);
      Us::Phase_Material(b) += (u16)(phase_value[PAWN] - phase_value[promoted]);
      Them::Phase_Material(b) += (u16)phase_value[captured];
      break;
    }
    default:
      return;
  }
  b->all_piece = b->all_white_piece | b->all_black_piece;
}

inline void Make_Move_White(T_Bitboard* b, T_Undo* undo, const T_List* list, u8 index) {
  Make_Move<T_WhiteTraits>(b, undo, list, index);
}
inline void Make_Move_Black(T_Bitboard* b, T_Undo* undo, const T_List* list, u8 index) {
  Make_Move<T_BlackTraits>(b, undo, list, index);
}
inline void Unmake_Move_White(T_Bitboard* b, u8 index, const T_Undo* undo, const T_List* list) {
  Unmake_Move<T_WhiteTraits>(b, index, undo, list);
}
inline void Unmake_Move_Black(T_Bitboard* b, u8 index, const T_Undo* undo, const T_List* list) {
  Unmake_Move<T_BlackTraits>(b, index, undo, list);
}
