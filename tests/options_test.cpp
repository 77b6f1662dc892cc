// The options beyond the table size, as a GUI uses them: several lines, a
// limited strength, thinking on the opponent's time, and the bad values a
// hand-typed setoption brings. All through the built binary; without them
// the engine's replies stay as they always were.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "build_speed.h"
#include "engine_process.h"
#include "uci/bench_positions.h"

namespace {

const std::string middlegame = "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

// Every line of a search (currmove lines included) up to its "bestmove",
// without speed and time, which vary.
std::vector<std::string> Transcript(Engine_Process& engine, const std::string& position, const std::string& go) {
  engine.Send_Line("ucinewgame");
  engine.Send_Line(position);
  engine.Send_Line(go);
  std::vector<std::string> lines;
  for (const std::string& line : engine.Read_Until("bestmove", 60000)) {
    EXPECT_FALSE(Starts(line, "ERROR")) << line;
    lines.push_back(Starts(line, "info  nps") ? Without_Speed(line) : line);
  }
  return lines;
}

// The info lines of each depth, in order.
std::vector<std::vector<std::string>> Lines_By_Depth(const Search_Output& out) {
  std::vector<std::vector<std::string>> by_depth;
  for (const std::string& info : out.info) {
    const size_t depth = std::stoul(Field(info, "depth"));
    if (by_depth.size() < depth) by_depth.resize(depth);
    by_depth[depth - 1].push_back(info);
  }
  return by_depth;
}

TEST(Options, UciReplyListsTheNewOptionsOnlyWithTheArgument) {
  const std::string head =
      "id name Vorel_j2_8_Beta_28_1_2010\n"
      "id author GreyKnightRider07\n"
      "option name Hash type spin default 1 min 1 max 1024\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string reply;
  };
  const Case cases[] = {
      {{}, head + "uciok \n"},
      {{"--all-options"},
       head +
           "option name MultiPV type spin default 1 min 1 max 256\n"
           "option name UCI_LimitStrength type check default false\n"
           "option name UCI_Elo type spin default 1600 min 900 max 1900\n"
           "option name Ponder type check default false\n"
           "option name Clock Manager type check default false\n"
           "option name Move Overhead type spin default 10 min 0 max 5000\n"
           "uciok \n"},
  };
  for (const Case& c : cases) {
    Engine_Process engine(Engine_Under_Test(), c.arguments);
    engine.Send("uci\n");
    engine.Close_Input();
    EXPECT_EQ(engine.Read_All(), c.reply);
    EXPECT_EQ(engine.Wait(), 0);
  }
}

// A value out of range, of the wrong kind or missing leaves the option as
// it was; none of these lines is answered, and the session goes on exactly
// as one that never set anything.
TEST(Options, BadValuesAreIgnoredAndTheSearchIsTheDefaultOne) {
  const char* bad[] = {
      "setoption name MultiPV value 0",          "setoption name MultiPV value 257",
      "setoption name MultiPV value -3",         "setoption name MultiPV value three",
      "setoption name MultiPV value 3x",         "setoption name MultiPV value",
      "setoption name MultiPV",                  "setoption name multipv value 99999999999999999999",
      "setoption name UCI_LimitStrength value maybe", "setoption name UCI_LimitStrength value",
      "setoption name UCI_Elo value 99999",      "setoption name UCI_Elo value -1500",
      "setoption name UCI_Elo value 1500",       "setoption name Ponder value 1",
      "setoption name Seed value -1",            "setoption name",
      "setoption name Clock Manager value yes",  "setoption name Move Overhead value -1",
      "setoption name Move Overhead value 5001", "setoption name Move Overhead value 99999999999",
      "setoption name  value 3",                 "setoption value 3",
      "ponderhit",
  };
  Engine_Process fresh, hammered;
  fresh.Handshake();
  hammered.Handshake();
  for (const char* line : bad) {
    hammered.Send_Line(line);
    EXPECT_TRUE(Reply_Before_Ready(hammered).empty()) << line;
  }
  for (const char* fen : {bench_positions[0], bench_positions[3], bench_positions[6]}) {
    const std::string position = std::string("position fen ") + fen;
    EXPECT_EQ(Transcript(hammered, position, "go depth 6"), Transcript(fresh, position, "go depth 6")) << fen;
  }
}

