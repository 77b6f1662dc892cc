// Position keys and make/unmake: the key generator, the published keys, and
// single moves whose pieces, rights, en passant, material and key are checked
// against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen_writer.h"
#include "control/move_text.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "hash/zobrist.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "perft_core.h"
#include "position/make_move.h"

namespace {

// The keys' generator (15-bit linear congruential, state 1 at start, five
// draws per key) written out a second time apart from the engine's, to know
// which keys each fill must produce.
struct Reference_Generator {
  u32 state = 1;
  u32 Draw() {
    state = state * 214013u + 2531011u;
    return (state >> 16) & 0x7FFF;
  }
  u64 Key() {
    u64 k = Draw();
    k = (k << 12) ^ Draw();
    k = (k << 16) ^ Draw();
    k = (k << 16) ^ Draw();
    return (k << 15) ^ Draw();
  }
  void Fill(u64 keys[2][7][64]) {
    std::memset(keys, 0, sizeof(u64) * 2 * 7 * 64);
    for (int colour = 0; colour < 2; ++colour)
      for (int piece = PAWN; piece <= KING; ++piece)
        for (int square = 0; square < 64; ++square) keys[colour][piece][square] = Key();
  }
};

bool Same_Keys(const u64 a[2][7][64], const u64 b[2][7][64]) {
  return std::memcmp(a, b, sizeof(u64) * 2 * 7 * 64) == 0;
}

// Zobrist_Init continues the generator on every call, and other tests in the
// same process may have called it before: find which fill this is, then
// check that the next call gives the fill after it.
TEST(Zobrist_Keys, EachInitDrawsTheNextKeysOfTheGenerator) {
  Reference_Generator reference;
  std::vector<u32> first_draws;
  for (int i = 0; i < 5; ++i) first_draws.push_back(reference.Draw());
  EXPECT_EQ(first_draws, (std::vector<u32>{41, 18467, 6334, 26500, 19169}));

  static u64 expected[2][7][64];
  reference = Reference_Generator{};
  reference.Fill(expected);
  EXPECT_EQ(expected[0][PAWN][0], 0x6C118C5F33C24AE1ULL);
  EXPECT_EQ(expected[1][KING][63], 0x4FF1BA8C9E9DC8B5ULL);

  Zobrist_Init();
  int fill = 0;
  while (fill < 1000 && !Same_Keys(zobrist_keys, expected)) {
    reference.Fill(expected);
    ++fill;
  }
  ASSERT_LT(fill, 1000) << "the keys are not a fill of the documented generator";
  Zobrist_Init();
  reference.Fill(expected);
  EXPECT_TRUE(Same_Keys(zobrist_keys, expected)) << "second call did not continue the generator";
  for (int square = 0; square < 64; ++square) EXPECT_EQ(zobrist_keys[0][0][square] | zobrist_keys[1][0][square], 0u);
}

// The keys of the first fill, as after the first "uci", whatever ran before.
class Key_And_Make : public testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(saved_, zobrist_keys, sizeof saved_);
    Reference_Generator().Fill(zobrist_keys);
    Eval_Init();
  }
  void TearDown() override { std::memcpy(zobrist_keys, saved_, sizeof saved_); }

  static T_Bitboard From_Fen(const std::string& fen) {
    T_Bitboard board{};
    Parse_Fen(&board, ("fen " + fen).c_str());
    Hash_Key_From_Scratch(&board);
    Material_From_Scratch(&board);
    return board;
  }

 private:
  u64 saved_[2][7][64];
};

int Find_Move(const T_Bitboard& b, const T_List& list, const std::string& text) {
  for (int i = 0; i < list.end_list; ++i)
    if (Move_Text(list.move[i], true) == text) return i;
  ADD_FAILURE() << text << " not generated in " << Write_Fen(&b);
  return -1;
}

void Make(T_Bitboard* b, T_Undo* undo, const T_List& list, int index) {
  if (b->colour_move) Make_Move_White(b, undo, &list, (u8)index);
  else Make_Move_Black(b, undo, &list, (u8)index);
}

void Unmake(T_Bitboard* b, T_Undo* undo, const T_List& list, int index) {
  if (b->colour_move) Unmake_Move_Black(b, (u8)index, undo, &list);
  else Unmake_Move_White(b, (u8)index, undo, &list);
}

u64 Scratch_Key(T_Bitboard b) {
  Hash_Key_From_Scratch(&b);
  return b.hash_key;
}

