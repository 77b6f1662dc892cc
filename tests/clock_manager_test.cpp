// The clock manager (the "Clock Manager" option): its budget for a table of
// clocks, in process; the limits it gives a "go" line; and, through the
// binary, a legal move for every clock, bad ones included, and the engine's
// own rule byte for byte while it is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "build_speed.h"
#include "control/clock_manager.h"
#include "control/limits.h"
#include "engine_process.h"
#include "uci/bench_positions.h"
#include "uci/commands.h"

namespace {

struct Clock {
  const char* name;
  double time, increment;  // seconds
  int moves_to_go, overhead_ms;
};

const Clock clocks[] = {
    {"bullet 1 s + 0.01 s", 1.0, 0.01, 0, 10},
    {"blitz 2 s + 0.05 s", 2.0, 0.05, 0, 10},
    {"rapid 15 min + 10 s", 900, 10, 0, 10},
    {"40 moves in 2 min", 120, 0, 40, 10},
    {"last move before the control", 5, 0, 1, 10},
    {"two moves before the control", 5, 0, 2, 10},
    {"increment only, clock nearly empty", 0.02, 2, 0, 10},
    {"increment above the clock", 0.1, 5, 0, 10},
    {"1 ms left", 0.001, 0, 0, 10},
    {"1 ms left, no overhead", 0.001, 0, 0, 0},
    {"a huge clock", 1e7, 0, 0, 10},
    {"overhead above the clock", 2, 0, 0, 5000},
};

// Soft never above hard, both above 0, and the hard limit leaves the
// overhead in hand: a move never takes the clock down to nothing.
TEST(ClockManager, BudgetIsWithinTheClock) {
  for (const Clock& c : clocks) for (const int plies : {0, 60, 400}) {
    const T_ClockBudget budget = Clock_Budget(c.time, c.increment, c.moves_to_go, c.overhead_ms, plies);
    SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(plies) + " plies");
    EXPECT_GT(budget.soft, 0);
    EXPECT_LE(budget.soft, budget.hard);
    const double least = 0.001;  // a search always gets its first iteration
    if (c.time - c.overhead_ms / 1000.0 > 2 * least) {
      EXPECT_LT(budget.hard + c.overhead_ms / 1000.0, c.time);
    } else {
      EXPECT_DOUBLE_EQ(budget.hard, least);
    }
    // Spread over the moves to come: no move takes more than a third of the
    // clock unless the control is one or two moves away.
    if (c.moves_to_go == 0 || c.moves_to_go > 2) {
      EXPECT_LE(budget.hard, c.time / 3 + least);
    }
  }
}

// Small clocks at every Move Overhead a user is likely to set, with and
// without "movestogo" and increment: the hard limit and the overhead
// together never take more than the clock while it holds more than the
// overhead (less, and the search gets the least time and nothing more);
// the soft budget is its share of the pool, which is the clock and the
// increments to come less one overhead per move and one kept in hand.
TEST(ClockManager, SmallClocksAtEveryOverhead) {
  const double least = 0.001;
  for (const int overhead_ms : {0, 10, 300, 2000})
    for (const int moves_to_go : {0, 1, 2, 40})
      for (const double time : {0.05, 0.25, 1.0, 3.0, 10.0})
        for (const double increment : {0.0, 0.1})
          for (const int plies : {0, 100}) {
            const T_ClockBudget budget = Clock_Budget(time, increment, moves_to_go, overhead_ms, plies);
            const double overhead = overhead_ms / 1000.0;
            SCOPED_TRACE("clock " + std::to_string(time) + " s + " + std::to_string(increment) + " s, movestogo " +
                         std::to_string(moves_to_go) + ", overhead " + std::to_string(overhead_ms) + " ms, after " +
                         std::to_string(plies) + " plies");
            if (time > overhead) {
              EXPECT_LE(budget.hard + overhead, time + 1e-12);
              // Moves still to come before the control keep a good part
              // of the clock for themselves.
              if (moves_to_go >= 2) {
                EXPECT_LE(budget.hard, std::max(0.6 * time, least) + 1e-12);
              }
            } else {
              EXPECT_DOUBLE_EQ(budget.hard, least);
              EXPECT_DOUBLE_EQ(budget.soft, least);
            }
            const int moves = moves_to_go > 0 ? std::min(moves_to_go, 50) : std::max(20, 50 - plies / 4);
            const double pool = time + increment * (moves - 1) - overhead * (moves + 1);
            EXPECT_NEAR(budget.soft, std::clamp(0.6 * pool / moves, least, budget.hard), 1e-12);
            EXPECT_GE(budget.hard, budget.soft);
          }
  // The last move before the control: 1 s left, 300 ms overhead. The pool
  // is 0.4 s; the hard limit, 80% of the clock less the overhead, 0.5 s.
  const T_ClockBudget last = Clock_Budget(1.0, 0, 1, 300, 0);
  EXPECT_NEAR(last.hard, 0.5, 1e-12);
  EXPECT_NEAR(last.soft, 0.24, 1e-12);
}