// MultiPV 1, set or not, is the one-line search byte for byte; so is a
// rating set without the limit switched on.
TEST(MultiPv, OneLineIsTheDefaultSearchByteForByte) {
  Engine_Process plain, one_line;
  plain.Handshake();
  one_line.Handshake();
  one_line.Send_Line("setoption name MultiPV value 3");
  one_line.Send_Line("setoption name MultiPV value 1");
  one_line.Send_Line("setoption name UCI_Elo value 1200");
  for (const char* fen : bench_positions) {
    const std::string position = std::string("position fen ") + fen;
    EXPECT_EQ(Transcript(one_line, position, "go depth 6"), Transcript(plain, position, "go depth 6")) << fen;
  }
}

TEST(MultiPv, EachIterationReportsTheBestLinesBestFirst) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("setoption name MultiPV value 3");
  engine.Send_Line("ucinewgame");
  engine.Send_Line(middlegame);
  engine.Send_Line("go depth 7");
  const Search_Output out = Read_Search(engine);
  const auto by_depth = Lines_By_Depth(out);
  ASSERT_EQ(by_depth.size(), 7u);
  for (const auto& lines : by_depth) {
    ASSERT_EQ(lines.size(), 3u);
    std::set<std::string> first_moves;
    for (size_t k = 0; k < lines.size(); ++k) {
      EXPECT_EQ(Field(lines[k], "multipv"), std::to_string(k + 1)) << lines[k];
      first_moves.insert(First_Pv_Move(lines[k]));
      if (k > 0) {
        EXPECT_LE(Score_Of(lines[k]), Score_Of(lines[k - 1])) << lines[k - 1] << "\n" << lines[k];
      }
    }
    EXPECT_EQ(first_moves.size(), 3u) << lines[0];
  }
  EXPECT_EQ(out.bestmove, "bestmove " + First_Pv_Move(by_depth.back()[0]));
}

// There are never more lines than root moves to search: the legal ones, or
// those "searchmoves" names.
TEST(MultiPv, AsManyLinesAsMovesWhenFewerThanAsked) {
  struct Case {
    const char* position;
    const char* go;
    std::set<std::string> moves;
  };
  const Case cases[] = {
      {"position fen 7k/8/8/8/8/8/6r1/7K w - - 0 1", "go depth 5", {"h1g2"}},  // only the king's capture
      {"position fen 7k/8/8/8/8/8/8/K6r w - - 0 1", "go depth 5", {"a1a2", "a1b2"}},
      {"position startpos", "go depth 4 searchmoves e2e4 d2d4", {"e2e4", "d2d4"}},
  };
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("setoption name MultiPV value 5");
  for (const Case& c : cases) {
    engine.Send_Line(c.position);
    engine.Send_Line(c.go);
    const Search_Output out = Read_Search(engine);
    for (const auto& lines : Lines_By_Depth(out)) {
      std::set<std::string> first_moves;
      for (const std::string& line : lines) first_moves.insert(First_Pv_Move(line));
      EXPECT_EQ(first_moves, c.moves) << c.position;
      EXPECT_EQ(lines.size(), c.moves.size()) << c.position;
    }
  }
}

// An "info" line's score and pv, without what a stop changes (nodes, speed
// and time).
std::string Score_And_Pv(const std::string& info) {
  const size_t score = info.find(" score "), nodes = info.find(" nodes "), pv = info.find(" pv ");
  return info.substr(score, nodes - score) + info.substr(pv);
}

// A stopped iteration reports the lines it finished, numbered from 1, and
// no line of an iteration before it; the answer is the first line's move.
// A line that finished is the one the whole iteration finds: the search up
// to the stop is the same tree.
TEST(MultiPv, StopReportsOnlyFinishedLines) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("setoption name MultiPV value 4");
  engine.Send_Line("ucinewgame");
  engine.Send_Line(middlegame);
  ASSERT_TRUE(engine.Go_Infinite(28));  // seven iterations of four lines; the eighth takes far longer
  engine.Send_Line("stop");
  const Search_Output out = Read_Search(engine, 5000 * Slow_Factor());
  ASSERT_FALSE(out.bestmove.empty());
  ASSERT_FALSE(out.info.empty());
  const auto by_depth = Lines_By_Depth(out);
  const std::vector<std::string>& stopped = by_depth.back();
  for (size_t k = 0; k < stopped.size(); ++k) EXPECT_EQ(Field(stopped[k], "multipv"), std::to_string(k + 1));
  EXPECT_EQ(out.bestmove, "bestmove " + First_Pv_Move(stopped[0]));

  // Line 1 alone may be the part of the iteration searched before the stop;
  // beside others, every line shown is one the whole iteration holds.
  Engine_Process whole;
  whole.Handshake();
  whole.Send_Line("setoption name MultiPV value 4");
  whole.Send_Line("ucinewgame");
  whole.Send_Line(middlegame);
  whole.Send_Line("go depth " + std::to_string(by_depth.size()));
  const auto whole_by_depth = Lines_By_Depth(Read_Search(whole));
  std::set<std::string> finished;
  for (const std::string& info : whole_by_depth.back()) finished.insert(Score_And_Pv(info));
  if (stopped.size() > 1) {
    for (const std::string& info : stopped) EXPECT_EQ(finished.count(Score_And_Pv(info)), 1u) << info;
  }
}

