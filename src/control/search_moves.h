// The root moves a search may play: all legal ones, or those a "go" line
// lists after "searchmoves".
#pragma once

#include "board/board.h"
#include "movegen/move.h"

// Is the list's move at `index` legal (does it leave its own king safe)?
bool Root_Move_Legal(T_Bitboard* position, const T_List* list, u8 index);

// Keeps in the root list only the legal moves whose text (with promotion
// letter) is one of `words` (blank-separated), in the list's order. Words
// that are no legal move are dropped; when no word is, the list stays whole.
void Keep_Search_Moves(T_Bitboard* position, T_List* list, const char* words);
