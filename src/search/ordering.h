// Move ordering: captures sorted by key, two killer moves per ply, and the
// transposition table's move put first (see hash/transposition.h).
#pragma once

#include "movegen/move.h"
#include "search/pv.h"

extern int killer_1[MAX_PLY + 1];  // latest quiet cutoff move of each ply; 0 = none
extern int killer_2[MAX_PLY + 1];  // the one before it

// Exchange sort of the captures (entries 0 .. end_captures - 1), highest key
// first; equal keys are never exchanged.
inline void Sort_By_Score(T_List* list) {
  const int n = list->end_captures;
  for (int i = 0; i + 1 < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (list->score[i] < list->score[j]) {
        int move = list->move[i], score = list->score[i];
        list->move[i] = list->move[j], list->score[i] = list->score[j];
        list->move[j] = move, list->score[j] = score;
      }
}

inline void Killer_Save(u8 ply, const T_List* list, u8 index) {
  int move = list->move[index];
  if (move == killer_1[ply]) return;
  killer_2[ply] = killer_1[ply];
  killer_1[ply] = move;
}

// Place of `move` among entries start .. end_list - 1, or -1. Compares eight
// entries at a time with no early exit inside a block, which the compiler
// turns into vector compares; the list holds each move at most once.
inline int Find_Move(const T_List* list, int move, int start) {
  const int end = list->end_list;
  int p = start;
  for (; p + 8 <= end; p += 8) {
    bool any = false;
    for (int k = 0; k < 8; ++k) any |= list->move[p + k] == move;
    if (any) break;
  }
  for (; p < end; ++p)
    if (list->move[p] == move) return p;
  return -1;
}

// Brings `move`, if found at place `start` or later, to place `start`; the
// entries in between move one place towards the end. Move word 0 is never
// generated (every move names its piece): an empty killer slot is skipped.
inline void Move_To_Place(T_List* list, int move, int start) {
  if (move == 0) return;
  const int p = Find_Move(list, move, start);
  if (p < 0) return;
  const int score = list->score[p];
  for (int q = p; q > start; --q) {
    list->move[q] = list->move[q - 1];
    list->score[q] = list->score[q - 1];
  }
  list->move[start] = move;
  list->score[start] = score;
}

inline void Killers_Forward(T_List* list, u8 start, u8 ply) {
  Move_To_Place(list, killer_1[ply], start);
  Move_To_Place(list, killer_2[ply], start + 1);
}
