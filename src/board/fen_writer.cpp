/*
 * Builds FEN text from the per-square piece codes, from the eighth rank down, then adds the side,
 * castling and en-passant fields.
 */
#include "board/fen_writer.h"

std::string Write_Fen(const T_Bitboard* b) {
  static const char white_letters[] = " PNBRQK", black_letters[] = " pnbrqk";
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      int s = rank * 8 + file;
      // A white code wins if both colours name the square; % 7 keeps the index inside the letters.
      char c = b->white_name_from_coord[s] ? white_letters[b->white_name_from_coord[s] % 7]
               : b->black_name_from_coord[s] ? black_letters[b->black_name_from_coord[s] % 7]
                                              : 0;
      if (!c) {
        ++empty;
        continue;
      }
      // A run of empty squares is written before the piece that ends it: a lone white pawn on e2
      // gives "4P3".
      if (empty) fen += (char)('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += (char)('0' + empty);
    if (rank) fen += '/';
  }
  fen += b->colour_move ? " w " : " b ";
  std::string rights;
  if (b->castling_K) rights += 'K';
  if (b->castling_Q) rights += 'Q';
  if (b->castling_k) rights += 'k';
  if (b->castling_q) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  // Coordinates off the board are written as "-".
  if (b->taking_passage_yes && b->taking_passage_x < 8 && b->taking_passage_y < 8) {
    fen += (char)('a' + b->taking_passage_x);
    fen += (char)('1' + b->taking_passage_y);
  } else {
    fen += '-';
  }
  return fen + " 0 1";
}
