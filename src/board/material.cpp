/*
 * Holds the weights, which are zero until Eval_Init sets them.
 */
#include "board/material.h"

int32_t value_pawn, value_knight, value_bishop, value_rook, value_queen, value_king;
int32_t piece_value[7];
int32_t phase_value[7];
