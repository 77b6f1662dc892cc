// Consistency checks shared by the fuzz targets. Every violated invariant
// aborts, so libFuzzer (or the corpus replay) reports the input that broke
// the record.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "hash/zobrist.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "position/make_move.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Keys and evaluation tables as after "uci" and "isready"; once per process.
inline void Init_Engine_Tables() {
  static bool done = false;
  if (done) return;
  done = true;
  Zobrist_Init();
  Eval_Init();
}

// Points a standard descriptor at the null device: the engine writes its
// replies and reads pending input through descriptors 1 and 0, and neither
// may reach the fuzzer's terminal or its real input.
inline void Redirect_To_Null(int descriptor, int flags) {
#ifdef _WIN32
  int null_fd = open("NUL", flags);
#else
  int null_fd = open("/dev/null", flags);
#endif
  if (null_fd < 0) Fail("cannot open the null device");
  if (dup2(null_fd, descriptor) < 0) Fail("cannot redirect a standard descriptor");
  close(null_fd);
}

template <class C>
inline void Check_Colour(const T_Bitboard* b, const char* colour, bool kings_as_in_chess) {
  u64 all = 0;
  for (int code = PAWN; code <= KING; ++code) {
    const u64 set = C::Pieces(b)[code];
    Expect(!(all & set), colour);  // per-piece sets pairwise disjoint
    all |= set;
  }
  Expect(C::Pieces(b)[NO_PIECE] == 0, "piece set 0 is not empty");
  Expect(all == C::All(b), "colour occupancy is not the union of its piece sets");
  for (int s = 0; s < 64; ++s) {
    const u8 code = C::Names(b)[s];
    Expect(code <= KING, "piece code out of range");
    if (code == NO_PIECE) Expect(!(all & square_bit[s]), "square set in a piece set but named empty");
    else Expect((C::Pieces(b)[code] & square_bit[s]) != 0, "square named but missing from its piece set");
  }
  // A right stands for king and rook on their home squares; castling moves
  // whatever stands there. A king taken by a pseudo-legal capture leaves its
  // rights behind, harmlessly: the generator castles only with a king. A FEN
  // may give a side two kings; taking the one at home then leaves the rights
  // with the other.
  if ((C::Castle_Long(b) || C::Castle_Short(b)) && C::Pieces(b)[KING] && kings_as_in_chess)
    Expect(C::Names(b)[C::king_home] == KING, "right without its king");
  if (C::Castle_Long(b)) Expect(C::Names(b)[C::long_rook_home] == ROOK, "long right without its rook");
  if (C::Castle_Short(b)) Expect(C::Names(b)[C::short_rook_home] == ROOK, "short right without its rook");
}

inline bool At_Most_One_King_A_Side(const T_Bitboard* b) {
  return __builtin_popcountll(b->white_piece[KING]) <= 1 && __builtin_popcountll(b->black_piece[KING]) <= 1;
}

// kings_as_in_chess: no side has had more than one king since the FEN.
inline void Check_Record(const T_Bitboard* b, bool kings_as_in_chess = true) {
  Check_Colour<T_WhiteTraits>(b, "white piece sets overlap", kings_as_in_chess);
  Check_Colour<T_BlackTraits>(b, "black piece sets overlap", kings_as_in_chess);
  Expect(!(b->all_white_piece & b->all_black_piece), "a square holds a white and a black piece");
  Expect(b->all_piece == (b->all_white_piece | b->all_black_piece), "all_piece is not the union of both colours");
  Expect(b->colour_move <= 1, "colour_move out of range");
  Expect(b->castling_K <= 1 && b->castling_Q <= 1 && b->castling_k <= 1 && b->castling_q <= 1,
         "castling flag out of range");
  Expect(b->taking_passage_yes <= 1, "en-passant flag out of range");
  Expect(!((b->white_piece[PAWN] | b->black_piece[PAWN]) & 0xFF000000000000FFULL), "pawn on the first or last rank");
  if (b->taking_passage_yes) {
    // The capture takes the pawn behind the target square without looking.
    Expect(b->taking_passage_x < 8, "en-passant file out of range");
    const int y = b->taking_passage_y, target = y * 8 + b->taking_passage_x;
    Expect(y == (b->colour_move ? 5 : 2), "en-passant rank does not fit the side to move");
    Expect(!(b->all_piece & square_bit[target]), "en-passant target square occupied");
    const int behind = b->colour_move ? target - 8 : target + 8;
    const u8 pawn = b->colour_move ? b->black_name_from_coord[behind] : b->white_name_from_coord[behind];
    Expect(pawn == PAWN, "no pawn behind the en-passant target square");
  }
}

