// The limits of a search as a function of the "go" line, the side to move
// and the number of moves played.
#include <gtest/gtest.h>

#include <string>

#include "control/limits.h"
#include "uci/commands.h"

namespace {

struct Limits_Case {
  const char* line;
  bool white_to_move;
  int plies_played;
  double budget, iteration_limit, search_limit;
  int depth;
  bool wait_for_stop;
};

const Limits_Case limits_cases[] = {
    // Fixed depth, and the depths the reader clips to its 8 bits.
    {"go", true, 0, -1, -1, -1, 1, false},
    {"go depth 6", true, 0, -1, -1, -1, 6, false},
    {"go depth 0", true, 0, -1, -1, -1, 1, false},
    {"go depth", true, 0, -1, -1, -1, 1, false},       // keyword without a value
    {"go depth 300", true, 0, -1, -1, -1, 44, false},  // 300 mod 256
    {"go depth 256", true, 0, -1, -1, -1, 1, false},
    {"go depth -1", true, 0, -1, -1, -1, 50, false},   // 255, capped
    {"go depth 50", true, 0, -1, -1, -1, 50, false},
    {"go depth 51", true, 0, -1, -1, -1, 50, false},
    {"go depth 3 winc 1000 binc 1000 movestogo 20", true, 0, -1, -1, -1, 3, false},
    // Analysis: to the cap, and "bestmove" only when asked.
    {"go infinite", true, 0, -1, -1, -1, 50, true},
    {"go infinite depth 5", false, 0, -1, -1, -1, 50, true},
    // The clock: the mover's time over 3 x the moves to come (80 less the
    // moves played, at least 40); 50 budgets for one iteration; depth forced.
    {"go wtime 60000 btime 60000", true, 0, 0.25, 12.5, -1, 50, false},
    {"go wtime 60000 btime 60000", true, 40, 60.0 / 180, 50 * 60.0 / 180, -1, 50, false},
    {"go wtime 60000 btime 60000", true, 79, 60.0 / 123, 50 * 60.0 / 123, -1, 50, false},
    {"go wtime 60000 btime 60000", true, 80, 0.5, 25, -1, 50, false},
    {"go wtime 60000 btime 60000", true, 200, 0.5, 25, -1, 50, false},
    {"go wtime 60000 btime 60000 depth 3", true, 0, 0.25, 12.5, -1, 50, false},
    {"go ponder wtime 60000 btime 60000", true, 0, 0.25, 12.5, -1, 50, false},
    {"go wtime 0 btime 0", true, 0, 0, 0, -1, 50, false},
    // Only the mover's clock counts.
    {"go wtime 90000 btime 30000", false, 0, 0.125, 6.25, -1, 50, false},
    {"go wtime 90000 btime 30000", true, 0, 0.375, 18.75, -1, 50, false},
    {"go wtime 60000", false, 0, -1, -1, -1, 1, false},
    {"go btime 60000 depth 4", true, 0, -1, -1, -1, 4, false},
    // A fixed time per move: a deadline for the whole search, over the clock.
    {"go movetime 2000", true, 0, 2, -1, 2, 50, false},
    {"go movetime 2000 depth 4", false, 0, 2, -1, 2, 50, false},
    {"go wtime 60000 btime 60000 movetime 500", true, 0, 0.5, -1, 0.5, 50, false},
    {"go movetime 0", true, 0, 0, -1, 0, 50, false},
    {"go infinite movetime 1000", true, 0, 1, -1, 1, 50, false},
};

TEST(Limits, FollowFromTheGoLineTheMoverAndTheMovesPlayed) {
  for (const Limits_Case& c : limits_cases) {
    const std::string where = std::string(c.line) + (c.white_to_move ? ", white" : ", black") + " to move after " +
                              std::to_string(c.plies_played) + " plies";
    const T_Limits limits = Derive_Limits(Parse_Go_Line(c.line), c.white_to_move, c.plies_played);
    EXPECT_DOUBLE_EQ(limits.time_budget, c.budget) << where;
    EXPECT_DOUBLE_EQ(limits.iteration_limit, c.iteration_limit) << where;
    EXPECT_DOUBLE_EQ(limits.search_limit, c.search_limit) << where;
    EXPECT_EQ(limits.depth_limit, c.depth) << where;
    EXPECT_EQ(limits.wait_for_stop, c.wait_for_stop) << where;
  }
}

TEST(Limits, GoLineReaderTakesTheLaterValueAndSkipsOtherWords) {
  const T_Go_Values go = Parse_Go_Line("go nodes 5 depth 7 mate 3 depth 9 searchmoves e2e4 wtime 1500 wtime -250");
  EXPECT_EQ(go.depth, 9);
  EXPECT_EQ(go.infinite, 0);
  EXPECT_DOUBLE_EQ(go.white_time, -0.25);
  EXPECT_DOUBLE_EQ(go.black_time, -1.0);
  EXPECT_DOUBLE_EQ(go.time_per_move, -1.0);
}

}  // namespace
