// Search pieces in process: ordering tools, repetition, mate scores, the
// per-ply horizon, and positions handed back unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>
#include <string>

#include "board_fixture.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "hash/transposition.h"
#include "hash/zobrist.h"
#include "search/ordering.h"
#include "search/repetition.h"
#include "search/quiescence.h"
#include "search/search.h"

namespace {

class Search_Test : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Zobrist_Init();
    Eval_Init();
    Hash_Create();
    Hash_Clear();
  }
  static T_Bitboard Position(const char* fen) {
    T_Bitboard b = Searchable_From_Fen(fen);
    Fill_Search_Keys(b.hash_key);
    search_context = T_SearchContext{};
    return b;
  }
};

T_List List_Of(std::initializer_list<int> moves, u8 captures) {
  T_List list{};
  for (int m : moves) {
    list.score[list.end_list] = m * 10;  // keys travel with their moves
    list.move[list.end_list++] = m;
  }
  list.end_captures = captures;
  return list;
}

std::string Moves(const T_List& list) {
  std::string s;
  for (int i = 0; i < list.end_list; ++i) {
    s += std::to_string(list.move[i]) + (list.score[i] == list.move[i] * 10 ? "" : "!") + " ";
  }
  return s;
}

TEST_F(Search_Test, KillersComeForwardWithTheirKeys) {
  struct Case {
    int killer1, killer2;
    u8 start;
    const char* order;
  };
  const Case cases[] = {
      {5, 7, 0, "5 7 1 2 3 4 6 "},    // no capture: killers at 0 and 1
      {9, 7, 1, "1 2 7 3 4 5 6 "},    // killer_1 absent: killer_2 still aims at start + 1
      {2, 3, 1, "1 2 3 4 5 6 7 "},    // already in place: nothing moves
      {6, 0, 1, "1 6 2 3 4 5 7 "},
  };
  for (const Case& c : cases) {
    T_List list = List_Of({1, 2, 3, 4, 5, 6, 7}, 0);
    killer_1[3] = c.killer1, killer_2[3] = c.killer2;
    Killers_Forward(&list, c.start, 3);
    EXPECT_EQ(Moves(list), c.order);
  }
  T_List list = List_Of({11, 12}, 0);
  killer_1[4] = 12, killer_2[4] = 0;
  Killer_Save(4, &list, 1);
  EXPECT_EQ(killer_1[4], 12);
  EXPECT_EQ(killer_2[4], 0);
  Killer_Save(4, &list, 0);
  EXPECT_EQ(killer_1[4], 11);
  EXPECT_EQ(killer_2[4], 12);
  Killer_Save(4, &list, 1);  // saving killer_2 again exchanges the two
  EXPECT_EQ(killer_1[4], 12);
  EXPECT_EQ(killer_2[4], 11);
}

// The staged list (captures first, quiet moves when reached) ends up as the
// full list with Killers_Forward, entry for entry, whatever the killers:
// none, quiet moves early and late in the list, castling, promotions, en
// passant, and words the position does not allow.
template <class Us>
void Expect_Staged_Equals_Full(const T_Bitboard& b, const std::string& fen) {
  T_List full;
  Generate_Captures<Us>(&b, &full);
  Generate_Quiet<Us>(&b, &full);
  Sort_By_Score(&full);
  std::vector<int> candidates = {0, Move_Word(KNIGHT, 63, 0, MOVE_QUIET, 0), Move_Word(PAWN, 20, 12, MOVE_QUIET, 0)};
  for (int i = 0; i < full.end_list; ++i)
    if (i >= full.end_captures ? (i < full.end_captures + 3 || i + 2 >= full.end_list || Move_Type(full.move[i]) != MOVE_QUIET)
                               : Move_Type(full.move[i]) != MOVE_CAPTURE)
      candidates.push_back(full.move[i]);
  for (int k1 : candidates)
    for (int k2 : candidates) {
      if (k1 == k2 && k1 != 0) continue;  // saving a killer keeps the two apart
      killer_1[3] = k1, killer_2[3] = k2;
      T_List expected = full;
      Killers_Forward(&expected, (expected.end_captures > 0 && expected.score[0] >= 0) ? 1 : 0, 3);
      T_List staged;
      T_QuietStage stage;
      Generate_Captures<Us>(&b, &staged);
      Sort_By_Score(&staged);
      Stage_Killers<Us>(&b, &staged, 3, &stage);
      const int head = staged.end_list;
      for (int i = 0; i < head; ++i) ASSERT_EQ(staged.move[i], expected.move[i]) << fen << " head " << i;
      Add_Quiet_Stage<Us>(&b, &staged, &stage);
      ASSERT_EQ(staged.end_list, expected.end_list) << fen;
      ASSERT_EQ(staged.end_captures, expected.end_captures) << fen;
      for (int i = 0; i < expected.end_list; ++i) {
        ASSERT_EQ(staged.move[i], expected.move[i]) << fen << " entry " << i << " killers " << k1 << " " << k2;
        ASSERT_EQ(staged.score[i], expected.score[i]) << fen << " entry " << i;
      }
    }
}

