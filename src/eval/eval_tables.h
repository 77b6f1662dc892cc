// Evaluation parameters and square tables.
//
// They are variables, set by Eval_Init at start-up and again on every
// "isready". Scores are white-relative in hundredths of a pawn. Square
// tables are indexed a1 = 0 .. h8 = 63; black reads the king, knight and
// bishop tables at its own square and the pawn tables at 63 - square.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/material.h"  // the piece weights, set here too

extern u16 endgame_threshold;
extern u8 king_shield_penalty;
extern u8 doubled_pawn_penalty;
extern u8 pawn_free_bonus;
extern u8 rook_file_weight;

extern int8_t pst_knight[64];
extern int8_t pst_bishop[64];
extern int8_t pst_pawn_middle[64];
extern int8_t pst_pawn_end[64];
extern int16_t passed_pawn_bonus[64];
extern int8_t pst_king_middle[64];
extern int8_t pst_king_end[64];
// pst_knight and pst_bishop by piece code, 0 for the other pieces, so that
// make and unmake add a move's share without a branch on its piece.
extern int16_t minor_square[7][64];

void Eval_Init();
