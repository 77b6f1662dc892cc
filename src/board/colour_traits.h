// Compile-time description of one colour: its fields of the position record,
// its home squares, its pawn direction and its sign. Colour-dependent code is
// written once as a template on these traits; the engine's named White/Black
// functions are the two instances.
#pragma once

#include "board/board.h"

struct T_BlackTraits;

struct T_WhiteTraits {
  using Them = T_BlackTraits;
  static constexpr u8 colour = 1;
  static constexpr int sign = 1;    // material counts for white
  static constexpr int up = 8;      // pawn step
  static constexpr int promotion_rank = 6;   // pawns on this rank promote
  static constexpr int double_push_rank = 1;
  static constexpr int en_passant_rank = 4;  // rank of a pawn that may take en passant
  static constexpr int king_home = 4, long_rook_home = 0, short_rook_home = 7;
  static constexpr int long_king_target = 2, short_king_target = 6;
  static constexpr int long_rook_target = 3, short_rook_target = 5;

  static u64& All(T_Bitboard* b) { return b->all_white_piece; }
  static u64 All(const T_Bitboard* b) { return b->all_white_piece; }
  static u64* Pieces(T_Bitboard* b) { return b->white_piece; }
  static const u64* Pieces(const T_Bitboard* b) { return b->white_piece; }
  static u8* Names(T_Bitboard* b) { return b->white_name_from_coord; }
  static const u8* Names(const T_Bitboard* b) { return b->white_name_from_coord; }
  static u16& Phase_Material(T_Bitboard* b) { return b->white_phase_material; }
  static u16 Phase_Material(const T_Bitboard* b) { return b->white_phase_material; }
  static u8& Castle_Long(T_Bitboard* b) { return b->castling_Q; }
  static u8& Castle_Short(T_Bitboard* b) { return b->castling_K; }
  static u8 Castle_Long(const T_Bitboard* b) { return b->castling_Q; }
  static u8 Castle_Short(const T_Bitboard* b) { return b->castling_K; }
};

struct T_BlackTraits {
  using Them = T_WhiteTraits;
  static constexpr u8 colour = 0;
  static constexpr int sign = -1;
  static constexpr int up = -8;
  static constexpr int promotion_rank = 1;
  static constexpr int double_push_rank = 6;
  static constexpr int en_passant_rank = 3;
  static constexpr int king_home = 60, long_rook_home = 56, short_rook_home = 63;
  static constexpr int long_king_target = 58, short_king_target = 62;
  static constexpr int long_rook_target = 59, short_rook_target = 61;

  static u64& All(T_Bitboard* b) { return b->all_black_piece; }
  static u64 All(const T_Bitboard* b) { return b->all_black_piece; }
  static u64* Pieces(T_Bitboard* b) { return b->black_piece; }
  static const u64* Pieces(const T_Bitboard* b) { return b->black_piece; }
  static u8* Names(T_Bitboard* b) { return b->black_name_from_coord; }
  static const u8* Names(const T_Bitboard* b) { return b->black_name_from_coord; }
  static u16& Phase_Material(T_Bitboard* b) { return b->black_phase_material; }
  static u16 Phase_Material(const T_Bitboard* b) { return b->black_phase_material; }
  static u8& Castle_Long(T_Bitboard* b) { return b->castling_q; }
  static u8& Castle_Short(T_Bitboard* b) { return b->castling_k; }
  static u8 Castle_Long(const T_Bitboard* b) { return b->castling_q; }
  static u8 Castle_Short(const T_Bitboard* b) { return b->castling_k; }
};
