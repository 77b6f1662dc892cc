// Which result a search keeps when a stop cuts an iteration short.
#include <gtest/gtest.h>

#include "control/deepening.h"

namespace {

TEST(Deepening, StoppedIterationReplacesTheLastResultOnlyWhenItBeatsIt) {
  struct Case {
    bool white_to_move;
    int move, score, last_move, last_score;
    bool stands;
  };
  const int a = 0x1234, b = 0x2345;  // two different move words
  const Case cases[] = {
      {true, a, 10, a, 50, true},     // the last best move, now scoring less
      {true, b, 51, a, 50, true},     // another move that beats the last score
      {true, b, 50, a, 50, false},    // only equal: the last move may be better
      {true, b, -20, a, 50, false},
      {false, a, 40, a, -30, true},   // black: lower is better
      {false, b, -31, a, -30, true},
      {false, b, -30, a, -30, false},
      {false, b, 0, a, -30, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Stopped_Iteration_Stands(c.white_to_move, c.move, c.score, c.last_move, c.last_score), c.stands)
        << (c.white_to_move ? "white" : "black") << " move " << c.move << " score " << c.score << " after "
        << c.last_move << " score " << c.last_score;
}

}  // namespace
