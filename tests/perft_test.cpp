// Move generation, make/unmake and keys against published perft counts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_fixture.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "hash/zobrist.h"
#include "perft_core.h"

namespace {

// Checks the move generator by counting leaf nodes from known positions and comparing them with
// published totals. Both tests walk the same table: one compares the count at each listed depth,
// the other runs a fixed depth-four search that also checks the board's bookkeeping. In the table,
// counts[0] belongs to depth 1, so depth d reads counts[d - 1], and each row needs at least four
// counts.
struct Perft_Case {
  const char* fen;
  std::vector<u64> counts;  // depth 1, 2, ...
};

// Published counts; the default run goes as deep as finishes in seconds.
const Perft_Case cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {20, 400, 8902, 197281, 4865609}},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862, 4085603}},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238, 674624}},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467, 422333}},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379, 2103487}},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890, 3894594}},
};

// Both ways of finding the last ply: counted, and made with the king tested.
TEST(Perft, PublishedCounts) {
  for (T_LastPly last_ply : {LAST_PLY_COUNTED, LAST_PLY_MADE})
    for (const Perft_Case& c : cases) {
      T_Bitboard board = Searchable_From_Fen(c.fen);
      for (size_t depth = 1; depth <= c.counts.size(); ++depth)
        EXPECT_EQ(Perft(&board, (int)depth, last_ply), c.counts[depth - 1])
            << c.fen << " depth " << depth << (last_ply == LAST_PLY_MADE ? " made" : " counted");
    }
}

// Positions where counting the last ply has most to get right, each with the
// case it stands for.
const char* const counting_cases[] = {
    "rnbqkbnr/ppp1pppp/8/1B1p4/8/4P3/PPPP1PPP/RNBQK1NR b KQkq - 1 2",  // check by a slider: block or take
    "4r1k1/8/8/8/8/3n4/8/4K3 w - - 0 1",                                // double check: king moves only
    "4k3/4r3/8/8/b7/8/2P1R3/3NK3 w - - 0 1",                            // pinned along a file and a diagonal
    "8/8/8/KPp4r/8/8/8/7k w - c6 0 2",                                  // en passant opens the rank to the king
    "8/8/8/8/R2Pp2k/8/8/4K3 b - d3 0 1",                                // the same for black
    "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",                                // en passant takes the checking pawn
    "8/7k/8/8/3Pp3/8/8/1B2K3 b - d3 0 1",                               // en passant along the pawn's pin line
    "k7/8/8/8/3Pp3/8/8/4K2B b - d3 0 1",                                // en passant off the pawn's pin line
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",                          // promotions, with and without capture
    "r3k2r/8/8/8/8/3b4/8/R3K2R w KQkq - 0 1",                           // castling through an attacked square
    "r3k2r/8/8/8/8/n7/8/R3K2R w KQkq - 0 1",                            // only b1 attacked: long castling stays
    "3rk2r/8/8/8/8/8/8/R3K2R w KQk - 0 1",                              // the long castling king's path attacked
    "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1",                                  // the king not to move can be taken
    "3Q4/1Q4Q1/4Q3/2Q4R/Q4Q2/3Q4/1Q4Rp/1K1BBNNk w - - 0 1",             // nine queens: the moves are made
    "8/8/8/8/8/8/4P3/8 w - - 0 1",                                      // no king: the moves are made
};

// The counted last ply against the made one, a few plies deep.
TEST(Perft, CountedLastPlyAsMade) {
  for (const char* fen : counting_cases) {
    T_Bitboard board = Searchable_From_Fen(fen);
    for (int depth = 1; depth <= 4; ++depth)
      EXPECT_EQ(Perft(&board, depth), Perft(&board, depth, LAST_PLY_MADE)) << fen << " depth " << depth;
  }
}

TEST(Perft, CountedLastPlyAsMadeOnRealPositions) {
  std::ifstream file(TEST_DATA_DIR "/real_positions.fen");
  ASSERT_TRUE(file) << "missing " TEST_DATA_DIR "/real_positions.fen";
  int positions = 0;
  for (std::string fen; std::getline(file, fen); ++positions) {
    T_Bitboard board = Searchable_From_Fen(fen);
    EXPECT_EQ(Perft(&board, 3), Perft(&board, 3, LAST_PLY_MADE)) << fen;
  }
  EXPECT_GE(positions, 250);
}

// Keys, material and unmake verified at every node.
TEST(Perft, CheckedCountsAtDepthFour) {
  Zobrist_Init();
  Eval_Init();
  for (const Perft_Case& c : cases) {
    T_Bitboard board = Searchable_From_Fen(c.fen);
    u64 nodes = 0;
    std::string failure;
    // The assertion ends the test at the first bad position, since a node count from a failed walk
    // would mean nothing.
    ASSERT_TRUE(Perft_Check(&board, 4, &nodes, &failure)) << failure;
    EXPECT_EQ(nodes, c.counts[3]) << c.fen;
  }
}

}  // namespace
