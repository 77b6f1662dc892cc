/*
 * Holds the evaluation's weights and square tables as writable globals, which stay zero until
 * Eval_Init fills them from the constant defaults. Squares run from a1 = 0 to h8 = 63, rank by
 * rank. Eval_Init also sets the piece and phase values and clears the pawn cache.
 */
#include "eval/eval_tables.h"

#include <cstring>

#include "eval/evaluate.h"

u16 endgame_threshold;
u8 king_shield_penalty;
u8 doubled_pawn_penalty;
u8 pawn_free_bonus;
u8 rook_file_weight;

int8_t pst_knight[64];
int8_t pst_bishop[64];
// Only the KNIGHT and BISHOP rows are filled by Eval_Init, as copies: a later change to pst_knight
// or pst_bishop does not reach them.
int16_t minor_square[7][64];
int8_t pst_pawn_middle[64];
int8_t pst_pawn_end[64];
int16_t passed_pawn_bonus[64];
int8_t pst_king_middle[64];
int8_t pst_king_end[64];

namespace {

// Rank 1 first, files a to h.
constexpr int8_t default_knight[64] = {
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 5, 5,  5,  5,  5,  5, 0,  //
    0, 5, 10, 0,  0,  10, 5, 0,  //
    0, 5, 10, 15, 15, 10, 5, 0,  //
    0, 5, 10, 15, 15, 10, 5, 0,  //
    0, 5, 10, 0,  0,  10, 5, 0,  //
    0, 5, 5,  5,  5,  5,  5, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,
};
constexpr int8_t default_bishop[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,   //
    10, 15, 10, 10, 10, 10, 15, 10,  //
    0,  10, 15, 0,  0,  15, 10, 0,   //
    0,  20, 20, 15, 15, 20, 20, 0,   //
    0,  20, 20, 15, 15, 20, 20, 0,   //
    0,  10, 15, 0,  0,  15, 10, 0,   //
    10, 15, 10, 10, 10, 10, 15, 10,  //
    0,  0,  0,  0,  0,  0,  0,  0,
};
// Written from White's side, unlike the other default tables, which read the same from either end:
// e2 (index 12) gives 0, e4 (28) gives 25 and e7 (52) gives 35.
constexpr int8_t default_pawn_middle[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  21, 21, 0,  0,  0,   //
    0,  0,  0,  25, 25, 0,  0,  0,   //
    0,  0,  5,  25, 25, 5,  0,  0,   //
    0,  0,  5,  30, 30, 5,  0,  0,   //
    30, 30, 30, 35, 35, 30, 30, 30,  //
    0,  0,  0,  0,  0,  0,  0,  0,
};
constexpr int8_t default_king_middle[64] = {
    30,  30,  30,  -10, 0,   -10, 30,  30,   //
    -5,  -5,  -5,  -10, -10, -10, -5,  -5,   //
    -10, -10, -10, -10, -10, -10, -10, -10,  //
    -10, -10, -10, -10, -10, -10, -10, -10,  //
    -10, -10, -10, -10, -10, -10, -10, -10,  //
    -10, -10, -10, -10, -10, -10, -10, -10,  //
    -5,  -5,  -5,  -10, -10, -10, -5,  -5,   //
    30,  30,  30,  -10, 0,   -10, 30,  30,
};
constexpr int8_t default_king_end[64] = {
    0, 0, 0,  0,  0,  0,  0, 0,  //
    0, 5, 5,  5,  5,  5,  5, 0,  //
    0, 5, 10, 10, 10, 10, 5, 0,  //
    0, 5, 10, 15, 15, 10, 5, 0,  //
    0, 5, 10, 15, 15, 10, 5, 0,  //
    0, 5, 10, 10, 10, 10, 5, 0,  //
    0, 5, 5,  5,  5,  5,  5, 0,  //
    0, 0, 0,  0,  0,  0,  0, 0,
};

// Tables that hold one value per rank (ranks 1 to 8).
template <typename T>
void Fill_By_Rank(T* table, const int (&by_rank)[8]) {
  // Square 52 (e7) has rank index 6, so it gets 50 in pst_pawn_end and 150 in passed_pawn_bonus.
  // The cast narrows silently: 150 fits the int16_t table but would not fit an int8_t one.
  for (int s = 0; s < 64; ++s) table[s] = (T)by_rank[s / 8];
}

}  // namespace

void Eval_Init() {
  value_pawn = 100;
  value_knight = 400;
  value_bishop = 400;
  value_rook = 600;
  value_queen = 1200;
  value_king = 90000;
  // Read from the globals just assigned, so those assignments must come first.
  const int32_t values[7] = {0, value_pawn, value_knight, value_bishop, value_rook, value_queen, value_king};
  // Pawns and the king add nothing; one side's starting pieces sum to 2*400 + 2*400 + 2*600 + 1200
  // = 4000.
  const int32_t phases[7] = {0, 0, 400, 400, 600, 1200, 0};
  // The size is the destination's, so piece_value and phase_value must not outgrow the seven
  // entries of their sources.
  std::memcpy(piece_value, values, sizeof piece_value);
  std::memcpy(phase_value, phases, sizeof phase_value);
  endgame_threshold = 1800;
  king_shield_penalty = 20;
  doubled_pawn_penalty = 20;
  pawn_free_bonus = 10;
  rook_file_weight = 1;

  // The 64 here counts bytes, which equals the number of squares only while the tables hold
  // int8_t.
  std::memcpy(pst_knight, default_knight, 64);
  std::memcpy(pst_bishop, default_bishop, 64);
  for (int q = 0; q < 64; ++q) minor_square[KNIGHT][q] = pst_knight[q], minor_square[BISHOP][q] = pst_bishop[q];
  std::memcpy(pst_pawn_middle, default_pawn_middle, 64);
  std::memcpy(pst_king_middle, default_king_middle, 64);
  std::memcpy(pst_king_end, default_king_end, 64);
  Fill_By_Rank(pst_pawn_end, {0, 0, 10, 20, 30, 40, 50, 0});
  Fill_By_Rank(passed_pawn_bonus, {0, 0, 20, 30, 50, 70, 150, 0});
  // Done after the weights are set, so that no entry stored under earlier values is used with the
  // new ones.
  Pawn_Cache_Clear();
}
