// The engine under a GUI's use of the protocol: mate distances, a fixed time
// per move, sessions without "isready", the GUI's end of input, and
// analysis that waits for "stop".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build_speed.h"
#include "engine_process.h"

namespace {

using Clock = std::chrono::steady_clock;

int Milliseconds_Since(Clock::time_point start) {
  return (int)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The text after "score" in an "info" line: "mate 2", "cp 35".
std::string Score_Of(const std::string& info) {
  std::vector<std::string> w = Split_Words(info);
  for (size_t i = 0; i + 2 < w.size(); ++i)
    if (w[i] == "score") return w[i + 1] + " " + w[i + 2];
  return "";
}

TEST(Protocol, MateScoresCountFullMovesFromTheSideToMove) {
  struct Case {
    const char* fen;
    const char* score;
    const char* bestmove;
  };
  const Case cases[] = {
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "mate 1", "h5f7"},
      {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", "mate 2", "d2d8"},        // Rd8+ Rxd8 Rxd8#
      {"3r2k1/3r1ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", "mate 2", "d7d1"},        // the same for black
      {"rr4k1/5ppp/8/8/8/3R4/3R1PPP/3R2K1 w - - 0 1", "mate 3", "d3d8"},     // three rooks against two
      {"rr1R2k1/5ppp/8/8/8/8/3R1PPP/3R2K1 b - - 0 1", "mate -2", nullptr},  // its second move, black to move
      {"7k/8/8/8/8/1r6/r7/7K w - - 0 1", "mate -1", "h1g1"},                 // Kg1 Rb1#
      {"7k/R7/1R6/8/8/8/8/7K b - - 0 1", "mate -1", "h8g8"},
  };
  Engine_Process engine;
  engine.Handshake();
  for (const Case& c : cases) {
    engine.Send_Line("ucinewgame");
    engine.Send_Line(std::string("position fen ") + c.fen);
    engine.Send_Line("go depth 12");
    Search_Output out = Read_Search(engine);
    ASSERT_FALSE(out.info.empty()) << c.fen;
    EXPECT_EQ(Score_Of(out.info.back()), c.score) << c.fen << "\n" << out.info.back();
    if (c.bestmove) {
      EXPECT_EQ(out.bestmove, std::string("bestmove ") + c.bestmove) << c.fen;
    }
  }
}

// Every legal root move is announced once per iteration, numbered from 1 in
// search order, without a promotion letter.
TEST(Protocol, CurrmoveLinesNumberEachRootMoveOfEachIteration) {
  struct Case {
    const char* position;
    std::multiset<std::string> moves;
  };
  const Case cases[] = {
      {"position startpos",
       {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4",
        "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"}},
      {"position fen 8/4P3/8/8/8/k7/8/K7 w - - 0 1", {"e7e8", "e7e8", "e7e8", "e7e8", "a1b1"}},
  };
  Engine_Process engine;
  engine.Handshake();
  for (const Case& c : cases) {
    engine.Send_Line(c.position);
    engine.Send_Line("go depth 2");
    std::multiset<std::string> seen[3];
    int expected_number[3] = {0, 1, 1};
    for (const std::string& line : engine.Read_Until("bestmove")) {
      if (!Starts(line, "info currmove ")) continue;
      std::vector<std::string> w = Split_Words(line);
      ASSERT_EQ(w.size(), 7u) << line;
      const int depth = std::stoi(w[6]);
      ASSERT_TRUE(depth == 1 || depth == 2) << line;
      EXPECT_EQ(line, "info currmove " + w[2] + " currmovenumber " + std::to_string(expected_number[depth]++) +
                          " depth " + std::to_string(depth));
      seen[depth].insert(w[2]);
    }
    EXPECT_EQ(seen[1], c.moves) << c.position;
    EXPECT_EQ(seen[2], c.moves) << c.position;
  }
}

// A fixed time per move is a deadline for the whole search: "bestmove"
// follows soon after it, also where one iteration takes far longer (the
// board full of queens, where only the capture search polls).
TEST(Protocol, MovetimeIsADeadlineForTheWholeSearch) {
  const char* positions[] = {
      "position startpos",
      "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "position fen 2kr3r/ppp1pp2/2nq1n2/3b4/P6P/2PP4/1P1Q1NP1/R3KB1R b KQ - 1 15",
      "position fen QQQQQQQQ/QQQQQQQQ/8/8/8/8/qqqqqqqq/qqqqqkqq w - -",
  };
  const int movetime = 500, bound = 1000 * Slow_Factor();
  Engine_Process engine;
  engine.Handshake();
  int worst = -movetime;
  for (const char* position : positions) {
    engine.Send_Line("ucinewgame");
    engine.Send_Line(position);
    const Clock::time_point start = Clock::now();
    engine.Send_Line("go movetime " + std::to_string(movetime));
    const Search_Output out = Read_Search(engine, movetime + 2 * bound);
    const int overrun = Milliseconds_Since(start) - movetime;
    EXPECT_FALSE(out.bestmove.empty()) << position;
    EXPECT_LT(overrun, bound) << position;
    if (overrun > worst) worst = overrun;
  }
  RecordProperty("worst_movetime_overrun_ms", worst);
  std::printf("worst overrun of go movetime %d over %zu positions: %d ms\n", movetime,
              sizeof positions / sizeof positions[0], worst);
}

// UCI lets a GUI skip "isready": the evaluation is the same without it.
TEST(Protocol, SearchesAreTheSameWithAndWithoutIsready) {
  const char* positions[] = {"position startpos moves e2e4 e7e5",
                             "position fen 2kr3r/ppp1pp2/2nq1n2/3b4/P6P/2PP4/1P1Q1NP1/R3KB1R w KQ - 1 15"};
  for (const char* position : positions) {
    Search_Output out[2];
    for (int with_isready = 0; with_isready < 2; ++with_isready) {
      Engine_Process engine;
      if (with_isready) {
        engine.Handshake();
      } else {
        engine.Send_Line("uci");
        engine.Read_Until("uciok");
      }
      engine.Send_Line(position);
      engine.Send_Line("go depth 6");
      out[with_isready] = Read_Search(engine);
    }
    ASSERT_EQ(out[0].info.size(), out[1].info.size()) << position;
    for (size_t i = 0; i < out[0].info.size(); ++i)
      EXPECT_EQ(Without_Speed(out[0].info[i]), Without_Speed(out[1].info[i])) << position;
    EXPECT_EQ(out[0].bestmove, out[1].bestmove) << position;
    EXPECT_EQ(out[0].info.size(), 6u) << position;
  }
}

// A GUI that dies ends an analysis: the search stops, answers and the
// engine ends, whether the input ends before the search polls or later.
TEST(Protocol, EndOfInputEndsAnInfiniteSearch) {
  const int deadline = 10000 * Slow_Factor();
  for (bool wait_for_an_iteration : {false, true}) {
    Engine_Process engine;
    engine.Send("uci\nposition startpos moves e2e4 c7c5\ngo infinite\n");
    if (wait_for_an_iteration) {
      std::string line;
      while (engine.Read_Line(&line, deadline) && !Starts(line, "info  nps")) {
      }
    }
    engine.Close_Input();
    const std::string rest = engine.Read_All(deadline);
    ASSERT_GE(rest.size(), 2u);
    ASSERT_EQ(rest.back(), '\n') << rest;
    const size_t last = rest.rfind('\n', rest.size() - 2);
    EXPECT_TRUE(Starts(rest.substr(last + 1), "bestmove ")) << rest;
    EXPECT_EQ(engine.Wait(), 0);
  }
}

// Scripts close their input right after "go": a search with a limit of its
// own still runs to its end.
TEST(Protocol, EndOfInputLeavesALimitedSearchWhole) {
  {
    Engine_Process engine;
    engine.Send("uci\nposition startpos moves d2d4 g8f6\ngo depth 8\n");
    engine.Close_Input();
    const Search_Output out = Read_Search(engine);
    EXPECT_EQ(out.info.size(), 8u);
    EXPECT_FALSE(out.bestmove.empty());
    EXPECT_EQ(engine.Wait(), 0);
  }
  {
    const int movetime = 400;
    Engine_Process engine;
    engine.Send_Line("uci");
    engine.Read_Until("uciok");
    const Clock::time_point start = Clock::now();
    engine.Send("position startpos moves d2d4 g8f6\ngo movetime " + std::to_string(movetime) + "\n");
    engine.Close_Input();
    EXPECT_FALSE(Read_Search(engine).bestmove.empty());
    EXPECT_GE(Milliseconds_Since(start), movetime);
    EXPECT_EQ(engine.Wait(), 0);
  }
}

// An analysis that ends by itself (a mate found, no legal move, the depth
// cap reached) reports its last iteration and then waits for "stop",
// answering "isready" and dropping other lines meanwhile.
TEST(Protocol, InfiniteSearchGivesNoBestmoveUntilStop) {
  struct Case {
    const char* fen;
    const char* last_info;  // the start of the last iteration's line
    const char* bestmove;
  };
  const Case cases[] = {
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", " depth 1 seldepth 1 score mate 1 ",
       "h5f7"},
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", " depth 1 seldepth 0 score mate 0 ", "0000"},
      {"7k/5K2/6P1/8/8/8/8/8 b - - 0 1", " depth 50 seldepth 0 score cp 0 ", "0000"},  // stalemate
  };
  const int quiet_ms = 300;  // a wrong "bestmove" would follow at once
  Engine_Process engine;
  engine.Handshake();
  for (const Case& c : cases) {
    engine.Send_Line(std::string("position fen ") + c.fen);
    engine.Send_Line("go infinite");
    std::string line;
    for (;;) {
      ASSERT_TRUE(engine.Read_Line(&line, 30000)) << c.fen;
      ASSERT_FALSE(Starts(line, "bestmove")) << c.fen;
      if (Starts(line, "info  nps") && Starts(line.substr(line.find(" depth ")), c.last_info)) break;
    }
    EXPECT_FALSE(engine.Read_Line(&line, quiet_ms)) << c.fen << ": " << line;
    engine.Send_Line("isready");
    ASSERT_TRUE(engine.Read_Line(&line));
    EXPECT_EQ(line, "readyok ") << c.fen;
    ASSERT_TRUE(engine.Read_Line(&line));
    EXPECT_EQ(line, "");
    engine.Send("position startpos\ngo depth 1\nucinewgame\n");  // dropped
    EXPECT_FALSE(engine.Read_Line(&line, quiet_ms)) << c.fen << ": " << line;
    engine.Send_Line("stop");
    ASSERT_TRUE(engine.Read_Line(&line));
    EXPECT_EQ(line, std::string("bestmove ") + c.bestmove);
    engine.Send_Line("isready");  // nothing of the dropped search comes first
    ASSERT_TRUE(engine.Read_Line(&line));
    EXPECT_EQ(line, "readyok ") << c.fen;
    engine.Read_Line(&line);
  }
}

TEST(Protocol, QuitAndEndOfInputEndAnAnalysisThatWaits) {
  const std::string mate_in_one = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
  for (bool quit : {true, false}) {
    Engine_Process engine;
    engine.Handshake();
    engine.Send(mate_in_one + "\ngo infinite\n");
    std::string line;
    while (engine.Read_Line(&line) && !Starts(line, "info  nps")) {
    }
    ASSERT_NE(line.find(" score mate 1 "), std::string::npos) << line;
    if (quit) {
      engine.Send_Line("quit");
      EXPECT_EQ(engine.Read_All(10000), "");
      EXPECT_EQ(engine.Wait(), 1);
    } else {
      engine.Close_Input();
      EXPECT_EQ(engine.Read_All(10000), "bestmove h5f7\n");
      EXPECT_EQ(engine.Wait(), 0);
    }
  }
}

}  // namespace
