// How the engine takes its input lines, through the real binary: a line read
// takes that line and no more, so lines that arrive together with a "go"
// are still seen by the search, on every system.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_speed.h"
#include "engine_process.h"

// "stop" written in the same piece as "go infinite": had the reader taken it
// into a buffer of its own together with the "go" line, the search would
// never see it and would run on to its depth limit.
TEST(Line_Input, StopSentTogetherWithGoInfiniteEndsTheSearch) {
  Engine_Process engine;
  engine.Send("uci\nisready\nposition startpos moves e2e4 e7e5 g1f3 b8c6\ngo infinite\nstop\n");
  std::string line, bestmove;
  int iterations = 0;
  while (bestmove.empty() && engine.Read_Line(&line, 20000)) {
    if (Starts(line, "info  nps")) ++iterations;
    if (Starts(line, "bestmove")) bestmove = line;
  }
  EXPECT_FALSE(bestmove.empty()) << "no bestmove: the stop was not seen";
  EXPECT_LT(iterations, 20) << "the search ran on instead of stopping";
}

// Lines after a search, written in one piece with it, are all executed in
// their order once it ends: none is swallowed by the search's polling
// except "stop", "quit" and "isready", which it answers.
TEST(Line_Input, LinesWrittenTogetherAreEachExecutedOnce) {
  Engine_Process engine;
  engine.Send("uci\nisready\nposition startpos\ngo depth 2\nisready\nposition startpos moves g1f3\ngo depth 1\n");
  int readyok = 0, bestmoves = 0;
  std::string line;
  while (bestmoves < 2 && engine.Read_Line(&line, 20000)) {
    if (line == "readyok ") ++readyok;
    if (Starts(line, "bestmove")) ++bestmoves;
    EXPECT_FALSE(Starts(line, "WARNING")) << line;
  }
  EXPECT_EQ(readyok, 2);
  EXPECT_EQ(bestmoves, 2);
  engine.Close_Input();
  EXPECT_EQ(engine.Wait(), 0);
}

namespace {

// A line longer than the engine's input buffer (128 KB), and short enough,
// with what follows it, for that buffer and a 64 KB pipe together to take
// it all: an engine that leaves the line unread fails the test rather than
// blocking its write. (One that gives up on the line blocks the write only
// until it ends.)
const std::string line_past_the_buffer = std::string(150000, 'a');

}  // namespace

// An over-long line ends the input also while a search runs: during
// "go infinite" that acts as "stop", and the engine then ends as at the end
// of input. Had the search not seen the line, it would wait with a full
// buffer for a "stop" it can no longer read.
TEST(Line_Input, OverLongLineDuringGoInfiniteEndsTheSearchAndTheEngine) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos");
  ASSERT_TRUE(engine.Go_Infinite());
  engine.Send(line_past_the_buffer + "\nstop\n");
  const std::vector<std::string> lines = engine.Read_Until("bestmove", 5000 * Slow_Factor());
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(Starts(lines.back(), "bestmove")) << "the search did not end";
  EXPECT_EQ(engine.Wait(5000 * Slow_Factor()), 0);
}

// During a timed search the over-long line changes nothing until the search
// ends by its clock; then the engine ends, and nothing written after the
// line is taken for a command.
TEST(Line_Input, OverLongLineDuringTimedSearchLetsItFinish) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos");
  engine.Send_Line("go movetime 1000");
  engine.Send(line_past_the_buffer + "\nisready\n");
  const std::vector<std::string> lines = engine.Read_Until("bestmove", 10000 * Slow_Factor());
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(Starts(lines.back(), "bestmove")) << "the search did not end";
  for (const std::string& line : lines) EXPECT_NE(line, "readyok ") << "a line after the over-long one was read";
  EXPECT_EQ(engine.Read_All(5000 * Slow_Factor()), "");
  EXPECT_EQ(engine.Wait(5000 * Slow_Factor()), 0);
}

// A line written in two pieces, the second long after the first, does not
// hold up a timed search: the search ends on its clock while the line is
// still unfinished, and the line, once whole, is taken as written.
TEST(Line_Input, PartialLineDoesNotHoldUpATimedSearch) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos");
  engine.Send_Line("go movetime 500");
  engine.Send("isre");
  const std::vector<std::string> lines = engine.Read_Until("bestmove", 10000 * Slow_Factor());
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(Starts(lines.back(), "bestmove")) << "the search waited for the end of the line";
  engine.Send("ady\n");
  std::string line;
  ASSERT_TRUE(engine.Read_Line(&line, 10000 * Slow_Factor()));
  EXPECT_EQ(line, "readyok ");
}