TEST_F(Key_And_Make, PublishedKeysOfTheStartPositionAndE2E4) {
  T_Bitboard b = From_Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(b.hash_key, 0x57DB5D19A051DCC0ULL);
  T_List list;
  Generate_All(&b, &list);
  int index = Find_Move(b, list, "e2e4");
  ASSERT_GE(index, 0);
  T_Undo undo;
  Make_Move_White(&b, &undo, &list, (u8)index);
  Hash_Key_Update(1, &list, (u8)index, &b, &undo);
  EXPECT_EQ(b.hash_key, 0x94C23100F97A179FULL);
  EXPECT_EQ(Scratch_Key(b), 0x94C23100F97A179FULL);
  EXPECT_EQ(From_Fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1").hash_key, 0x94C23100F97A179FULL);
}

TEST_F(Key_And_Make, UndoRecordAndStaleEnPassantFields) {
  T_Bitboard b = From_Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  T_List list;
  Generate_All(&b, &list);
  T_Undo undo;
  Make_Move_White(&b, &undo, &list, (u8)Find_Move(b, list, "e2e4"));
  EXPECT_EQ(b.taking_passage_yes, 1);
  EXPECT_EQ(b.taking_passage_x, 4);
  EXPECT_EQ(b.taking_passage_y, 2);
  EXPECT_EQ(b.colour_move, 0);
  EXPECT_EQ(undo.taking_passage_yes, 0);
  EXPECT_EQ(undo.castling_Q & undo.castling_K & undo.castling_q & undo.castling_k, 1);

  // A move that is not a double step clears the flag only; the old file and
  // rank stay, and unmake gives the flag back.
  b = From_Fen("4k3/8/8/3pP3/8/8/4P3/4K3 w - d6 0 1");
  const T_Bitboard before = b;
  Generate_All(&b, &list);
  int index = Find_Move(b, list, "e2e3");
  Make_Move_White(&b, &undo, &list, (u8)index);
  EXPECT_EQ(b.taking_passage_yes, 0);
  EXPECT_EQ(b.taking_passage_x, 3);
  EXPECT_EQ(b.taking_passage_y, 5);
  Hash_Key_Update(1, &list, (u8)index, &b, &undo);
  EXPECT_EQ(b.hash_key, Scratch_Key(b));
  Unmake_Move_White(&b, (u8)index, &undo, &list);
  b.hash_key = before.hash_key;
  EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
}

// One move each: the position after it (pieces, side, rights, en passant),
// the change of the material balance, the incremental key against the key
// from scratch, and unmake restoring every field.
TEST_F(Key_And_Make, SingleMoves) {
  struct Case {
    const char* fen;
    const char* move;
    int eval_change;
    const char* after;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", 0,
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", "g8f6", 0,
       "rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1"},
      {"4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "e7e5", 0, "4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1"},
      // Captures of rooks on their home squares take the right away.
      {"r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1", "a1a8", 600, "R3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1", "h1h8", 600, "r3k2R/8/8/8/8/8/8/4K3 b q - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", -600, "4k2r/8/8/8/8/8/8/r3K2R w Kk - 0 1"},
      {"r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8q", 1700, "Q3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k2r/6P1/8/8/8/8/8/4K3 w k - 0 1", "g7h8n", 900, "4k2N/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/6p1/4K2R b K - 0 1", "g2h1q", -1700, "4k3/8/8/8/8/8/8/4K2q w - - 0 1"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", 300, "N3k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/8/8/p7/4K3 b - - 0 1", "a2a1r", -500, "4k3/8/8/8/8/8/8/r3K3 w - - 0 1"},
      // En passant removes the pawn behind the target square.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100, "4k3/8/3P4/8/8/8/8/4K3 b - - 0 1"},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", "e4d3", -100, "4k3/8/8/8/8/3p4/8/4K3 w - - 0 1"},
      // King and rook moves, castling.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 0, "r3k2r/8/8/8/8/8/8/R4K1R b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1g1", 0, "r3k2r/8/8/8/8/8/8/R3K1R1 b Qkq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1b1", 0, "r3k2r/8/8/8/8/8/8/1R2K2R b Kkq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", 0, "r3k2r/8/8/8/8/8/8/2KR3R b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", 0, "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", 0, "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", 0, "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h7", 0, "r3k3/7r/8/8/8/8/8/R3K2R w KQq - 0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    T_Bitboard b = From_Fen(c.fen);
    const T_Bitboard before = b;
    T_List list;
    Generate_All(&b, &list);
    int index = Find_Move(b, list, c.move);
    if (index < 0) continue;
    T_Undo undo;
    Make(&b, &undo, list, index);
    EXPECT_EQ(Write_Fen(&b), c.after);
    EXPECT_EQ(b.eval - before.eval, c.eval_change);
    EXPECT_EQ(b.eval, Eval_Material(&b));
    T_Bitboard scratch = b;
    Material_From_Scratch(&scratch);
    EXPECT_EQ(b.white_phase_material, scratch.white_phase_material);
    EXPECT_EQ(b.black_phase_material, scratch.black_phase_material);
    EXPECT_EQ(b.minor_squares, scratch.minor_squares);
    EXPECT_EQ(before.colour_move ? White_King_Attacked(&b) : Black_King_Attacked(&b), 0);
    Hash_Key_Update(before.colour_move, &list, (u8)index, &b, &undo);
    EXPECT_EQ(b.hash_key, Scratch_Key(b));
    Unmake(&b, &undo, list, index);
    b.hash_key = before.hash_key;
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
  }
}

// Positions from real games: every generated move, legal or not, is taken
// back exactly, and two plies deep the incremental key and material equal
// those computed from scratch.
TEST_F(Key_And_Make, RealPositionsKeepKeysAndMaterial) {
  std::ifstream file(TEST_DATA_DIR "/real_positions.fen");
  ASSERT_TRUE(file) << "missing " TEST_DATA_DIR "/real_positions.fen";
  int positions = 0;
  for (std::string fen; std::getline(file, fen);) {
    if (fen.empty()) continue;
    T_Bitboard b = From_Fen(fen);
    u64 nodes = 0;
    std::string failure;
    EXPECT_TRUE(Perft_Check(&b, 2, &nodes, &failure)) << failure;
    ++positions;
  }
  EXPECT_GE(positions, 250);
}

}  // namespace
