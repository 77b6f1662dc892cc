// The "position" command: set-up, move texts, warnings and the game's keys.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen_writer.h"
#include "hash/zobrist.h"
#include "search/repetition.h"
#include "uci/commands.h"
#include "uci/dispatcher.h"

namespace {

// Runs a "position" line on a fresh record; returns what it printed.
std::string Run_Position(T_Bitboard* board, const std::string& line) {
  *board = T_Bitboard{};
  // The capture starts just before the command and ends right after it, so the returned text holds
  // this command's output alone.
  testing::internal::CaptureStdout();
  Position_Command(board, line.c_str());
  return testing::internal::GetCapturedStdout();
}

class Position_Command_Test : public testing::Test {
 protected:
  static void SetUpTestSuite() { Zobrist_Init(); }
};

// A text that matches no generated move prints one warning and leaves the position as it was, and
// the next text is still tried. Extra blanks between moves are harmless, but a second blank right
// after "moves" makes both texts of that case fail. A promotion without a letter gives a queen,
// while a capital letter is refused. The expected move counters stay at "0 1" even after two
// castling moves.
TEST_F(Position_Command_Test, MovesAreMatchedAgainstTheGeneratedList) {
  struct Case {
    std::string line;
    std::string fen;     // expected position
    std::string output;  // expected warnings
  };
  const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const std::string promo = "position fen 7k/4P3/8/8/8/8/8/K7 w - - 0 1 moves ";
  const Case cases[] = {
      {"position startpos", start, ""},
      {"position anything without the word", start, ""},
      {"position startpos moves", start, ""},  // no blank after "moves"
      {"position startpos moves e2e4 e7e5", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1", ""},
      {"position startpos moves e2e4    e7e5   ", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1", ""},
      {"position startpos moves  e2e4 e7e5", start, "WARNING ! moves error\nWARNING ! moves error\n"},
      {"position startpos moves e2e5", start, "WARNING ! moves error\n"},
      {"position startpos moves E2E4", start, "WARNING ! moves error\n"},
      {"position startpos moves e9e4", start, "WARNING ! moves error\n"},
      {promo + "e7e8q", "4Q2k/8/8/8/8/8/8/K7 b - - 0 1", ""},
      {promo + "e7e8r", "4R2k/8/8/8/8/8/8/K7 b - - 0 1", ""},
      {promo + "e7e8b", "4B2k/8/8/8/8/8/8/K7 b - - 0 1", ""},
      {promo + "e7e8n", "4N2k/8/8/8/8/8/8/K7 b - - 0 1", ""},
      {promo + "e7e8", "4Q2k/8/8/8/8/8/8/K7 b - - 0 1", ""},
      {promo + "e7e8Q", "7k/4P3/8/8/8/8/8/K7 w - - 0 1", "WARNING ! moves error\n"},
      {"position fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8", "2kr3r/8/8/8/8/8/8/R4RK1 w - - 0 1", ""},
  };
  for (const Case& c : cases) {
    T_Bitboard board;
    EXPECT_EQ(Run_Position(&board, c.line), c.output) << c.line;
    EXPECT_EQ(Write_Fen(&board), c.fen) << c.line;
  }
}

// The count is also the index of the last key: three move texts give keys 0 to 3, with the
// starting position at 0.
TEST_F(Position_Command_Test, GameKeysFollowEveryMoveText) {
  T_Bitboard board;
  Run_Position(&board, "position startpos moves e2e4 e7e5 e2e5");
  ASSERT_EQ(game_keys_count, 3);
  T_Bitboard scratch;
  Run_Position(&scratch, "position startpos");
  EXPECT_EQ(game_keys[0], scratch.hash_key);
  Run_Position(&scratch, "position startpos moves e2e4");
  EXPECT_EQ(game_keys[1], scratch.hash_key);
  // The scratch runs above rewrote the global key list, so the full line is played again before
  // its later entries are read.
  Run_Position(&board, "position startpos moves e2e4 e7e5 e2e5");
  EXPECT_NE(game_keys[2], game_keys[1]);
  EXPECT_EQ(game_keys[3], game_keys[2]);  // the unplayable text repeats the key
  EXPECT_EQ(game_keys[4], 4u);             // filler beyond the count
}

// The moves of the line, which the clock rules of the next "go" count:
// every move text, unplayable ones too; none without "moves".
TEST_F(Position_Command_Test, PliesPlayedCountTheLinesMoves) {
  const struct {
    const char* line;
    int plies;
  } cases[] = {
      {"position startpos moves e2e4 e7e5 g1f3", 3},
      {"position startpos", 0},
      {"position startpos moves e2e4 e7e5 e2e5", 3},
      {"position startpos moves", 0},
      {"position fen 8/8/8/8/8/k7/8/K7 w - - 0 60 moves a1b1 a3b3", 2},
      {"position startpos moves e2e4 e7e", 2},  // a text the line's end cuts short
  };
  T_Bitboard board;
  for (const auto& c : cases) {
    Run_Position(&board, c.line);
    EXPECT_EQ(plies_played, c.plies) << c.line;
  }
}

// Knights out and back, over and over: long games keep every key.
std::string Shuffle(int plies) {
  // Four plies bring both knights home with castling rights intact, so positions i and i + 4 share
  // a key.
  const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  std::string line = "position startpos moves";
  for (int i = 0; i < plies; ++i) line += std::string(" ") + cycle[i % 4];
  return line;
}

TEST_F(Position_Command_Test, LongGamesKeepTheirKeys) {
  T_Bitboard board;
  // Each length is a multiple of four, so the game ends on the starting position, and plies - 1
  // falls on the same place in the cycle as ply 3 (599 % 4 = 3).
  for (int plies : {600, 1200, 13000}) {
    EXPECT_EQ(Run_Position(&board, Shuffle(plies)), "");
    ASSERT_EQ(game_keys_count, plies);
    EXPECT_EQ(game_keys[plies], game_keys[0]) << plies;
    EXPECT_EQ(game_keys[plies - 1], game_keys[3]) << plies;
    // From the root, g1f3 g8f6 f3g1 (ply 3) repeats a game position.
    search_keys[3] = game_keys[plies - 1];
    // Search ply 3 lies four plies after game key plies - 1, with the same side to move, so the
    // match must be found across the border between game and search.
    EXPECT_TRUE(Is_Repetition(3)) << plies;
  }
}

}  // namespace
