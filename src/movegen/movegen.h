// Pseudo-legal move generation.
//
// A full list is built in two calls: the capture generator starts it with
// every capture, en-passant capture and promotion (with ordering keys), the
// quiet generator appends everything else. Sets are always walked from the
// lowest square up, so the order of the list is fixed by the position alone.
#pragma once

#include "board/colour_traits.h"
#include "movegen/attack_tables.h"
#include "movegen/attacks.h"
#include "movegen/move.h"

namespace movegen_detail {

// The ordering key of a capture: the most valuable victim first, and among
// equal victims the least valuable attacker (piece codes rise with value).
constexpr int Capture_Key(int victim, int piece) { return 10 * victim - piece; }

struct T_Writer {
  T_List* list;
  u8 count;
  void Add(int piece, int to, int from, int type, int captured, int key) {
    list->move[count] = Move_Word(piece, to, from, type, captured);
    list->score[count] = key;
    ++count;
  }
};

template <class Us>
constexpr const T_SquareTable& Pawn_Captures() {
  if constexpr (Us::colour) return pawn_attacks_white;
  else return pawn_attacks_black;
}

// The capture a slider on s makes along ray D: `hits`, the targets it
// reaches, hold at most the nearest blocker on each ray.
template <T_Direction D>
inline void Slider_Capture(u64 hits, const u8* victims, int piece, int s, T_Writer& out) {
  const u64 hit = hits & Ray_Table<D>()[s];
  if (!hit) return;
  const int to = Bit_Scan_Forward(hit), victim = victims[to];
  out.Add(piece, to, s, MOVE_CAPTURE, victim, Capture_Key(victim, piece));
}

inline bool One_Square(u64 set) { return (set & (set - 1)) == 0; }

// A slider's only capture: whichever ray holds it, it is the list's entry.
inline void Single_Capture(u64 hit, const u8* victims, int piece, int s, T_Writer& out) {
  const int to = Bit_Scan_Forward(hit), victim = victims[to];
  out.Add(piece, to, s, MOVE_CAPTURE, victim, Capture_Key(victim, piece));
}

// Square step of one move along ray D.
template <T_Direction D>
constexpr int Ray_Step() {
  constexpr int steps[8] = {8, -1, -8, 1, 9, 7, -9, -7};  // in T_Direction order
  return steps[D];
}

// The empty squares a slider on s reaches along ray D, lowest first. They
// form a run of equal steps, so the run's move words are written eight at a
// time, with no branch on its length, and only its length is counted. Near
// the end of a full list (boards of many queens), where eight entries could
// leave the arrays, they are added one by one as the counts wrap.
template <T_Direction D>
inline void Slider_Quiet(const T_Bitboard* b, int piece, int s, T_Writer& out) {
  const u64 ray = Ray_Table<D>()[s], blockers = ray & b->all_piece;
  u64 reach;
  if constexpr (Ray_Increases<D>()) {
    reach = ray & ((blockers & (0 - blockers)) - 1);  // below the lowest blocker; all of the ray if none
  } else {
    // From the highest blocker up (all of the ray if none: the scan then
    // lands on a1), less the blocker itself.
    const u64 highest = 0x8000000000000000ULL >> __builtin_clzll(blockers | 1);
    reach = ray & ~(highest - 1) & ~blockers;
  }
  if (out.count > 256 - 8) {
    for (; reach; reach &= reach - 1) out.Add(piece, Bit_Scan_Forward(reach), s, MOVE_QUIET, 0, 0);
    return;
  }
  constexpr int step = Ray_Step<D>() > 0 ? Ray_Step<D>() : -Ray_Step<D>();
  const int length = Square_Count(reach);
  const int lowest = Ray_Increases<D>() ? s + step : s - step * length;
  const int first = Move_Word(piece, lowest, s, MOVE_QUIET, 0);
  int* move = out.list->move + out.count;
  int* score = out.list->score + out.count;
  for (int k = 0; k < 8; ++k) {
    move[k] = first + k * (step << 18);
    score[k] = 0;
  }
  out.count = (u8)(out.count + length);
}

template <class Us>
[[gnu::always_inline]] inline void Pawn_Captures_Of(const T_Bitboard* b, int s, u64 targets, const u8* victims,
                                                    T_Writer& out) {
  u64 attacked = Pawn_Captures<Us>()[s] & targets;
  if (Rank_Of(s) == Us::promotion_rank) {
    if (!(b->all_piece & square_bit[s + Us::up])) {
      for (int type = MOVE_PROMOTE_QUEEN; type >= MOVE_PROMOTE_KNIGHT; --type)
        out.Add(PAWN, s + Us::up, s, type, 0, type);
    }
    for (; attacked; attacked &= attacked - 1) {
      int to = Bit_Scan_Forward(attacked);
      for (int type = MOVE_CAPTURE_PROMOTE_QUEEN; type >= MOVE_CAPTURE_PROMOTE_KNIGHT; --type)
        out.Add(PAWN, to, s, type, victims[to], type);
    }
  } else {
    for (; attacked; attacked &= attacked - 1) {
      int to = Bit_Scan_Forward(attacked);
      out.Add(PAWN, to, s, MOVE_CAPTURE, victims[to], Capture_Key(victims[to], PAWN));
    }
  }
  if (b->taking_passage_yes && Rank_Of(s) == Us::en_passant_rank) {
    int e = b->taking_passage_y * 8 + b->taking_passage_x;
    int file = File_Of(s);
    // Toward file h the step is up + 1, toward file a it is up - 1.
    bool to_h = e == s + Us::up + 1 && file != 7;
    bool to_a = e == s + Us::up - 1 && file != 0;
    if (to_h || to_a) out.Add(PAWN, e, s, MOVE_EN_PASSANT, victims[e - Us::up], 5);
  }
}

// The pawns for which Pawn_Captures_Of adds anything: those with a target
// diagonally ahead, those about to promote, and, when en passant is open,
// those on the rank it is taken from. The rest are skipped; the order of
// the list stays the same.
template <class Us>
inline u64 Pawns_With_Moves_Here(const T_Bitboard* b, u64 pawns, u64 targets) {
  constexpr u64 file_a = 0x0101010101010101ULL, file_h = file_a << 7;
  constexpr u64 rank_1 = 0xFFULL;
  // A pawn on s takes on s + up - 1 (not from file a) and s + up + 1 (not
  // from file h); shifting the targets back by those steps finds the pawns.
  const u64 takers = Us::colour ? ((targets >> 7) & ~file_a) | ((targets >> 9) & ~file_h)
                                : ((targets << 9) & ~file_a) | ((targets << 7) & ~file_h);
  u64 wanted = takers | (rank_1 << (8 * Us::promotion_rank));
  if (b->taking_passage_yes) wanted |= rank_1 << (8 * Us::en_passant_rank);
  return pawns & wanted;
}

}  // namespace movegen_detail

