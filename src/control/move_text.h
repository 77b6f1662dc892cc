// Coordinate move text: from-square, to-square and, where asked for, the
// promotion letter ("e2e4", "e7e8q", castling as the king's move "e1g1").
#pragma once

#include <string>

#include "movegen/move.h"

// Writes the text of `move` into `out` (at least 6 bytes) and returns its
// length, without the terminating NUL.
int Write_Move_Text(int move, bool with_promotion, char* out);
std::string Move_Text(int move, bool with_promotion);

void Report_Currmove(const T_List* list, u8 number, u8 index, u8 depth);
