// Key histories and the repetition test. A position that occurred before
// (same side to move, four or more plies back) scores as a draw.
#pragma once

#include "board/board.h"

// The game's keys: entry 0 is the set-up position, entry k the position after
// the k-th move of the last "position" command. Sized for the longest move
// list a 65535-character command line can hold.
inline constexpr int GAME_KEYS_SIZE = 16384;
extern u64 game_keys[GAME_KEYS_SIZE];
extern u16 game_keys_count;

inline constexpr int SEARCH_KEYS_SIZE = 120;
extern u64 search_keys[SEARCH_KEYS_SIZE];  // key at each ply of the current line; 0 = root

inline bool Is_Repetition(u8 ply) {
  const u64 key = search_keys[ply];
  if (ply >= 4) {
    for (int i = ply - 4; i >= 0; i -= 2)
      if (search_keys[i] == key) return true;
    return false;
  }
  for (int j = (int)game_keys_count + ply - 4; j >= 0; j -= 2)
    if (game_keys[j] == key) return true;
  return false;
}

// Slot i holds the number i until a real key arrives, so untouched slots
// never match a position or each other.
void Fill_Search_Keys(u64 root_key);
// Entry i of the game history holds i until a position's key replaces it.
void Fill_Game_Keys();
