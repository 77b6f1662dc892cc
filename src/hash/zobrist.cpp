#include "hash/zobrist.h"

u64 zobrist_keys[2][7][64];

namespace {

// 15-bit linear congruential generator with 32-bit state, started at 1 and
// never reseeded: the keys are the same on every platform and every run, and
// a second "uci" draws the next keys.
u32 random_state = 1;

u32 Random_15() {
  random_state = random_state * 214013u + 2531011u;
  return (random_state >> 16) & 0x7FFF;
}

u64 Random_Key() {
  u64 k = Random_15();
  k = (k << 12) ^ Random_15();
  k = (k << 16) ^ Random_15();
  k = (k << 16) ^ Random_15();
  k = (k << 15) ^ Random_15();
  return k;
}

}  // namespace

void Zobrist_Init() {
  for (int colour = 0; colour < 2; ++colour)
    for (int piece = PAWN; piece <= KING; ++piece)
      for (int square = 0; square < 64; ++square) zobrist_keys[colour][piece][square] = Random_Key();
}

void Hash_Key_From_Scratch(T_Bitboard* board) {
  u64 k = 0;
  for (int s = 0; s < 64; ++s) {
    if (u8 w = board->white_name_from_coord[s]) k ^= zobrist_keys[1][w][s];
    if (u8 b = board->black_name_from_coord[s]) k ^= zobrist_keys[0][b][s];
  }
  if (board->colour_move) k ^= key_side;
  if (board->castling_K) k ^= key_castling_K;
  if (board->castling_Q) k ^= key_castling_Q;
  if (board->castling_k) k ^= key_castling_k;
  if (board->castling_q) k ^= key_castling_q;
  if (board->taking_passage_yes) k ^= En_Passant_Term(board->taking_passage_x, board->taking_passage_y);
  board->hash_key = k;
}