// A mate in line 1 does not end the search while other lines are shown:
// every line deepens to the depth asked. A mate goal still ends it.
TEST(MultiPv, LinesDeepenPastAMate) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("setoption name MultiPV value 3");
  engine.Send_Line("position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1");  // Ra8 mates
  engine.Send_Line("go depth 6");
  const auto by_depth = Lines_By_Depth(Read_Search(engine));
  ASSERT_EQ(by_depth.size(), 6u);
  for (const auto& lines : by_depth) {
    ASSERT_EQ(lines.size(), 3u) << lines[0];
    EXPECT_EQ(Field(lines[0], "mate"), "1") << lines[0];
  }
  engine.Send_Line("go mate 1");
  EXPECT_EQ(Lines_By_Depth(Read_Search(engine)).size(), 1u);
}

// A node budget ends the work of an analysis, not the analysis: "bestmove"
// waits for "stop", as it does after any analysis that ends by itself.
TEST(Options, InfiniteWithANodeBudgetWaitsForStop) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos");
  engine.Send_Line("go infinite nodes 2000");
  std::string line;
  while (engine.Read_Line(&line, 1500)) EXPECT_FALSE(Starts(line, "bestmove")) << line;
  engine.Send_Line("stop");
  EXPECT_FALSE(Read_Search(engine, 5000 * Slow_Factor()).bestmove.empty());
}

// The bench reads no input: what standard input holds changes nothing.
TEST(Options, BenchIgnoresItsInputAndRefusesDepthsBeyondTheCap) {
  auto bench_total = [](const std::string& input) {
    Engine_Process engine(Engine_Under_Test(), {"bench", "5"});
    engine.Send(input);
    engine.Close_Input();
    const std::string out = engine.Read_All(120000);
    EXPECT_EQ(engine.Wait(), 0) << input;
    const size_t at = out.rfind('\n', out.size() - 2);
    return out.substr(at + 1, out.find(" nodes", at) - at - 1);
  };
  std::string stops;
  for (int i = 0; i < 2000; ++i) stops += "stop\n";
  const std::string quiet = bench_total("");
  EXPECT_FALSE(quiet.empty());
  EXPECT_EQ(bench_total(stops), quiet);
  EXPECT_EQ(bench_total("quit\n"), quiet);

  for (const char* depth : {"300", "51", "0", "deep"}) {
    Engine_Process engine(Engine_Under_Test(), {"bench", depth});
    engine.Close_Input();
    // A message on the error stream, and no summary.
    EXPECT_EQ(engine.Read_All().find(" nodes "), std::string::npos) << depth;
    EXPECT_EQ(engine.Wait(), 2) << depth;
  }
}

// --- Strength limit ------------------------------------------------------

// Plays `plies` moves from the start, each a "go" of `go` for the side to
// move, and returns them.
std::vector<std::string> Play(Engine_Process& engine, int plies, const std::string& go) {
  std::vector<std::string> moves;
  std::string list;
  for (int p = 0; p < plies; ++p) {
    engine.Send_Line("position startpos" + (list.empty() ? "" : " moves" + list));
    engine.Send_Line(go);
    const std::string best = Read_Search(engine).bestmove;
    if (best.size() < 13 || best == "bestmove 0000") break;
    moves.push_back(best.substr(9));
    list += " " + best.substr(9);
  }
  return moves;
}

std::vector<std::string> Limited_Game(unsigned seed) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("setoption name UCI_LimitStrength value true");
  engine.Send_Line("setoption name UCI_Elo value 900");
  engine.Send_Line("ucinewgame");
  engine.Send_Line("setoption name Seed value " + std::to_string(seed));
  return Play(engine, 16, "go depth 50");
}

TEST(Strength, ASeedReplaysAGameAndOtherSeedsPlayOthers) {
  const std::vector<std::string> game = Limited_Game(7);
  ASSERT_EQ(game.size(), 16u);
  EXPECT_EQ(Limited_Game(7), game);
  std::set<std::vector<std::string>> others;
  for (unsigned seed : {1u, 2u, 3u}) others.insert(Limited_Game(seed));
  others.insert(game);
  EXPECT_GE(others.size(), 3u);  // a repeat among four games would be rare; two are rarer still
}

