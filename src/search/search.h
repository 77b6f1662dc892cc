// The principal and root searches. Scores are white-relative: the white
// functions maximise, the black ones minimise; alpha is the lower and beta
// the upper bound for both.
#pragma once

#include "board/board.h"
#include "search/search_context.h"
#include "movegen/move.h"

int Search_White(T_SearchContext* context, T_Bitboard* position, int alpha, int beta, u8 depth, u8 ply,
                 int prev_type, u8 on_pv, u8 in_check, u8 after_null);
int Search_Black(T_SearchContext* context, T_Bitboard* position, int alpha, int beta, u8 depth, u8 ply,
                 int prev_type, u8 on_pv, u8 in_check, u8 after_null);

// One iteration over the root list. Besides the value it leaves the best
// line in pv_best and the best move's squares in the context.
int Root_White(T_SearchContext* context, T_List* list, T_Bitboard* position, u8 depth);
int Root_Black(T_SearchContext* context, T_List* list, T_Bitboard* position, u8 depth);
// The same for a further line of several: `list` holds the root moves less
// those of the lines before it; `first_move` (0: none) is searched first, and
// the root's table entry is left to the first line.
int Root_Line_White(T_SearchContext* context, T_List* list, T_Bitboard* position, u8 depth, int first_move);
int Root_Line_Black(T_SearchContext* context, T_List* list, T_Bitboard* position, u8 depth, int first_move);

// What the last root iteration achieved.
struct T_RootOutcome {
  bool legal_move;        // the root has a legal move
  u8 completed_moves;     // legal moves whose search finished before a stop
};
extern T_RootOutcome root_outcome;
