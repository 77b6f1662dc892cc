// The principal variation: one current line written by the nodes on the
// principal variation, and one best line copied from it at terminal points.
// Each principal-variation node keeps a saved copy of the best line on its
// own frame and puts it back when it finishes.
#pragma once

#include "board/board.h"

inline constexpr int MAX_PLY = 100;  // deepest ply a node may have; arrays hold MAX_PLY + 1

struct T_PV {
  int move[MAX_PLY + 1];
  int score;  // white-relative score at the end of the line
  u8 length;
};

extern int pv_line[MAX_PLY + 1];
extern T_PV pv_best;

inline void PV_Copy(T_PV* to, const T_PV* from) {
  for (int k = 0; k < from->length; ++k) to->move[k] = from->move[k];
  to->score = from->score;
  to->length = from->length;
}

inline void PV_Save(T_PV* record) { PV_Copy(record, &pv_best); }
inline void PV_Restore(const T_PV* record) { PV_Copy(&pv_best, record); }

// The best line becomes the current line up to (not including) `ply`.
inline void PV_From_Line(u8 ply, int score) {
  for (int k = 0; k < ply; ++k) pv_best.move[k] = pv_line[k];
  pv_best.score = score;
  pv_best.length = ply;
}
