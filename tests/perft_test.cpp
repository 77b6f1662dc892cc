// Move generation, make/unmake and keys against published perft counts.
#include <gtest/gtest.h>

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

TEST(Perft, PublishedCounts) {
  for (const Perft_Case& c : cases) {
    T_Bitboard board = Searchable_From_Fen(c.fen);
    // One board serves all depths, so a move not fully taken back at depth 1 would spoil the
    // deeper counts too.
    for (size_t depth = 1; depth <= c.counts.size(); ++depth)
      EXPECT_EQ(Perft(&board, (int)depth), c.counts[depth - 1]) << c.fen << " depth " << depth;
  }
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
