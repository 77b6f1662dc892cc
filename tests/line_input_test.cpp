// How the engine takes its input lines, through the real binary: a line read
// takes that line and no more, so lines that arrive together with a "go"
// are still seen by the search, on every system.
#include <gtest/gtest.h>

#include <string>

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