TEST_F(Search_Test, StagedListEqualsTheFullList) {
  std::vector<std::string> fens = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2",
      "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1",  // no captures: killers go to places 0 and 1
      "r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1",
      "8/P7/8/8/8/8/7p/K6k b - - 0 1",
      "4k3/8/8/8/8/8/4p3/Q3K3 w - - 0 1",  // one capture with a good key: killers from place 1
  };
  std::ifstream file(TEST_DATA_DIR "/real_positions.fen");
  for (std::string line; std::getline(file, line);) fens.push_back(line);
  ASSERT_GE(fens.size(), 250u);
  for (const std::string& fen : fens) {
    const T_Bitboard b = Position(fen.c_str());
    if (b.colour_move) Expect_Staged_Equals_Full<T_WhiteTraits>(b, fen);
    else Expect_Staged_Equals_Full<T_BlackTraits>(b, fen);
  }
}

TEST_F(Search_Test, SortIsTheExchangeSortOfTheCapturesOnly) {
  T_List list{};
  const int keys[] = {9, 49, 9, 5, 25, 100};
  for (int i = 0; i < 6; ++i) list.move[i] = i + 1, list.score[i] = keys[i];
  list.end_list = 6;
  list.end_captures = 5;
  Sort_By_Score(&list);
  const int expected_moves[] = {2, 5, 3, 1, 4, 6};  // an exchange sort, not a stable one
  for (int i = 0; i < 6; ++i) EXPECT_EQ(list.move[i], expected_moves[i]) << i;
}

TEST_F(Search_Test, RepetitionNeedsFourPliesAndTheSameSide) {
  T_Bitboard b = Position("4k3/8/8/8/8/8/8/4K1N1 w - - 0 1");
  game_keys_count = 0;
  for (int i = 1; i < 8; ++i) search_keys[i] = 1000 + i;
  search_keys[4] = search_keys[0];
  EXPECT_TRUE(Is_Repetition(4));
  EXPECT_FALSE(Is_Repetition(5));
  search_keys[5] = search_keys[1];
  EXPECT_TRUE(Is_Repetition(5));
  // Plies 1 to 3 look into the game: with one game move, ply 3 sees game_keys[0] only.
  game_keys_count = 1;
  game_keys[0] = 77, game_keys[1] = b.hash_key;
  search_keys[3] = 77;
  EXPECT_TRUE(Is_Repetition(3));
  search_keys[2] = 77;
  EXPECT_FALSE(Is_Repetition(2));
  game_keys_count = 0;
  EXPECT_FALSE(Is_Repetition(3));
}

TEST_F(Search_Test, MatedAndStalematedNodes) {
  struct Case {
    const char* fen;
    bool white;
    int expected;  // at ply 3
  };
  const Case cases[] = {
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, (3 - 1000) * 1000},
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", false, (1000 - 3) * 1000},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, 0},
  };
  for (const Case& c : cases) {
    T_Bitboard b = Position(c.fen);
    int v = c.white ? Search_White(&search_context, &b, -9999999, 9999999, 5, 3, MOVE_QUIET, 1, 0, 0)
                    : Search_Black(&search_context, &b, -9999999, 9999999, 5, 3, MOVE_QUIET, 1, 0, 0);
    EXPECT_EQ(v, c.expected) << c.fen;
    EXPECT_EQ(pv_best.length, 3) << c.fen;
  }
}

// However deep the depth limit, no node goes past the last ply the per-ply
// arrays hold: there the static score is returned.
TEST_F(Search_Test, PlyLimitIsAHorizon) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";
  T_Bitboard b = Position(fen);
  const T_Bitboard before = b;
  Hash_Clear();  // no stored result answers for either search below
  const int v = Search_White(&search_context, &b, -9999999, 9999999, 200, MAX_PLY - 1, MOVE_QUIET, 1, 0, 0);
  EXPECT_LE(pv_best.length, MAX_PLY + 1);
  EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
  EXPECT_LT(v < 0 ? -v : v, MATE_THRESHOLD);
  // It is the horizon a depth limit at MAX_PLY sets.
  Hash_Clear();
  T_Bitboard limited = Position(fen);
  EXPECT_EQ(v, Search_White(&search_context, &limited, -9999999, 9999999, MAX_PLY, MAX_PLY - 1, MOVE_QUIET, 1, 0, 0));
  const int q = Quiescence_Black(&b, -9999999, 9999999, MAX_PLY, 1);
  EXPECT_EQ(q, Evaluate(&b) + b.eval);
}

TEST_F(Search_Test, QuiescenceHandsThePositionBackUnchanged) {
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
                          "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 b - - 0 10"}) {
    T_Bitboard b = Position(fen);
    const T_Bitboard before = b;
    if (b.colour_move) Quiescence_White(&b, -9999999, 9999999, 1, 1);
    else Quiescence_Black(&b, -9999999, 9999999, 1, 1);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << fen;
  }
}

}  // namespace
