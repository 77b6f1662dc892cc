// Writes a position as FEN text (placement, side, castling, en passant, and
// "0 1" for the clocks the engine does not keep). For tools and tests.
#pragma once

#include <string>

#include "board/board.h"

std::string Write_Fen(const T_Bitboard* board);