// More time in hand never gives less: a larger clock, a larger increment,
// fewer moves to the control, a smaller overhead; and neither does a later
// move of the game, which has fewer moves ahead of it.
TEST(ClockManager, MoreTimeGivesMoreBudget) {
  for (const Clock& c : clocks) {
    SCOPED_TRACE(c.name);
    const int plies = 20;
    const T_ClockBudget base = Clock_Budget(c.time, c.increment, c.moves_to_go, c.overhead_ms, plies);
    const T_ClockBudget more[] = {
        Clock_Budget(c.time * 2, c.increment, c.moves_to_go, c.overhead_ms, plies),
        Clock_Budget(c.time, c.increment * 2 + 0.01, c.moves_to_go, c.overhead_ms, plies),
        Clock_Budget(c.time, c.increment, c.moves_to_go > 1 ? c.moves_to_go - 1 : c.moves_to_go, c.overhead_ms, plies),
        Clock_Budget(c.time, c.increment, c.moves_to_go, c.overhead_ms / 2, plies),
        Clock_Budget(c.time, c.increment, c.moves_to_go, c.overhead_ms, plies + 40),
    };
    for (const T_ClockBudget& m : more) {
      EXPECT_GE(m.soft, base.soft);
      EXPECT_GE(m.hard, base.hard);
    }
  }
  // And it does give more where there is time to give.
  EXPECT_GT(Clock_Budget(60, 0, 0, 10, 0).soft, Clock_Budget(2, 0, 0, 10, 0).soft);
  EXPECT_GT(Clock_Budget(2, 0.5, 0, 10, 0).soft, Clock_Budget(2, 0, 0, 10, 0).soft);
  EXPECT_GT(Clock_Budget(60, 0, 5, 10, 0).soft, Clock_Budget(60, 0, 30, 10, 0).soft);
  EXPECT_GT(Clock_Budget(60, 0, 0, 10, 100).soft, Clock_Budget(60, 0, 0, 10, 0).soft);
  // With "movestogo" the moves to the control count, not the game's length.
  EXPECT_DOUBLE_EQ(Clock_Budget(60, 0, 40, 10, 200).soft, Clock_Budget(60, 0, 40, 10, 0).soft);
}

// With "movestogo" the clock lasts until the control, every move taking
// twice its soft budget (an iteration that overran it) or, near the
// control, its hard limit, and each costing the overhead on top.
TEST(ClockManager, MovesToGoLastsUntilTheControl) {
  for (int moves : {1, 2, 3, 5, 10, 40, 60}) {
    for (const bool at_hard : {false, true}) {
      if (at_hard && moves > 5) continue;
      double time = 10;
      for (int left = moves; left > 0; --left) {
        const T_ClockBudget budget = Clock_Budget(time, 0, left, 10, 300);
        const double spent = at_hard ? budget.hard : std::min(budget.hard, 2 * budget.soft);
        time -= spent + 0.01;
        ASSERT_GT(time, 0) << moves << " moves to go, " << left << " left" << (at_hard ? ", each at its hard limit" : "");
      }
    }
  }
}

