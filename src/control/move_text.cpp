/*
 * Turns an encoded move into coordinate text in a caller's buffer; the string version and the
 * currmove report both go through that one writer.
 */
#include "control/move_text.h"

#include <cstdio>

namespace {

// The code of the piece a promotion puts on the board; NO_PIECE for other moves.
int Promoted_Piece(int type) {
  // Subtracting the base leaves the piece code, so a promotion gives the same code with or without
  // a capture.
  if (type >= MOVE_CAPTURE_PROMOTE_KNIGHT && type <= MOVE_CAPTURE_PROMOTE_QUEEN) return type - MOVE_CAPTURE_PROMOTE_BASE;
  if (type >= MOVE_PROMOTE_KNIGHT && type <= MOVE_PROMOTE_QUEEN) return type - MOVE_PROMOTE_BASE;
  return NO_PIECE;
}

char Promotion_Letter(int move) {
  const int code = Promoted_Piece(Move_Type(move));
  static const char letters[] = "\0\0nbrq";  // by piece code: knight 2 .. queen 5
  return code ? letters[code] : '\0';
}

}  // namespace

int Write_Move_Text(int move, bool with_promotion, char* out) {
  int from = Move_From(move), to = Move_To(move), n = 0;
  // Squares count from a1 = 0 along each rank: 12 gives file 4 and rank 1, hence "e2".
  out[n++] = (char)('a' + from % 8);
  out[n++] = (char)('1' + from / 8);
  out[n++] = (char)('a' + to % 8);
  out[n++] = (char)('1' + to / 8);
  if (with_promotion && Promotion_Letter(move)) out[n++] = Promotion_Letter(move);
  out[n] = '\0';
  return n;
}

std::string Move_Text(int move, bool with_promotion) {
  char text[8];
  Write_Move_Text(move, with_promotion, text);
  return text;
}

void Report_Currmove(const T_List* list, u8 number, u8 index, u8 depth) {
  char text[8];
  Write_Move_Text(list->move[index], false, text);
  std::printf("info currmove %s currmovenumber %d depth %d\n", text, number, depth);
  // Flushed at once, since a piped stdout would hold the line back.
  std::fflush(stdout);
}
