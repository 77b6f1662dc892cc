// The position record and its square conventions.
//
// Squares: a1 = 0 .. h8 = 63, square = rank * 8 + file; bit s of a set is
// square s. Piece codes are shared by both colours; colour lives in which
// field a piece is stored, never in its code.
#pragma once

#include <cstdint>

typedef uint64_t u64;
typedef uint32_t u32;
typedef uint16_t u16;
typedef uint8_t u8;

enum : u8 { NO_PIECE = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };

struct T_Bitboard {
  u64 all_piece;
  u64 all_white_piece;
  u64 all_black_piece;
  u64 white_piece[7];  // index 0 unused, stays empty
  u64 black_piece[7];
  u8 white_name_from_coord[64];
  u8 black_name_from_coord[64];
  u8 colour_move;  // 1 = white to move, 0 = black
  u8 taking_passage_yes;
  u8 taking_passage_x;  // file of the square the double-stepping pawn passed
  u8 taking_passage_y;  // rank of that square: 2 after white, 5 after black
  u8 castling_Q;
  u8 castling_K;
  u8 castling_q;
  u8 castling_k;
  u64 hash_key;
  int32_t eval;  // material balance, white minus black, kings included
  // Each side's sum of phase_value over its pieces (16 bits, wrapping), which
  // decides the opponent's king and pawn phase; kept by make and unmake.
  u16 white_phase_material;
  u16 black_phase_material;
  // The knights' and bishops' square terms, white's minus black's; kept by
  // make and unmake, so the evaluation need not walk those pieces.
  int32_t minor_squares;
};

// Lowest / highest square of a non-empty set. Callers never pass an empty
// set (every loop and ray lookup tests for emptiness first).
inline u8 Bit_Scan_Forward(u64 set) { return (u8)__builtin_ctzll(set); }
inline u8 Bit_Scan_Reverse(u64 set) { return (u8)(63 - __builtin_clzll(set)); }

// Number of squares in a set. Without a hardware popcount the library call
// is slower than clearing bits one by one for the small sets counted here
// (pieces of one kind, shield squares, one file or ray).
inline int Square_Count(u64 set) {
#ifdef __POPCNT__
  return __builtin_popcountll(set);
#else
  int count = 0;
  for (; set; set &= set - 1) ++count;
  return count;
#endif
}

inline constexpr u8 File_Of(int square) { return (u8)(square & 7); }
inline constexpr u8 Rank_Of(int square) { return (u8)(square >> 3); }

// Fills the pieces, side to move, castling and en-passant fields from a text
// that starts with one word ("fen") followed by a FEN. Leaves hash_key,
// eval and the phase material alone.
void Parse_Fen(T_Bitboard* bitboard, const char* text);

void Copy_Bitboard(T_Bitboard* destination, const T_Bitboard* source);
// Prints one line per field in which `test` and `bitboard` differ.
void Compare_Bitboard(const T_Bitboard* test, const T_Bitboard* bitboard);
