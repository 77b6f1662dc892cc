// Bit scans, the FEN reader (including malformed text) and the board
// self-check's report.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_fixture.h"
#include "board/fen_writer.h"
#include "movegen/attack_tables.h"

namespace {

// Takes the whole text including the "fen " word, while From_Fen is given the position alone. The
// record starts zeroed, so whatever the reader leaves alone stays 0: text without a side letter
// ends with colour_move 0, which the table of malformed texts expects back as "b".
T_Bitboard Read(const std::string& text) {
  T_Bitboard board{};
  Parse_Fen(&board, text.c_str());
  return board;
}

// The redundant forms of the record agree with each other.
void Expect_Consistent(const T_Bitboard& b, const std::string& context) {
  SCOPED_TRACE(context);
  u64 white = 0, black = 0;
  // Codes run from 1 because 0 stands for an empty square in the name tables. Each set is tested
  // against the union of the lower codes before it joins it, so a square held by codes 1 and 3 is
  // reported when the loop reaches 3.
  for (int code = 1; code <= 6; ++code) {
    EXPECT_EQ(white & b.white_piece[code], 0u) << "white sets overlap, code " << code;
    EXPECT_EQ(black & b.black_piece[code], 0u) << "black sets overlap, code " << code;
    white |= b.white_piece[code];
    black |= b.black_piece[code];
  }
  // Slot 0 has no piece behind it, so a stray bit there would belong to a set that the unions
  // above never count.
  EXPECT_EQ(b.white_piece[0] | b.black_piece[0], 0u);
  EXPECT_EQ(b.all_white_piece, white);
  EXPECT_EQ(b.all_black_piece, black);
  EXPECT_EQ(white & black, 0u);
  EXPECT_EQ(b.all_piece, white | black);
  // Checks the name tables against the sets in both directions: a square has a name exactly when
  // its colour's union holds it, and the set of that name holds the square. As the sets don't
  // overlap, this leaves one possible name for each square.
  for (int s = 0; s < 64; ++s) {
    u8 w = b.white_name_from_coord[s], k = b.black_name_from_coord[s];
    EXPECT_LE(w, 6);
    EXPECT_LE(k, 6);
    EXPECT_EQ(w != 0, ((white >> s) & 1) != 0) << "square " << s;
    EXPECT_EQ(k != 0, ((black >> s) & 1) != 0) << "square " << s;
    // An empty square has name 0 and would look into slot 0, which must be empty, so without this
    // test every empty square would fail.
    if (w) {
      EXPECT_TRUE((b.white_piece[w] >> s) & 1) << "square " << s;
    }
    if (k) {
      EXPECT_TRUE((b.black_piece[k] >> s) & 1) << "square " << s;
    }
  }
}

// The sets sit on the border between the two 32-bit halves, where a scan that drops or swaps a
// half goes wrong: bits 31 and 32 together must give 31 forward and 32 in reverse. The empty set
// is not tried, so nothing here fixes a result for it.
TEST(Bit_Scan, LowestAndHighestSquare) {
  struct Case {
    u64 set;
    u8 forward, reverse;
  } cases[] = {
      {1ULL | 1ULL << 63, 0, 63},
      {1ULL << 32, 32, 32},
      {1ULL << 31, 31, 31},
      {0xFFFFFFFF00000000ULL, 32, 63},
      {0x00000000FFFFFFFFULL, 0, 31},
      {1ULL << 31 | 1ULL << 32, 31, 32},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bit_Scan_Forward(c.set), c.forward) << std::hex << c.set;
    EXPECT_EQ(Bit_Scan_Reverse(c.set), c.reverse) << std::hex << c.set;
  }
  // Tries each square alone and then with all squares above or below it filled, so a scan can't
  // pass by handling single bits only. For s = 3, ~0 >> 3 has its highest bit at 60, which is 63 -
  // 3. The shift stays below 64, as a shift by the full width is undefined.
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(Bit_Scan_Forward(square_bit[s]), s);
    EXPECT_EQ(Bit_Scan_Reverse(square_bit[s]), s);
    EXPECT_EQ(Bit_Scan_Forward(~0ULL << s), s);
    EXPECT_EQ(Bit_Scan_Reverse(~0ULL >> s), 63 - s);
  }
}

