// Counting the legal moves of a position without making them or building
// the list: the number the move generators and the king test together give,
// from target sets and popcounts. For the perft tool's last ply only.
#pragma once

#include <array>

#include "board/colour_traits.h"
#include "movegen/attack_tables.h"
#include "movegen/attacks.h"
#include "movegen/movegen.h"

namespace move_count_detail {

typedef std::array<T_SquareTable, 64> T_PairTable;

// Of two squares on one line: the squares strictly between them
// (`between`) and the whole line through both (`line`); empty otherwise.
constexpr T_PairTable Pair_Table(bool whole_line) {
  const T_SquareTable* rays[8] = {&ray_north, &ray_west,       &ray_south,      &ray_east,
                                  &ray_north_east, &ray_north_west, &ray_south_west, &ray_south_east};
  const int opposite[8] = {2, 3, 0, 1, 6, 7, 4, 5};
  T_PairTable table{};
  for (int s = 0; s < 64; ++s)
    for (int d = 0; d < 8; ++d)
      for (u64 set = (*rays[d])[s]; set; set &= set - 1) {
        const int t = __builtin_ctzll(set);
        table[s][t] = whole_line ? (*rays[d])[s] | (*rays[opposite[d]])[s] | square_bit[s]
                                 : (*rays[d])[s] & ~(*rays[d])[t] & ~square_bit[t];
      }
  return table;
}
inline constexpr T_PairTable between = Pair_Table(false);
inline constexpr T_PairTable line = Pair_Table(true);

// Whether colour Us's king would be attacked on q with the board's pieces
// standing on `occupied` and the opponent's pawns on `pawns`.
template <class Us>
inline bool Attacked_On(const T_Bitboard* b, int q, u64 occupied, u64 pawns) {
  const u64* them = Us::Them::Pieces(b);
  const u64 straight = them[ROOK] | them[QUEEN], diagonal = them[BISHOP] | them[QUEEN];
  if ((straight_lines[q] & straight) && (Straight_Reach(q, occupied) & straight)) return true;
  if ((diagonal_lines[q] & diagonal) && (Diagonal_Reach(q, occupied) & diagonal)) return true;
  return ((knight_moves[q] & them[KNIGHT]) | (king_moves[q] & them[KING]) |
          (attacks_detail::Pawn_Checks<Us>()[q] & pawns)) != 0;
}

template <class Us>
constexpr u64 Forward(u64 set) {
  return Us::colour ? set << 8 : set >> 8;
}

// Moves of the pawns on `pawns`, each landing on `allowed`: pushes to empty
// squares, captures of the opponent's pieces, four for each promotion.
template <class Us>
inline int Pawn_Moves(const T_Bitboard* b, u64 pawns, u64 allowed) {
  constexpr u64 file_a = 0x0101010101010101ULL, file_h = file_a << 7, rank_1 = 0xFFULL;
  constexpr u64 last_rank = rank_1 << (8 * (Us::promotion_rank + (Us::colour ? 1 : -1)));
  constexpr u64 push_rank = rank_1 << (8 * (Us::double_push_rank + (Us::colour ? 1 : -1)));
  const u64 empty = ~b->all_piece, enemies = Us::Them::All(b);
  const u64 single = Forward<Us>(pawns) & empty;
  const u64 pushes = (single | (Forward<Us>(single & push_rank) & empty)) & allowed;
  const u64 east = Forward<Us>(pawns & ~file_h) << 1, west = Forward<Us>(pawns & ~file_a) >> 1;
  const u64 east_takes = east & enemies & allowed, west_takes = west & enemies & allowed;
  return Square_Count(pushes) + Square_Count(east_takes) + Square_Count(west_takes) +
         3 * (Square_Count(pushes & last_rank) + Square_Count(east_takes & last_rank) +
              Square_Count(west_takes & last_rank));
}

// En passant captures that leave the king on k unattacked, each tested on
// the board as it would stand after it: two pawns leave their rank at once.
template <class Us>
inline int En_Passant_Moves(const T_Bitboard* b, int k) {
  if (!b->taking_passage_yes) return 0;
  const int e = b->taking_passage_y * 8 + b->taking_passage_x, passed = e - Us::up;
  const u64 takers = Us::Pieces(b)[PAWN] & movegen_detail::Pawn_Captures<typename Us::Them>()[e];
  const u64 pawns = Us::Them::Pieces(b)[PAWN] & ~square_bit[passed];
  int count = 0;
  for (u64 set = takers; set; set &= set - 1) {
    const u64 occupied = b->all_piece ^ square_bit[Bit_Scan_Forward(set)] ^ square_bit[e] ^ square_bit[passed];
    count += !Attacked_On<Us>(b, k, occupied, pawns);
  }
  return count;
}

template <class Us>
inline int King_Moves(const T_Bitboard* b, int k, bool in_check) {
  const u64 occupied = b->all_piece ^ square_bit[k], pawns = Us::Them::Pieces(b)[PAWN];
  int count = 0;
  for (u64 set = king_moves[k] & ~Us::All(b); set; set &= set - 1)
    count += !Attacked_On<Us>(b, Bit_Scan_Forward(set), occupied, pawns);
  // Castling as the generator allows it is legal: the king ends on a square
  // it has found unattacked, and the rook covers the line the king leaves.
  if (!in_check) count += Can_Castle_Long<Us>(b) + Can_Castle_Short<Us>(b);
  return count;
}

// Own pieces on the one line between the king on k and an enemy slider.
template <class Us>
inline u64 Pinned(const T_Bitboard* b, int k) {
  const u64* them = Us::Them::Pieces(b);
  const u64 snipers = (straight_lines[k] & (them[ROOK] | them[QUEEN])) |
                      (diagonal_lines[k] & (them[BISHOP] | them[QUEEN]));
  u64 pinned = 0;
  for (u64 set = snipers; set; set &= set - 1) {
    const u64 blockers = between[k][Bit_Scan_Forward(set)] & b->all_piece;
    if (blockers && !(blockers & (blockers - 1))) pinned |= blockers & Us::All(b);
  }
  return pinned;
}

// Sliders of the kind `reach` moves: each to the squares it reaches that hold
// no own piece and lie on `allowed`, and on its pin line when pinned.
template <class Us, u64 (*Reach)(int, u64)>
inline int Slider_Moves(const T_Bitboard* b, u64 sliders, u64 allowed, u64 pinned, int k) {
  int count = 0;
  for (u64 set = sliders; set; set &= set - 1) {
    const int s = Bit_Scan_Forward(set);
    u64 targets = Reach(s, b->all_piece) & allowed;
    if (pinned & square_bit[s]) targets &= line[k][s];
    count += Square_Count(targets);
  }
  return count;
}

// Whether the list of the two generators could pass its 255 entries: its
// counts then wrap, and only making the moves gives the same answer.
template <class Us>
inline bool List_May_Overflow(const T_Bitboard* b) {
  const u64* own = Us::Pieces(b);
  const u64 promoting = own[PAWN] & (0xFFULL << (8 * Us::promotion_rank));
  const int most = 4 * Square_Count(own[PAWN]) + 8 * Square_Count(promoting) + 8 * Square_Count(own[KNIGHT]) +
                   13 * Square_Count(own[BISHOP]) + 14 * Square_Count(own[ROOK]) + 27 * Square_Count(own[QUEEN]) +
                   10;
  return most > 255;
}

}  // namespace move_count_detail

