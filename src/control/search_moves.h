// The root moves a search may play: all legal ones, or those a "go" line
// lists after "searchmoves".
#pragma once

#include "board/board.h"
#include "movegen/move.h"

// Copies into `kept` the entries of `list` at whose index `keep` holds, in
// order, with their keys; the captures among them stay the list's first
// part.
template <class Keep>
void Copy_Kept_Moves(const T_List* list, T_List* kept, Keep keep) {
  kept->end_captures = kept->end_list = 0;
  for (int i = 0; i < list->end_list; ++i) {
    if (!keep(i)) continue;
    kept->move[kept->end_list] = list->move[i];
    kept->score[kept->end_list++] = list->score[i];
    if (i < list->end_captures) kept->end_captures = kept->end_list;
  }
}

// Is the list's move at `index` legal (does it leave its own king safe)?
bool Root_Move_Legal(T_Bitboard* position, const T_List* list, u8 index);

// Keeps in the root list only the legal moves whose text (with promotion
// letter) is one of `words` (blank-separated), in the list's order. Words
// that are no legal move are dropped; when no word is, the list stays whole.
void Keep_Search_Moves(T_Bitboard* position, T_List* list, const char* words);
