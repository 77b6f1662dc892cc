// Quiescence search: captures and promotions only, until the position is
// quiet. White-relative minimax: the white function maximises, the black one
// minimises. No table, no repetition test, no node count, no legality test
// (a move that leaves its king en prise is refuted by the king's capture).
#pragma once

#include "board/colour_traits.h"
#include "eval/evaluate.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "search/ordering.h"
#include "search/pv.h"
#include "search/score.h"
#include "search/search_context.h"

inline constexpr u32 QUIESCENCE_POLL_INTERVAL = 1000000;

namespace quiescence_detail {

// Captures of victims worth less than the margin are not generated when the
// static score is that far below the bound (delta pruning at generation):
// more than PAWN_MARGIN behind, no pawn can make it up; more than
// MINOR_MARGIN, no knight or bishop; more than ROOK_MARGIN, no rook.
inline constexpr int PAWN_MARGIN = 160;
inline constexpr int MINOR_MARGIN = 500;
inline constexpr int ROOK_MARGIN = 700;

template <class Us>
inline void Thin_Targets(T_Bitboard* b, int s, int alpha, int beta) {
  using Them = typename Us::Them;
  const u64* them = Them::Pieces(b);
  u64& targets = Them::All(b);
  const int behind = Us::colour ? alpha - s : s - beta;  // how far the static score lags the bound
  if (behind > PAWN_MARGIN) {
    targets &= ~them[PAWN];
    if (behind > MINOR_MARGIN) {
      targets &= ~(them[KNIGHT] | them[BISHOP]);
      if (behind > ROOK_MARGIN) targets &= ~them[ROOK];
    }
  }
}

}  // namespace quiescence_detail

template <class Us>
int Quiescence(T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv);

namespace quiescence_detail {

template <class Us>
[[gnu::noinline]] int Quiescence_Captures(T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv, int s, bool raised);

}  // namespace quiescence_detail

template <class Us>
int Quiescence(T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv) {
  using namespace quiescence_detail;

  // Step 0. A capture tree can be vast on a board no game reaches (a side
  // without a king: nothing ever ends a line early), so the quiescence
  // search polls too, and returns at once after "stop", "quit" or the time
  // limit. Searches cut short are discarded above, whatever this returns.
  // Every poll restarts this count, so in ordinary searches the polling
  // step's own count always comes first and keeps the usual cadence.
  if (++quiescence_poll > QUIESCENCE_POLL_INTERVAL) Poll_Now(&search_context);
  if (search_context.stop_search) return 0;

  // Step 1. Static score: positional terms plus the incremental material.
  const int s = Evaluate_Kept(b) + b->eval;
  bool raised = false;

  // Step 2. Stand pat.
  if (Better<Us>(s, Us::colour ? alpha : beta)) {
    if (Us::colour ? s >= beta : s <= alpha) return s;
    (Us::colour ? alpha : beta) = s;
    raised = true;
  }
  // The per-ply arrays end here: the deepest node is a leaf.
  if (ply >= MAX_PLY) {
    if (raised && on_pv) PV_From_Line(ply, s);
    return s;
  }
  return Quiescence_Captures<Us>(b, alpha, beta, ply, on_pv, s, raised);
}

// Steps 3 to 6, apart: most nodes end at the stand pat, which then needs
// neither the move list nor the saved line on its frame.
template <class Us>
int quiescence_detail::Quiescence_Captures(T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv, int s, bool raised) {
  using Them = typename Us::Them;
  int best = s;

  // Step 3. Thin the opponent's occupancy so hopeless captures are never
  // generated; Step 4. generate, order, restore.
  T_List list;
  const u64 saved_targets = Them::All(b);
  Thin_Targets<Us>(b, s, alpha, beta);
  Generate_Captures<Us>(b, &list);
  Sort_By_Score(&list);
  Them::All(b) = saved_targets;

  // Step 5. Search the captures.
  T_Undo undo;
  T_PV line;
  line.score = 0, line.length = 0;  // filled by PV_Save before any PV_Restore
  for (int i = 0; i < list.end_captures; ++i) {
    Make_Move<Us>(b, &undo, &list, (u8)i);
    if (on_pv) pv_line[ply] = list.move[i];
    if (Move_Captured(list.move[i]) == KING) {  // the previous move left its king en prise
      const int score = Mate_Score_For<Us>(ply);
      Unmake_Move<Us>(b, (u8)i, &undo, &list);
      if (on_pv) PV_From_Line(ply, score);
      return score;
    }
    const int score = Quiescence<Them>(b, alpha, beta, ply + 1, on_pv);
    Unmake_Move<Us>(b, (u8)i, &undo, &list);
    if (!Better<Us>(score, best)) continue;
    best = score;
    if (!Better<Us>(score, Us::colour ? alpha : beta)) continue;
    if (Us::colour ? score >= beta : score <= alpha) return score;
    (Us::colour ? alpha : beta) = score;
    if (on_pv) PV_Save(&line);
    raised = true;
  }

  // Step 6. Hand the line of whatever raised the bound to the parent.
  if (!raised) return best;
  if (best == s) {
    if (on_pv) PV_From_Line(ply, s);
  } else if (on_pv) {
    PV_Restore(&line);
  }
  return best;
}

int Quiescence_White(T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv);
int Quiescence_Black(T_Bitboard* b, int alpha, int beta, u8 ply, u8 on_pv);