std::string Limits_Text(const T_Limits& l) {
  std::ostringstream text;
  text << l.time.time_budget << ' ' << l.time.time_limit << ' ' << (int)l.time.budget_counts << ' '
       << (int)l.time.limit_counts << ' ' << l.time.go_start << ' ' << l.time.limits_start << ' '
       << (int)l.depth_limit << ' ' << l.wait_for_stop << ' ' << l.node_budget << ' ' << l.mate_goal << ' '
       << l.end_of_input_stops;
  return text.str();
}

// On, the clock gives a soft and a hard limit and no budget of the
// engine's own rule; a fixed movetime stays a fixed movetime. Off, the
// manager's settings change nothing.
TEST(ClockManager, LimitsOfAGoLine) {
  const T_ClockManager on{true, 10};
  const T_Limits managed = Derive_Limits(Parse_Go_Line("go wtime 2000 btime 9000 winc 50 binc 0"), true, 10, on);
  const T_ClockBudget budget = Clock_Budget(2.0, 0.05, 0, 10, 10);
  EXPECT_DOUBLE_EQ(managed.time.time_budget, budget.soft);
  EXPECT_DOUBLE_EQ(managed.time.time_limit, budget.hard);
  // Soft from "go", hard on the whole search: nothing of the engine's own
  // rule, which counts iterations.
  EXPECT_EQ(managed.time.budget_counts, T_Counted::GO);
  EXPECT_EQ(managed.time.limit_counts, T_Counted::SEARCH);
  EXPECT_EQ(managed.depth_limit, DEPTH_CAP);
  EXPECT_FALSE(managed.wait_for_stop);
  EXPECT_DOUBLE_EQ(Derive_Limits(Parse_Go_Line("go wtime 2000 btime 9000 binc 70 movestogo 3"), false, 10, on)
                       .time.time_budget,
                   Clock_Budget(9.0, 0.07, 3, 10, 10).soft);

  const char* lines[] = {"go wtime 2000 btime 9000 winc 50", "go movetime 300 wtime 1000", "go infinite wtime 500",
                         "go depth 5", "go wtime 100", "go btime 100 movestogo 0", "go mate 3 wtime 1000"};
  for (const char* line : lines) {
    const T_GoValues go = Parse_Go_Line(line);
    const T_Limits rule = Derive_Limits(go, true, 20), off = Derive_Limits(go, true, 20, {false, 4000});
    EXPECT_EQ(Limits_Text(off), Limits_Text(rule)) << line;
    EXPECT_NE(rule.time.budget_counts, T_Counted::GO) << line;
  }
  const T_Limits fixed = Derive_Limits(Parse_Go_Line("go movetime 300 wtime 1000"), true, 0, on);
  EXPECT_DOUBLE_EQ(fixed.time.time_limit, 0.3);
  EXPECT_EQ(fixed.time.limit_counts, T_Counted::SEARCH);
  EXPECT_NE(fixed.time.budget_counts, T_Counted::GO);
}

// Through the binary, with the manager on: every clock of the table, the
// bad ones included, gets a legal move (a "bestmove" of a move the position
// has), never a hang or a crash; and more time searches deeper.
TEST(ClockManager, EveryClockGetsALegalMove) {
  Engine_Process engine(Engine_Under_Test(), {"--all-options"});
  engine.Handshake();
  engine.Send_Line("setoption name Clock Manager value true");
  const char* gos[] = {
      "go wtime 1000 btime 1000 winc 10 binc 10", "go wtime 1 btime 1",        "go wtime 0 btime 0",
      "go wtime -500 btime -500",                 "go wtime 20 btime 20 winc 2000 binc 2000",
      "go wtime 3000 btime 3000 movestogo 1",     "go wtime 3000 btime 3000 movestogo 0",
      "go wtime 300 btime 300 movestogo -4",      "go wtime 500",  // the other side's clock only
      "go btime 500 winc 100",                    "go wtime 99999999999 btime 1000 movestogo 99999999999",
  };
  for (const char* overhead : {"0", "5000", "-10", "99999"}) {
    engine.Send_Line(std::string("setoption name Move Overhead value ") + overhead);
    for (const char* go : gos) {
      engine.Send_Line("position startpos moves e2e4");
      engine.Send_Line(go);
      const Search_Output out = Read_Search(engine, 30000 * Slow_Factor());
      const std::vector<std::string> words = Split_Words(out.bestmove);
      ASSERT_EQ(words.size(), 2u) << go << " (overhead " << overhead << "): '" << out.bestmove << "'";
      ASSERT_FALSE(out.info.empty()) << go;
      EXPECT_EQ(words[1], First_Pv_Move(out.info.back())) << go;
      EXPECT_EQ(words[1].size(), 4u) << go;
    }
  }
  EXPECT_TRUE(Reply_Before_Ready(engine).empty());
}

