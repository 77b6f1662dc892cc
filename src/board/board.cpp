#include "board/board.h"

#include <cstdio>
#include <cstring>

#include "board/squares.h"

namespace {

u8 Piece_Code(char c) {
  switch (c) {
    case 'p': case 'P': return PAWN;
    case 'n': case 'N': return KNIGHT;
    case 'b': case 'B': return BISHOP;
    case 'r': case 'R': return ROOK;
    case 'q': case 'Q': return QUEEN;
    case 'k': case 'K': return KING;
    default: return NO_PIECE;
  }
}

void Place(T_Bitboard* b, bool white, u8 code, int square) {
  if (white) {
    b->all_white_piece |= square_bit[square];
    b->white_piece[code] |= square_bit[square];
    b->white_name_from_coord[square] = code;
  } else {
    b->all_black_piece |= square_bit[square];
    b->black_piece[code] |= square_bit[square];
    b->black_name_from_coord[square] = code;
  }
}

// Reads the placement field from text[p] up to a blank or the end of the
// text. Squares outside the board are clipped: extra ranks and extra files
// place nothing. A pawn on the first or last rank is dropped too: no pawn can
// stand there, and the generators would step off the board from it.
size_t Read_Placement(T_Bitboard* b, const char* text, size_t p) {
  int rank_from_top = 0, file = 0;
  for (char c; (c = text[p]) != '\0' && c != ' '; ++p) {
    if (c == '/') {
      ++rank_from_top;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      u8 code = Piece_Code(c);
      bool on_board = rank_from_top < 8 && file < 8;
      bool pawn_on_edge = code == PAWN && (rank_from_top == 0 || rank_from_top == 7);
      if (code != NO_PIECE && on_board && !pawn_on_edge) Place(b, c >= 'A' && c <= 'Z', code, (7 - rank_from_top) * 8 + file);
      ++file;
    }
  }
  return p;
}

size_t Skip_Blanks(const char* text, size_t p) {
  while (text[p] == ' ') ++p;
  return p;
}

// A castling right is kept only when the king and that rook stand on their
// home squares: castling moves whatever stands on the rook's square, so a
// right without its rook would corrupt the record.
void Drop_Impossible_Rights(T_Bitboard* b) {
  bool white_king = b->white_name_from_coord[4] == KING, black_king = b->black_name_from_coord[60] == KING;
  if (!white_king || b->white_name_from_coord[0] != ROOK) b->castling_Q = 0;
  if (!white_king || b->white_name_from_coord[7] != ROOK) b->castling_K = 0;
  if (!black_king || b->black_name_from_coord[56] != ROOK) b->castling_q = 0;
  if (!black_king || b->black_name_from_coord[63] != ROOK) b->castling_k = 0;
}

// An en-passant square is kept only when a pawn of the side not to move has
// just stepped over it: the capture removes the pawn standing behind the
// square without looking, so a square without that pawn would corrupt the
// record.
bool En_Passant_Possible(const T_Bitboard* b, int x, int y) {
  if (x > 7 || y > 7) return false;
  int target = y * 8 + x;
  if (b->colour_move == 1 && y == 5)
    return b->black_name_from_coord[target - 8] == PAWN && !(b->all_piece & (square_bit[target] | square_bit[target + 8]));
  if (b->colour_move == 0 && y == 2)
    return b->white_name_from_coord[target + 8] == PAWN && !(b->all_piece & (square_bit[target] | square_bit[target - 8]));
  return false;
}

}  // namespace

