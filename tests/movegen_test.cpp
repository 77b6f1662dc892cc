// Move-list order, move words and keys, castling conditions and the
// king-attack tests: what perft counts alone cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_fixture.h"
#include "control/move_text.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"
#include "position/make_move.h"
#include "perft_core.h"

namespace {

std::vector<std::string> Texts(const T_List& list, int begin, int end) {
  std::vector<std::string> texts;
  for (int i = begin; i < end; ++i) texts.push_back(Move_Text(list.move[i], true));
  return texts;
}

// "text type captured piece key" of one entry.
std::string Entry(const T_List& list, int i) {
  int m = list.move[i];
  return Move_Text(m, true) + " " + std::to_string(Move_Type(m)) + " " + std::to_string(Move_Captured(m)) + " " +
         std::to_string(Move_Piece(m)) + " " + std::to_string(list.score[i]);
}

T_List Captures(const T_Bitboard& b) {
  T_List list;
  if (b.colour_move) Generate_Captures_White(&b, &list);
  else Generate_Captures_Black(&b, &list);
  return list;
}

T_List Full_List(const T_Bitboard& b) {
  T_List list;
  Generate_All(&b, &list);
  return list;
}

TEST(Move_Generation, StartPositionOrder) {
  T_List list = Full_List(From_Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"));
  EXPECT_EQ(list.end_captures, 0);
  EXPECT_EQ(Texts(list, 0, list.end_list),
            (std::vector<std::string>{"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                                      "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
  // g1-f3: piece 2, to 21, from 6, type 1, captured 0.
  EXPECT_EQ(list.move[2], 2 * (1 << 24) + 21 * (1 << 18) + 6 * (1 << 12) + 1 * (1 << 6) + 0);

  list = Full_List(From_Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"));
  ASSERT_EQ(list.end_list, 20);
  EXPECT_EQ(Texts(list, 0, 6), (std::vector<std::string>{"b8a6", "b8c6", "g8f6", "g8h6", "a7a5", "a7a6"}));
  EXPECT_EQ(Texts(list, 18, 20), (std::vector<std::string>{"h7h5", "h7h6"}));
}

// The capture generator's entries: move, type, captured code, piece, key.
TEST(Move_Generation, CaptureListEntries) {
  struct Case {
    const char* fen;
    std::vector<std::string> entries;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", {}},
      // Push promotions first, then the capturing ones, queen to knight.
      {"k6r/6P1/8/8/8/8/8/K7 w - - 0 1",
       {"g7g8q 15 0 1 15", "g7g8r 14 0 1 14", "g7g8b 13 0 1 13", "g7g8n 12 0 1 12", "g7h8q 25 4 1 25",
        "g7h8r 24 4 1 24", "g7h8b 23 4 1 23", "g7h8n 22 4 1 22"}},
      {"k4n1r/6P1/8/8/8/8/8/K7 w - - 0 1",
       {"g7g8q 15 0 1 15", "g7g8r 14 0 1 14", "g7g8b 13 0 1 13", "g7g8n 12 0 1 12", "g7f8q 25 2 1 25",
        "g7f8r 24 2 1 24", "g7f8b 23 2 1 23", "g7f8n 22 2 1 22", "g7h8q 25 4 1 25", "g7h8r 24 4 1 24",
        "g7h8b 23 4 1 23", "g7h8n 22 4 1 22"}},
      // A blocked pawn still promotes by capturing.
      {"k5nr/6P1/8/8/8/8/8/K7 w - - 0 1",
       {"g7h8q 25 4 1 25", "g7h8r 24 4 1 24", "g7h8b 23 4 1 23", "g7h8n 22 4 1 22"}},
      {"7k/8/8/8/8/8/1p6/R1N4K b - - 0 1",
       {"b2b1q 15 0 1 15", "b2b1r 14 0 1 14", "b2b1b 13 0 1 13", "b2b1n 12 0 1 12", "b2a1q 25 4 1 25",
        "b2a1r 24 4 1 24", "b2a1b 23 4 1 23", "b2a1n 22 4 1 22", "b2c1q 25 2 1 25", "b2c1r 24 2 1 24",
        "b2c1b 23 2 1 23", "b2c1n 22 2 1 22"}},
      // En passant after the pawn's ordinary captures.
      {"4k3/8/5n2/3pP3/8/8/8/4K3 w - d6 0 1", {"e5f6 2 2 1 19", "e5d6 5 1 1 5"}},
      {"4k3/8/8/6pP/8/8/8/4K3 w - g6 0 1", {"h5g6 5 1 1 5"}},
      {"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", {"a5b6 5 1 1 5"}},
      {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", {"e4d3 5 1 1 5"}},
      // Most valuable victim first, least valuable attacker among equals;
      // only the nearest blocker on a ray can be taken.
      {"k7/8/8/3q4/4P3/8/8/3QK3 w - - 0 1", {"e4d5 2 5 1 49", "d1d5 2 5 5 45"}},
      {"q6k/8/8/b7/8/8/8/R3K3 w - - 0 1", {"a1a5 2 3 4 26"}},
      {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", {"e1d2 2 1 6 4"}},
  };
  for (const Case& c : cases) {
    T_List list = Captures(From_Fen(c.fen));
    EXPECT_EQ(list.end_captures, list.end_list) << c.fen;
    std::vector<std::string> entries;
    for (int i = 0; i < list.end_list; ++i) entries.push_back(Entry(list, i));
    EXPECT_EQ(entries, c.entries) << c.fen;
  }
}

TEST(Move_Generation, CaptureListIsStartedAfresh) {
  T_Bitboard b = From_Fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  T_List once = Full_List(b);
  T_List twice = once;
  Generate_Captures_White(&b, &twice);
  EXPECT_EQ(twice.end_captures, once.end_captures);
  EXPECT_EQ(twice.end_list, once.end_captures);
  for (int i = 0; i < once.end_captures; ++i) EXPECT_EQ(twice.move[i], once.move[i]);
}

// Castling moves of the full list, with their keys.
TEST(Move_Generation, CastlingConditions) {
  struct Case {
    const char* fen;
    std::vector<std::string> castles;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1 3 0 6 3", "e1g1 4 0 6 4"}},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", {"e8c8 3 0 6 3", "e8g8 4 0 6 4"}},
      // b1 / b8 may be attacked, d1 / f1 / d8 may not.
      {"1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1", {"e1c1 3 0 6 3"}},
      {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", {}},
      {"4kr2/8/8/8/8/8/8/R3K2R w KQ - 0 1", {"e1c1 3 0 6 3"}},
      {"r3k2r/8/8/8/8/8/8/1R2K3 b kq - 0 1", {"e8c8 3 0 6 3", "e8g8 4 0 6 4"}},
      {"r3k2r/8/8/8/8/8/8/3RKR2 b kq - 0 1", {}},
      {"r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1", {"e8g8 4 0 6 4"}},
      // Path squares attacked by a pawn or a knight.
      {"4k3/8/8/8/8/8/5p2/R3K2R w KQ - 0 1", {}},
      {"4k3/8/8/8/8/8/1p6/R3K2R w KQ - 0 1", {"e1g1 4 0 6 4"}},
      {"4k3/8/8/8/8/8/p7/R3K2R w KQ - 0 1", {"e1c1 3 0 6 3", "e1g1 4 0 6 4"}},
      {"4k3/8/8/8/8/4n3/8/R3K2R w KQ - 0 1", {}},
      {"r3k2r/1N6/8/8/8/8/8/4K3 b kq - 0 1", {"e8g8 4 0 6 4"}},
      // A king in check castles neither way.
      {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", {}},
      {"r3k2r/8/8/1B6/8/8/8/4K3 b kq - 0 1", {}},
      // Every square between king and rook must be empty, b1 included.
      {"4k3/8/8/8/8/8/8/RN2K1NR w KQ - 0 1", {}},
      {"rn2k1nr/8/8/8/8/8/8/4K3 b kq - 0 1", {}},
      // A friendly piece on the path blocks the attack behind it.
      {"3rk3/8/8/8/8/8/3P4/R3K3 w Q - 0 1", {"e1c1 3 0 6 3"}},
  };
  for (const Case& c : cases) {
    T_List list = Full_List(From_Fen(c.fen));
    std::vector<std::string> castles;
    for (int i = list.end_captures; i < list.end_list; ++i) {
      int type = Move_Type(list.move[i]);
      if (type == MOVE_CASTLE_LONG || type == MOVE_CASTLE_SHORT) castles.push_back(Entry(list, i));
    }
    EXPECT_EQ(castles, c.castles) << c.fen;
  }
}

// Quiet moves of the piece on one square, in list order.
TEST(Move_Generation, QuietMovesOfOnePiece) {
  struct Case {
    const char* fen;
    int from;
    std::vector<std::string> moves;
  } cases[] = {
      {"4k3/4P3/8/8/8/8/8/K7 w - - 0 1", 52, {}},                         // its push is a promotion
      {"4k3/8/8/8/4p3/8/4P3/K7 w - - 0 1", 12, {"e2e3"}},                 // double step blocked
      {"4k3/8/8/8/8/4p3/4P3/K7 w - - 0 1", 12, {}},                       // single step blocked
      {"4k3/4p3/8/8/8/8/8/K7 b - - 0 1", 52, {"e7e5", "e7e6"}},           // lowest square first
      {"4k3/8/8/8/8/8/4p3/K7 b - - 0 1", 12, {}},
      {"4k3/8/8/8/8/8/8/R2NK3 w - - 0 1", 0, {"a1a2", "a1a3", "a1a4", "a1a5", "a1a6", "a1a7", "a1a8", "a1b1", "a1c1"}},
      {"4k3/p7/8/8/3B4/8/8/K7 w - - 0 1", 27,
       {"d4e5", "d4f6", "d4g7", "d4h8", "d4c5", "d4b6", "d4b2", "d4c3", "d4g1", "d4f2", "d4e3"}},
      {"4k3/8/8/8/8/8/8/K6Q w - - 0 1", 7,
       {"h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", "h1b1", "h1c1", "h1d1", "h1e1", "h1f1", "h1g1",
        "h1g2", "h1f3", "h1e4", "h1d5", "h1c6", "h1b7", "h1a8"}},
  };
  for (const Case& c : cases) {
    T_List list = Full_List(From_Fen(c.fen));
    std::vector<std::string> moves;
    for (int i = list.end_captures; i < list.end_list; ++i) {
      EXPECT_EQ(Move_Captured(list.move[i]), 0) << c.fen;
      if (Move_From(list.move[i]) == c.from) moves.push_back(Move_Text(list.move[i], true));
    }
    EXPECT_EQ(moves, c.moves) << c.fen;
  }
}

// The counts are bytes: a list that runs past entry 255 goes on at entry 0.
// Here the quiet moves of sixteen queens (206) follow 200 entries already in
// the list, so they wrap. Every entry must hold what the generator's order
// puts there, as a plain walk of each ray (lowest square first) gives it:
// entries 0 .. end_list - 1 the last 150 moves, entries 200 .. 255 the
// first 56.
TEST(Move_Generation, QuietMovesWrapPastTheListEnd) {
  const T_Bitboard board = From_Fen("Q1Q1Q1Q1/8/1Q1Q1Q1Q/8/Q1Q1Q1Q1/8/1Q1Q1Q1Q/K6k w - - 0 1");
  std::vector<int> expected;
  for (int to : {1, 8}) expected.push_back(Move_Word(KING, to, 0, MOVE_QUIET, 0));  // b1, a2; b2 holds a queen
  const int file_steps[8] = {0, -1, 0, 1, 1, -1, -1, 1}, rank_steps[8] = {1, 0, -1, 0, 1, 1, -1, -1};
  for (int from = 0; from < 64; ++from) {
    if (!(board.white_piece[QUEEN] & (1ULL << from))) continue;
    for (int ray = 0; ray < 8; ++ray) {
      std::vector<int> squares;
      for (int file = from % 8 + file_steps[ray], rank = from / 8 + rank_steps[ray];
           file >= 0 && file < 8 && rank >= 0 && rank < 8 && !(board.all_piece & (1ULL << (rank * 8 + file)));
           file += file_steps[ray], rank += rank_steps[ray])
        squares.push_back(rank * 8 + file);
      std::sort(squares.begin(), squares.end());
      for (int to : squares) expected.push_back(Move_Word(QUEEN, to, from, MOVE_QUIET, 0));
    }
  }
  const int start = 200;
  ASSERT_GT(start + expected.size(), 256u);
  ASSERT_LE(start + expected.size(), 512u);
  T_List list;
  list.end_captures = list.end_list = start;
  Generate_Quiet_White(&board, &list);
  EXPECT_EQ(list.end_list, (start + expected.size()) % 256);
  std::vector<int> entries(256);
  for (size_t j = 0; j < expected.size(); ++j) entries[(start + j) % 256] = expected[j];
  for (int i = 0; i < 256; ++i) {
    if (i >= list.end_list && i < start) continue;  // outside the list
    EXPECT_EQ(list.move[i], entries[i]) << "entry " << i;
    EXPECT_EQ(list.score[i], 0) << "entry " << i;
  }
}

TEST(Attack_Tests, ReturnTheFirstAttackerFound) {
  struct Case {
    const char* fen;
    u8 white_attacked, black_attacked;
  } cases[] = {
      {"k3r3/8/8/8/8/8/8/4K3 w - - 0 1", ROOK, 0},
      {"k3r3/8/8/8/4P3/8/8/4K3 w - - 0 1", 0, 0},
      {"k7/8/8/8/7q/8/8/4K3 w - - 0 1", QUEEN, 0},
      {"k7/8/8/8/7q/6P1/8/4K3 w - - 0 1", 0, 0},
      {"k7/8/8/1p6/K7/8/8/8 w - - 0 1", PAWN, 0},
      {"k7/8/8/8/K6p/8/8/8 w - - 0 1", 0, 0},     // h4 is not next to a4
      {"k3r3/8/5n2/8/4K3/8/8/8 w - - 0 1", ROOK, 0},  // lines before knights
      {"k7/8/5n2/8/4K3/8/8/8 w - - 0 1", KNIGHT, 0},
      {"7K/6p1/8/8/p7/8/8/k7 w - - 0 1", 0, 0},
      {"4k3/8/8/1B6/8/8/8/K7 w - - 0 1", 0, BISHOP},
      {"4k3/8/2P5/1B6/8/8/8/K7 w - - 0 1", 0, 0},
      {"8/8/8/3kK3/8/8/8/8 w - - 0 1", KING, KING},
      {"8/8/3k4/4P3/8/8/8/K7 w - - 0 1", 0, PAWN},
      {"8/8/8/k7/8/7P/8/K7 w - - 0 1", 0, 0},
      {"8/8/8/P6k/8/8/8/K7 w - - 0 1", 0, 0},
      {"k7/8/p7/8/7K/8/8/8 w - - 0 1", 0, 0},
      {"4k3/8/8/8/8/8/8/K3R3 w - - 0 1", 0, ROOK},
      {"4k3/8/8/8/Q7/8/8/K7 w - - 0 1", 0, QUEEN},
      {"4k3/8/8/8/8/8/8/K3Q3 w - - 0 1", 0, QUEEN},
      {"r3k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0},   // own rook is no attacker
      {"4k3/8/8/8/8/8/8/RrK5 w - - 0 1", ROOK, 0},
      {"4k3/8/8/8/8/8/8/rRK5 w - - 0 1", 0, 0},
  };
  for (const Case& c : cases) {
    T_Bitboard b = From_Fen(c.fen);
    EXPECT_EQ(White_King_Attacked(&b), c.white_attacked) << c.fen;
    EXPECT_EQ(Black_King_Attacked(&b), c.black_attacked) << c.fen;
  }
}

// A FEN may leave out a king; nothing may crash and the side without a king
// is never attacked.
// The castling squares c to g of each back rank: the castling test's
// Square_Attacked and the named back-rank tests agree, over real positions
// and the same positions with every pawn taken off (more open lines).
TEST(Attack_Tests, CastlingSquaresAttackedAsTheBackRankTestsSay) {
  std::ifstream file(TEST_DATA_DIR "/real_positions.fen");
  ASSERT_TRUE(file);
  int attacked = 0, tested = 0;
  for (std::string fen; std::getline(file, fen);) {
    std::string placement = fen.substr(0, fen.find(' '));
    for (char& c : placement)
      if (c == 'p' || c == 'P') c = '1';  // an empty square: the FEN reader adds up digits
    const T_Bitboard boards[2] = {From_Fen(fen), From_Fen(placement + fen.substr(fen.find(' ')))};
    for (const T_Bitboard& b : boards)
      for (int file_index = 2; file_index <= 6; ++file_index) {
        const int white_square = file_index, black_square = 56 + file_index;
        const bool by_black = Back_Rank_Attacked_By_Black(&b, white_square) != 0;
        const bool by_white = Back_Rank_Attacked_By_White(&b, black_square) != 0;
        EXPECT_EQ(Square_Attacked<T_WhiteTraits>(&b, white_square), by_black) << fen << " square " << white_square;
        EXPECT_EQ(Square_Attacked<T_BlackTraits>(&b, black_square), by_white) << fen << " square " << black_square;
        attacked += by_black + by_white;
        tested += 2;
      }
  }
  EXPECT_GT(attacked, tested / 10);
}

TEST(Attack_Tests, SideWithoutKing) {
  T_Bitboard b = From_Fen("4k3/8/8/8/8/8/4P3/8 w - - 0 1");
  EXPECT_EQ(White_King_Attacked(&b), 0);
  EXPECT_EQ(Black_King_Attacked(&b), 0);
  T_List list = Full_List(b);
  EXPECT_EQ(Texts(list, 0, list.end_list), (std::vector<std::string>{"e2e3", "e2e4"}));
  b.colour_move = 0;
  list = Full_List(b);
  EXPECT_EQ(Texts(list, 0, list.end_list), (std::vector<std::string>{"e8d7", "e8e7", "e8f7", "e8d8", "e8f8"}));

  T_Bitboard empty = From_Fen("8/8/8/8/8/8/8/8 w - - 0 1");
  EXPECT_EQ(White_King_Attacked(&empty), 0);
  EXPECT_EQ(Black_King_Attacked(&empty), 0);
  EXPECT_EQ(Full_List(empty).end_list, 0);
  EXPECT_EQ(Perft(&empty, 3), 0u);

  // Play on without one king: once white can take the black king, black has
  // none either; the counts only need to come back.
  T_Bitboard lone = From_Fen("4k3/8/8/8/8/8/3QP3/8 w - - 0 1");
  EXPECT_GT(Perft(&lone, 4), 0u);
  T_Bitboard none = From_Fen("8/8/8/8/8/8/3QP3/8 b - - 0 1");
  EXPECT_EQ(Perft(&none, 2), 0u);
}

// The quiet-move test agrees with the generator on every quiet-type word a
// piece of the side to move could name (all targets, all three types), on
// real positions and on the castling cases above.
TEST(Move_Generation, QuietMoveTestAgreesWithTheGenerator) {
  std::vector<std::string> fens;
  std::ifstream file(TEST_DATA_DIR "/real_positions.fen");
  for (std::string line; std::getline(file, line);) fens.push_back(line);
  ASSERT_GE(fens.size(), 250u);
  for (const char* fen : {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "1r2k3/8/8/8/8/8/8/R3K3 w Q - 0 1",
                          "r3k2r/8/8/1B6/8/8/8/4K3 b kq - 0 1", "r3k2r/8/8/8/8/8/8/2R1K3 b kq - 0 1",
                          "4k3/8/8/8/8/8/1p6/R3K2R w KQ - 0 1", "4k3/8/8/8/8/8/8/KQQQKQQQ w - - 0 1"})
    fens.push_back(fen);
  long checked = 0;
  for (const std::string& fen : fens) {
    const T_Bitboard b = From_Fen(fen);
    const T_List list = Full_List(b);
    const std::vector<int> generated(list.move + list.end_captures, list.move + list.end_list);
    const u8* names = b.colour_move ? b.white_name_from_coord : b.black_name_from_coord;
    for (int from = 0; from < 64; ++from) {
      if (!names[from]) continue;
      for (int to = 0; to < 64; ++to)
        for (int type : {MOVE_QUIET, MOVE_CASTLE_LONG, MOVE_CASTLE_SHORT}) {
          const int word = Move_Word(names[from], to, from, type, 0);
          const bool listed = std::find(generated.begin(), generated.end(), word) != generated.end();
          const bool said = b.colour_move ? Quiet_Move_Generated<T_WhiteTraits>(&b, word)
                                          : Quiet_Move_Generated<T_BlackTraits>(&b, word);
          ASSERT_EQ(said, listed) << fen << " " << Move_Text(word, true) << " type " << type;
          ++checked;
        }
    }
  }
  EXPECT_GT(checked, 400000);
}

// What the legality filter says of a move without making it is what making
// it and testing the king says, and King_In_Check says what King_Attacked
// says: on real positions and every position one
// move after them, and on odd ones (no king, two kings, the side not to move
// in check, pins, en passant along the rank, checks by two pieces, by a
// king, by two knights). The counts make sure that both verdicts are given
// often, in check too.
struct T_FilterCounts {
  long legal = 0, illegal = 0, legal_in_check = 0;
};

template <class Us>
void Check_Filter(T_Bitboard* b, const std::string& fen, T_FilterCounts* counts) {
  const T_LegalityFilter filter = Legality_Filter<Us>(b);
  const bool in_check = King_Attacked<Us>(b) != 0;
  T_List list;
  Generate_All(b, &list);
  T_Undo undo;
  for (int i = 0; i < list.end_list; ++i) {
    Make_Move<Us>(b, &undo, &list, (u8)i);
    const bool attacked = King_Attacked<Us>(b) != 0;
    // The truth-value test agrees with the attacker-finding one, for both kings.
    ASSERT_EQ(King_In_Check<Us>(b), attacked) << fen << " " << Move_Text(list.move[i], true);
    ASSERT_EQ(King_In_Check<typename Us::Them>(b), King_Attacked<typename Us::Them>(b) != 0)
        << fen << " " << Move_Text(list.move[i], true);
    Unmake_Move<Us>(b, (u8)i, &undo, &list);
    const T_Legality legality = Legality(list.move[i], filter);
    if (legality == MOVE_TO_TEST) continue;
    ASSERT_EQ(legality == MOVE_ILLEGAL, attacked) << fen << " " << Move_Text(list.move[i], true);
    if (legality == MOVE_ILLEGAL) ++counts->illegal;
    else ++counts->legal, counts->legal_in_check += in_check;
  }
}

template <class Us>
void Check_Filter_Two_Plies(T_Bitboard* b, const std::string& fen, T_FilterCounts* counts) {
  Check_Filter<Us>(b, fen, counts);
  T_List list;
  Generate_All(b, &list);
  T_Undo undo;
  for (int i = 0; i < list.end_list; ++i) {
    Make_Move<Us>(b, &undo, &list, (u8)i);
    Check_Filter<typename Us::Them>(b, fen + " " + Move_Text(list.move[i], true), counts);
    Unmake_Move<Us>(b, (u8)i, &undo, &list);
  }
}

TEST(Move_Generation, LegalityFilterJudgesAsMakingAndTesting) {
  std::vector<std::string> fens;
  std::ifstream file(TEST_DATA_DIR "/real_positions.fen");
  for (std::string line; std::getline(file, line);) fens.push_back(line);
  ASSERT_GE(fens.size(), 250u);
  for (const char* fen : {"8/8/8/8/8/8/3QP3/8 b - - 0 1", "4k3/8/8/8/8/8/3QP3/8 w - - 0 1",
                          "4k3/8/8/8/8/8/8/KQQQKQQQ w - - 0 1", "4k3/8/8/8/8/8/4r3/4K3 b - - 0 1",
                          "4k3/4r3/8/8/1b6/8/3B4/R3K2r w Q - 0 1", "8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 1",
                          "8/8/8/KPp4r/8/8/8/4k3 w - c6 0 1", "4k3/8/8/8/1b6/8/3N4/4K2r w - - 0 1",
                          "4k3/8/8/8/8/3n1n2/8/4K3 w - - 0 1", "8/8/8/8/8/3k4/3K4/8 w - - 0 1",
                          "4k3/8/8/8/8/5n2/8/R3K2r w Q - 0 1", "4k3/R7/8/4r3/8/8/8/4K3 w - - 0 1",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"})
    fens.push_back(fen);
  T_FilterCounts counts;
  for (const std::string& fen : fens) {
    T_Bitboard b = From_Fen(fen);
    if (b.colour_move) Check_Filter_Two_Plies<T_WhiteTraits>(&b, fen, &counts);
    else Check_Filter_Two_Plies<T_BlackTraits>(&b, fen, &counts);
  }
  EXPECT_GT(counts.legal, 100000);
  EXPECT_GT(counts.illegal, 1000) << counts.illegal;
  EXPECT_GT(counts.legal_in_check, 200);
}

// Positions from stockfish's self-play games, with stockfish's own perft
// counts (tools/gen-perft-counts.sh).
TEST(Move_Generation, RealPositionsMatchStockfishPerft) {
  std::ifstream file(TEST_DATA_DIR "/real_positions_perft3.txt");
  ASSERT_TRUE(file) << "missing " TEST_DATA_DIR "/real_positions_perft3.txt";
  int positions = 0;
  for (std::string line; std::getline(file, line);) {
    size_t split = line.rfind(';');
    if (split == std::string::npos) continue;
    T_Bitboard b = From_Fen(line.substr(0, split));
    EXPECT_EQ(Perft(&b, 3), std::stoull(line.substr(split + 1))) << line;
    ++positions;
  }
  EXPECT_GE(positions, 250);
}

}  // namespace

namespace {

// A slider's reach walked square by square: each ray up to and including
// its first occupied square.
u64 Walked_Reach(int s, u64 occupied, bool straight) {
  const int straight_steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  const int diagonal_steps[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  u64 reach = 0;
  for (const auto& step : straight ? straight_steps : diagonal_steps) {
    for (int file = s % 8 + step[0], rank = s / 8 + step[1]; file >= 0 && file < 8 && rank >= 0 && rank < 8;
         file += step[0], rank += step[1]) {
      reach |= 1ULL << (rank * 8 + file);
      if (occupied >> (rank * 8 + file) & 1) break;
    }
  }
  return reach;
}

}  // namespace

// The reach functions (a table lookup on some processors, ray arithmetic on
// others; a rook's along its file alone too) against a walk, on every
// square, for boards empty, full, and sparse to dense at random, occupied on
// the slider's own square or not.
TEST(Attack_Tables, SliderReachAgreesWithAWalk) {
  T_Xorshift next{0x9E3779B97F4A7C15ULL};
  std::vector<u64> boards = {0, ~0ULL};
  for (int i = 0; i < 300; ++i) boards.push_back(next() & next() & (i % 3 ? next() : ~0ULL));
  for (int s = 0; s < 64; ++s) {
    for (u64 occupied : boards) {
      ASSERT_EQ(Straight_Reach(s, occupied), Walked_Reach(s, occupied, true)) << s << " " << occupied;
      ASSERT_EQ(Diagonal_Reach(s, occupied), Walked_Reach(s, occupied, false)) << s << " " << occupied;
      ASSERT_EQ(File_Reach(s, occupied), Walked_Reach(s, occupied, true) & (0x0101010101010101ULL << s % 8))
          << s << " " << occupied;
    }
  }
}
