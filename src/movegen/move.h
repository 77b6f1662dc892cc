// The move word and the move list.
//
// Move word (32 bits, never negative):
//   bits  0- 5  captured  code of the captured piece, 0 if none
//   bits  6-11  type      MOVE_* below
//   bits 12-17  from      square left (castling: the king's square)
//   bits 18-23  to        square reached (en passant: the empty square)
//   bits 24-26  piece     code of the moving piece (1 for promotions)
#pragma once

#include "board/board.h"

// A promotion's type is one of these bases plus the code of the piece the
// pawn becomes.
inline constexpr int MOVE_PROMOTE_BASE = 10, MOVE_CAPTURE_PROMOTE_BASE = 20;

enum : u8 {
  MOVE_QUIET = 1,
  MOVE_CAPTURE = 2,
  MOVE_CASTLE_LONG = 3,
  MOVE_CASTLE_SHORT = 4,
  MOVE_EN_PASSANT = 5,
  MOVE_PROMOTE_KNIGHT = MOVE_PROMOTE_BASE + KNIGHT,
  MOVE_PROMOTE_BISHOP = MOVE_PROMOTE_BASE + BISHOP,
  MOVE_PROMOTE_ROOK = MOVE_PROMOTE_BASE + ROOK,
  MOVE_PROMOTE_QUEEN = MOVE_PROMOTE_BASE + QUEEN,
  MOVE_CAPTURE_PROMOTE_KNIGHT = MOVE_CAPTURE_PROMOTE_BASE + KNIGHT,
  MOVE_CAPTURE_PROMOTE_BISHOP = MOVE_CAPTURE_PROMOTE_BASE + BISHOP,
  MOVE_CAPTURE_PROMOTE_ROOK = MOVE_CAPTURE_PROMOTE_BASE + ROOK,
  MOVE_CAPTURE_PROMOTE_QUEEN = MOVE_CAPTURE_PROMOTE_BASE + QUEEN,
};

inline constexpr int Move_Word(int piece, int to, int from, int type, int captured) {
  return (piece << 24) | (to << 18) | (from << 12) | (type << 6) | captured;
}
inline constexpr u8 Move_Captured(int move) { return (u8)(move & 63); }
inline constexpr u8 Move_Type(int move) { return (u8)((move >> 6) & 63); }
inline constexpr u8 Move_From(int move) { return (u8)((move >> 12) & 63); }
inline constexpr u8 Move_To(int move) { return (u8)((move >> 18) & 63); }
inline constexpr u8 Move_Piece(int move) { return (u8)((move >> 24) & 7); }

// A list of at most 255 moves. Captures and promotions come first
// (entries 0 .. end_captures - 1), the other moves after them. The counts
// are bytes and the arrays hold 256 entries, so no index can leave them.
struct T_List {
  int move[256];
  int score[256];  // ordering key of the move in the same entry
  u8 end_captures;
  u8 end_list;
};