// Starts `list` with every capture and promotion of colour Us.
template <class Us>
inline void Generate_Captures(const T_Bitboard* b, T_List* list) {
  using Them = typename Us::Them;
  using namespace movegen_detail;
  const u64* own = Us::Pieces(b);
  const u8* victims = Them::Names(b);
  const u64 targets = Them::All(b);
  T_Writer out{list, 0};

  for (u64 set = Pawns_With_Moves_Here<Us>(b, own[PAWN], targets); set; set &= set - 1)
    Pawn_Captures_Of<Us>(b, Bit_Scan_Forward(set), targets, victims, out);
  for (u64 set = own[KNIGHT]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    for (u64 t = knight_moves[s] & targets; t; t &= t - 1) {
      int to = Bit_Scan_Forward(t);
      out.Add(KNIGHT, to, s, MOVE_CAPTURE, victims[to], Capture_Key(victims[to], KNIGHT));
    }
  }
  // A slider with no target anywhere on its lines takes nothing, and one
  // that reaches none takes nothing either: its rays are skipped, as they
  // are when it reaches one. Otherwise each ray gives its capture in the
  // slider's order of rays.
  const u64 occupied = b->all_piece;
  for (u64 set = own[BISHOP]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    if (!(diagonal_lines[s] & targets)) continue;
    const u64 hits = Diagonal_Reach(s, occupied) & targets;
    if (!hits) continue;
    if (One_Square(hits)) {
      Single_Capture(hits, victims, BISHOP, s, out);
      continue;
    }
    Slider_Capture<NORTH_EAST>(hits, victims, BISHOP, s, out);
    Slider_Capture<NORTH_WEST>(hits, victims, BISHOP, s, out);
    Slider_Capture<SOUTH_WEST>(hits, victims, BISHOP, s, out);
    Slider_Capture<SOUTH_EAST>(hits, victims, BISHOP, s, out);
  }
  for (u64 set = own[ROOK]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    if (!(straight_lines[s] & targets)) continue;
    const u64 hits = Straight_Reach(s, occupied) & targets;
    if (!hits) continue;
    if (One_Square(hits)) {
      Single_Capture(hits, victims, ROOK, s, out);
      continue;
    }
    Slider_Capture<NORTH>(hits, victims, ROOK, s, out);
    Slider_Capture<WEST>(hits, victims, ROOK, s, out);
    Slider_Capture<SOUTH>(hits, victims, ROOK, s, out);
    Slider_Capture<EAST>(hits, victims, ROOK, s, out);
  }
  for (u64 set = own[QUEEN]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    if (!((straight_lines[s] | diagonal_lines[s]) & targets)) continue;
    const u64 hits = (Straight_Reach(s, occupied) | Diagonal_Reach(s, occupied)) & targets;
    if (!hits) continue;
    if (One_Square(hits)) {
      Single_Capture(hits, victims, QUEEN, s, out);
      continue;
    }
    Slider_Capture<NORTH>(hits, victims, QUEEN, s, out);
    Slider_Capture<WEST>(hits, victims, QUEEN, s, out);
    Slider_Capture<SOUTH>(hits, victims, QUEEN, s, out);
    Slider_Capture<EAST>(hits, victims, QUEEN, s, out);
    Slider_Capture<NORTH_EAST>(hits, victims, QUEEN, s, out);
    Slider_Capture<NORTH_WEST>(hits, victims, QUEEN, s, out);
    Slider_Capture<SOUTH_WEST>(hits, victims, QUEEN, s, out);
    Slider_Capture<SOUTH_EAST>(hits, victims, QUEEN, s, out);
  }
  if (own[KING]) {
    int k = Bit_Scan_Forward(own[KING]);
    for (u64 t = king_moves[k] & targets; t; t &= t - 1) {
      int to = Bit_Scan_Forward(t);
      out.Add(KING, to, k, MOVE_CAPTURE, victims[to], Capture_Key(victims[to], KING));
    }
  }
  list->end_captures = list->end_list = out.count;
}

