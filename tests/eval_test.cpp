// Static evaluation: hand-computed scores of small positions, agreement with
// a plain square-by-square evaluator, and colour symmetry over real games.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board_fixture.h"
#include "board/fen_writer.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"

namespace {

enum Step { NO_STEP, KINGS, PAWNS, ROOK_ON };

struct Eval_Case {
  const char* fen;
  int32_t evaluate;
  int32_t material;
  Step step;  // a single step whose share is also checked
  int32_t step_value;
  u8 rook_square;  // for ROOK_ON
};

// Totals are worked out by hand term by term (comment: kings, pawns, pieces).
const Eval_Case cases[] = {
    // Start position: symmetric.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, ROOK_ON, 0, 0},
    // 1. e4: pawn e4 +25, king e1 loses 20 for e2.
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 5, 0, NO_STEP, 0, 0},
    // Developed: Bc4 +20, Nf3 +10, Nc6 Nf6 -20; kings and e-pawns cancel.
    {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1", 10, 0, KINGS, 0, 0},
    // Kings +5 -5, passed e5 30+20+10+10+50, black rook a1 file mobility -7.
    {"8/5k2/8/4P3/8/8/5K2/r7 w - - 0 1", 113, -500, ROOK_ON, 7, 0},
    // King g1 behind f2 g2 h2, black 2400: +30; pawns 40+40+30; rooks -7 -6.
    {"r2qk2r/8/8/8/8/8/5PPP/6K1 w - - 0 1", 127, -2100, KINGS, 30, 0},
    // Without g2: +10; pawns 40+30; rooks -13.
    {"r2qk2r/8/8/8/8/8/5P1P/6K1 w - - 0 1", 67, -2200, KINGS, 10, 0},
    // Black down to rook and bishop (1000): king end table 0; pawns 110; rook -7.
    {"r3kb2/8/8/8/8/8/5PPP/6K1 w - - 0 1", 103, -700, KINGS, 0, 0},
    // Passed e5 against a lone rook: 30+20+10+10+50; rook a8 blocked by its king.
    {"r7/k7/8/4P3/8/8/8/6K1 w - - 0 1", 120, -500, PAWNS, 120, 0},
    // The same pawn against 2000: 25+20+10+10; white king g1 bare, 30-60.
    {"n2q3n/k7/8/4P3/8/8/8/6K1 w - - 0 1", 35, -1900, PAWNS, 65, 0},
    // Doubled c-pawns and tripled f-pawns, all blocked, placement 0: -40;
    // king g1 30-40; rooks -14.
    {"r2qk2r/2p2p2/8/8/5P2/2P2P2/2P2P2/6K1 w - - 0 1", -64, -2100, PAWNS, -40, 0},
    // Edge a-pawn passed with only the b-file free: 20+20+10+30.
    {"4k3/8/8/8/P7/8/8/4K3 w - - 0 1", 80, 100, PAWNS, 80, 0},
    // A pawn ahead on the same file cancels every free-file bonus: e4 reads 20.
    {"4k3/4p3/8/8/4P3/8/8/4K3 w - - 0 1", 20, 0, PAWNS, 20, 0},
    // Rook a1 on an empty a-file: 7.
    {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 7, 600, ROOK_ON, 7, 0},
    // King a1 in the middlegame: its shield is h1 (same rank), a2, b2.
    // Pawns 30+40, rook h1 +7, black rooks -6 -7.
    {"r2qk2r/8/8/8/8/8/PP6/K6R w - - 0 1", 94, -1600, KINGS, 30, 0},
    {"r2qk2r/8/8/8/8/8/PP6/K7 w - - 0 1", 67, -2200, KINGS, 10, 0},
};

TEST(Eval, HandComputedPositions) {
  Eval_Init();
  for (const Eval_Case& c : cases) {
    const T_Bitboard board = From_Fen(c.fen);
    EXPECT_EQ(Evaluate(&board), c.evaluate) << c.fen;
    EXPECT_EQ(Eval_Material(&board), c.material) << c.fen;
    const u16 white = Non_Pawn_Material_White(&board), black = Non_Pawn_Material_Black(&board);
    if (c.step == KINGS) {
      EXPECT_EQ(Eval_Kings(&board, white, black), c.step_value) << c.fen;
    } else if (c.step == PAWNS) {
      EXPECT_EQ(Eval_Pawns(&board, white, black), c.step_value) << c.fen;
    } else if (c.step == ROOK_ON) {
      const u64 own = board.white_name_from_coord[c.rook_square] ? board.all_white_piece : board.all_black_piece;
      EXPECT_EQ(Rook_File_Mobility(c.rook_square, board.all_piece, own), c.step_value) << c.fen;
    }
  }
}

std::vector<std::string> Real_Positions() {
  std::vector<std::string> fens;
  std::ifstream in(TEST_DATA_DIR "/real_positions.fen");
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) fens.push_back(line);
  return fens;
}

