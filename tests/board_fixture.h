// Boards for the in-process tests, read from a FEN as the position command
// reads one.
#pragma once

#include <string>

#include "board/board.h"
#include "eval/evaluate.h"
#include "hash/zobrist.h"

// The board as the FEN reader leaves it.
inline T_Bitboard From_Fen(const std::string& fen) {
  T_Bitboard board{};
  Parse_Fen(&board, ("fen " + fen).c_str());
  return board;
}

// The same with its key and material made from scratch, as a search or a
// perft run starts from.
inline T_Bitboard Searchable_From_Fen(const std::string& fen) {
  T_Bitboard board = From_Fen(fen);
  Hash_Key_From_Scratch(&board);
  Material_From_Scratch(&board);
  return board;
}

// A seeded xorshift generator of 64-bit words, for random occupancies.
struct T_Xorshift {
  u64 seed;
  u64 operator()() {
    seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
    return seed;
  }
};