inline bool Same_Record(const T_Bitboard* a, const T_Bitboard* b) {
  for (int c = 0; c < 7; ++c)
    if (a->white_piece[c] != b->white_piece[c] || a->black_piece[c] != b->black_piece[c]) return false;
  for (int s = 0; s < 64; ++s)
    if (a->white_name_from_coord[s] != b->white_name_from_coord[s] ||
        a->black_name_from_coord[s] != b->black_name_from_coord[s])
      return false;
  return a->all_piece == b->all_piece && a->all_white_piece == b->all_white_piece &&
         a->all_black_piece == b->all_black_piece && a->colour_move == b->colour_move &&
         a->taking_passage_yes == b->taking_passage_yes && a->taking_passage_x == b->taking_passage_x &&
         a->taking_passage_y == b->taking_passage_y && a->castling_Q == b->castling_Q &&
         a->castling_K == b->castling_K && a->castling_q == b->castling_q && a->castling_k == b->castling_k &&
         a->hash_key == b->hash_key && a->eval == b->eval && a->white_phase_material == b->white_phase_material &&
         a->black_phase_material == b->black_phase_material && a->minor_squares == b->minor_squares;
}

// Makes and takes back every move of the side to move: after make the record
// is consistent, the material balance and the incremental key agree with
// their values from scratch; after unmake the record is what it was.
inline void Shake_Moves(T_Bitboard* b, bool kings_as_in_chess = true) {
  const bool at_most_one_king = kings_as_in_chess && At_Most_One_King_A_Side(b);
  Check_Record(b, at_most_one_king);
  Material_From_Scratch(b);
  Hash_Key_From_Scratch(b);
  const T_Bitboard before = *b;
  T_List list;
  Generate_All(b, &list);
  Expect(list.end_captures <= list.end_list, "capture count beyond the list's end");
  const u8 mover = b->colour_move;
  for (int i = 0; i < list.end_list; ++i) {
    T_Undo undo;
    if (mover) Make_Move_White(b, &undo, &list, (u8)i);
    else Make_Move_Black(b, &undo, &list, (u8)i);
    Expect(b->colour_move == 1 - mover, "make did not pass the move");
    Check_Record(b, at_most_one_king);
    // Material from scratch counts a king once however many there are, make
    // counts each one taken: the two agree while no side has a second king.
    if (at_most_one_king) Expect(b->eval == Eval_Material(b), "incremental material differs from material from scratch");
    // The phase material weighs every piece, kings included, so it agrees
    // with its value from scratch however many kings there are.
    T_Bitboard scratch = *b;
    Material_From_Scratch(&scratch);
    Expect(scratch.white_phase_material == b->white_phase_material &&
               scratch.black_phase_material == b->black_phase_material,
           "incremental phase material differs from its value from scratch");
    Expect(scratch.minor_squares == b->minor_squares, "kept minor squares differ from their value from scratch");
    Expect(Evaluate_Kept(b) == Evaluate(b), "evaluation with the kept terms differs from the one from scratch");
    Hash_Key_Update(mover, &list, (u8)i, b, &undo);
    const u64 incremental = b->hash_key;
    Hash_Key_From_Scratch(b);
    Expect(incremental == b->hash_key, "incremental key differs from key from scratch");
    Evaluate(b);
    (void)White_King_Attacked(b);
    (void)Black_King_Attacked(b);
    b->hash_key = before.hash_key;
    if (mover) Unmake_Move_White(b, (u8)i, &undo, &list);
    else Unmake_Move_Black(b, (u8)i, &undo, &list);
    Expect(Same_Record(b, &before), "unmake did not restore the record");
  }
}

}  // namespace fuzz