// The legal moves of colour Us, counted: false when the position is outside
// what the counting covers (no king or several kings of Us, a list that may
// overflow), and the moves must be made instead.
template <class Us>
inline bool Count_Moves(const T_Bitboard* b, u64* count) {
  using namespace move_count_detail;
  const u64* own = Us::Pieces(b);
  const u64* them = Us::Them::Pieces(b);
  const u64 king = own[KING];
  if (!king || (king & (king - 1)) || List_May_Overflow<Us>(b)) return false;
  const int k = Bit_Scan_Forward(king);
  const u64 occupied = b->all_piece;
  const u64 checkers = (knight_moves[k] & them[KNIGHT]) | (king_moves[k] & them[KING]) |
                       (attacks_detail::Pawn_Checks<Us>()[k] & them[PAWN]) |
                       (Straight_Reach(k, occupied) & (them[ROOK] | them[QUEEN])) |
                       (Diagonal_Reach(k, occupied) & (them[BISHOP] | them[QUEEN]));
  int moves = King_Moves<Us>(b, k, checkers != 0) + En_Passant_Moves<Us>(b, k);
  if (checkers & (checkers - 1)) return *count = (u64)moves, true;  // only the king answers two checks
  // Not in check any square without an own piece; in check the checker's
  // square and, for a slider, the squares between.
  const u64 allowed = ~Us::All(b) & (checkers ? checkers | between[k][Bit_Scan_Forward(checkers)] : ~0ULL);
  const u64 pinned = Pinned<Us>(b, k);
  for (u64 set = own[KNIGHT] & ~pinned; set; set &= set - 1)
    moves += Square_Count(knight_moves[Bit_Scan_Forward(set)] & allowed);
  moves += Slider_Moves<Us, Diagonal_Reach>(b, own[BISHOP] | own[QUEEN], allowed, pinned, k);
  moves += Slider_Moves<Us, Straight_Reach>(b, own[ROOK] | own[QUEEN], allowed, pinned, k);
  moves += Pawn_Moves<Us>(b, own[PAWN] & ~pinned, allowed);
  for (u64 set = own[PAWN] & pinned; set; set &= set - 1) {
    const int s = Bit_Scan_Forward(set);
    moves += Pawn_Moves<Us>(b, square_bit[s], allowed & line[k][s]);
  }
  *count = (u64)moves;
  return true;
}
