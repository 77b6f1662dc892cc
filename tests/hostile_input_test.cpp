// Whatever a GUI or a broken pipe sends, the engine neither crashes nor
// hangs, answers with its own texts, and ends with its usual status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "build_speed.h"
#include "engine_process.h"

namespace {

TEST(Hostile, LongestLineIsACommandAndOneMoreEndsTheEngine) {
  Engine_Process engine;
  engine.Send_Line("uci");
  engine.Read_Until("uciok");
  // A full-length line that matches no command must give exactly one warning. Were it cut in two,
  // the rest would be read as a second unknown command and the text would differ.
  engine.Send_Line(std::string(65535, 'x'));
  EXPECT_EQ(Reply_Text_Before_Ready(engine), "WARNING ! Unknown command\n");
  // "debug " takes 6 characters, and 6 + 65529 = 65535, so this is again the longest line, this
  // time with a known command that answers nothing.
  engine.Send_Line("debug " + std::string(65529, 'y'));
  EXPECT_EQ(Reply_Text_Before_Ready(engine), "");
  // A carriage return before the line feed is not part of the line.
  engine.Send(std::string(65535, 'x') + "\r\n");
  EXPECT_EQ(Reply_Text_Before_Ready(engine), "WARNING ! Unknown command\n");

  // One character over the limit counts as the end of input: the "isready" behind it gets no
  // reply, and the status is 0, as after a closed pipe, not the 1 of "quit".
  engine.Send_Line(std::string(65536, 'z'));
  engine.Send_Line("isready");
  EXPECT_EQ(engine.Read_All(5000), "");
  EXPECT_EQ(engine.Wait(), 0);
}

TEST(Hostile, CarriageReturnsNulBytesAndGarbage) {
  Engine_Process engine;
  engine.Send("uci\r\n");
  std::vector<std::string> lines = engine.Read_Until("uciok");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "uciok ");
  // The length 9 is given because a string built from the bare literal would stop at the NUL and
  // lose the line feed too. The engine sees "isr", which is no command.
  engine.Send(std::string("isr\0eady\n", 9));  // the line ends at the NUL
  EXPECT_EQ(Reply_Text_Before_Ready(engine), "WARNING ! Unknown command\n");

  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(12345);
  std::string garbage;
  for (int i = 0; i < 20000; ++i) garbage += (char)(random() % 256);
  // The garbage holds line feeds of its own, so it arrives as many lines. The last one is closed
  // here, or the next command would be glued to it.
  engine.Send(garbage + "\n");
  std::string reply = Reply_Text_Before_Ready(engine);
  std::istringstream in(reply);
  for (std::string line; std::getline(in, line);)
    EXPECT_TRUE(line == "WARNING ! Unknown command" || line == "WARNING ! moves error" || Starts(line, "info") ||
                Starts(line, "bestmove"))
        << line;
  // Surviving the garbage is not enough: the same process must still take a position and finish a
  // search.
  engine.Send_Line("position startpos moves e2e4");
  engine.Send_Line("go depth 3");
  EXPECT_FALSE(engine.Read_Until("bestmove").empty());
  engine.Close_Input();
  EXPECT_EQ(engine.Wait(), 0);
}

TEST(Hostile, BrokenFenTextsStillGiveAnAnswer) {
  const char* fens[] = {
      "",
      "rnbqkbnr",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8/8/8 w KQkq - 0 1",
      "rnbqkbnrrrrr/pppppppp/99999/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "8/8/8/8/8/8/8/8 w - - 0 1",
      "4k3/8/8/8/8/8/8/8 w - - 0 1",
      "4K3/8/8/8/8/8/8/8 b KQkq e3 0 1",
      "PPPPPPPP/pppppppp/8/8/8/8/8/k6K w - - 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
      "4k3/8/8/8/8/8/8/4K3 w KQkq z9",
      "4k3/8/8/8/8/8/8/4K3 x",
      "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/k6K w - - 0 1",
      "kq6/8/8/8/8/8/8/6QK b - - 0 1",
  };
  // One engine takes all the texts in turn, with no "ucinewgame" between them, so state spoiled by
  // one text can also show up in a later search.
  Engine_Process engine;
  engine.Send("uci\nisready\n");
  engine.Read_Until("readyok");
  for (const char* fen : fens) {
    engine.Send_Line(std::string("position fen ") + fen);
    engine.Send_Line("go depth 3");
    std::vector<std::string> lines = engine.Read_Until("bestmove", 30000);
    ASSERT_FALSE(lines.empty()) << fen;
    EXPECT_TRUE(Starts(lines.back(), "bestmove ")) << fen;
    for (const std::string& line : lines) EXPECT_FALSE(Starts(line, "ERROR")) << fen << ": " << line;
  }
  engine.Close_Input();
  EXPECT_EQ(engine.Wait(), 0);
}

