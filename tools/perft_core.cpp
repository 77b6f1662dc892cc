/*
 * Counts the leaves of the legal-move tree below a position, and can verify the board's
 * incrementally kept values along the way. The entry points read the side to move from the board;
 * below them the templates alternate between the two colour traits, one ply each. All walks change
 * a single board in place and undo each move, with the same list index and undo record, before
 * trying the next. Perft_Divide makes the root moves itself and hands each resulting position to
 * Perft.
 */
#include "perft_core.h"

#include <cstring>

#include "board/fen_writer.h"
#include "control/move_text.h"
#include "eval/evaluate.h"
#include "hash/zobrist.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "move_count.h"
#include "position/make_move.h"

namespace {

// The last ply made: the legality filter judges most moves without making
// them; king moves, en passant and moves of pinned pieces are made and
// tested.
template <class Us>
u64 Count_Legal(T_Bitboard* b, const T_List& list) {
  // Built once, before any move is made; it stays valid for the whole loop because each tested
  // move is unmade before the next one is judged.
  const T_LegalityFilter filter = Legality_Filter<Us>(b);
  T_Undo undo;
  u64 total = 0;
  for (int i = 0; i < list.end_list; ++i) {
    const T_Legality legality = Legality(list.move[i], filter);
    if (legality != MOVE_TO_TEST) {
      total += legality == MOVE_LEGAL;
      continue;
    }
    Make_Move<Us>(b, &undo, &list, (u8)i);
    if (!King_In_Check<Us>(b)) ++total;
    Unmake_Move<Us>(b, (u8)i, &undo, &list);
  }
  return total;
}

// The last ply is counted from the position's legal-move sets where the
// counting covers the position, else made. The other plies make what the
// filter does not rule out and test the king only where it asks, as the
// search does.
template <class Us, T_LastPly last_ply>
u64 Perft_Colour(T_Bitboard* b, int depth) {
  using Them = typename Us::Them;
  u64 counted;
  // Count_Moves returns false without setting counted when it does not cover the position; control
  // then falls through to the generated list and Count_Legal.
  if constexpr (last_ply == LAST_PLY_COUNTED)
    if (depth <= 1 && Count_Moves<Us>(b, &counted)) return counted;
  T_List list;
  T_Undo undo;
  Generate_Captures<Us>(b, &list);
  Generate_Quiet<Us>(b, &list);
  if (depth <= 1) return Count_Legal<Us>(b, list);
  const T_LegalityFilter filter = Legality_Filter<Us>(b);
  u64 total = 0;
  for (int i = 0; i < list.end_list; ++i) {
    const T_Legality legality = Legality(list.move[i], filter);
    if (legality == MOVE_ILLEGAL) continue;
    Make_Move<Us>(b, &undo, &list, (u8)i);
    // A move already judged legal skips the king test. The king tested is the mover's, since Us
    // stays the same after the make.
    if (legality == MOVE_LEGAL || !King_In_Check<Us>(b)) total += Perft_Colour<Them, last_ply>(b, depth - 1);
    Unmake_Move<Us>(b, (u8)i, &undo, &list);
  }
  return total;
}

// Both boards are taken by value, so clearing the keys does not touch the caller's.
bool Same_Except_Key(T_Bitboard a, T_Bitboard b) {
  a.hash_key = b.hash_key = 0;
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same_Kept_Terms(const T_Bitboard* b) {
  T_Bitboard scratch = *b;
  Material_From_Scratch(&scratch);
  return scratch.white_phase_material == b->white_phase_material &&
         scratch.black_phase_material == b->black_phase_material && scratch.minor_squares == b->minor_squares;
}

// Makes every generated move, with neither the legality filter nor the counted last ply. A failure
// from a deeper ply returns before this ply's unmake, so after false the board may still hold the
// moves leading there.
template <class Us>
bool Check_Colour(T_Bitboard* b, int depth, u64* nodes, std::string* failure) {
  using Them = typename Us::Them;
  T_List list;
  T_Undo undo;
  Generate_Captures<Us>(b, &list);
  Generate_Quiet<Us>(b, &list);
  for (int i = 0; i < list.end_list; ++i) {
    const T_Bitboard before = *b;
    Make_Move<Us>(b, &undo, &list, (u8)i);
    bool ok = true;
    const char* what = "";
    if (!King_Attacked<Us>(b)) {
      Hash_Key_Update<Us>(&list, (u8)i, b, &undo);
      T_Bitboard scratch = *b;
      Hash_Key_From_Scratch(&scratch);
      if (scratch.hash_key != b->hash_key) ok = false, what = "incremental key differs from the key from scratch";
      else if (Eval_Material(b) != b->eval) ok = false, what = "eval differs from the material from scratch";
      else if (!Same_Kept_Terms(b)) ok = false, what = "phase material or minor squares differ from their values from scratch";
      else if (depth <= 1) ++*nodes;
      else if (!Check_Colour<Them>(b, depth - 1, nodes, failure)) return false;
    }
    Unmake_Move<Us>(b, (u8)i, &undo, &list);
    // Put back by hand, because unmake leaves the key alone and the next move's incremental update
    // starts from it.
    b->hash_key = before.hash_key;
    // Also reached by moves that leave the own king attacked: they are not counted, but their
    // unmake is still compared.
    if (ok && !Same_Except_Key(before, *b)) ok = false, what = "unmake did not restore the position";
    if (!ok) {
      *failure = std::string(what) + " after " + Move_Text(list.move[i], true) + " in " + Write_Fen(&before);
      return false;
    }
  }
  return true;
}

}  // namespace

u64 Perft(T_Bitboard* board, int depth, T_LastPly last_ply) {
  // The position itself is the one leaf. Perft_Divide relies on this: at depth 1 from the start
  // position, its 20 root moves get 1 each.
  if (depth <= 0) return 1;
  if (last_ply == LAST_PLY_MADE)
    return board->colour_move ? Perft_Colour<T_WhiteTraits, LAST_PLY_MADE>(board, depth)
                              : Perft_Colour<T_BlackTraits, LAST_PLY_MADE>(board, depth);
  return board->colour_move ? Perft_Colour<T_WhiteTraits, LAST_PLY_COUNTED>(board, depth)
                            : Perft_Colour<T_BlackTraits, LAST_PLY_COUNTED>(board, depth);
}

std::vector<T_PerftDivide> Perft_Divide(T_Bitboard* b, int depth) {
  std::vector<T_PerftDivide> result;
  T_List list;
  T_Undo undo;
  Generate_All(b, &list);
  for (int i = 0; i < list.end_list; ++i) {
    if (b->colour_move) {
      Make_Move_White(b, &undo, &list, (u8)i);
      if (!White_King_Attacked(b)) result.push_back({Move_Text(list.move[i], true), Perft(b, depth - 1)});
      Unmake_Move_White(b, (u8)i, &undo, &list);
    } else {
      Make_Move_Black(b, &undo, &list, (u8)i);
      if (!Black_King_Attacked(b)) result.push_back({Move_Text(list.move[i], true), Perft(b, depth - 1)});
      Unmake_Move_Black(b, (u8)i, &undo, &list);
    }
  }
  return result;
}

bool Perft_Check(T_Bitboard* board, int depth, u64* nodes, std::string* failure) {
  *nodes = 0;
  // No move is made at depth 0, so nothing is verified.
  if (depth <= 0) return *nodes = 1, true;
  return board->colour_move ? Check_Colour<T_WhiteTraits>(board, depth, nodes, failure)
                            : Check_Colour<T_BlackTraits>(board, depth, nodes, failure);
}
