// Static evaluation: the positional score (Evaluate) and the material balance
// from scratch (Eval_Material), both white-relative.
#pragma once

#include "board/board.h"

// Positional score; the quiescence search adds the board's material `eval`.
int32_t Evaluate(const T_Bitboard* board);
// The same score, reading each side's phase material and the minor pieces'
// square terms from the board (kept by make and unmake) instead of counting
// them: the search's evaluation.
int32_t Evaluate_Kept(const T_Bitboard* board);
int32_t Eval_Material(const T_Bitboard* board);
// Sets what make and unmake keep up to date from scratch: `eval`, each
// side's phase material and the minor pieces' square terms.
void Material_From_Scratch(T_Bitboard* board);

// The steps of Evaluate, each returning its share of the score. A side's king
// and pawns are scored the middlegame way while the opponent's non-pawn
// material is above endgame_threshold.
u16 Non_Pawn_Material_White(const T_Bitboard* board);
u16 Non_Pawn_Material_Black(const T_Bitboard* board);
int32_t Eval_Kings(const T_Bitboard* board, u16 white_material, u16 black_material);
int32_t Eval_Pawns(const T_Bitboard* board, u16 white_material, u16 black_material);
int32_t Eval_Pieces(const T_Bitboard* board);
// Empties the cache of the pawn term (the tables it reads have been set).
void Pawn_Cache_Clear();
// Squares the rook on `square` attacks along its own file, own pieces excluded.
u8 Rook_File_Mobility(u8 square, u64 occupied, u64 own);