// Code of the first piece of colour Attacker found attacking square q of the
// defender's back rank, or 0. Only the rays that can reach the back rank are
// looked at, and the pawn squares are not edge-tested: sound for the castling
// squares c to g, its only use.
template <class Attacker>
inline u8 Back_Rank_Attacked(const T_Bitboard* b, int q) {
  using attacks_detail::Slider_On_Ray;
  constexpr bool white_attacks = Attacker::colour == 1;
  constexpr T_Direction forward = white_attacks ? SOUTH : NORTH;  // from the defender's rank towards the attacker
  constexpr T_Direction diagonal_1 = white_attacks ? SOUTH_WEST : NORTH_EAST;
  constexpr T_Direction diagonal_2 = white_attacks ? SOUTH_EAST : NORTH_WEST;
  u8 code;
  if constexpr (white_attacks) {
    if ((code = Slider_On_Ray<Attacker, WEST>(b, q, ROOK, QUEEN))) return code;
    if ((code = Slider_On_Ray<Attacker, forward>(b, q, ROOK, QUEEN))) return code;
  } else {
    if ((code = Slider_On_Ray<Attacker, forward>(b, q, ROOK, QUEEN))) return code;
    if ((code = Slider_On_Ray<Attacker, WEST>(b, q, ROOK, QUEEN))) return code;
  }
  if ((code = Slider_On_Ray<Attacker, EAST>(b, q, ROOK, QUEEN))) return code;
  if ((code = Slider_On_Ray<Attacker, diagonal_1>(b, q, BISHOP, QUEEN))) return code;
  if ((code = Slider_On_Ray<Attacker, diagonal_2>(b, q, BISHOP, QUEEN))) return code;
  const u64* them = Attacker::Pieces(b);
  if (knight_moves[q] & them[KNIGHT]) return KNIGHT;
  if (king_moves[q] & them[KING]) return KING;
  constexpr int step = white_attacks ? -1 : 1;
  if (Attacker::Names(b)[q + step * 7] == PAWN) return PAWN;
  if (Attacker::Names(b)[q + step * 9] == PAWN) return PAWN;
  return 0;
}

// The engine's named per-colour tests. The castling test asks only whether
// a square is attacked, and Square_Attacked gives that answer with each line
// looked at in one piece, so nothing in the engine calls these; a test holds
// the two to the same answers.
inline u8 Back_Rank_Attacked_By_Black(const T_Bitboard* b, int q) { return Back_Rank_Attacked<T_BlackTraits>(b, q); }
inline u8 Back_Rank_Attacked_By_White(const T_Bitboard* b, int q) { return Back_Rank_Attacked<T_WhiteTraits>(b, q); }

