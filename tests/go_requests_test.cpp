// The "go" requests a GUI or a tester sends beyond depth, clock and
// analysis: a node budget, a mate goal, a restricted root, and the time of
// each "info" line. All through the built binary.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build_speed.h"
#include "engine_process.h"

namespace {

long long Total_Nodes(const Search_Output& out) {
  long long total = 0;
  for (const std::string& info : out.info) total += std::stoll(Field(info, "nodes"));
  return total;
}

std::string Last_Depth(const Search_Output& out) { return out.info.empty() ? "" : Field(out.info.back(), "depth"); }

// A search's output with its "info currmove" lines kept apart.
struct Full_Search {
  Search_Output out;
  std::vector<std::string> currmoves;
};

Full_Search Search(Engine_Process& engine, const std::string& position, const std::string& go) {
  engine.Send_Line("ucinewgame");
  engine.Send_Line(position);
  engine.Send_Line(go);
  Full_Search search;
  for (const std::string& line : engine.Read_Until("bestmove", 60000)) {
    EXPECT_FALSE(Starts(line, "ERROR")) << line;
    if (Starts(line, "bestmove")) search.out.bestmove = line;
    else if (Starts(line, "info  nps")) search.out.info.push_back(line);
    else if (Starts(line, "info currmove ")) search.currmoves.push_back(line);
  }
  return search;
}

std::vector<std::string> Comparable(const Search_Output& out) {
  std::vector<std::string> lines;
  for (const std::string& info : out.info) lines.push_back(Without_Speed(info));
  lines.push_back(out.bestmove);
  return lines;
}

const std::string middlegame =
    "position fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";

// "go nodes N" stops where the count of the "info" lines, summed over the
// search, reaches N; the stop is exact, so the margin is 0. The budget is
// spread over iterations, so a larger one goes deeper, and a depth limit
// that comes first ends the search as usual.
TEST(GoRequests, NodeBudgetEndsTheSearchAtItsCount) {
  struct Case {
    const char* position;
    const char* go;
    long long budget;     // the nodes the search must count exactly; -1: fewer (the depth comes first)
    const char* depth;    // the last iteration's depth, where it is known
  };
  const Case cases[] = {
      {"position startpos", "go nodes 1", 1, "1"},
      {"position startpos", "go nodes 1000", 1000, nullptr},
      {"position startpos", "go nodes 200000", 200000, nullptr},
      {middlegame.c_str(), "go nodes 5000", 5000, nullptr},
      {middlegame.c_str(), "go nodes 77777", 77777, nullptr},
      // Budgets that run out inside a null-move search, whose nodes the
      // count leaves out: they must not end the search there.
      {middlegame.c_str(), "go nodes 4099649", 4099649, nullptr},
      {"position startpos", "go nodes 1399892", 1399892, nullptr},
      {middlegame.c_str(), "go depth 3 nodes 100000000", -1, "3"},
      {middlegame.c_str(), "go nodes 300 depth 9", 300, nullptr},
      {middlegame.c_str(), "go nodes 3000 wtime 600000 btime 600000", 3000, nullptr},
      {"position fen 3r2k1/3r1ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", "go nodes 100000000", -1, "2"},  // mate found
  };
  Engine_Process engine;
  engine.Handshake();
  long long worst_margin = 0;
  std::set<std::string> depths_of_startpos;
  for (const Case& c : cases) {
    const std::string where = std::string(c.position) + " / " + c.go;
    const Full_Search first = Search(engine, c.position, c.go);
    ASSERT_FALSE(first.out.info.empty()) << where;
    ASSERT_FALSE(first.out.bestmove.empty()) << where;
    // Answered as a stopped search: the move is the reported line's first.
    EXPECT_EQ(first.out.bestmove, "bestmove " + First_Pv_Move(first.out.info.back())) << where;
    const long long total = Total_Nodes(first.out);
    if (c.budget >= 0) {
      const long long margin = total - c.budget;
      if (margin * margin > worst_margin * worst_margin) worst_margin = margin;
      EXPECT_EQ(total, c.budget) << where;
    } else {
      EXPECT_LT(total, 100000000) << where;
    }
    if (c.depth) {
      EXPECT_EQ(Last_Depth(first.out), c.depth) << where;
    }
    if (std::string(c.position) == "position startpos") depths_of_startpos.insert(Last_Depth(first.out));
    // The same table state (a new game) and budget give the same search.
    EXPECT_EQ(Comparable(Search(engine, c.position, c.go).out), Comparable(first.out)) << where;
  }
  EXPECT_EQ(depths_of_startpos.size(), 4u);  // each budget reaches its own depth
  RecordProperty("go_nodes_worst_margin", (int)worst_margin);
  std::printf("go nodes: worst difference between the counted nodes and N: %lld\n", worst_margin);
}

// "go mate N" deepens until the side to move mates in N moves or fewer,
// and then answers; a longer mate does not end it, so it waits for "stop"
// like an analysis.
TEST(GoRequests, MateGoalEndsTheSearchAtAShortEnoughMate) {
  struct Case {
    const char* fen;
    const char* go;
    const char* mate;  // the moves to mate of the last "info" line
    const char* bestmove;
  };
  const Case cases[] = {
      {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", "go mate 2", "2", "d2d8"},  // Rd8+ Rxd8 Rxd8#
      {"3r2k1/3r1ppp/8/8/8/8/5PPP/R5K1 b - - 0 1", "go mate 2", "2", "d7d1"},  // the same for black
      {"r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1", "go mate 5", "2", "d2d8"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "go mate 1", "1", "h5f7"},
  };
  Engine_Process engine;
  engine.Handshake();
  for (const Case& c : cases) {
    const Full_Search search = Search(engine, std::string("position fen ") + c.fen, c.go);
    ASSERT_FALSE(search.out.info.empty()) << c.fen;
    EXPECT_EQ(Field(search.out.info.back(), "mate"), c.mate) << c.fen << " / " << c.go;
    EXPECT_EQ(search.out.bestmove, std::string("bestmove ") + c.bestmove) << c.fen << " / " << c.go;
  }

  // Only a mate in 2 where a mate in 1 is asked for: the search goes on past
  // the iterations that report it, until "stop".
  engine.Send_Line("ucinewgame");
  engine.Send_Line("position fen r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1");
  engine.Send_Line("go mate 1");
  std::string line;
  int mate_lines = 0;
  while (mate_lines < 3 && engine.Read_Line(&line, 30000)) {
    ASSERT_FALSE(Starts(line, "bestmove")) << line;
    if (Starts(line, "info  nps") && Field(line, "mate") == "2") ++mate_lines;
  }
  ASSERT_EQ(mate_lines, 3);
  engine.Send_Line("stop");
  EXPECT_EQ(Read_Search(engine).bestmove, "bestmove d2d8");

  // A GUI that goes away ends such a search too, as it ends an analysis.
  engine.Send("position fen r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1\ngo mate 1\n");
  engine.Close_Input();
  EXPECT_EQ(Read_Search(engine).bestmove, "bestmove d2d8");
  EXPECT_EQ(engine.Wait(), 0);
}

// "searchmoves": the root searches only the listed legal moves, numbered
// among themselves; words that are no legal move are dropped, and with none
// left the search is the ordinary one.
TEST(GoRequests, SearchmovesRestrictTheRoot) {
  struct Case {
    std::string position;
    const char* go;
    std::set<std::string> moves;  // the root moves searched; empty: all, as without the list
  };
  const std::string pinned = "position fen 4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1";  // the bishop is pinned
  const std::string mate_in_two = "position fen r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1";
  const Case cases[] = {
      {"position startpos", "go depth 4 searchmoves a2a3", {"a2a3"}},
      {"position startpos", "go depth 4 searchmoves a2a3 b2b3", {"a2a3", "b2b3"}},
      {"position startpos", "go depth 4 searchmoves e2e5 a2a3 xyz  b2b3 a2a3", {"a2a3", "b2b3"}},
      {"position startpos", "go searchmoves g1f3 b1c3 depth 3", {"g1f3", "b1c3"}},  // a keyword ends the list
      {"position startpos", "go depth 4 searchmoves e2e5 a7a6 e1g1", {}},
      {"position startpos", "go depth 4 searchmoves", {}},
      {pinned, "go depth 4 searchmoves e2d3 e1d1", {"e1d1"}},
      {mate_in_two, "go depth 4 searchmoves d2d7", {"d2d7"}},
      {"position fen 8/4P3/8/8/8/k7/8/K7 w - - 0 1", "go depth 3 searchmoves e7e8n e7e8", {"e7e8"}},  // the knight
  };
  Engine_Process engine;
  engine.Handshake();
  for (const Case& c : cases) {
    const std::string where = c.position + " / " + c.go;
    const Full_Search search = Search(engine, c.position, c.go);
    ASSERT_FALSE(search.out.info.empty()) << where;
    if (c.moves.empty()) {
      std::string plain = c.go;
      plain.erase(plain.find(" searchmoves"));
      EXPECT_EQ(Comparable(search.out), Comparable(Search(engine, c.position, plain).out)) << where;
      continue;
    }
    std::set<std::string> searched;
    for (const std::string& currmove : search.currmoves) {
      const std::vector<std::string> w = Split_Words(currmove);
      searched.insert(w[2]);
      EXPECT_LE(std::stoul(w[4]), c.moves.size()) << currmove;
    }
    EXPECT_EQ(searched, c.moves) << where;
    const std::string best = search.out.bestmove.substr(9, 4);
    EXPECT_EQ(c.moves.count(best), 1u) << where << ": " << search.out.bestmove;
    for (const std::string& info : search.out.info) {
      EXPECT_EQ(c.moves.count(First_Pv_Move(info).substr(0, 4)), 1u) << info;
      EXPECT_EQ(Field(info, "mate"), "") << info;  // none of these moves mates
    }
  }
  // The promotion asked for is the one searched.
  EXPECT_EQ(Search(engine, "position fen 8/4P3/8/8/8/k7/8/K7 w - - 0 1", "go depth 3 searchmoves e7e8n").out.bestmove,
            "bestmove e7e8n");
}

// Every "info" line of a result carries "time T", the milliseconds since
// "go", right before " pv"; it never goes back within a search. It is
// measured from "go", not from the start of the line's own iteration: it
// never exceeds the time since "go" was sent, and from one line to another
// it grows at least by the time that passed between their arrivals, less a
// margin for the pipe and the scheduler.
TEST(GoRequests, InfoLinesCarryTheTimeSinceGo) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
  const std::regex shape(
      "info  nps -?[0-9]+ depth [0-9]+ seldepth [0-9]+ score (cp|mate) -?[0-9]+ nodes -?[0-9]+ time ([0-9]+) pv( "
      "[a-h][1-8][a-h][1-8][nbrq]?)* ");
  const long long margin = 100LL * Slow_Factor();
  Engine_Process engine;
  engine.Handshake();
  for (const char* go : {"go depth 7", "go nodes 50000", "go movetime 300", "go movetime 1500"}) {
    engine.Send_Line("ucinewgame");
    engine.Send_Line(middlegame);
    Reply_Before_Ready(engine);
    const Clock::time_point sent = Clock::now();
    engine.Send_Line(go);
    long long last = 0, first_time = -1;
    Clock::time_point first_arrival;
    std::string line;
    while (engine.Read_Line(&line, 60000) && !Starts(line, "bestmove")) {
      const Clock::time_point arrival = Clock::now();
      if (!Starts(line, "info  nps")) continue;
      std::smatch match;
      ASSERT_TRUE(std::regex_match(line, match, shape)) << line;
      const long long time = std::stoll(match[2]);
      EXPECT_GE(time, last) << go << ": " << line;
      EXPECT_LE(time, ms(arrival - sent) + 20) << go << ": " << line;  // 20: a coarse clock's step
      if (first_time < 0) first_time = time, first_arrival = arrival;
      EXPECT_GE(time - first_time, ms(arrival - first_arrival) - margin) << go << ": " << line;
      last = time;
    }
    ASSERT_TRUE(Starts(line, "bestmove")) << go;
    ASSERT_GE(first_time, 0) << go;
  }
}

}  // namespace