// A real game of 1200 plies, played by two engines.
TEST(Hostile, GameOfTwelveHundredPlies) {
  std::ifstream file(TEST_DATA_DIR "/long_game.txt");
  std::string moves;
  std::getline(file, moves);
  // A missing data file leaves the string empty and fails here. At four letters and a space per
  // move, 1200 plies come to about 6000 characters, well within the longest line.
  ASSERT_GT(moves.size(), 4000u);
  Engine_Process engine;
  engine.Send("uci\nisready\n");
  engine.Read_Until("readyok");
  std::string empty;
  // Takes the line after "readyok" out of the pipe, because the reply to the long "position" is
  // compared with an empty text.
  engine.Read_Line(&empty);
  engine.Send_Line("position startpos moves " + moves);
  EXPECT_EQ(Reply_Text_Before_Ready(engine), "");  // every move was found and played
  engine.Send_Line("go wtime 60000 btime 60000 winc 1000 binc 1000");
  std::vector<std::string> lines = engine.Read_Until("bestmove", 30000);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(Starts(lines.back(), "bestmove ")) << lines.back();
  engine.Send_Line("quit");
  EXPECT_EQ(engine.Wait(), 1);
}

// Random sequences of the commands a tournament manager sends.
TEST(Hostile, RandomInterleavingsOfCommands) {
  const char* commands[] = {"go depth 3", "go infinite", "stop", "isready", "ucinewgame",
                            "setoption name Hash value 16", "setoption name Hash value 1", "position startpos moves e2e4",
                            "quit"};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    Engine_Process engine;
    engine.Send("uci\nisready\n");
    engine.Read_Until("readyok");
    int ready_sent = 0;
    bool quit = false;
    for (int i = 0; i < 30 && !quit; ++i) {
      const std::string command = commands[random() % (sizeof commands / sizeof commands[0])];
      quit = command == "quit";
      // The handshake's own "isready" is not counted, since its "readyok" has already been read
      // and cannot appear in the output collected below.
      if (command == "isready") ++ready_sent;
      engine.Send_Line(command);
      // A pause after about one command in three lets some searches get under way, while other
      // commands arrive in a burst.
      if (random() % 3 == 0) usleep(20000);
    }
    // A "go infinite" may still be running, so "stop" comes before the end of input. After a
    // "quit" nothing more is sent.
    if (!quit) {
      engine.Send_Line("stop");
      engine.Close_Input();
    }
    const std::string output = engine.Read_All(30000);
    const int status = engine.Wait(30000);
    EXPECT_EQ(status, quit ? 1 : 0) << "seed " << seed;
    int ready_answered = 0;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
      EXPECT_FALSE(Starts(line, "ERROR") || Starts(line, "WARNING")) << "seed " << seed << ": " << line;
      // Adds 1 for an exact match; the trailing space belongs to the engine's reply.
      ready_answered += line == "readyok ";
    }
    // An "isready" is answered unless a "quit" ends the engine first.
    if (!quit) EXPECT_EQ(ready_answered, ready_sent) << "seed " << seed;
    else EXPECT_LE(ready_answered, ready_sent) << "seed " << seed;
  }
}

}  // namespace

namespace {

// Without a king nothing ends a capture line early, and the capture tree of
// a board full of queens is vast: "stop", "quit" and the clock still work.
TEST(Hostile, VastCaptureTreesStillObeyStopQuitAndClock) {
  // White, to move, has sixteen queens and no king; Black has fifteen queens and a king.
  const std::string position = "position fen QQQQQQQQ/QQQQQQQQ/8/8/8/8/qqqqqqqq/qqqqqkqq w - -";
  {
    Engine_Process engine;
    engine.Send("uci\nisready\n" + position + "\ngo depth 2\n");
    // Uses up the first "readyok", so that the one awaited below can only answer the "isready"
    // sent during the search.
    engine.Read_Until("readyok");
    usleep(300000);
    engine.Send_Line("isready");
    std::vector<std::string> ready = engine.Read_Until("readyok", 5000 * Slow_Factor());
    ASSERT_FALSE(ready.empty());
    EXPECT_EQ(ready.back(), "readyok ");
    engine.Send_Line("stop");
    std::vector<std::string> lines = engine.Read_Until("bestmove", 2000 * Slow_Factor());
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Starts(lines.back(), "bestmove ")) << lines.back();
    // A side without a king must not be reported as mating or mated.
    for (const std::string& line : lines) EXPECT_EQ(line.find(" score mate "), std::string::npos) << line;
  }
  {
    Engine_Process engine;
    // No "stop" follows, so the clock alone must end this search: 50 x 2000 / 240 is about 417 ms,
    // far below the 5000 ms allowed.
    engine.Send("uci\nisready\n" + position + "\ngo wtime 2000 btime 2000\n");
    // hard limit: 50 x 2 s / 240
    std::vector<std::string> lines = engine.Read_Until("bestmove", 5000 * Slow_Factor());
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Starts(lines.back(), "bestmove ")) << lines.back();
  }
  {
    Engine_Process engine;
    engine.Send("uci\nisready\n" + position + "\ngo depth 2\n");
    usleep(300000);
    engine.Send_Line("quit");
    // Only the exit status and its delay matter here; a "bestmove" is not asked for.
    EXPECT_EQ(engine.Wait(5000 * Slow_Factor()), 1);
  }
}

}  // namespace
