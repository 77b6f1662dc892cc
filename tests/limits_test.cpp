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

// The search's hard limit where it counts one iteration, or the whole
// search; -1 where it counts the other.
double Iteration_Limit(const T_Limits& l) {
  return l.time.limit_counts == T_Counted::ITERATION ? l.time.time_limit : -1.0;
}
double Search_Limit(const T_Limits& l) { return l.time.limit_counts == T_Counted::SEARCH ? l.time.time_limit : -1.0; }

TEST(Limits, FollowFromTheGoLineTheMoverAndTheMovesPlayed) {
  for (const Limits_Case& c : limits_cases) {
    const std::string where = std::string(c.line) + (c.white_to_move ? ", white" : ", black") + " to move after " +
                              std::to_string(c.plies_played) + " plies";
    const T_Limits limits = Derive_Limits(Parse_Go_Line(c.line), c.white_to_move, c.plies_played);
    EXPECT_DOUBLE_EQ(limits.time.time_budget, c.budget) << where;
    EXPECT_EQ(limits.time.budget_counts, T_Counted::ITERATION) << where;  // the engine's own rule counts iterations
    EXPECT_DOUBLE_EQ(Iteration_Limit(limits), c.iteration_limit) << where;
    EXPECT_DOUBLE_EQ(Search_Limit(limits), c.search_limit) << where;
    EXPECT_EQ(limits.depth_limit, c.depth) << where;
    EXPECT_EQ(limits.wait_for_stop, c.wait_for_stop) << where;
  }
}

TEST(Limits, GoLineReaderTakesTheLaterValueAndSkipsOtherWords) {
  const T_GoValues go = Parse_Go_Line("go nodes 5 depth 7 mate 3 depth 9 searchmoves e2e4 wtime 1500 wtime -250");
  EXPECT_EQ(go.depth, 9);
  EXPECT_EQ(go.infinite, 0);
  EXPECT_DOUBLE_EQ(go.white_time, -0.25);
  EXPECT_DOUBLE_EQ(go.black_time, -1.0);
  EXPECT_DOUBLE_EQ(go.time_per_move, -1.0);
}

// A node budget and a mate goal end a search by themselves: without a depth
// it goes to the cap, a depth given with them still applies, and clocks
// keep their own rules.
TEST(Limits, NodeBudgetAndMateGoalWithOtherLimits) {
  struct Case {
    const char* line;
    unsigned long long nodes;
    int mate_goal, depth;
    bool wait_for_stop, end_of_input_stops;
  };
  const Case cases[] = {
      {"go nodes 5000", 5000, NO_MATE_GOAL, 50, false, false},
      {"go nodes 5000 depth 6", 5000, NO_MATE_GOAL, 6, false, false},
      {"go depth 6 nodes 5000 nodes 7", 7, NO_MATE_GOAL, 6, false, false},
      {"go nodes 0", 1, NO_MATE_GOAL, 50, false, false},  // at least one node
      {"go nodes -3", 1, NO_MATE_GOAL, 50, false, false},
      {"go nodes 12345678901", 12345678901ull, NO_MATE_GOAL, 50, false, false},
      {"go nodes", NO_NODE_LIMIT, NO_MATE_GOAL, 1, false, false},  // keyword without a value
      {"go nodes 900 movetime 100", 900, NO_MATE_GOAL, 50, false, false},
      {"go infinite nodes 900", 900, NO_MATE_GOAL, 50, true, true},
      {"go mate 3", NO_NODE_LIMIT, 3, 50, false, true},  // until the goal, "stop" or the end of input
      {"go mate 0", NO_NODE_LIMIT, 0, 50, false, true},
      {"go mate -2", NO_NODE_LIMIT, 0, 50, false, true},
      {"go mate 3 depth 4", NO_NODE_LIMIT, 3, 4, false, false},
      {"go mate 3 nodes 100", 100, 3, 50, false, false},
      {"go mate 3 movetime 100", NO_NODE_LIMIT, 3, 50, false, false},
      {"go mate 3 nodes 100 wtime 60000", 100, 3, 50, false, false},
      {"go infinite", NO_NODE_LIMIT, NO_MATE_GOAL, 50, true, true},
      {"go depth 5", NO_NODE_LIMIT, NO_MATE_GOAL, 5, false, false},
  };
  for (const Case& c : cases) {
    const T_Limits limits = Derive_Limits(Parse_Go_Line(c.line), true, 0);
    EXPECT_EQ(limits.node_budget, c.nodes) << c.line;
    EXPECT_EQ(limits.mate_goal, c.mate_goal) << c.line;
    EXPECT_EQ(limits.depth_limit, c.depth) << c.line;
    EXPECT_EQ(limits.wait_for_stop, c.wait_for_stop) << c.line;
    EXPECT_EQ(limits.end_of_input_stops, c.end_of_input_stops) << c.line;
  }
}

// The words after "searchmoves" up to the next keyword, whatever they are;
// which of them are moves is the search's business.
TEST(Limits, SearchmovesWordsRunToTheNextKeyword) {
  struct Case {
    const char* line;
    const char* words;  // null: no "searchmoves"
    int depth;
  };
  const Case cases[] = {
      {"go depth 3", nullptr, 3},
      {"go depth 3 searchmoves e2e4 d2d4", "e2e4 d2d4 ", 3},
      {"go searchmoves e2e4  xyz e7e8q depth 4", "e2e4 xyz e7e8q ", 4},
      {"go searchmoves", "", 0},
      {"go searchmoves a2a3 searchmoves b2b3 infinite", "b2b3 ", 0},
      {"go searchmoves a2a3 ponder wtime 100", "a2a3 ", 0},
  };
  for (const Case& c : cases) {
    const T_GoValues go = Parse_Go_Line(c.line);
    if (!c.words) {
      EXPECT_EQ(go.search_moves, nullptr) << c.line;
    } else {
      ASSERT_NE(go.search_moves, nullptr) << c.line;
      EXPECT_STREQ(go.search_moves, c.words) << c.line;
    }
    EXPECT_EQ(go.depth, c.depth) << c.line;
  }
}

}  // namespace
