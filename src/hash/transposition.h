// The transposition table: one process-wide array of entries addressed by the
// position key (low 32 bits AND hash_mask pick the entry, high 32 bits are the
// check word). Each entry holds a move slot and a score slot, each with its
// own check word, draft and age, each replaced by its own decision.
#pragma once

#include <cstdint>

#include "board/colour_traits.h"
#include "movegen/move.h"

struct T_HashEntry {
  u32 move_check;  // 0 = slot empty
  u32 move_word;
  u8 move_draft;  // remaining depth (depth - ply) of the search that stored it
  u8 move_age;    // search_generation when stored
  u32 score_check;
  int32_t score_value;  // white-positive
  u8 score_bound;       // HASH_EXACT, HASH_CUTOFF or HASH_FAIL_LOW
  u8 score_draft;
  u8 score_age;
};
// The table is sized by this many bytes an entry, whatever the compiler
// makes of the record; the record must fit it.
inline constexpr u32 HASH_ENTRY_BYTES = 24;
static_assert(sizeof(T_HashEntry) == HASH_ENTRY_BYTES, "the table is sized at 24 bytes an entry");

enum : u8 { HASH_EXACT = 1, HASH_CUTOFF = 2, HASH_FAIL_LOW = 3 };

// Returned by the probes when there is no usable score; never a score.
inline constexpr int32_t HASH_MISS = -1000000000;

extern T_HashEntry* hash_table;  // null until the first Hash_Create
extern u64 hash_mask;            // entries - 1; the entry count is a power of two
// Age of new entries: 0 after "uci" and "ucinewgame", 1..251 during searches.
extern u8 search_generation;

// Entries in a table of `megabytes` (already clamped): the largest power of
// two not above megabytes * 2^20 / 24.
u64 Hash_Entries_For(u16 megabytes);
// A zero-filled 1 MB table, replacing any existing one.
void Hash_Create();
// Replaces the table by one of `megabytes` (clamped to 1..1024). Ends the
// process when there is no table yet.
void Hash_Resize(u16 megabytes);
// Empties every slot (only the check words are cleared).
void Hash_Clear();
void Hash_Release();

inline u32 Hash_Entry_Index(u64 key) { return (u32)key & (u32)hash_mask; }
inline u32 Hash_Check_Word(u64 key) { return (u32)(key >> 32); }

// Asks for the entry of `key` to be brought into the cache: issued as soon as
// a child's key is known, it arrives while the child starts. An entry can
// straddle two cache lines.
inline void Hash_Prefetch(u64 key) {
  const char* entry = reinterpret_cast<const char*>(&hash_table[Hash_Entry_Index(key)]);
  __builtin_prefetch(entry);
  __builtin_prefetch(entry + sizeof(T_HashEntry) - 1);
}

// The replacement rule shared by both slots.
inline bool Hash_Slot_Takes(u32 stored_check, u8 stored_draft, u8 stored_age, u32 check, u8 draft) {
  if (stored_check == 0) return true;
  if (stored_check == check) return draft >= stored_draft;
  // Another position: an entry from two or more searches ago always gives way.
  return search_generation > stored_age + 1 || draft >= stored_draft;
}

inline void Hash_Store_Move(u32 entry, u32 check, u8 draft, const T_List* list, u8 index) {
  T_HashEntry& e = hash_table[entry];
  if (!Hash_Slot_Takes(e.move_check, e.move_draft, e.move_age, check, draft)) return;
  e.move_check = check;
  e.move_word = (u32)list->move[index];
  e.move_draft = draft;
  e.move_age = search_generation;
}

inline void Hash_Store_Score(u32 entry, u32 check, u8 draft, int32_t score, u8 bound) {
  T_HashEntry& e = hash_table[entry];
  if (!Hash_Slot_Takes(e.score_check, e.score_draft, e.score_age, check, draft)) return;
  e.score_check = check;
  e.score_value = score;
  e.score_bound = bound;
  e.score_draft = draft;
  e.score_age = search_generation;
}

inline void Hash_Store(u64 key, const T_List* list, u8 index, int32_t score, u8 bound, u8 depth, u8 ply) {
  const u32 entry = Hash_Entry_Index(key), check = Hash_Check_Word(key);
  const u8 draft = (u8)(depth - ply);
  Hash_Store_Move(entry, check, draft, list, index);
  Hash_Store_Score(entry, check, draft, score, bound);
}

// Exact scores are treated like fail-low ones: white uses a stored value only
// below alpha (or a cutoff at or above beta), black only above beta (or a
// cutoff at or below alpha).
template <class Us>
inline int32_t Hash_Probe(u64 key, u8 ply, u8 depth, int32_t alpha, int32_t beta) {
  const T_HashEntry& e = hash_table[Hash_Entry_Index(key)];
  if (e.score_check != Hash_Check_Word(key)) return HASH_MISS;
  if (e.score_draft < depth - ply) return HASH_MISS;
  const int32_t v = e.score_value;
  if constexpr (Us::colour == 1) {
    if (e.score_bound == HASH_CUTOFF) return v >= beta ? v : HASH_MISS;
    return v < alpha ? v : HASH_MISS;
  } else {
    if (e.score_bound == HASH_CUTOFF) return v <= alpha ? v : HASH_MISS;
    return v > beta ? v : HASH_MISS;
  }
}

inline int32_t Hash_Probe_White(u64 key, u8 ply, u8 depth, int32_t alpha, int32_t beta) {
  return Hash_Probe<T_WhiteTraits>(key, ply, depth, alpha, beta);
}
inline int32_t Hash_Probe_Black(u64 key, u8 ply, u8 depth, int32_t alpha, int32_t beta) {
  return Hash_Probe<T_BlackTraits>(key, ply, depth, alpha, beta);
}

// The caller has found that the entry's move slot belongs to the position.
// status: 1 = slot belongs here, 2 = its move was found and is now at place 0
// (moves and their keys shift down together).
inline void Hash_Move_First(T_List* list, u32 entry, u8* status) {
  *status = 1;
  const int wanted = (int)hash_table[entry].move_word;
  for (int i = 0; i < list->end_list; ++i) {
    if (list->move[i] != wanted) continue;
    const int score = list->score[i];
    for (int j = i; j > 0; --j) {
      list->move[j] = list->move[j - 1];
      list->score[j] = list->score[j - 1];
    }
    list->move[0] = wanted;
    list->score[0] = score;
    *status = 2;
    return;
  }
}
