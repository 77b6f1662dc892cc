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
  text << l.time_budget << ' ' << l.iteration_limit << ' ' << l.search_limit << ' ' << l.soft_limit << ' '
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
  EXPECT_DOUBLE_EQ(managed.soft_limit, budget.soft);
  EXPECT_DOUBLE_EQ(managed.search_limit, budget.hard);
  EXPECT_DOUBLE_EQ(managed.time_budget, -1.0);
  EXPECT_DOUBLE_EQ(managed.iteration_limit, -1.0);
  EXPECT_EQ(managed.depth_limit, DEPTH_CAP);
  EXPECT_FALSE(managed.wait_for_stop);
  EXPECT_DOUBLE_EQ(Derive_Limits(Parse_Go_Line("go wtime 2000 btime 9000 binc 70 movestogo 3"), false, 10, on).soft_limit,
                   Clock_Budget(9.0, 0.07, 3, 10, 10).soft);

  const char* lines[] = {"go wtime 2000 btime 9000 winc 50", "go movetime 300 wtime 1000", "go infinite wtime 500",
                         "go depth 5", "go wtime 100", "go btime 100 movestogo 0", "go mate 3 wtime 1000"};
  for (const char* line : lines) {
    const T_GoValues go = Parse_Go_Line(line);
    const T_Limits rule = Derive_Limits(go, true, 20), off = Derive_Limits(go, true, 20, {false, 4000});
    EXPECT_EQ(Limits_Text(off), Limits_Text(rule)) << line;
    EXPECT_DOUBLE_EQ(rule.soft_limit, -1.0) << line;
  }
  const T_Limits fixed = Derive_Limits(Parse_Go_Line("go movetime 300 wtime 1000"), true, 0, on);
  EXPECT_DOUBLE_EQ(fixed.search_limit, 0.3);
  EXPECT_DOUBLE_EQ(fixed.soft_limit, -1.0);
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
