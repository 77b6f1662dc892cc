#include "eval/evaluate.h"

#include "board/colour_traits.h"
#include "eval/eval_tables.h"
#include "movegen/attack_tables.h"

namespace {

// The three squares in front of a king, taken by plain index arithmetic with
// no file test: white s+7, s+8, s+9; black s-7, s-8, s-9. On the a- and
// h-files one of the three lies at the other edge of the board (on the king's
// own rank or two ranks ahead) instead of diagonally in front of the king.
// Indices outside 0..63 (a white king on h7 or rank 8, a black king on a2 or
// rank 1) are left out of the set, so they count as empty shield squares and
// nothing outside the board is read.
constexpr T_SquareTable Shield_Squares(int first_offset) {
  T_SquareTable table{};
  for (int s = 0; s < 64; ++s)
    for (int i = 0; i < 3; ++i) {
      int square = s + first_offset + i;
      if (square >= 0 && square < 64) table[s] |= 1ULL << square;
    }
  return table;
}
constexpr T_SquareTable shield_white = Shield_Squares(7);
constexpr T_SquareTable shield_black = Shield_Squares(-9);

// What the evaluation needs per colour beyond the board traits.
template <class Us>
struct T_EvalSide;
template <>
struct T_EvalSide<T_WhiteTraits> {
  static constexpr const T_SquareTable& ahead = ray_north;  // towards promotion
  static constexpr const T_SquareTable& shield = shield_white;
  static constexpr int Pawn_Index(int s) { return s; }
};
template <>
struct T_EvalSide<T_BlackTraits> {
  static constexpr const T_SquareTable& ahead = ray_south;
  static constexpr const T_SquareTable& shield = shield_black;
  // Black reads the pawn tables rank- and file-mirrored.
  static constexpr int Pawn_Index(int s) { return 63 - s; }
};

// Sum of phase_value over a side's pieces, kept in 16 bits (wrapping like the
// per-square sum it stands for). Empty squares weigh 0.
template <class Us>
u16 Non_Pawn_Material(const T_Bitboard* b) {
  const u64* pieces = Us::Pieces(b);
  u32 sum = 0;
  for (int code = KNIGHT; code <= QUEEN; ++code) sum += (u32)Square_Count(pieces[code]) * (u16)phase_value[code];
  // Pawns and kings weigh nothing in the engine's tables: counted only if
  // a weight says otherwise.
  if (phase_value[PAWN]) sum += (u32)Square_Count(pieces[PAWN]) * (u16)phase_value[PAWN];
  if (phase_value[KING]) sum += (u32)Square_Count(pieces[KING]) * (u16)phase_value[KING];
  return (u16)sum;
}

template <class Us>
int32_t King_Term(const T_Bitboard* b, u16 their_material) {
  const u64 king = Us::Pieces(b)[KING];
  if (!king) return 0;
  const int s = Bit_Scan_Forward(king);
  if (their_material > endgame_threshold) {
    const int empty = 3 - Square_Count(T_EvalSide<Us>::shield[s] & Us::All(b));
    return Us::sign * (pst_king_middle[s] - king_shield_penalty * empty);
  }
  return Us::sign * pst_king_end[s];
}

// Number of files holding two or more of the given pawns.
inline int Doubled_Files(u64 pawns) {
  u64 north_of_pawn = pawns << 8;  // every square strictly north of a pawn
  north_of_pawn |= north_of_pawn << 8;
  north_of_pawn |= north_of_pawn << 16;
  north_of_pawn |= north_of_pawn << 32;
  u64 doubled = pawns & north_of_pawn;  // pawns with another pawn behind them
  doubled |= doubled >> 32;
  doubled |= doubled >> 16;
  doubled |= doubled >> 8;
  return Square_Count(doubled & 0xFF);
}

// A side's pawn term in both of its phases: [0] the middlegame one, while
// the opponent's non-pawn material is above endgame_threshold, [1] the
// endgame one. Only the square table and the passed bonus (endgame only)
// differ between the two.
template <class Us>
void Pawn_Terms(const T_Bitboard* b, int32_t terms[2]) {
  using Side = T_EvalSide<Us>;
  const u64 own_pawns = Us::Pieces(b)[PAWN];
  const u64 their_pawns = Us::Them::Pieces(b)[PAWN];
  int32_t middle = 0, end = 0, both = 0;
  for (u64 pawns = own_pawns; pawns; pawns &= pawns - 1) {
    const int s = Bit_Scan_Forward(pawns), file = s & 7, index = Side::Pawn_Index(s);
    middle += pst_pawn_middle[index];
    end += pst_pawn_end[index];
    // An enemy pawn ahead on the pawn's own file cancels every bonus below.
    if (Side::ahead[s] & their_pawns) continue;
    both += 2 * pawn_free_bonus;
    int free_sides = (file == 0 || file == 7) ? 1 : 0;
    if (file != 7 && !(Side::ahead[s + 1] & their_pawns)) {
      both += pawn_free_bonus;
      ++free_sides;
    }
    if (file != 0 && !(Side::ahead[s - 1] & their_pawns)) {
      both += pawn_free_bonus;
      ++free_sides;
    }
    if (free_sides == 2) end += passed_pawn_bonus[index];
  }
  both -= doubled_pawn_penalty * Doubled_Files(own_pawns);
  terms[0] = Us::sign * (middle + both);
  terms[1] = Us::sign * (end + both);
}

template <class Us>
int32_t Rook_Term(const T_Bitboard* b) {
  int32_t score = 0;
  for (u64 rooks = Us::Pieces(b)[ROOK]; rooks; rooks &= rooks - 1)
    score += Rook_File_Mobility(Bit_Scan_Forward(rooks), b->all_piece, Us::All(b)) * rook_file_weight;
  return Us::sign * score;
}

template <class Us>
int32_t Minor_Term(const T_Bitboard* b) {
  const u64* pieces = Us::Pieces(b);
  int32_t score = 0;
  for (u64 bishops = pieces[BISHOP]; bishops; bishops &= bishops - 1) score += pst_bishop[Bit_Scan_Forward(bishops)];
  for (u64 knights = pieces[KNIGHT]; knights; knights &= knights - 1) score += pst_knight[Bit_Scan_Forward(knights)];
  return Us::sign * score;
}

int32_t Minor_Squares(const T_Bitboard* board) {
  return Minor_Term<T_WhiteTraits>(board) + Minor_Term<T_BlackTraits>(board);
}

int32_t Rook_Terms(const T_Bitboard* board) { return Rook_Term<T_WhiteTraits>(board) + Rook_Term<T_BlackTraits>(board); }

// Each side's pawn term depends only on the two pawn sets and on that
// side's phase, so a small cache of it returns the very same numbers. An
// entry holds its whole key and both phases' terms of each side: near the
// endgame threshold one capture of a piece flips a phase, and the same
// pawns come back under the other. Empty entries (no pawns, all terms 0)
// are right as they stand, so Eval_Init empties the cache, since the terms
// also read the tables it sets.
struct T_PawnEntry {
  u64 white_pawns, black_pawns;
  int32_t white_term[2], black_term[2];  // [1]: the side's endgame phase
};
constexpr int PAWN_CACHE_BITS = 13;  // 8192 entries, 256 KB, two to a cache line
alignas(64) T_PawnEntry pawn_cache[1 << PAWN_CACHE_BITS];

inline T_PawnEntry& Pawn_Entry(u64 white_pawns, u64 black_pawns) {
  const u64 mixed = (white_pawns ^ (black_pawns * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
  return pawn_cache[mixed >> (64 - PAWN_CACHE_BITS)];
}

int32_t Cached_Pawns(const T_Bitboard* b, u16 white_material, u16 black_material) {
  const u64 white_pawns = b->white_piece[PAWN], black_pawns = b->black_piece[PAWN];
  T_PawnEntry& entry = Pawn_Entry(white_pawns, black_pawns);
  if (entry.white_pawns != white_pawns || entry.black_pawns != black_pawns) {
    entry.white_pawns = white_pawns, entry.black_pawns = black_pawns;
    Pawn_Terms<T_WhiteTraits>(b, entry.white_term);
    Pawn_Terms<T_BlackTraits>(b, entry.black_term);
  }
  return entry.white_term[black_material <= endgame_threshold] + entry.black_term[white_material <= endgame_threshold];
}

}  // namespace

void Pawn_Cache_Clear() {
  for (T_PawnEntry& entry : pawn_cache) entry = {};
}

u16 Non_Pawn_Material_White(const T_Bitboard* board) { return Non_Pawn_Material<T_WhiteTraits>(board); }
u16 Non_Pawn_Material_Black(const T_Bitboard* board) { return Non_Pawn_Material<T_BlackTraits>(board); }

int32_t Eval_Kings(const T_Bitboard* board, u16 white_material, u16 black_material) {
  return King_Term<T_WhiteTraits>(board, black_material) + King_Term<T_BlackTraits>(board, white_material);
}

int32_t Eval_Pawns(const T_Bitboard* board, u16 white_material, u16 black_material) {
  int32_t white[2], black[2];
  Pawn_Terms<T_WhiteTraits>(board, white);
  Pawn_Terms<T_BlackTraits>(board, black);
  return white[black_material <= endgame_threshold] + black[white_material <= endgame_threshold];
}

int32_t Eval_Pieces(const T_Bitboard* board) { return Rook_Terms(board) + Minor_Squares(board); }

u8 Rook_File_Mobility(u8 square, u64 occupied, u64 own) {
  // The file's squares up to and including the first occupied one each way,
  // less those of the rook's own side.
  return (u8)Square_Count(File_Reach(square, occupied) & ~own);
}

namespace {

inline int32_t Evaluate_With(const T_Bitboard* board, u16 white_material, u16 black_material, int32_t minor_squares) {
  return Eval_Kings(board, white_material, black_material) + Cached_Pawns(board, white_material, black_material) +
         Rook_Terms(board) + minor_squares;
}

}  // namespace

int32_t Evaluate(const T_Bitboard* board) {
  return Evaluate_With(board, Non_Pawn_Material_White(board), Non_Pawn_Material_Black(board), Minor_Squares(board));
}

int32_t Evaluate_Kept(const T_Bitboard* board) {
  return Evaluate_With(board, board->white_phase_material, board->black_phase_material, board->minor_squares);
}

int32_t Eval_Material(const T_Bitboard* board) {
  int32_t material = 0;
  if (board->white_piece[KING]) material += value_king;
  if (board->black_piece[KING]) material -= value_king;
  for (int code = PAWN; code <= QUEEN; ++code)
    material += piece_value[code] * (Square_Count(board->white_piece[code]) - Square_Count(board->black_piece[code]));
  return material;
}

void Material_From_Scratch(T_Bitboard* board) {
  board->eval = Eval_Material(board);
  board->white_phase_material = Non_Pawn_Material_White(board);
  board->black_phase_material = Non_Pawn_Material_Black(board);
  board->minor_squares = Minor_Squares(board);
}