int Depth_Reached(Engine_Process& engine, const std::string& go) {
  engine.Send_Line("ucinewgame");
  engine.Send_Line("position startpos moves e2e4 e7e5 g1f3");
  engine.Send_Line(go);
  const Search_Output out = Read_Search(engine, 60000 * Slow_Factor());
  return out.info.empty() ? 0 : std::stoi(Field(out.info.back(), "depth"));
}

TEST(ClockManager, MoreTimeSearchesDeeper) {
  Engine_Process engine(Engine_Under_Test(), {"--all-options"});
  engine.Handshake();
  engine.Send_Line("setoption name Clock Manager value true");
  EXPECT_LT(Depth_Reached(engine, "go wtime 50 btime 50"), Depth_Reached(engine, "go wtime 30000 btime 30000"));
}

// Pondering with the manager on, through the binary. While pondering no
// limit applies: long past its hard limit the search still answers
// "isready" itself. Its soft limit counts from "go ponder": a "ponderhit"
// that comes after it is answered at once, by the poll that reads it, so
// an "isready" sent right behind it is read after "bestmove" by the
// command loop, not by a later poll of a search still running. The times
// are the engine's own ("time" of its "info" lines): lower bounds only.
TEST(ClockManager, PonderhitPastTheSoftLimitIsAnsweredAtOnce) {
  Engine_Process engine(Engine_Under_Test(), {"--all-options"});
  engine.Handshake();
  engine.Send_Line("setoption name Clock Manager value true");
  engine.Send_Line("setoption name Ponder value true");
  engine.Send_Line("position startpos moves e2e4 e7e5 g1f3");
  // Soft 0.114 s, hard 0.949 s.
  const T_ClockBudget budget = Clock_Budget(10.0, 0, 0, MOVE_OVERHEAD_DEFAULT, 3);
  engine.Send_Line("go ponder wtime 10000 btime 10000");
  std::string line;
  long long pondered_ms = 0;
  while (pondered_ms <= 2 * budget.hard * 1000) {
    ASSERT_TRUE(engine.Read_Line(&line, 60000 * Slow_Factor())) << "no line while pondering";
    ASSERT_FALSE(Starts(line, "bestmove")) << line;
    if (Starts(line, "info  nps")) pondered_ms = std::stoll(Field(line, "time"));
  }
  engine.Send_Line("isready");
  for (;;) {
    ASSERT_TRUE(engine.Read_Line(&line, 60000 * Slow_Factor())) << "no readyok while pondering";
    ASSERT_FALSE(Starts(line, "bestmove")) << line;
    if (line == "readyok ") break;
  }
  engine.Send("ponderhit\nisready\n");
  int info_lines = 0;
  for (;;) {
    ASSERT_TRUE(engine.Read_Line(&line, 60000 * Slow_Factor())) << "no answer after ponderhit";
    ASSERT_NE(line, "readyok ") << "the search went on after the ponderhit";
    if (Starts(line, "info  nps")) ++info_lines;
    if (Starts(line, "bestmove")) break;
  }
  EXPECT_LE(info_lines, 1);  // the iteration the hit stopped
  EXPECT_NE(line.find(" ponder "), std::string::npos) << line;
  ASSERT_TRUE(engine.Read_Line(&line, 10000 * Slow_Factor()));
  EXPECT_EQ(line, "readyok ");
}