// Castling as the quiet generator allows it. The rights alone stand for
// king and rook on their home squares.
template <class Us>
inline bool Can_Castle_Long(const T_Bitboard* b) {
  constexpr u64 long_path =
      square_bit[Us::long_rook_home + 1] | square_bit[Us::long_rook_home + 2] | square_bit[Us::long_rook_home + 3];
  return Us::Castle_Long(b) && !(b->all_piece & long_path) && !Square_Attacked<Us>(b, Us::long_king_target) &&
         !Square_Attacked<Us>(b, Us::long_rook_target) && !Square_Attacked<Us>(b, Us::king_home);
}

template <class Us>
inline bool Can_Castle_Short(const T_Bitboard* b) {
  constexpr u64 short_path = square_bit[Us::short_rook_home - 2] | square_bit[Us::short_rook_home - 1];
  return Us::Castle_Short(b) && !(b->all_piece & short_path) && !Square_Attacked<Us>(b, Us::king_home) &&
         !Square_Attacked<Us>(b, Us::short_rook_target) && !Square_Attacked<Us>(b, Us::short_king_target);
}

// Appends one move, its type as its ordering key. The generators write
// through T_Writer::Add instead, which keeps the count in a register, so
// nothing in the engine calls this.
inline void Add_Move(T_List* list, int piece, int from, int to, int type, int captured) {
  list->move[list->end_list] = Move_Word(piece, to, from, type, captured);
  list->score[list->end_list] = type;
  ++list->end_list;
}

// Appends every move of colour Us that the capture generator does not make:
// king steps and castling, queen, rook, bishop and knight moves to empty
// squares, and pawn pushes that do not promote.
template <class Us>
inline void Generate_Quiet(const T_Bitboard* b, T_List* list) {
  using namespace movegen_detail;
  const u64* own = Us::Pieces(b);
  const u64 empty = ~b->all_piece;
  T_Writer out{list, list->end_list};

  if (own[KING]) {
    int k = Bit_Scan_Forward(own[KING]);
    for (u64 t = king_moves[k] & empty; t; t &= t - 1) out.Add(KING, Bit_Scan_Forward(t), k, MOVE_QUIET, 0, 0);
    if (Can_Castle_Long<Us>(b)) out.Add(KING, Us::long_king_target, k, MOVE_CASTLE_LONG, 0, MOVE_CASTLE_LONG);
    if (Can_Castle_Short<Us>(b)) out.Add(KING, Us::short_king_target, k, MOVE_CASTLE_SHORT, 0, MOVE_CASTLE_SHORT);
  }
  for (u64 set = own[QUEEN]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    Slider_Quiet<NORTH>(b, QUEEN, s, out);
    Slider_Quiet<WEST>(b, QUEEN, s, out);
    Slider_Quiet<SOUTH>(b, QUEEN, s, out);
    Slider_Quiet<EAST>(b, QUEEN, s, out);
    Slider_Quiet<NORTH_EAST>(b, QUEEN, s, out);
    Slider_Quiet<NORTH_WEST>(b, QUEEN, s, out);
    Slider_Quiet<SOUTH_WEST>(b, QUEEN, s, out);
    Slider_Quiet<SOUTH_EAST>(b, QUEEN, s, out);
  }
  for (u64 set = own[ROOK]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    Slider_Quiet<NORTH>(b, ROOK, s, out);
    Slider_Quiet<WEST>(b, ROOK, s, out);
    Slider_Quiet<SOUTH>(b, ROOK, s, out);
    Slider_Quiet<EAST>(b, ROOK, s, out);
  }
  for (u64 set = own[BISHOP]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    Slider_Quiet<NORTH_EAST>(b, BISHOP, s, out);
    Slider_Quiet<NORTH_WEST>(b, BISHOP, s, out);
    Slider_Quiet<SOUTH_WEST>(b, BISHOP, s, out);
    Slider_Quiet<SOUTH_EAST>(b, BISHOP, s, out);
  }
  for (u64 set = own[KNIGHT]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    for (u64 t = knight_moves[s] & empty; t; t &= t - 1) out.Add(KNIGHT, Bit_Scan_Forward(t), s, MOVE_QUIET, 0, 0);
  }
  for (u64 set = own[PAWN]; set; set &= set - 1) {
    int s = Bit_Scan_Forward(set);
    if (Rank_Of(s) == Us::promotion_rank) continue;  // its pushes are promotions
    int one = s + Us::up, two = s + 2 * Us::up;
    if (!(b->all_piece & square_bit[one])) {
      bool double_push = Rank_Of(s) == Us::double_push_rank && !(b->all_piece & square_bit[two]);
      // Targets in ascending square order: white's single push comes first,
      // black's double push does.
      if (double_push && !Us::colour) out.Add(PAWN, two, s, MOVE_QUIET, 0, 0);
      out.Add(PAWN, one, s, MOVE_QUIET, 0, 0);
      if (double_push && Us::colour) out.Add(PAWN, two, s, MOVE_QUIET, 0, 0);
    }
  }
  list->end_list = out.count;
}