// Never reads past the terminating NUL and never writes outside the 64
// squares, whatever the text holds; malformed fields are clipped, not
// rejected.
void Parse_Fen(T_Bitboard* b, const char* text) {
  b->all_piece = b->all_white_piece = b->all_black_piece = 0;
  std::memset(b->white_piece, 0, sizeof b->white_piece);
  std::memset(b->black_piece, 0, sizeof b->black_piece);
  std::memset(b->white_name_from_coord, 0, sizeof b->white_name_from_coord);
  std::memset(b->black_name_from_coord, 0, sizeof b->black_name_from_coord);

  size_t p = 0;
  while (text[p] != '\0' && text[p] != ' ') ++p;  // the leading word ("fen")
  p = Skip_Blanks(text, p);
  p = Read_Placement(b, text, p);
  b->all_piece = b->all_white_piece | b->all_black_piece;

  p = Skip_Blanks(text, p);
  if (text[p] == 'w') b->colour_move = 1;
  else if (text[p] == 'b') b->colour_move = 0;
  for (int i = 0; i < 2 && text[p] != '\0'; ++i) ++p;  // side letter and its blank

  b->castling_Q = b->castling_K = b->castling_q = b->castling_k = 0;
  for (char c; (c = text[p]) != '\0' && c != ' '; ++p) {
    if (c == 'K') b->castling_K = 1;
    else if (c == 'Q') b->castling_Q = 1;
    else if (c == 'k') b->castling_k = 1;
    else if (c == 'q') b->castling_q = 1;
  }
  Drop_Impossible_Rights(b);

  p = Skip_Blanks(text, p);
  b->taking_passage_yes = b->taking_passage_x = b->taking_passage_y = 0;
  if (text[p] == '\0' || text[p] == '-') return;
  int x = (text[p] >= 'a' && text[p] <= 'h') ? text[p] - 'a' : 255;
  int y = (text[p + 1] >= '1' && text[p + 1] <= '8') ? text[p + 1] - '1' : 255;
  if (En_Passant_Possible(b, x, y)) {
    b->taking_passage_yes = 1;
    b->taking_passage_x = (u8)x;
    b->taking_passage_y = (u8)y;
  }
}

void Copy_Bitboard(T_Bitboard* destination, const T_Bitboard* source) { *destination = *source; }

namespace {

template <typename T>
void Report_If_Differs(T test, T live, const char* message) {
  if (test != live) std::printf("%s\n", message);
}

template <typename T>
void Report_If_Differs(T test, T live, const char* message, int index) {
  if (test != live) std::printf("%s%d\n", message, index);
}

}  // namespace

void Compare_Bitboard(const T_Bitboard* test, const T_Bitboard* bitboard) {
  Report_If_Differs(test->all_piece, bitboard->all_piece, "white test_all_piece != bitboard->all_piece");
  Report_If_Differs(test->all_white_piece, bitboard->all_white_piece,
                    "white test_all_white_piece != bitboard->all_white_piece");
  Report_If_Differs(test->all_black_piece, bitboard->all_black_piece,
                    "white test_all_black_piece != bitboard->all_black_piece");
  Report_If_Differs(test->colour_move, bitboard->colour_move, "white test_colour_move != bitboard->colour_move");
  Report_If_Differs(test->taking_passage_yes, bitboard->taking_passage_yes,
                    "white test_taking_passage_yes != bitboard->taking_passage_yes");
  Report_If_Differs(test->taking_passage_x, bitboard->taking_passage_x,
                    "white test_taking_passage_x != bitboard->taking_passage_x");
  Report_If_Differs(test->taking_passage_y, bitboard->taking_passage_y,
                    "white test_taking_passage_y != bitboard->taking_passage_y");
  Report_If_Differs(test->castling_Q, bitboard->castling_Q, "white test_castling_Q != bitboard->castling_Q");
  Report_If_Differs(test->castling_K, bitboard->castling_K, "white test_castling_K != bitboard->castling_K");
  Report_If_Differs(test->castling_q, bitboard->castling_q, "white test_castling_q != bitboard->castling_q");
  Report_If_Differs(test->castling_k, bitboard->castling_k, "white test_castling_k != bitboard->castling_k");
  Report_If_Differs(test->hash_key, bitboard->hash_key, "white test_hash_key !=  bitboard->hash_key");
  Report_If_Differs(test->eval, bitboard->eval, "white test_eval != bitboard->eval");
  Report_If_Differs(test->white_phase_material, bitboard->white_phase_material,
                    "white test_white_phase_material != bitboard->white_phase_material");
  Report_If_Differs(test->black_phase_material, bitboard->black_phase_material,
                    "white test_black_phase_material != bitboard->black_phase_material");
  Report_If_Differs(test->minor_squares, bitboard->minor_squares, "white test_minor_squares != bitboard->minor_squares");
  for (int n = 0; n < 7; ++n) {
    Report_If_Differs(test->white_piece[n], bitboard->white_piece[n],
                      "white test_white_piece[n] = bitboard->white_piece[n]", n);
    Report_If_Differs(test->black_piece[n], bitboard->black_piece[n],
                      "white test_black_piece[n] = bitboard->black_piece[n]", n);
  }
  for (int k = 0; k < 64; ++k) {
    Report_If_Differs(test->white_name_from_coord[k], bitboard->white_name_from_coord[k],
                      "white test_white_name_from_coord[k] = bitboard->white_name_from_coord[k]", k);
    Report_If_Differs(test->black_name_from_coord[k], bitboard->black_name_from_coord[k],
                      "white test_black_name_from_coord[k] = bitboard->black_name_from_coord[k]", k);
  }
}