// With fewer legal moves than the lines a level chooses among, it still
// chooses: here two king moves of nearly the same worth.
TEST(Strength, ChoosesAlsoAmongFewerMovesThanItsLines) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("setoption name UCI_LimitStrength value true");
  engine.Send_Line("setoption name UCI_Elo value 900");
  std::set<std::string> played;
  for (int seed = 1; seed <= 20; ++seed) {
    engine.Send_Line("setoption name Seed value " + std::to_string(seed));
    engine.Send_Line("position fen 7k/8/8/8/8/8/8/K6r w - - 0 1");
    engine.Send_Line("go depth 50");
    played.insert(Read_Search(engine).bestmove);
  }
  EXPECT_EQ(played, (std::set<std::string>{"bestmove a1a2", "bestmove a1b2"}));
}

// Under the strength limit with several lines shown, the line of the move
// played is the last one printed, numbered 1 (a GUI shows line 1 as the
// engine's choice), also when the draw chose a line that was not shown.
TEST(Strength, TheLineOfTheMovePlayedIsPrintedLast) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("setoption name UCI_LimitStrength value true");
  engine.Send_Line("setoption name UCI_Elo value 900");
  engine.Send_Line("setoption name MultiPV value 3");
  int other_than_the_first = 0;
  for (int seed = 1; seed <= 30; ++seed) {
    engine.Send_Line("setoption name Seed value " + std::to_string(seed));
    engine.Send_Line("position startpos moves e2e4 e7e5");
    engine.Send_Line("go depth 50");
    const Search_Output out = Read_Search(engine);
    ASSERT_GE(out.info.size(), 3u);
    const std::string played = Split_Words(out.bestmove).at(1);
    EXPECT_EQ(First_Pv_Move(out.info.back()), played) << "seed " << seed;
    EXPECT_EQ(Field(out.info.back(), "multipv"), "1") << "seed " << seed;
    other_than_the_first += First_Pv_Move(out.info[out.info.size() - 3]) != played;
  }
  EXPECT_GT(other_than_the_first, 0) << "no draw chose another line than the best";
}

// The lowest level against full strength at depth 5, a game with each
// colour: after 80 plies (or the game's end) full strength is far ahead.
TEST(Strength, LowestLevelLosesToFullStrength) {
  for (const bool limited_is_white : {true, false}) {
    Engine_Process limited, full;
    limited.Handshake();
    full.Handshake();
    limited.Send_Line("setoption name UCI_LimitStrength value true");
    limited.Send_Line("setoption name UCI_Elo value 900");
    limited.Send_Line("setoption name Seed value 11");
    std::string list;
    bool white = true, over = false;
    for (int ply = 0; ply < 80 && !over; ++ply, white = !white) {
      Engine_Process& mover = white == limited_is_white ? limited : full;
      mover.Send_Line("position startpos" + (list.empty() ? "" : " moves" + list));
      mover.Send_Line(white == limited_is_white ? "go depth 50" : "go depth 5");
      const std::string best = Read_Search(mover).bestmove;
      over = best == "bestmove 0000";
      if (!over) list += " " + best.substr(9);
    }
    // Full strength judges the end from its own side.
    full.Send_Line("position startpos" + (list.empty() ? "" : " moves" + list));
    full.Send_Line("go depth 6");
    const Search_Output out = Read_Search(full);
    ASSERT_FALSE(out.info.empty());
    const bool white_to_move = Split_Words(list).size() % 2 == 0;
    const bool full_to_move = white_to_move != limited_is_white;
    const int score = Score_Of(out.info.back()) * (full_to_move ? 1 : -1);
    EXPECT_GT(score, 500) << "limited plays " << (limited_is_white ? "white" : "black") << ":" << list;
  }
}

// A level's node budget ends its search, whatever depth the "go" line
// asks for: the lower the rating, the shallower; full strength searches to
// the depth asked.
TEST(Strength, TheLowerTheRatingTheShallowerTheSearch) {
  auto deepest = [](int elo) {
    Engine_Process engine;
    engine.Handshake();
    if (elo) {
      engine.Send_Line("setoption name UCI_LimitStrength value true");
      engine.Send_Line("setoption name UCI_Elo value " + std::to_string(elo));
    }
    engine.Send_Line(middlegame);
    engine.Send_Line("go depth 9");
    int depth = 0;
    for (const std::string& info : Read_Search(engine).info) depth = std::max(depth, std::stoi(Field(info, "depth")));
    return depth;
  };
  const int low = deepest(1200), high = deepest(1700), full = deepest(0);
  EXPECT_EQ(full, 9);
  EXPECT_LT(high, full);
  EXPECT_LT(low, high);
}