// Off, with every new setting changed, a search under a clock is the
// engine's own rule byte for byte: node-limited searches under a huge clock
// with increments and "movestogo", against transcripts made before the
// manager existed (speed and time left out).
TEST(ClockManager, OffIsTheEngineRuleByteForByte) {
  std::ifstream file(TEST_DATA_DIR "/clock_off_nodes.txt");
  ASSERT_TRUE(file) << "clock_off_nodes.txt";
  std::vector<std::string> expected;
  for (std::string line; std::getline(file, line);) expected.push_back(line);
  Engine_Process engine(Engine_Under_Test(), {"--all-options"});
  engine.Handshake();
  engine.Send_Line("setoption name Move Overhead value 3000");
  engine.Send_Line("setoption name Clock Manager value true");
  engine.Send_Line("setoption name Clock Manager value false");
  std::vector<std::string> lines;
  for (const char* fen : bench_positions) {
    engine.Send_Line("ucinewgame");
    engine.Send_Line(std::string("position fen ") + fen);
    engine.Send_Line("go wtime 100000000 btime 100000000 winc 1000 binc 2000 movestogo 3 nodes 30000");
    const Search_Output out = Read_Search(engine);
    for (const std::string& info : out.info) lines.push_back(Without_Speed(info));
    lines.push_back(out.bestmove);
  }
  EXPECT_EQ(lines, expected);
}

// The strength levels up to 1600 are node budgets (39000 nodes at most)
// that end a search long before either clock rule would on the page's
// clocks of 3 minutes and more, so with the manager on they play exactly as the
// calibration measured them: the same lines and the same move, level by
// level, with it on and off. (1800 is a budget of a million nodes: which
// ends its search first, the budget or the clock, depends on the machine's
// speed, so it is left out. So is the page's 1-minute game: its soft
// budget, 0.7 s a move, is more than these budgets need on any machine
// the engine is meant for, but under wine here a search there was stopped
// by it.)
std::vector<std::string> Level_Transcript(const char* manager) {
  const char* levels[] = {"900", "1200", "1400", "1600"};
  const char* page_clocks[] = {"go wtime 180000 btime 180000 winc 2000 binc 2000",
                          "go wtime 300000 btime 300000 winc 3000 binc 3000",
                          "go wtime 900000 btime 900000 winc 10000 binc 10000"};
  Engine_Process engine(Engine_Under_Test(), {"--all-options"});
  engine.Handshake();
  engine.Send_Line(std::string("setoption name Clock Manager value ") + manager);
  engine.Send_Line("setoption name UCI_LimitStrength value true");
  std::vector<std::string> lines;
  for (const char* level : levels) {
    engine.Send_Line(std::string("setoption name UCI_Elo value ") + level);
    for (const char* go : page_clocks) {
      for (int i = 0; i < 3; ++i) {
        engine.Send_Line("setoption name Seed value 11");
        engine.Send_Line("ucinewgame");
        engine.Send_Line(std::string("position fen ") + bench_positions[i]);
        engine.Send_Line(go);
        const Search_Output out = Read_Search(engine, 60000 * Slow_Factor());
        for (const std::string& info : out.info) lines.push_back(Without_Speed(info));
        lines.push_back(out.bestmove);
      }
    }
  }
  return lines;
}

TEST(ClockManager, StrengthLevelsPlayAsWithoutItOnThePagesClocks) {
  const std::vector<std::string> off = Level_Transcript("false");
  const std::vector<std::string> on = Level_Transcript("true");
  ASSERT_GT(off.size(), 36u);
  const auto differ = std::mismatch(off.begin(), off.end(), on.begin(), on.end());
  EXPECT_TRUE(differ.first == off.end() && differ.second == on.end())
      << "first difference at line " << (differ.first - off.begin()) << ": off '"
      << (differ.first == off.end() ? "(end)" : *differ.first) << "', on '"
      << (differ.second == on.end() ? "(end)" : *differ.second) << "'";
}

}  // namespace
