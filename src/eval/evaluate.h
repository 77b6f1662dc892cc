// Static evaluation: the positional score (Evaluate) and the material balance
// from scratch (Eval_Material), both white-relative.
#pragma once

#include "board/board.h"

int32_t Evaluate(const T_Bitboard* board);
int32_t Eval_Material(const T_Bitboard* board);
