/*
 * Narrows a root move list to the legal moves a word list names: each move is written as text,
 * looked up among the words, then tried on the board.
 */
#include "control/search_moves.h"

#include <cstring>

#include "board/colour_traits.h"
#include "control/move_text.h"
#include "movegen/attacks.h"
#include "position/make_move.h"

namespace {

template <class Us>
bool Legal(T_Bitboard* b, const T_List* list, u8 index) {
  T_Undo undo;
  Make_Move<Us>(b, &undo, list, index);
  const bool legal = !King_Attacked<Us>(b);
  // Taken back before returning, so the caller's position is as it was.
  Unmake_Move<Us>(b, index, &undo, list);
  return legal;
}

// Is `text` one of the blank-separated `words`?
bool Listed(const char* text, const char* words) {
  const size_t n = std::strlen(text);
  for (const char* w = words; *w != '\0';) {
    while (*w == ' ') ++w;
    size_t length = 0;
    while (w[length] != ' ' && w[length] != '\0') ++length;
    // The lengths must match too, so "e7e8" does not select "e7e8q".
    if (length == n && std::memcmp(w, text, n) == 0) return true;
    w += length;
  }
  return false;
}

}  // namespace

bool Root_Move_Legal(T_Bitboard* b, const T_List* list, u8 index) {
  return b->colour_move ? Legal<T_WhiteTraits>(b, list, index) : Legal<T_BlackTraits>(b, list, index);
}

void Keep_Search_Moves(T_Bitboard* b, T_List* list, const char* words) {
  T_List kept;
  Copy_Kept_Moves(list, &kept, [&](int i) {
    char text[8];
    Write_Move_Text(list->move[i], true, text);
    // The text test comes first, so only listed moves are made and unmade.
    return Listed(text, words) && Root_Move_Legal(b, list, (u8)i);
  });
  if (kept.end_list > 0) *list = kept;
}
