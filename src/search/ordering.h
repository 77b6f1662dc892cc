// Move ordering: captures sorted by key, two killer moves per ply, and the
// transposition table's move put first (see hash/transposition.h).
#pragma once

#include "board/colour_traits.h"
#include "movegen/movegen.h"
#include "search/pv.h"

extern int killer_1[MAX_PLY + 1];  // latest quiet cutoff move of each ply; 0 = none
extern int killer_2[MAX_PLY + 1];  // the one before it

// Exchange sort of the captures (entries 0 .. end_captures - 1), highest key
// first; equal keys are never exchanged. Entry i is held in registers while
// it is compared with each later entry, and every exchange is done by
// selection, not by a branch: whether two keys are in order is a coin toss.
inline void Sort_By_Score(T_List* list) {
  const int n = list->end_captures;
  for (int i = 0; i + 1 < n; ++i) {
    int move = list->move[i], score = list->score[i];
    for (int j = i + 1; j < n; ++j) {
      const int other_move = list->move[j], other_score = list->score[j];
      const int exchange = -(int)(score < other_score);  // all bits set when out of order
      const int move_change = (move ^ other_move) & exchange, score_change = (score ^ other_score) & exchange;
      list->move[j] = other_move ^ move_change, list->score[j] = other_score ^ score_change;
      move ^= move_change, score ^= score_change;
    }
    list->move[i] = move, list->score[i] = score;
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

// Where the killers go in a sorted list: after the best capture when its
// key is not negative, else first.
inline u8 Killer_Start(const T_List* list) { return (list->end_captures > 0 && list->score[0] >= 0) ? 1 : 0; }

inline void Killers_Forward(T_List* list, u8 start, u8 ply) {
  Move_To_Place(list, killer_1[ply], start);
  Move_To_Place(list, killer_2[ply], start + 1);
}

// Staged ordering. A node that cuts off on a capture or a killer never needs
// its quiet moves, so they are generated only when the search reaches them,
// and the list is built so that every place the search reads holds the very
// move the full list (captures, quiet moves, Killers_Forward) holds there.
struct T_QuietStage {
  bool added;             // the quiet moves are in the list
  u8 placed_count;        // quiet killers already placed among the captures
  int placed[2];
  int deferred;           // a quiet killer whose place lies beyond the first quiet move, or 0
  u8 deferred_place;
};

// A killer whose piece or victim is gone (en passant has no victim on its
// target) is not in the list: dropping it saves a scan and changes nothing.
template <class Us>
inline int Killer_If_Possible(const T_Bitboard* b, int move) {
  using Them = typename Us::Them;
  if (Us::Names(b)[Move_From(move)] != Move_Piece(move)) return 0;
  if (Move_Type(move) != MOVE_EN_PASSANT && Them::Names(b)[Move_To(move)] != Move_Captured(move)) return 0;
  return move;
}

inline bool Is_Quiet_Type(int move) {
  const int type = Move_Type(move);
  return type == MOVE_QUIET || type == MOVE_CASTLE_LONG || type == MOVE_CASTLE_SHORT;
}

// Puts a quiet move at `place`, the entries from there on one place later,
// with the key the quiet generator gives it.
inline void Insert_At(T_List* list, int move, int place) {
  for (int q = list->end_list; q > place; --q) {
    list->move[q] = list->move[q - 1];
    list->score[q] = list->score[q - 1];
  }
  list->move[place] = move;
  list->score[place] = Move_Type(move) == MOVE_QUIET ? 0 : Move_Type(move);
  ++list->end_list;
}

// Move_To_Place for a list of captures only. A quiet killer would stand
// after every capture, at or beyond the list's end: it is inserted at
// `place` when that is within the captures' reach, else kept for later.
template <class Us>
inline void Place_Killer(const T_Bitboard* b, T_List* list, int move, int place, T_QuietStage* stage) {
  if (!Is_Quiet_Type(move)) {
    Move_To_Place(list, Killer_If_Possible<Us>(b, move), place);
  } else if (Quiet_Move_Generated<Us>(b, move)) {
    if (place <= list->end_list) {
      Insert_At(list, move, place);
      stage->placed[stage->placed_count++] = move;
    } else {
      stage->deferred = move;
      stage->deferred_place = (u8)place;
    }
  }
}

// The captures' part of Killers_Forward, on a list of sorted captures.
template <class Us>
inline void Stage_Killers(const T_Bitboard* b, T_List* list, u8 ply, T_QuietStage* stage) {
  *stage = {};
  const int start = Killer_Start(list);
  Place_Killer<Us>(b, list, killer_1[ply], start, stage);
  Place_Killer<Us>(b, list, killer_2[ply], start + 1, stage);
}

// The rest of the list: the quiet moves in generation order, less the
// killers already placed, then the killer kept for later moved forward.
template <class Us>
inline void Add_Quiet_Stage(const T_Bitboard* b, T_List* list, T_QuietStage* stage) {
  T_List quiet;
  quiet.end_captures = quiet.end_list = 0;
  Generate_Quiet<Us>(b, &quiet);
  u8 end = list->end_list;
  for (int q = 0; q < quiet.end_list; ++q) {
    const int move = quiet.move[q];
    if (stage->placed_count > 0 && move == stage->placed[0]) continue;
    if (stage->placed_count > 1 && move == stage->placed[1]) continue;
    list->move[end] = move;
    list->score[end] = quiet.score[q];
    ++end;
  }
  list->end_list = end;
  if (stage->deferred) Move_To_Place(list, stage->deferred, stage->deferred_place);
  stage->added = true;
}