namespace movegen_detail {

// Whether a slider on `from` reaches the empty square `to` along ray D.
template <T_Direction D>
inline bool Slider_Reaches(const T_Bitboard* b, int from, int to) {
  const u64 ray = Ray_Table<D>()[from];
  if (!(ray & square_bit[to])) return false;
  const u64 between = ray ^ Ray_Table<D>()[to] ^ square_bit[to];
  return !(between & b->all_piece);
}

template <class Us>
inline bool Pawn_Pushes_To(const T_Bitboard* b, int from, int to) {
  if (Rank_Of(from) == Us::promotion_rank) return false;
  const int one = from + Us::up;
  if (one < 0 || one > 63 || (b->all_piece & square_bit[one])) return false;
  if (to == one) return true;
  return to == one + Us::up && Rank_Of(from) == Us::double_push_rank;  // `to` itself is known empty
}

}  // namespace movegen_detail

// Whether Generate_Quiet<Us> would add exactly this move word: the same test
// as the generator's, move by move, without building the list.
template <class Us>
inline bool Quiet_Move_Generated(const T_Bitboard* b, int move) {
  using namespace movegen_detail;
  const int from = Move_From(move), to = Move_To(move), type = Move_Type(move), piece = Move_Piece(move);
  if (Move_Captured(move) != 0 || Us::Names(b)[from] != piece || (b->all_piece & square_bit[to])) return false;
  const u64 king = Us::Pieces(b)[KING];
  if (piece == KING && from != (king ? Bit_Scan_Forward(king) : -1)) return false;  // only the first king moves
  if (type == MOVE_CASTLE_LONG) return piece == KING && to == Us::long_king_target && Can_Castle_Long<Us>(b);
  if (type == MOVE_CASTLE_SHORT) return piece == KING && to == Us::short_king_target && Can_Castle_Short<Us>(b);
  if (type != MOVE_QUIET) return false;
  const bool straight = piece == ROOK || piece == QUEEN, diagonal = piece == BISHOP || piece == QUEEN;
  switch (piece) {
    case KING: return (king_moves[from] & square_bit[to]) != 0;
    case KNIGHT: return (knight_moves[from] & square_bit[to]) != 0;
    case PAWN: return Pawn_Pushes_To<Us>(b, from, to);
    default:
      return (straight && (Slider_Reaches<NORTH>(b, from, to) || Slider_Reaches<WEST>(b, from, to) ||
                           Slider_Reaches<SOUTH>(b, from, to) || Slider_Reaches<EAST>(b, from, to))) ||
             (diagonal && (Slider_Reaches<NORTH_EAST>(b, from, to) || Slider_Reaches<NORTH_WEST>(b, from, to) ||
                           Slider_Reaches<SOUTH_WEST>(b, from, to) || Slider_Reaches<SOUTH_EAST>(b, from, to)));
  }
}

inline void Generate_Captures_White(const T_Bitboard* b, T_List* list) { Generate_Captures<T_WhiteTraits>(b, list); }
inline void Generate_Captures_Black(const T_Bitboard* b, T_List* list) { Generate_Captures<T_BlackTraits>(b, list); }
inline void Generate_Quiet_White(const T_Bitboard* b, T_List* list) { Generate_Quiet<T_WhiteTraits>(b, list); }
inline void Generate_Quiet_Black(const T_Bitboard* b, T_List* list) { Generate_Quiet<T_BlackTraits>(b, list); }

// Captures, then quiet moves, of the side to move.
inline void Generate_All(const T_Bitboard* b, T_List* list) {
  if (b->colour_move) {
    Generate_Captures_White(b, list);
    Generate_Quiet_White(b, list);
  } else {
    Generate_Captures_Black(b, list);
    Generate_Quiet_Black(b, list);
  }
}
