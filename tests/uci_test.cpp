// The engine as a GUI meets it: the built binary driven through pipes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "build_speed.h"
#include "engine_process.h"

namespace {

// Both commands arrive in one write and the input closes at once, so the engine must still answer
// everything already sent. The blanks before some line ends and the empty line after "readyok "
// are part of the expected bytes.
TEST(Uci, HandshakeRepliesByteForByte) {
  Engine_Process engine;
  engine.Send("uci\nisready\n");
  engine.Close_Input();
  EXPECT_EQ(engine.Read_All(),
            "id name Vorel_j2_8_Beta_28_1_2010\n"
            "id author GreyKnightRider07\n"
            "option name Hash type spin default 1 min 1 max 1024\n"
            "uciok \n"
            "readyok \n"
            "\n");
  EXPECT_EQ(engine.Wait(), 0);  // end of input
}

// Each line is followed by "isready"; what comes before "readyok " is the
// line's whole reply.
TEST(Uci, MatchingRules) {
  struct Case {
    std::string line, reply;
  };
  const std::string warning = "WARNING ! Unknown command\n";
  // Commands match exactly, by case and by blanks: "uci " and "UCI" are both unknown. An empty
  // reply means the line was accepted in silence, which also holds for unknown options and for
  // Hash values that are out of range or not numbers.
  const Case cases[] = {
      {"", warning},           {" uci", warning},       {"uci ", warning},
      {"UCI", warning},        {"Isready", warning},    {"quit ", warning},
      {"position", warning},   {"positionfen", warning}, {"debug", warning},
      {"ucinewgame ", warning}, {"debug on", ""},        {"stop", ""},
      {"ponderhit", ""},       {"setoption name Threads value 4", ""},
      {"setoption name Hash value 0", ""}, {"setoption name Hash value abc", ""},
      {"setoption name Hash value 65536", ""}, {"setoption name hash value 64", ""},
      {"setoption name Hash value 16", ""}, {"ucinewgame", ""},
      {"position startpos", ""}, {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", ""},
  };
  // One engine takes all the lines in turn, so a line that upsets it also shows in the cases after
  // it.
  Engine_Process engine;
  engine.Handshake();
  for (const Case& c : cases) {
    engine.Send_Line(c.line);
    EXPECT_EQ(Reply_Text_Before_Ready(engine), c.reply) << "line: '" << c.line << "'";
  }
  engine.Send_Line("quit");
  // "quit" ends with status 1, while the end of input gives 0.
  EXPECT_EQ(engine.Wait(), 1);
}

// "go" needs no blank after it, and a text that names no known limit gives a search of one
// iteration.
TEST(Uci, GoFollowedByLettersSearchesToDepthOne) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos");
  engine.Send_Line("gofast");
  Search_Output out = Read_Search(engine);
  ASSERT_EQ(out.info.size(), 1u);
  EXPECT_NE(out.info[0].find(" depth 1 "), std::string::npos);
  EXPECT_FALSE(out.bestmove.empty());
}

TEST(Uci, GoDepthGivesOneInfoLinePerIterationAndALegalMove) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos moves e2e4 e7e5 g1f3");
  engine.Send_Line("go depth 5");
  Search_Output out = Read_Search(engine);
  ASSERT_EQ(out.info.size(), 5u);
  for (size_t d = 0; d < out.info.size(); ++d) {
    std::vector<std::string> w = Split_Words(out.info[d]);
    // The word count is asserted before the words are indexed, since a shorter line would be read
    // out of bounds.
    ASSERT_GE(w.size(), 12u) << out.info[d];
    EXPECT_EQ(w[3], "depth");
    EXPECT_EQ(w[4], std::to_string(d + 1));
    EXPECT_EQ(out.info[d].back(), ' ');  // every pv move is followed by a blank
  }
  // Black's reply: the best line's first move is the move played.
  const std::string first_move = First_Pv_Move(out.info.back());
  ASSERT_FALSE(first_move.empty()) << out.info.back();
  EXPECT_EQ(out.bestmove, "bestmove " + first_move);
}

TEST(Uci, SearchIsDeterministicAfterNewGame) {
  // Each call starts a process of its own, so the two runs share no table or other state. The
  // speed figures depend on the clock and are taken out before the lines are compared.
  auto run = [] {
    Engine_Process engine;
    engine.Handshake();
    std::vector<std::string> lines;
    for (const char* position : {"position startpos moves d2d4 d7d5 c2c4",
                                 "position fen 2kr3r/ppp1pp2/2nq1n2/3b4/P6P/2PP4/1P1Q1NP1/R3KB1R w KQ - 1 15"}) {
      engine.Send_Line("ucinewgame");
      engine.Send_Line(position);
      engine.Send_Line("go depth 7");
      Search_Output out = Read_Search(engine);
      for (const std::string& line : out.info) lines.push_back(Without_Speed(line));
      lines.push_back(out.bestmove);
    }
    return lines;
  };
  std::vector<std::string> first = run();
  // Two positions with seven info lines and one bestmove each: 2 * (7 + 1) = 16. This also keeps
  // two empty runs from passing as equal.
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first, run());
}

TEST(Uci, MateIsReportedAndEndsTheSearch) {
  Engine_Process engine;
  engine.Handshake();
  // White mates in one with Qxf7.
  engine.Send_Line("position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4");
  engine.Send_Line("go depth 10");
  Search_Output out = Read_Search(engine);
  ASSERT_FALSE(out.info.empty());
  EXPECT_NE(out.info.back().find(" score mate 1 "), std::string::npos) << out.info.back();
  // Fewer than ten info lines for "go depth 10" shows that the mate cut the iterations short.
  EXPECT_LT(out.info.size(), 10u);
  EXPECT_EQ(out.bestmove, "bestmove h5f7");
}

