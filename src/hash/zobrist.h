// Position keys: random piece keys plus fixed keys for side, castling rights
// and en passant. The search keeps the key up to date move by move; the
// incremental key always equals the key computed from scratch.
#pragma once

#include "board/colour_traits.h"
#include "movegen/move.h"
#include "position/make_move.h"

// [colour][piece][square], colour 1 = white, 0 = black; piece row 0 unused.
extern u64 zobrist_keys[2][7][64];

inline constexpr u64 key_side = 0x7C0228DD624EC390ULL;
inline constexpr u64 key_castling_K = 0xB3598055CE64A656ULL;
inline constexpr u64 key_castling_Q = 0x12A8F886AF9418C2ULL;
inline constexpr u64 key_castling_k = 0x1877B67E57A764D5ULL;
inline constexpr u64 key_castling_q = 0xD4490AD346F14431ULL;
inline constexpr u64 key_en_passant = 0x6BE8C34538F83F11ULL;

inline u64 En_Passant_Term(u8 x, u8 y) { return key_en_passant ^ (u64)(u8)(x ^ y); }

// Fills zobrist_keys with the next 768 keys of the engine's own generator.
void Zobrist_Init();
void Hash_Key_From_Scratch(T_Bitboard* board);

// Turns the key of the position before the move (still in board->hash_key)
// into the key after it; `board` is the position after make, `undo` what
// make saved. Colour Us made the move.
template <class Us>
[[gnu::always_inline]] inline void Hash_Key_Update(const T_List* list, u8 index, T_Bitboard* board,
                                                   const T_Undo* undo) {
  constexpr int c = Us::colour, o = 1 - c;
  const int m = list->move[index];
  const int piece = Move_Piece(m), from = Move_From(m), to = Move_To(m), type = Move_Type(m);
  const int captured = Move_Captured(m);
  u64 k = board->hash_key;
  const u64(*keys)[64] = zobrist_keys[c];
  // Quiet moves and captures, nearly every move, before the switch; a quiet
  // move's captured code is 0, whose keys are all zero.
  if (type == MOVE_QUIET || type == MOVE_CAPTURE) {
    k ^= keys[piece][from] ^ keys[piece][to] ^ zobrist_keys[o][captured][to];
  } else switch (type) {
    case MOVE_CASTLE_LONG:
      k ^= keys[piece][from] ^ keys[piece][to] ^ keys[ROOK][Us::long_rook_home] ^ keys[ROOK][Us::long_rook_target];
      break;
    case MOVE_CASTLE_SHORT:
      k ^= keys[piece][from] ^ keys[piece][to] ^ keys[ROOK][Us::short_rook_home] ^ keys[ROOK][Us::short_rook_target];
      break;
    case MOVE_EN_PASSANT:
      k ^= keys[piece][from] ^ keys[piece][to] ^ zobrist_keys[o][captured][to - Us::up];
      break;
    case MOVE_PROMOTE_KNIGHT:
    case MOVE_PROMOTE_BISHOP:
    case MOVE_PROMOTE_ROOK:
    case MOVE_PROMOTE_QUEEN:
      k ^= keys[piece][from] ^ keys[type - MOVE_PROMOTE_BASE][to];
      break;
    case MOVE_CAPTURE_PROMOTE_KNIGHT:
    case MOVE_CAPTURE_PROMOTE_BISHOP:
    case MOVE_CAPTURE_PROMOTE_ROOK:
    case MOVE_CAPTURE_PROMOTE_QUEEN:
      k ^= keys[piece][from] ^ zobrist_keys[o][captured][to] ^ keys[type - MOVE_CAPTURE_PROMOTE_BASE][to];
      break;
    default:
      break;
  }
  k ^= key_side;
  // Rights only ever go from set to clear during a move, and most moves
  // change none.
  if (Rights_Word(board) != Rights_Word(undo)) {
    if (board->castling_K != undo->castling_K) k ^= key_castling_K;
    if (board->castling_Q != undo->castling_Q) k ^= key_castling_Q;
    if (board->castling_k != undo->castling_k) k ^= key_castling_k;
    if (board->castling_q != undo->castling_q) k ^= key_castling_q;
  }
  if (undo->taking_passage_yes) k ^= En_Passant_Term(undo->taking_passage_x, undo->taking_passage_y);
  if (board->taking_passage_yes) k ^= En_Passant_Term(board->taking_passage_x, board->taking_passage_y);
  board->hash_key = k;
}

// colour: 1 when white made the move, 0 when black did. The searches call
// the colour's template, Hash_Key_Update<Us>, so only tests and tools pick
// the colour at run time through this.
inline void Hash_Key_Update(u8 colour, const T_List* list, u8 index, T_Bitboard* board, const T_Undo* undo) {
  if (colour) Hash_Key_Update<T_WhiteTraits>(list, index, board, undo);
  else Hash_Key_Update<T_BlackTraits>(list, index, board, undo);
}
