// The material weights of the pieces, which make and unmake add up in the
// position record (its `eval` and each side's phase material). They are
// variables, set with the other evaluation parameters by Eval_Init at
// start-up and on every "isready"; they live here, below both, so that
// updating a position never depends on the evaluation.
#pragma once

#include <cstdint>

extern int32_t value_pawn, value_knight, value_bishop, value_rook, value_queen, value_king;
extern int32_t piece_value[7];  // by piece code; 0 for an empty square
extern int32_t phase_value[7];  // non-pawn material weight by piece code