TEST(Bit_Scan, WalkVisitsSquaresLowestFirst) {
  std::vector<int> visited;
  // The step set &= set - 1 clears the lowest bit, so the next scan finds the next square up. The
  // loop condition ends the walk at zero, before a scan could meet an empty set.
  for (u64 set = square_bit[0] | square_bit[7] | square_bit[56]; set; set &= set - 1)
    visited.push_back(Bit_Scan_Forward(set));
  EXPECT_EQ(visited, (std::vector<int>{0, 7, 56}));
}

// Fixes the square numbering: a1 is 0, h1 is 7 and a8 is 56, so a square is rank * 8 + file with
// both counted from 0. FEN names rank 8 first, so its first letter lands on 56 and the white
// pawns, on squares 8 to 15, give 0xFF00.
TEST(Fen_Reader, StartPosition) {
  T_Bitboard b = Read("fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 ");
  Expect_Consistent(b, "start");
  EXPECT_EQ(__builtin_popcountll(b.all_piece), 32);
  EXPECT_EQ(b.white_piece[PAWN], 0xFF00ULL);
  EXPECT_EQ(b.black_piece[PAWN], 0x00FF000000000000ULL);
  EXPECT_EQ(b.white_piece[ROOK], square_bit[0] | square_bit[7]);
  EXPECT_EQ(b.white_piece[KNIGHT], square_bit[1] | square_bit[6]);
  EXPECT_EQ(b.white_piece[BISHOP], square_bit[2] | square_bit[5]);
  EXPECT_EQ(b.white_piece[QUEEN], square_bit[3]);
  EXPECT_EQ(b.white_piece[KING], square_bit[4]);
  EXPECT_EQ(b.black_piece[QUEEN], square_bit[59]);
  EXPECT_EQ(b.black_piece[KING], square_bit[60]);
  EXPECT_EQ(b.colour_move, 1);
  EXPECT_EQ(b.castling_K + b.castling_Q + b.castling_k + b.castling_q, 4);
  EXPECT_EQ(b.taking_passage_yes, 0);
}

TEST(Fen_Reader, FieldsAreRead) {
  T_Bitboard b = From_Fen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(b.colour_move, 0);
  EXPECT_EQ(b.black_name_from_coord[60], KING);
  EXPECT_EQ(b.white_name_from_coord[4], KING);

  // After e2-e4 c7-c5.
  b = From_Fen("rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2");
  // c5 is 4 * 8 + 2 = 34, and e4 on the next line is 3 * 8 + 4 = 28.
  EXPECT_EQ(b.black_name_from_coord[34], PAWN);
  EXPECT_EQ(b.white_name_from_coord[28], PAWN);
  EXPECT_EQ(b.colour_move, 1);
  // The bitwise AND is 1 only if all four flags are set, so one lost right is enough to fail.
  EXPECT_EQ(b.castling_K & b.castling_Q & b.castling_k & b.castling_q, 1);
  EXPECT_EQ(b.taking_passage_yes, 1);
  // The stored square is the one the pawn stepped over, not the one it stands on: c6 gives x = 2
  // for the file and y = 5 for the rank, both from 0.
  EXPECT_EQ(b.taking_passage_x, 2);
  EXPECT_EQ(b.taking_passage_y, 5);

  b = From_Fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  EXPECT_EQ(b.taking_passage_yes, 1);
  EXPECT_EQ(b.taking_passage_x, 4);
  EXPECT_EQ(b.taking_passage_y, 2);

  // A board without kings is still accepted. The OR below is 0 only if no castling or en-passant
  // flag is set.
  b = From_Fen("8/8/8/8/8/8/8/8 w - - 0 1");
  EXPECT_EQ(b.all_piece, 0u);
  EXPECT_EQ(b.colour_move, 1);
  EXPECT_EQ(b.castling_K | b.castling_Q | b.castling_k | b.castling_q | b.taking_passage_yes, 0);
}