TEST(Uci, NoLegalMoveAnswersNullMove) {
  Engine_Process engine;
  engine.Handshake();
  // Mate and stalemate get the same answer, and one engine takes both, so the first must leave it
  // ready for the second.
  for (const char* fen : {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",  // mated
                          "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1"}) {                             // stalemate
    engine.Send_Line(std::string("position fen ") + fen);
    engine.Send_Line("go depth 3");
    EXPECT_EQ(Read_Search(engine).bestmove, "bestmove 0000") << fen;
  }
}

TEST(Uci, StopEndsAnInfiniteSearchWithItsLastIteration) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos moves e2e4 c7c5 g1f3 d7d6");
  ASSERT_TRUE(engine.Go_Infinite(6));  // past the first few iterations
  engine.Send_Line("stop");
  // The time allowed grows with the factor for slow builds; a search that ignores "stop" comes
  // back with an empty bestmove.
  Search_Output out = Read_Search(engine, 1500 * Slow_Factor());
  ASSERT_FALSE(out.bestmove.empty()) << "no bestmove within a second and a half of stop";
  ASSERT_FALSE(out.info.empty());
  // The move played must be the one last reported, so an iteration broken off by "stop" may not
  // bring in a move that no info line has shown.
  const std::string first_move = First_Pv_Move(out.info.back());
  ASSERT_FALSE(first_move.empty()) << out.info.back();
  EXPECT_EQ(out.bestmove, "bestmove " + first_move);
}

TEST(Uci, IsreadyDuringASearchIsAnsweredAndTheSearchGoesOn) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos");
  ASSERT_TRUE(engine.Go_Infinite());
  engine.Send_Line("isready");
  std::string line;
  bool answered = false;
  // Info lines may arrive before the answer and are skipped. A bestmove among them would mean that
  // "isready" had ended the search.
  while (!answered && engine.Read_Line(&line, 5000 * Slow_Factor())) {
    EXPECT_FALSE(Starts(line, "bestmove"));
    answered = line == "readyok ";
  }
  EXPECT_TRUE(answered);
  engine.Send_Line("stop");
  // A bestmove that comes only after "stop" confirms the search was still running.
  EXPECT_FALSE(Read_Search(engine, 2000 * Slow_Factor()).bestmove.empty());
}

TEST(Uci, QuitDuringASearchExitsWithStatusOneAndNoBestmove) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos");
  ASSERT_TRUE(engine.Go_Infinite());
  engine.Send_Line("quit");
  // Reads until the engine closes its output, so a late bestmove would be caught too.
  EXPECT_EQ(engine.Read_All(5000 * Slow_Factor()).find("bestmove"), std::string::npos);
  EXPECT_EQ(engine.Wait(), 1);
}

TEST(Uci, CommandsBeforeUciDoNotCrash) {
  Engine_Process engine;
  engine.Send_Line("go depth 2");  // all-zero position, no table yet
  engine.Send_Line("ucinewgame");
  engine.Send_Line("position startpos");
  engine.Send_Line("go depth 3");
  // All the commands are sent without waiting, so the replies are read in the order of the two
  // searches. The first needs only some bestmove; the second must show three info lines, one for
  // each depth.
  Search_Output first = Read_Search(engine);
  Search_Output second = Read_Search(engine);
  EXPECT_FALSE(first.bestmove.empty());
  EXPECT_EQ(second.info.size(), 3u);
  engine.Close_Input();
  EXPECT_EQ(engine.Wait(), 0);
}

TEST(Uci, MalformedGoAndMoveTextsNeverReadPastTheLine) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("position startpos moves e2e4 e7");  // short text at the end
  engine.Send_Line("position startpos moves g1f3q");     // promotion letter on a knight move
  engine.Send_Line("position startpos moves e2e4 e7e5 e");
  engine.Send_Line("isready");
  // Each of the three faulty lines gives exactly one warning, and "readyok" is the fourth line.
  std::vector<std::string> lines = engine.Read_Until("readyok");
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i], "WARNING ! moves error");
  std::string empty;
  // Takes the empty line that follows "readyok ", so the next read starts at the search output.
  engine.Read_Line(&empty);
  engine.Send_Line("go depth");  // keyword last, without its value
  Search_Output out = Read_Search(engine);
  EXPECT_EQ(out.info.size(), 1u);
  // A limit without its value falls back to one iteration, as "go depth" does above.
  engine.Send_Line("go movetime");
  EXPECT_EQ(Read_Search(engine).info.size(), 1u);
}

}  // namespace

namespace {

// The largest table (768 MB) is made and the engine goes on answering.
TEST(Uci, LargestHashTableKeepsTheEngineAnswering) {
  Engine_Process engine;
  engine.Handshake();
  engine.Send_Line("setoption name Hash value 1024");
  engine.Send_Line("isready");
  // The longer wait leaves time for the large table to be made before the engine answers.
  std::vector<std::string> ready = engine.Read_Until("readyok", 30000);
  ASSERT_FALSE(ready.empty());
  EXPECT_EQ(ready.back(), "readyok ");
  std::string empty;
  engine.Read_Line(&empty);
  engine.Send_Line("position startpos moves e2e4");
  engine.Send_Line("go depth 6");
  EXPECT_FALSE(Read_Search(engine).bestmove.empty());
  engine.Send_Line("quit");
  EXPECT_EQ(engine.Wait(), 1);
}

}  // namespace
