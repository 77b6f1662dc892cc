// Making and taking back moves.
//
// Make moves the pieces (occupancies, per-piece sets and square arrays),
// updates side to move, en passant and castling rights, and keeps `eval`, the
// material balance, and each side's phase material. It neither tests
// legality nor touches hash_key: the caller tests the king afterwards,
// updates the key for legal moves and puts its saved key back after unmake.
#pragma once

#include "board/colour_traits.h"
#include "board/material.h"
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

namespace make_detail {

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

template <class C>
inline u8 Saved_Long(const T_Undo* u) { return C::colour ? u->castling_Q : u->castling_q; }
template <class C>
inline u8 Saved_Short(const T_Undo* u) { return C::colour ? u->castling_K : u->castling_k; }

// Rights lost when colour C's piece `code` leaves square `from`.
template <class C>
inline void Clear_Own_Rights(T_Bitboard* b, int code, int from) {
  if (code == KING) {
    C::Castle_Long(b) = 0;
    C::Castle_Short(b) = 0;
  } else if (code == ROOK) {
    if (from == C::long_rook_home) C::Castle_Long(b) = 0;
    else if (from == C::short_rook_home) C::Castle_Short(b) = 0;
  }
}

template <class C>
inline void Restore_Own_Rights(T_Bitboard* b, const T_Undo* u, int code, int from) {
  if (code == KING) {
    C::Castle_Long(b) = Saved_Long<C>(u);
    C::Castle_Short(b) = Saved_Short<C>(u);
  } else if (code == ROOK) {
    if (from == C::long_rook_home) C::Castle_Long(b) = Saved_Long<C>(u);
    else if (from == C::short_rook_home) C::Castle_Short(b) = Saved_Short<C>(u);
  }
}

// Rights colour C loses when a rook of its is taken on `to`.
template <class C>
inline void Clear_Rights_Of_Taken_Rook(T_Bitboard* b, int captured, int to) {
  if (captured != ROOK) return;
  if (to == C::long_rook_home) C::Castle_Long(b) = 0;
  else if (to == C::short_rook_home) C::Castle_Short(b) = 0;
}

template <class C>
inline void Restore_Rights_Of_Taken_Rook(T_Bitboard* b, const T_Undo* u, int captured, int to) {
  if (captured != ROOK) return;
  if (to == C::long_rook_home) C::Castle_Long(b) = Saved_Long<C>(u);
  else if (to == C::short_rook_home) C::Castle_Short(b) = Saved_Short<C>(u);
}

}  // namespace make_detail

template <class Us>
inline void Make_Move(T_Bitboard* b, T_Undo* undo, const T_List* list, u8 index) {
  using Them = typename Us::Them;
  using namespace make_detail;
  const int m = list->move[index];
  const int from = Move_From(m), to = Move_To(m), type = Move_Type(m), captured = Move_Captured(m);

  *undo = {b->taking_passage_yes, b->taking_passage_x, b->taking_passage_y,
           b->castling_Q,         b->castling_K,       b->castling_q,
           b->castling_k};
  b->taking_passage_yes = 0;  // the file and rank keep their old values
  b->colour_move = Them::colour;

  // Quiet moves and captures, nearly every move made, come before the
  // switch over the rarer types. Their pieces are read from the move word,
  // which names what stands on its squares.
  if (type == MOVE_QUIET) {
    const int piece = Move_Piece(m);
    Shift<Us>(b, piece, from, to);
    if (piece == PAWN) {
      if (to - from == 2 * Us::up) {
        b->taking_passage_yes = 1;
        b->taking_passage_x = File_Of(from);
        b->taking_passage_y = Rank_Of(from + Us::up);
      }
    } else {
      Clear_Own_Rights<Us>(b, piece, from);
    }
  } else if (type == MOVE_CAPTURE) {
    Take<Them>(b, captured, to);
    const int piece = Move_Piece(m);
    Shift<Us>(b, piece, from, to);
    Clear_Own_Rights<Us>(b, piece, from);
    Clear_Rights_Of_Taken_Rook<Them>(b, captured, to);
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
      Clear_Rights_Of_Taken_Rook<Them>(b, captured, to);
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

  b->taking_passage_yes = undo->taking_passage_yes;
  b->colour_move = Us::colour;

  // The common types first, as in make.
  if (type == MOVE_QUIET) {
    const int piece = Move_Piece(m);
    if (piece == PAWN) {
      if (to - from == 2 * Us::up) {
        b->taking_passage_x = undo->taking_passage_x;
        b->taking_passage_y = undo->taking_passage_y;
      }
    } else {
      Restore_Own_Rights<Us>(b, undo, piece, from);
    }
    Shift<Us>(b, piece, to, from);
  } else if (type == MOVE_CAPTURE) {
    const int piece = Move_Piece(m);
    Restore_Own_Rights<Us>(b, undo, piece, from);
    Restore_Rights_Of_Taken_Rook<Them>(b, undo, captured, to);
    Shift<Us>(b, piece, to, from);
    Put<Them>(b, captured, to);
    b->eval -= Us::sign * piece_value[captured];
    Them::Phase_Material(b) += (u16)phase_value[captured];
  } else switch (type) {
    case MOVE_CASTLE_LONG:
      Us::Castle_Long(b) = Saved_Long<Us>(undo);
      Us::Castle_Short(b) = Saved_Short<Us>(undo);
      Shift<Us>(b, KING, to, from);
      Shift<Us>(b, Us::Names(b)[Us::long_rook_target], Us::long_rook_target, Us::long_rook_home);
      break;
    case MOVE_CASTLE_SHORT:
      Us::Castle_Long(b) = Saved_Long<Us>(undo);
      Us::Castle_Short(b) = Saved_Short<Us>(undo);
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
      b->eval += Us::sign * (value_pawn - piece_value[promoted]);
      Us::Phase_Material(b) += (u16)(phase_value[PAWN] - phase_value[promoted]);
      break;
    }
    case MOVE_CAPTURE_PROMOTE_KNIGHT:
    case MOVE_CAPTURE_PROMOTE_BISHOP:
    case MOVE_CAPTURE_PROMOTE_ROOK:
    case MOVE_CAPTURE_PROMOTE_QUEEN: {
      Restore_Rights_Of_Taken_Rook<Them>(b, undo, captured, to);
      const int promoted = Us::Names(b)[to];
      Take<Us>(b, promoted, to);
      Put<Us>(b, PAWN, from);
      Put<Them>(b, captured, to);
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