// Comparing the records byte by byte also covers fields that have no check of their own, so
// neither the order of the letters nor the clocks 37 and 112 may leave a trace anywhere.
TEST(Fen_Reader, CastlingLettersInAnyOrderAndClocksIgnored) {
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w ";
  T_Bitboard a = From_Fen(std::string(start) + "KQkq - 0 1");
  T_Bitboard b = From_Fen(std::string(start) + "qkQK - 37 112");
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  T_Bitboard none = From_Fen(std::string(start) + "- - 0 1");
  EXPECT_EQ(none.castling_K | none.castling_Q | none.castling_k | none.castling_q, 0);
}

// The record is full when the second text arrives, so pieces, names or castling rights that the
// reader fails to clear would show up against a freshly read one.
TEST(Fen_Reader, SecondCallReplacesPiecesAndKeepsKeyAndEval) {
  T_Bitboard b = From_Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  b.hash_key = 0x1234567890ABCDEFULL;
  b.eval = -4321;
  Parse_Fen(&b, "fen 4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  T_Bitboard fresh = From_Fen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  // Key and eval are copied over so that the byte comparison judges only the other fields. It
  // can't notice a lost key, since both sides would then hold the same wrong value, hence the two
  // checks against the literals after it.
  fresh.hash_key = b.hash_key;
  fresh.eval = b.eval;
  EXPECT_EQ(std::memcmp(&b, &fresh, sizeof b), 0);
  EXPECT_EQ(b.hash_key, 0x1234567890ABCDEFULL);
  EXPECT_EQ(b.eval, -4321);
}

// Both sides are tried, because a reader that fell back to a fixed side would pass one of the two.
TEST(Fen_Reader, UnknownSideLetterKeepsSideToMove) {
  T_Bitboard b{};
  b.colour_move = 1;
  Parse_Fen(&b, "fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1");
  EXPECT_EQ(b.colour_move, 1);
  b.colour_move = 0;
  Parse_Fen(&b, "fen 4k3/8/8/8/8/8/8/4K3 x - - 0 1");
  EXPECT_EQ(b.colour_move, 0);
}

// Malformed or impossible text: the reader must neither crash nor read or
// write out of bounds, and must leave a consistent record in which no field
// can make the generators or make/unmake corrupt it. Text after "fen " and
// the record written back as FEN.
TEST(Fen_Reader, MalformedAndImpossibleTextIsClipped) {
  // The text goes to the reader as it is, and the expected string is what the writer makes of the
  // record. It ends in "0 1" in every row, as the record keeps no clocks. In the e6 rows the
  // square survives only with white to move, a black pawn on e5 and both e6 and e7 empty; each
  // other e6 row breaks one of these conditions. With R3K3 the rights KQkq shrink to Q, since a1
  // holds the only rook.
  struct Case {
    std::string text;
    const char* expected;
  } cases[] = {
      // Too many ranks / squares: what lies off the board is dropped.
      {"fen 8/8/8/8/8/8/8/8/KQ w - -", "8/8/8/8/8/8/8/8 w - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/4K3NN w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"fen k7p/8/8/8/8/8/8/K7 w - -", "k7/8/8/8/8/8/8/K7 w - - 0 1"},
      {"fen 4k3/8/8/8/8/8/PPPPPPPPPPPP/4K3 w - -", "4k3/8/8/8/8/8/PPPPPPPP/4K3 w - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/99K w - -", "4k3/8/8/8/8/8/8/2K5 w - - 0 1"},
      {"fen " + std::string(2000, '/') + "K w - -", "8/8/8/8/8/8/8/8 w - - 0 1"},
      {"fen " + std::string(2000, '8') + " w - -", "8/8/8/8/8/8/8/8 w - - 0 1"},
      {"fen " + std::string(2000, 'q'), "qqqqqqqq/8/8/8/8/8/8/8 b - - 0 1"},
      // Missing fields and text that ends inside a field.
      {"", "8/8/8/8/8/8/8/8 b - - 0 1"},
      {"fen", "8/8/8/8/8/8/8/8 b - - 0 1"},
      {"fen ", "8/8/8/8/8/8/8/8 b - - 0 1"},
      {"fen rnbqkbnr/pppp", "rnbqkbnr/pppp4/8/8/8/8/8/8 b - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/4K3", "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"fen 4k3/8/8/8/8/8/8/4K3 w", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"fen r3k2r/8/8/8/8/8/8/R3K2R w KQ", "r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1"},
      {"fen 4k3/8/8/4p3/8/8/8/4K3 w - e", "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1"},
      {"fen 4k3/8/8/4p3/8/8/8/4K3 w - z6", "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1"},
      {"fen 4k3/8/8/4p3/8/8/8/4K3 w - e9", "4k3/8/8/4p3/8/8/8/4K3 w - - 0 1"},
      // Castling rights need the king and that rook on their home squares.
      {"fen 4k3/8/8/8/8/8/8/R3K3 w KQkq -", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"},
      {"fen r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", "r3k2r/8/8/8/8/8/8/R4K1R w kq - 0 1"},
      {"fen r3k2r/8/8/8/8/8/8/r3K2N w KQkq -", "r3k2r/8/8/8/8/8/8/r3K2N w kq - 0 1"},
      {"fen 1r2k1r1/8/8/8/8/8/8/R3K2R b KQkq -", "1r2k1r1/8/8/8/8/8/8/R3K2R b KQ - 0 1"},
      // The en-passant square needs the pawn that just stepped over it.
      {"fen 4k3/8/8/8/8/8/8/4K3 w - e6", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      {"fen 4k3/8/8/4p3/8/8/8/4K3 w - e6", "4k3/8/8/4p3/8/8/8/4K3 w - e6 0 1"},
      {"fen 4k3/8/8/4p3/8/8/8/4K3 b - e6", "4k3/8/8/4p3/8/8/8/4K3 b - - 0 1"},
      {"fen 4k3/8/8/4P3/8/8/8/4K3 w - e6", "4k3/8/8/4P3/8/8/8/4K3 w - - 0 1"},
      {"fen 4k3/4p3/8/4p3/8/8/8/4K3 w - e6", "4k3/4p3/8/4p3/8/8/8/4K3 w - - 0 1"},
      {"fen 4k3/8/4n3/4p3/8/8/8/4K3 w - e6", "4k3/8/4n3/4p3/8/8/8/4K3 w - - 0 1"},
      {"fen 4k3/8/8/8/4P3/8/8/4K3 w - e3", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1"},
      {"fen 4k3/8/8/8/4P3/8/8/4K3 b - e3", "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"},
      {"fen 4k3/8/8/8/4P3/8/8/4K3 b - e6", "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1"},
      // No pawn can stand on the first or last rank.
      {"fen P3k2p/8/8/8/8/8/8/p3K2P w - -", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
  };
  for (const Case& c : cases) {
    T_Bitboard b = Read(c.text);
    // Cuts the rows of 2000 characters so that a failure message stays readable.
    std::string context = c.text.size() > 80 ? c.text.substr(0, 80) + "..." : c.text;
    // The FEN comparison alone would not do: it shows one piece per square and can't reveal that
    // the sets and the name tables disagree.
    Expect_Consistent(b, context);
    EXPECT_EQ(Write_Fen(&b), c.expected) << context;
    // Whatever the text, a stored en-passant square is on the board.
    if (b.taking_passage_yes) {
      EXPECT_TRUE(b.taking_passage_x < 8 && b.taking_passage_y < 8) << context;
    }
  }
}

// The comparison reports on standard output, so it has to be captured. Each capture must be ended
// by fetching its text, as gtest allows only one at a time.
std::string Compare_Output(const T_Bitboard& test, const T_Bitboard& live) {
  testing::internal::CaptureStdout();
  Compare_Bitboard(&test, &live);
  return testing::internal::GetCapturedStdout();
}

TEST(Board_Compare, EqualRecordsPrintNothing) {
  T_Bitboard empty{};
  EXPECT_EQ(Compare_Output(empty, empty), "");
  T_Bitboard start = From_Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Key and eval get values other than 0, and the copy starts uninitialised, so a field that
  // Copy_Bitboard left out would most likely be reported as a difference.
  start.hash_key = 0xFEDCBA9876543210ULL;
  start.eval = 77;
  T_Bitboard copy;
  Copy_Bitboard(&copy, &start);
  EXPECT_EQ(Compare_Output(copy, start), "");
}

TEST(Board_Compare, ReportsEachDifferenceInFieldOrder) {
  T_Bitboard test = From_Fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  T_Bitboard live = test;
  // Bit 40 lies outside the low 32 bits, so a comparison that narrowed the key would miss it.
  live.hash_key ^= 1ULL << 40;  // high half only
  EXPECT_EQ(Compare_Output(test, live), "white test_hash_key !=  bitboard->hash_key\n");

  // Starts again from an equal record, so that the key difference is not reported a second time.
  // Square 20 is empty at the start, and the unions are left as they are: only the two changed
  // entries are named, each message ending in its index, 3 and 20.
  live = test;
  live.black_piece[3] ^= square_bit[20];
  live.black_name_from_coord[20] = 3;
  EXPECT_EQ(Compare_Output(test, live),
            "white test_black_piece[n] = bitboard->black_piece[n]3\n"
            "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]20\n");

  // Every field differs at once: all messages, in the fixed order, with the
  // white and black entries of one index next to each other.
  live = test;
  // Flipping the lowest bit makes a field differ whatever it held before.
  live.all_piece ^= 1;
  live.all_white_piece ^= 1;
  live.all_black_piece ^= 1;
  live.colour_move ^= 1;
  live.taking_passage_yes ^= 1;
  live.taking_passage_x ^= 1;
  live.taking_passage_y ^= 1;
  live.castling_Q ^= 1;
  live.castling_K ^= 1;
  live.castling_q ^= 1;
  live.castling_k ^= 1;
  live.hash_key ^= 1;
  live.eval ^= 1;
  // The indices are the ends of the arrays, 0 and 6 for the sets, 0 and 63 for the names, so a
  // loop that starts late or stops early loses a line. The expected text goes by index and then
  // white before black, so black_piece[0] comes ahead of white_piece[6].
  live.white_piece[6] ^= 1;
  live.black_piece[0] ^= 1;
  live.black_piece[6] ^= 1;
  live.black_name_from_coord[0] ^= 1;
  live.white_name_from_coord[63] ^= 1;
  live.black_name_from_coord[63] ^= 1;
  EXPECT_EQ(Compare_Output(test, live),
            "white test_all_piece != bitboard->all_piece\n"
            "white test_all_white_piece != bitboard->all_white_piece\n"
            "white test_all_black_piece != bitboard->all_black_piece\n"
            "white test_colour_move != bitboard->colour_move\n"
            "white test_taking_passage_yes != bitboard->taking_passage_yes\n"
            "white test_taking_passage_x != bitboard->taking_passage_x\n"
            "white test_taking_passage_y != bitboard->taking_passage_y\n"
            "white test_castling_Q != bitboard->castling_Q\n"
            "white test_castling_K != bitboard->castling_K\n"
            "white test_castling_q != bitboard->castling_q\n"
            "white test_castling_k != bitboard->castling_k\n"
            "white test_hash_key !=  bitboard->hash_key\n"
            "white test_eval != bitboard->eval\n"
            "white test_black_piece[n] = bitboard->black_piece[n]0\n"
            "white test_white_piece[n] = bitboard->white_piece[n]6\n"
            "white test_black_piece[n] = bitboard->black_piece[n]6\n"
            "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]0\n"
            "white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]63\n"
            "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]63\n");
}

}  // namespace
