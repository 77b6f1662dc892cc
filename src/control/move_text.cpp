#include "control/move_text.h"

#include <cstdio>

namespace {

char Promotion_Letter(int move) {
  int type = Move_Type(move);
  int code = type >= 22 && type <= 25 ? type - 20 : type >= 12 && type <= 15 ? type - 10 : 0;
  static const char letters[] = "\0\0nbrq";
  return code ? letters[code] : '\0';
}

}  // namespace

int Write_Move_Text(int move, bool with_promotion, char* out) {
  int from = Move_From(move), to = Move_To(move), n = 0;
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
  std::fflush(stdout);
}
