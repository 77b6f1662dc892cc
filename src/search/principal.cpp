// Principal variation search with null move, late move reductions, check and
// capture extensions, killers, hash move and repetition test.
#include "search/poll_step.h"
#include "hash/transposition.h"
#include "hash/zobrist.h"
#include "movegen/attacks.h"
#include "search/ordering.h"
#include "search/repetition.h"
#include "search/score.h"
#include "search/search.h"

namespace {

// Null move: tried only when the search has more than NULL_MOVE_MIN_DEPTH
// plies to go in all and at least NULL_MOVE_MIN_DRAFT left here; the pass is
// searched NULL_MOVE_REDUCTION plies shallower. A cutoff found with less than
// NULL_MOVE_VERIFY_DRAFT left is taken as it is; with more, it is verified by
// the side's own search NULL_MOVE_VERIFY_REDUCTION plies shallower.
constexpr int NULL_MOVE_MIN_DEPTH = 4;
constexpr int NULL_MOVE_MIN_DRAFT = 2;
constexpr int NULL_MOVE_REDUCTION = 4;
constexpr int NULL_MOVE_VERIFY_DRAFT = 6;
constexpr int NULL_MOVE_VERIFY_REDUCTION = 5;
// Late move reduction: the moves after the captures and the first
// LMR_FULL_DEPTH_QUIETS quiet ones (the hash move and the killers) are
// searched one ply shallower first, where at least LMR_MIN_DRAFT plies are
// left and neither side is in check.
constexpr int LMR_FULL_DEPTH_QUIETS = 2;
constexpr int LMR_MIN_DRAFT = 3;

// Does `v` reach the far bound, i.e. cause a cutoff for colour Us?
template <class Us>
constexpr bool Cuts(int v, int alpha, int beta) {
  return Us::colour ? v >= beta : v <= alpha;
}

template <class Us>
int Search_Node(T_SearchContext* ctx, T_Bitboard* b, int alpha, int beta, u8 depth, u8 ply, int prev_type, bool on_pv,
                bool in_check, bool after_null);

// The child's steps 1 and 2 are taken here: most children are horizon
// nodes, which need nothing else of Search_Node.
template <class Us>
inline int Child(T_SearchContext* ctx, T_Bitboard* b, int alpha, int beta, u8 depth, u8 ply, int prev_type, bool on_pv,
                 bool in_check, bool after_null) {
  using Them = typename Us::Them;
  if (ply >= depth || ply >= MAX_PLY) {
    if (ctx->stop_search) return 0;
    return Poll_Then_Quiescence<Them>(ctx, b, alpha, beta, ply, on_pv);
  }
  return Search_Node<Them>(ctx, b, alpha, beta, depth, ply, prev_type, on_pv, in_check, after_null);
}

// Passes the move: side and en passant change, pieces stay. The pass's key
// goes into the line's history so the nodes below compare with this line,
// not with whatever another line left in that slot.
template <class Us>
inline int Null_Move_Search(T_SearchContext* ctx, T_Bitboard* b, int alpha, int beta, u8 depth, u8 ply,
                            int prev_type, u64 key) {
  using Them = typename Us::Them;
  const u8 ep_yes = b->taking_passage_yes, ep_x = b->taking_passage_x, ep_y = b->taking_passage_y;
  const u64 nodes = ctx->nodes, node_limit = ctx->node_limit;
  ctx->node_limit = ~(u64)0;  // its nodes are not counted, so they cannot spend the budget
  if (ep_yes) b->hash_key ^= En_Passant_Term(ep_x, ep_y);
  b->hash_key ^= key_side;
  b->colour_move = Them::colour;
  b->taking_passage_yes = b->taking_passage_x = b->taking_passage_y = 0;
  search_keys[ply + 1] = b->hash_key;
  const u8 reduced = (u8)(depth - NULL_MOVE_REDUCTION);
  const int v = Us::colour ? Search_Node<Them>(ctx, b, alpha, alpha + 1, reduced, ply + 1, prev_type, false, false, true)
                           : Search_Node<Them>(ctx, b, beta - 1, beta, reduced, ply + 1, prev_type, false, false, true);
  ctx->null_move_nodes += ctx->nodes - nodes;
  ctx->nodes = nodes;  // the null-move tree is not counted
  ctx->node_limit = node_limit;
  b->colour_move = Us::colour;
  b->taking_passage_yes = ep_yes, b->taking_passage_x = ep_x, b->taking_passage_y = ep_y;
  b->hash_key = key;
  return v;
}

template <class Us>
int Search_Node(T_SearchContext* ctx, T_Bitboard* b, int alpha, int beta, u8 depth, u8 ply, int prev_type, bool on_pv,
                bool in_check, bool after_null) {
  using Them = typename Us::Them;

  // Step 1. Stop: a node entered after the stop flag returns at once.
  if (ctx->stop_search) return 0;

  // Step 2. Horizon: hand over to the quiescence search through the polling
  // step. The per-ply arrays end at MAX_PLY, which is a horizon too.
  if (ply >= depth || ply >= MAX_PLY) return Poll_Then_Quiescence<Us>(ctx, b, alpha, beta, ply, on_pv);

  // Step 3. Remember the key; every unmake below is followed by putting it back.
  const u64 key = b->hash_key;
  const u32 entry = Hash_Entry_Index(key), check = Hash_Check_Word(key);

  // Step 4. Repetition: a position seen before in the line or game is a draw.
  if (Is_Repetition(ply)) {
    if (on_pv) PV_From_Line(ply, 0);
    return 0;
  }

  // Step 5. Transposition table, off the principal variation only.
  if (!on_pv) {
    const int v = Us::colour ? Hash_Probe_White(key, ply, depth, alpha, beta) : Hash_Probe_Black(key, ply, depth, alpha, beta);
    if (v != HASH_MISS) return v;
  }

  // Step 6. Null move with verification.
  if (ctx->null_move_on && !after_null && depth > NULL_MOVE_MIN_DEPTH && depth - ply >= NULL_MOVE_MIN_DRAFT &&
      !on_pv && prev_type != MOVE_CAPTURE && !in_check) {
    const int v = Null_Move_Search<Us>(ctx, b, alpha, beta, depth, ply, prev_type, key);
    if (ctx->stop_search) return 0;  // cut short: not a result
    if (Cuts<Us>(v, alpha, beta)) {
      if (depth - ply < NULL_MOVE_VERIFY_DRAFT) return v;
      const u8 verify_depth = (u8)(depth - NULL_MOVE_VERIFY_REDUCTION);
      const int w = Us::colour ? Search_Node<Us>(ctx, b, beta - 1, beta, verify_depth, ply, prev_type, false, false, true)
                               : Search_Node<Us>(ctx, b, alpha, alpha + 1, verify_depth, ply, prev_type, false, false, true);
      if (ctx->stop_search) return 0;
      if (Cuts<Us>(w, alpha, beta)) return Us::colour ? beta : alpha;
    }
  }

  // Step 7. Generate and order: captures by key, killers after the best
  // capture, the table's move first. Without a table move the quiet moves
  // wait until the loop reaches them (most nodes cut off before).
  T_List list;
  T_QuietStage quiet_stage;
  Generate_Captures<Us>(b, &list);
  Sort_By_Score(&list);
  if (hash_table[entry].move_check == check) {
    Generate_Quiet<Us>(b, &list);
    Killers_Forward(&list, Killer_Start(&list), ply);
    u8 status;
    Hash_Move_First(&list, entry, &status);
    quiet_stage = {};
    quiet_stage.added = true;
  } else {
    Stage_Killers<Us>(b, &list, ply, &quiet_stage);
  }

  // Step 8. Nothing found yet.
  int best = Us::colour ? -SCORE_INFINITE : SCORE_INFINITE;
  bool raised = false, legal_move = false;
  int raising_place = 0, best_place = 0;

  // Step 9. Captures, hash move and killers are never reduced.
  const int reduction_threshold = list.end_captures + LMR_FULL_DEPTH_QUIETS;

  // Step 10. Make each move in turn; one that leaves the king attacked is
  // skipped. The legality filter judges most moves unmade; the others are
  // made and tested, and taken back when illegal. The child's key goes into
  // the line's history. At the end of what is listed, the waiting quiet
  // moves are added once.
  T_LegalityFilter filter{~0ULL, ~0ULL};  // test every move until the filter is found
  const int filter_place = in_check ? 0 : 1;  // out of check most nodes make one move only
  T_Undo undo;
  T_PV line;
  line.score = 0, line.length = 0;  // filled by PV_Save before any PV_Restore
  for (int i = 0;; ++i) {
    if (i == list.end_list) {
      if (quiet_stage.added) break;
      Add_Quiet_Stage<Us>(b, &list, &quiet_stage);
      if (i == list.end_list) break;
    }
    const u8 place = (u8)i;
    const int move = list.move[i], type = Move_Type(move);
    if (i == filter_place) filter = Legality_Filter<Us>(b);
    const T_Legality legality = Legality(move, filter);
    if (legality == MOVE_ILLEGAL) continue;
    Make_Move<Us>(b, &undo, &list, place);
    if (legality == MOVE_TO_TEST && King_In_Check<Us>(b)) {
      Unmake_Move<Us>(b, place, &undo, &list);
      continue;
    }
    Count_Node(ctx);
    legal_move = true;
    if (on_pv) pv_line[ply] = move;
    Hash_Key_Update<Us>(&list, place, b, &undo);
    Hash_Prefetch(b->hash_key);  // the child probes its entry first thing
    search_keys[ply + 1] = b->hash_key;

    // Step 11. Extensions: a check; on the principal variation also the
    // capture of an equal or bigger piece. The two do not add up.
    const bool gives_check = King_In_Check<Them>(b);
    u8 new_depth = gives_check ? depth + 1 : depth;
    int v;
    if (on_pv) {
      if (type == MOVE_CAPTURE && Move_Piece(move) <= Move_Captured(move)) new_depth = depth + 1;

      // Step 12. On the principal variation: the first move with the full
      // window, the others with a zero window first and the full one again
      // when they beat the bound.
      if (i == 0) {
        v = Child<Us>(ctx, b, alpha, beta, new_depth, ply + 1, type, true, gives_check, after_null);
      } else {
        v = Us::colour ? Child<Us>(ctx, b, alpha, alpha + 1, new_depth, ply + 1, type, false, gives_check, after_null)
                       : Child<Us>(ctx, b, beta - 1, beta, new_depth, ply + 1, type, false, gives_check, after_null);
        if (Better<Us>(v, Us::colour ? alpha : beta))
          v = Child<Us>(ctx, b, alpha, beta, new_depth, ply + 1, type, true, gives_check, after_null);
      }
    } else {
      // Step 13. Off it, a zero window throughout. Late move reduction: one
      // ply less first, the full depth if that beats the bound.
      if (i > reduction_threshold && !gives_check && !in_check && depth - ply >= LMR_MIN_DRAFT)
        v = Us::colour ? Child<Us>(ctx, b, alpha, alpha + 1, depth - 1, ply + 1, type, false, false, after_null)
                       : Child<Us>(ctx, b, beta - 1, beta, depth - 1, ply + 1, type, false, false, after_null);
      else
        v = Us::colour ? alpha + 1 : beta - 1;
      if (Better<Us>(v, Us::colour ? alpha : beta))
        v = Us::colour ? Child<Us>(ctx, b, alpha, alpha + 1, new_depth, ply + 1, type, false, gives_check, after_null)
                       : Child<Us>(ctx, b, beta - 1, beta, new_depth, ply + 1, type, false, gives_check, after_null);
    }

    // Step 14. Take the move back. A search cut short by the stop flag has
    // no value: nothing of it is stored, remembered or passed up as a score.
    Unmake_Move<Us>(b, place, &undo, &list);
    b->hash_key = key;
    if (ctx->stop_search) return 0;

    // Step 15. A new best move: a cutoff ends the node, anything else that
    // beats the bound raises it and keeps its line.
    if (!Better<Us>(v, best)) continue;
    if (Better<Us>(v, Us::colour ? alpha : beta)) {
      if (Cuts<Us>(v, alpha, beta)) {
        if (type != MOVE_CAPTURE) Killer_Save(ply, &list, place);
        Hash_Store(key, &list, place, v, HASH_CUTOFF, depth, ply);
        return v;
      }
      (Us::colour ? alpha : beta) = v;
      raised = true;
      raising_place = i;
      if (on_pv) PV_Save(&line);
    }
    best = v;
    best_place = i;
  }

  // Step 16. No legal move: mate or stalemate.
  const u8 draft = (u8)(depth - ply);
  if (!legal_move) {
    const int v = King_Attacked<Us>(b) ? -Mate_Score_For<Us>(ply) : 0;
    if (on_pv) PV_From_Line(ply, v);
    return v;
  }

  // Step 17. Store what was found: the move that raised the bound with the
  // raised bound, or else the best move with a fail-low score.
  if (raised) {
    if (on_pv) PV_Restore(&line);
    Hash_Store_Move(entry, check, draft, &list, (u8)raising_place);
    Hash_Store_Score(entry, check, draft, Us::colour ? alpha : beta, HASH_EXACT);
    return best;
  }
  Hash_Store_Move(entry, check, draft, &list, (u8)best_place);
  Hash_Store_Score(entry, check, draft, best, HASH_FAIL_LOW);
  return best;
}

}  // namespace

int Search_White(T_SearchContext* context, T_Bitboard* position, int alpha, int beta, u8 depth, u8 ply, int prev_type,
                 u8 on_pv, u8 in_check, u8 after_null) {
  return Search_Node<T_WhiteTraits>(context, position, alpha, beta, depth, ply, prev_type, on_pv, in_check, after_null);
}

int Search_Black(T_SearchContext* context, T_Bitboard* position, int alpha, int beta, u8 depth, u8 ply, int prev_type,
                 u8 on_pv, u8 in_check, u8 after_null) {
  return Search_Node<T_BlackTraits>(context, position, alpha, beta, depth, ply, prev_type, on_pv, in_check, after_null);
}
