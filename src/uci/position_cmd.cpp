#include <cstdio>
#include <cstring>

#include "hash/zobrist.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/repetition.h"
#include "uci/commands.h"

namespace {

const char start_position[] = "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ";

int Square_From_Text(char file, char rank) {
  if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return -1;
  return (rank - '1') * 8 + (file - 'a');
}

void Warn_Moves_Error() { std::printf("WARNING ! moves error\n"); }

// Plays one move text if it matches a generated move. `promotion` is the
// fifth character, '\0' when there is none.
void Play_Move_Text(T_Bitboard* b, const char* text, char promotion) {
  const int from = Square_From_Text(text[0], text[1]), to = Square_From_Text(text[2], text[3]);
  if (from < 0 || to < 0) return Warn_Moves_Error();
  T_List list;
  Generate_All(b, &list);
  int first = -1;
  for (int i = 0; i < list.end_list && first < 0; ++i)
    if (Move_From(list.move[i]) == from && Move_To(list.move[i]) == to) first = i;
  if (first < 0) return Warn_Moves_Error();
  int step;
  switch (promotion) {
    case '\0': case 'q': step = 0; break;
    case 'r': step = 1; break;
    case 'b': step = 2; break;
    case 'n': step = 3; break;
    default: return Warn_Moves_Error();
  }
  // A letter picks one of the four promotions of this pawn move; on any
  // other move it is an error rather than some neighbouring move.
  const int chosen = first + step;
  if (promotion != '\0') {
    const int type = Move_Type(list.move[first]);
    const bool promotes = (type >= MOVE_PROMOTE_KNIGHT && type <= MOVE_PROMOTE_QUEEN) ||
                          (type >= MOVE_CAPTURE_PROMOTE_KNIGHT && type <= MOVE_CAPTURE_PROMOTE_QUEEN);
    if (!promotes) return Warn_Moves_Error();
  }
  T_Undo undo;
  if (b->colour_move) Make_Move_White(b, &undo, &list, (u8)chosen);
  else Make_Move_Black(b, &undo, &list, (u8)chosen);
}

void Record_Key(T_Bitboard* b, int n) {
  Hash_Key_From_Scratch(b);
  game_keys[n] = b->hash_key;
  game_keys_count = (u16)n;
}

}  // namespace

int plies_played;

void Position_Command(T_Bitboard* b, const char* line) {
  const char* fen = std::strstr(line, "fen ");
  const char* moves = std::strstr(line, "moves ");
  Parse_Fen(b, fen ? fen : start_position);
  Fill_Game_Keys();
  Record_Key(b, 0);
  plies_played = 0;
  if (!moves) return;

  const char* p = moves + 6;
  int n = 0;
  while (*p != '\0' && n + 1 < GAME_KEYS_SIZE) {
    // A move text is four characters and an optional promotion letter; one
    // that the line's end cuts short matches nothing.
    char text[4];
    int length = 0;
    while (length < 4 && p[length] != '\0') text[length] = p[length], ++length;
    if (length < 4) {
      Warn_Moves_Error();
      Record_Key(b, ++n);
      break;
    }
    p += 4;
    char promotion = '\0';
    if (*p != ' ' && *p != '\0') promotion = *p++;
    Play_Move_Text(b, text, promotion);
    Record_Key(b, ++n);
    while (*p == ' ') ++p;
  }
  // Every move text counts, one that was no legal move too.
  plies_played = n;
}