// The evaluation written out square by square, the long way, with the
// engine's 16- and 8-bit widths; the engine's bit-set version must agree.
int32_t Reference_Evaluate(const T_Bitboard& b) {
  u16 material[2] = {0, 0};  // [0] white, [1] black
  for (int s = 0; s < 64; ++s) {
    material[0] = (u16)(material[0] + (u16)phase_value[b.white_name_from_coord[s]]);
    material[1] = (u16)(material[1] + (u16)phase_value[b.black_name_from_coord[s]]);
  }
  int32_t score = 0;
  for (int side = 0; side < 2; ++side) {
    const u8* own = side ? b.black_name_from_coord : b.white_name_from_coord;
    const u8* their = side ? b.white_name_from_coord : b.black_name_from_coord;
    const int sign = side ? -1 : 1, up = side ? -8 : 8;
    const bool middle = material[1 - side] > endgame_threshold;
    u8 file_count[8] = {};
    bool endgame_flag = false;
    for (int s = 0; s < 64; ++s) {
      const int file = s % 8, index = side ? 63 - s : s;
      if (own[s] == KING) {
        if (middle) {
          int empty = 0;
          for (int square = s + up - 1; square <= s + up + 1; ++square)
            if (square < 0 || square > 63 || own[square] == 0) ++empty;
          score += sign * (pst_king_middle[s] - king_shield_penalty * empty);
        } else {
          score += sign * pst_king_end[s];
        }
      }
      if (own[s] == PAWN) {
        if (middle) score += sign * pst_pawn_middle[index];
        else score += sign * pst_pawn_end[index], endgame_flag = true;
        auto free_file = [&](int from) {  // no enemy pawn ahead of `from`
          for (int square = from + up; square >= 0 && square < 64; square += up)
            if (their[square] == PAWN) return false;
          return true;
        };
        if (free_file(s)) {
          score += sign * 2 * pawn_free_bonus;
          int free_sides = (file == 0 || file == 7) ? 1 : 0;
          if (file != 7 && free_file(s + 1)) score += sign * pawn_free_bonus, ++free_sides;
          if (file != 0 && free_file(s - 1)) score += sign * pawn_free_bonus, ++free_sides;
          if (free_sides == 2) score += sign * passed_pawn_bonus[index] * (endgame_flag ? 1 : 0);
        }
        ++file_count[file];
      }
      if (own[s] == ROOK) {
        u8 mobility = 0;
        for (int step : {8, -8})
          for (int square = s + step; square >= 0 && square < 64; square += step) {
            if (!own[square]) ++mobility;
            if (own[square] || their[square]) break;
          }
        score += sign * mobility * rook_file_weight;
      }
      if (own[s] == BISHOP) score += sign * pst_bishop[s];
      if (own[s] == KNIGHT) score += sign * pst_knight[s];
    }
    for (int file = 0; file < 8; ++file)
      if (file_count[file] >= 2) score -= sign * doubled_pawn_penalty;
  }
  return score;
}

// Mirror top to bottom and swap colours, side to move, rights, en passant.
T_Bitboard Flip(const T_Bitboard& b) {
  T_Bitboard f{};
  for (int s = 0; s < 64; ++s) {
    f.white_name_from_coord[s ^ 56] = b.black_name_from_coord[s];
    f.black_name_from_coord[s ^ 56] = b.white_name_from_coord[s];
  }
  for (int code = 0; code < 7; ++code) {
    f.white_piece[code] = __builtin_bswap64(b.black_piece[code]);
    f.black_piece[code] = __builtin_bswap64(b.white_piece[code]);
  }
  f.all_white_piece = __builtin_bswap64(b.all_black_piece);
  f.all_black_piece = __builtin_bswap64(b.all_white_piece);
  f.all_piece = f.all_white_piece | f.all_black_piece;
  f.colour_move = b.colour_move ? 0 : 1;
  f.castling_K = b.castling_k;
  f.castling_Q = b.castling_q;
  f.castling_k = b.castling_K;
  f.castling_q = b.castling_Q;
  f.taking_passage_yes = b.taking_passage_yes;
  f.taking_passage_x = b.taking_passage_x;
  f.taking_passage_y = (u8)(7 - b.taking_passage_y);
  return f;
}

