// One iteration of the root: every legal root move searched to the
// iteration's depth with the principal search of the other colour.
#include <cstdio>

#include "board/board.h"
#include "hash/transposition.h"
#include "hash/zobrist.h"
#include "movegen/attacks.h"
#include "search/ordering.h"
#include "search/quiescence.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search.h"

T_RootOutcome root_outcome;

namespace {

template <class Us>
int Child_Search(T_SearchContext* ctx, T_Bitboard* b, int alpha, int beta, u8 depth, int type, u8 on_pv, u8 in_check) {
  return Us::colour ? Search_Black(ctx, b, alpha, beta, depth, 1, type, on_pv, in_check, 0)
                    : Search_White(ctx, b, alpha, beta, depth, 1, type, on_pv, in_check, 0);
}

// `further_line`: the search of a further line of several, on a list
// without the moves of the lines before it. Its `first_move` (the last
// iteration's move of this line, 0 for none) is searched first in place of
// the table's move, and it stores nothing in the root's table entry, which
// keeps the first line's move for the next iteration.
template <class Us, bool further_line>
int Root(T_SearchContext* ctx, T_List* list, T_Bitboard* b, u8 depth, int first_move) {
  using Them = typename Us::Them;
  // Step 1. Set up.
  int best = Us::colour ? -SCORE_INFINITE : SCORE_INFINITE;
  ctx->node_poll = 0;
  quiescence_poll = 0;
  ctx->stop_search = 0;
  for (int ply = 0; ply < MAX_PLY; ++ply) killer_1[ply] = killer_2[ply] = 0;
  const u64 key = b->hash_key;
  const u32 entry = Hash_Entry_Index(key), check = Hash_Check_Word(key);

  // Step 2. Order: the captures by their ordering keys (the quiet moves keep
  // their place in the list), then the table's move, the last iteration's
  // best while its entry holds it, to the front.
  Sort_By_Score(list);
  if constexpr (further_line) {
    Move_To_Place(list, first_move, 0);
  } else if (hash_table[entry].move_check == check) {
    u8 status;
    Hash_Move_First(list, entry, &status);
  }

  // Step 3. A copy for the self-check at the end.
  T_Bitboard copy;
  Copy_Bitboard(&copy, b);
  ctx->null_move_on = 1;
  u8 number = 1;
  root_outcome = {false, 0};
  bool raised = false;
  T_PV line;
  line.score = 0, line.length = 0;  // filled by PV_Save before any PV_Restore

  // Step 4. The moves.
  T_Undo undo;
  for (int i = 0; i < list->end_list; ++i) {
    const u8 place = (u8)i;
    const int move = list->move[i], type = Move_Type(move);
    Make_Move<Us>(b, &undo, list, place);
    if (King_Attacked<Us>(b)) {
      Unmake_Move<Us>(b, place, &undo, list);
      list->score[i] = Us::colour ? -MATE_SCORE : MATE_SCORE;  // scored as a mate against Us
      continue;
    }
    Count_Node(ctx);
    root_outcome.legal_move = true;
    search_hooks.report_currmove(list, number, place, depth);
    pv_line[0] = move;
    Hash_Key_Update<Us>(list, place, b, &undo);
    search_keys[1] = b->hash_key;
    const u8 gives_check = King_Attacked<Them>(b) ? 1 : 0;
    const u8 new_depth = gives_check ? depth + 1 : depth;

    // The first move gets the full window above (below) best; later ones a
    // zero window first, and the full one when they beat best.
    const int full_alpha = Us::colour ? best : -SCORE_INFINITE, full_beta = Us::colour ? SCORE_INFINITE : best;
    int v;
    if (i == 0) {
      v = Child_Search<Us>(ctx, b, full_alpha, full_beta, new_depth, type, 1, gives_check);
    } else {
      v = Us::colour ? Child_Search<Us>(ctx, b, best, best + 1, new_depth, type, 0, gives_check)
                     : Child_Search<Us>(ctx, b, best - 1, best, new_depth, type, 0, gives_check);
      if (Better<Us>(v, best)) v = Child_Search<Us>(ctx, b, full_alpha, full_beta, new_depth, type, 1, gives_check);
    }
    Unmake_Move<Us>(b, place, &undo, list);
    b->hash_key = key;

    // A move whose search the stop flag cut short has no value: it neither
    // becomes the best move nor scores, and the moves after it are not
    // searched at all.
    if (ctx->stop_search) break;
    list->score[i] = v;
    ++root_outcome.completed_moves;

    if (Better<Us>(v, best)) {
      ctx->best_from = Move_From(move);
      ctx->best_to = Move_To(move);
      best = v;
      raised = true;
      PV_Save(&line);
      if (v != pv_best.score) std::printf(Us::colour ? "ERROR white value\n" : "ERROR black value\n");
      if constexpr (!further_line) {
        Hash_Store_Move(entry, check, depth, list, place);
        Hash_Store_Score(entry, check, depth, v, HASH_EXACT);
      }
    }
    ++number;
  }

  // Step 5. The position must be exactly as it was.
  Compare_Bitboard(&copy, b);

  // Step 6. No legal move: mate or stalemate, with an empty line.
  if (!root_outcome.legal_move) {
    const int v = King_Attacked<Us>(b) ? -Mate_Score_For<Us>(0) : 0;
    pv_best.score = v;
    pv_best.length = 0;
    return v;
  }
  // Step 7. The line of the best move (none when the stop came during the
  // first legal move; the driver then keeps the last iteration's result).
  if (raised) PV_Restore(&line);
  return best;
}

}  // namespace

int Root_White(T_SearchContext* context, T_List* list, T_Bitboard* position, u8 depth) {
  return Root<T_WhiteTraits, false>(context, list, position, depth, 0);
}

int Root_Black(T_SearchContext* context, T_List* list, T_Bitboard* position, u8 depth) {
  return Root<T_BlackTraits, false>(context, list, position, depth, 0);
}

int Root_Line_White(T_SearchContext* context, T_List* list, T_Bitboard* position, u8 depth, int first_move) {
  return Root<T_WhiteTraits, true>(context, list, position, depth, first_move);
}

int Root_Line_Black(T_SearchContext* context, T_List* list, T_Bitboard* position, u8 depth, int first_move) {
  return Root<T_BlackTraits, true>(context, list, position, depth, first_move);
}