// --- Pondering -----------------------------------------------------------

Engine_Process* Pondering_Engine() {
  auto* engine = new Engine_Process();
  engine->Handshake();
  engine->Send_Line("setoption name Ponder value true");
  engine->Send_Line(middlegame);
  return engine;
}

// Reads the engine's lines for `ms` milliseconds; false if one of them is a
// "bestmove".
bool No_Bestmove_For(Engine_Process& engine, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::string line;
  for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
    const int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
    if (engine.Read_Line(&line, left > 0 ? left : 1) && Starts(line, "bestmove")) return false;
  }
  return true;
}

// The time limits count from "ponderhit", not from "go": the time spent
// pondering was the opponent's. Pondered three times its movetime, the
// search still takes that time after the hit.
TEST(Ponder, TheClockCountsFromPonderhit) {
  std::unique_ptr<Engine_Process> engine(Pondering_Engine());
  engine->Send_Line("go ponder movetime 1000");
  ASSERT_TRUE(No_Bestmove_For(*engine, 3000));
  const auto hit = std::chrono::steady_clock::now();
  engine->Send_Line("ponderhit");
  const Search_Output out = Read_Search(*engine, 10000 * Slow_Factor());
  const long long after_hit =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - hit).count();
  ASSERT_FALSE(out.bestmove.empty());
  // The engine reads the line after it was sent, so even a coarse clock
  // (Windows counts in steps of about 16 ms) cannot make this much shorter.
  EXPECT_GE(after_hit, 950) << out.bestmove;
}

// A ponder search has no time limit: it goes on until "ponderhit", then
// answers under the clock it was given, with the move it expects next.
TEST(Ponder, PonderhitPutsTheClockInForce) {
  std::unique_ptr<Engine_Process> engine(Pondering_Engine());
  engine->Send_Line("go ponder wtime 1000 btime 1000");
  std::string line;
  while (engine->Read_Line(&line, 1500)) ASSERT_FALSE(Starts(line, "bestmove")) << line;  // far beyond its share
  engine->Send_Line("ponderhit");
  const Search_Output out = Read_Search(*engine, 10000 * Slow_Factor());
  ASSERT_FALSE(out.info.empty());
  const std::vector<std::string> pv = Split_Words(out.info.back());
  const auto at = std::find(pv.begin(), pv.end(), "pv");
  ASSERT_GE(pv.end() - at, 3) << out.info.back();
  EXPECT_EQ(out.bestmove, "bestmove " + at[1] + " ponder " + at[2]);
}

// "stop" answers at once; a ponder search that ends by itself (here its
// depth) waits for "ponderhit" or "stop"; "quit" ends the engine.
TEST(Ponder, StopAndAPonderSearchThatEndsByItself) {
  std::unique_ptr<Engine_Process> engine(Pondering_Engine());
  engine->Send_Line("go ponder wtime 100000 btime 100000");
  ASSERT_TRUE(engine->Read_Until("info  nps", 10000).size() > 0);
  engine->Send_Line("stop");
  EXPECT_FALSE(Read_Search(*engine, 3000 * Slow_Factor()).bestmove.empty());

  engine->Send_Line("go ponder depth 3");
  std::string line;
  while (engine->Read_Line(&line, 1000)) ASSERT_FALSE(Starts(line, "bestmove")) << line;
  engine->Send_Line("ponderhit");
  EXPECT_TRUE(Starts(Read_Search(*engine, 3000 * Slow_Factor()).bestmove, "bestmove "));

  engine->Send_Line("go ponder wtime 100000 btime 100000");
  ASSERT_TRUE(engine->Read_Until("info  nps", 10000).size() > 0);
  engine->Send_Line("quit");
  EXPECT_EQ(engine->Read_All(5000 * Slow_Factor()).find("bestmove"), std::string::npos);
  EXPECT_EQ(engine->Wait(), 1);
}

// With the option off, "go ponder" is a timed search like any other, its
// answer names no ponder move, and "ponderhit" gets no reply.
TEST(Ponder, WithoutTheOptionPonderIsAPlainSearch) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line(middlegame);
  engine.Send_Line("go ponder wtime 1000 btime 1000");
  const Search_Output out = Read_Search(engine, 10000 * Slow_Factor());
  ASSERT_FALSE(out.bestmove.empty());
  EXPECT_EQ(out.bestmove.find(" ponder"), std::string::npos);
  engine.Send_Line("ponderhit");
  EXPECT_TRUE(Reply_Before_Ready(engine).empty());
}

}  // namespace