// The shield wraps round the board edge for a king on the a- or h-file, so
// such a king scored the middlegame way may break colour symmetry.
bool Shield_Wraps(const T_Bitboard& b) {
  auto on_edge = [](u64 king) { return king && ((Bit_Scan_Forward(king) & 7) == 0 || (Bit_Scan_Forward(king) & 7) == 7); };
  return (on_edge(b.white_piece[KING]) && Non_Pawn_Material_Black(&b) > endgame_threshold) ||
         (on_edge(b.black_piece[KING]) && Non_Pawn_Material_White(&b) > endgame_threshold);
}

TEST(Eval, ColourFlipSymmetryOnRealPositions) {
  Eval_Init();
  const std::vector<std::string> fens = Real_Positions();
  ASSERT_GE(fens.size(), 200u);
  int wrapping = 0, wrapping_asymmetric = 0;
  for (const std::string& fen : fens) {
    const T_Bitboard board = From_Fen(fen);
    const T_Bitboard flipped = Flip(board);
    const T_Bitboard back = Flip(flipped);
    ASSERT_EQ(Write_Fen(&back), Write_Fen(&board)) << fen;
    EXPECT_EQ(Evaluate(&board), Reference_Evaluate(board)) << fen;
    EXPECT_EQ(Evaluate(&flipped), Reference_Evaluate(flipped)) << fen;
    EXPECT_EQ(Eval_Material(&flipped), -Eval_Material(&board)) << fen;
    const u16 white = Non_Pawn_Material_White(&board), black = Non_Pawn_Material_Black(&board);
    EXPECT_EQ(Eval_Pawns(&flipped, black, white), -Eval_Pawns(&board, white, black)) << fen;
    EXPECT_EQ(Eval_Pieces(&flipped), -Eval_Pieces(&board)) << fen;
    const int32_t kings = Eval_Kings(&board, white, black), flipped_kings = Eval_Kings(&flipped, black, white);
    if (!Shield_Wraps(board)) {
      EXPECT_EQ(flipped_kings, -kings) << fen;
      EXPECT_EQ(Evaluate(&flipped), -Evaluate(&board)) << fen;
      continue;
    }
    // Only the king step may differ, and only by whole shield squares.
    ++wrapping;
    EXPECT_EQ((flipped_kings + kings) % 20, 0) << fen;
    EXPECT_EQ(Evaluate(&flipped) + Evaluate(&board), flipped_kings + kings) << fen;
    if (flipped_kings != -kings) {
      ++wrapping_asymmetric;
      std::cout << "[ info ] shield wraps: " << fen << " (kings " << kings << ", flipped " << flipped_kings << ")\n";
    }
  }
  std::cout << "[ info ] " << fens.size() << " positions, " << wrapping
            << " with a middlegame king on the a- or h-file (only the king step checked loosely), "
            << wrapping_asymmetric << " of them actually asymmetric\n";
}

// The pawn cache keeps both phases' terms of each side under the two pawn
// sets: the same pawns with other pieces (here the queens and rooks taken
// off, which moves a side into its endgame) must be scored in the new
// phase, and a second look must give the same score as the first.
TEST(Eval, PawnCacheGivesTheScoreComputedAfresh) {
  Eval_Init();
  int phase_changes = 0;
  for (const std::string& fen : Real_Positions()) {
    const T_Bitboard board = From_Fen(fen);
    std::string placement = fen.substr(0, fen.find(' '));
    for (char& c : placement)
      if (std::strchr("qQrR", c)) c = '1';  // an empty square: the FEN reader adds up digits
    const T_Bitboard lighter = From_Fen(placement + fen.substr(fen.find(' ')));
    if (Non_Pawn_Material_White(&lighter) != Non_Pawn_Material_White(&board)) ++phase_changes;
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(Evaluate(&board), Reference_Evaluate(board)) << fen;
      EXPECT_EQ(Evaluate(&lighter), Reference_Evaluate(lighter)) << fen;
    }
  }
  EXPECT_GT(phase_changes, 100);
}

}  // namespace

// The rook's file mobility on every square against a square-by-square walk,
// over occupancies of every density (own pieces a random part of them).
TEST(Eval, RookFileMobilityMatchesAWalk) {
  T_Xorshift next{0x2545F4914F6CDD1DULL};
  for (int round = 0; round < 2000; ++round) {
    u64 occupied = next();
    for (int thin = round % 4; thin > 0; --thin) occupied &= next();
    const u64 own = occupied & next();
    for (int s = 0; s < 64; ++s) {
      int walk = 0;
      for (int step : {8, -8})
        for (int square = s + step; square >= 0 && square < 64; square += step) {
          if (!(own >> square & 1)) ++walk;
          if (occupied >> square & 1) break;
        }
      const u64 with_rook = occupied | 1ULL << s;
      ASSERT_EQ(Rook_File_Mobility((u8)s, with_rook, own | 1ULL << s), walk) << s << " " << occupied << " " << own;
    }
  }
}
