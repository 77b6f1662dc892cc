#include "eval/evaluate.h"

#include "eval/eval_tables.h"

int32_t Evaluate(const T_Bitboard* board) {
  (void)board;
  return 0;  // positional terms not written yet
}

int32_t Eval_Material(const T_Bitboard* board) {
  int32_t material = 0;
  if (board->white_piece[KING]) material += value_king;
  if (board->black_piece[KING]) material -= value_king;
  for (int code = PAWN; code <= QUEEN; ++code)
    material += piece_value[code] * (__builtin_popcountll(board->white_piece[code]) -
                                     __builtin_popcountll(board->black_piece[code]));
  return material;
}
