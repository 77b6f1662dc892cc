#include "hash/transposition.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

T_HashEntry* hash_table = nullptr;
u64 hash_mask = 0;
u8 search_generation = 0;

namespace {

// The two fatal messages, Russian in code page 1251, each with its trailing
// blank and a line feed. Kept as escapes so no editor or compiler setting can
// change the bytes.
// "памяти нет " (no memory)
constexpr char message_no_memory[] = "\xEF\xE0\xEC\xFF\xF2\xE8 \xED\xE5\xF2 \n";
// "освобождать нечего " (nothing to release)
constexpr char message_nothing_to_release[] = "\xEE\xF1\xE2\xEE\xE1\xEE\xE6\xE4\xE0\xF2\xFC \xED\xE5\xF7\xE5\xE3\xEE \n";

[[noreturn]] void Fatal(const char* message, size_t length) {
  std::fwrite(message, 1, length, stdout);
  std::fflush(stdout);
  std::exit(1);
}

void Allocate(u16 megabytes) {
  const u64 entries = Hash_Entries_For(megabytes);
  hash_table = static_cast<T_HashEntry*>(Allocate_Table(entries * sizeof(T_HashEntry)));
  if (!hash_table) Fatal(message_no_memory, sizeof message_no_memory - 1);
  hash_mask = entries - 1;
}

}  // namespace

u64 Hash_Entries_For(u16 megabytes) {
  const u32 entries = (u32)megabytes * (1u << 20) / HASH_ENTRY_BYTES;  // 32-bit, remainder dropped
  if (entries < 2) return 1;
  u64 power = 2;
  while (power * 2 <= entries) power *= 2;
  return power;
}

void Hash_Create() {
  Hash_Release();
  Allocate(1);
}

void Hash_Resize(u16 megabytes) {
  if (!hash_table) Fatal(message_nothing_to_release, sizeof message_nothing_to_release - 1);
  Hash_Release();
  if (megabytes == 0) megabytes = 1;
  if (megabytes > 1024) megabytes = 1024;
  Allocate(megabytes);
}

void Hash_Clear() {
  if (!hash_table) return;  // "ucinewgame" before any "uci": nothing to clear
  for (u64 i = 0; i <= hash_mask; ++i) {
    hash_table[i].move_check = 0;
    hash_table[i].score_check = 0;
  }
}

void Hash_Release() {
  if (hash_table) Release_Table(hash_table, (hash_mask + 1) * sizeof(T_HashEntry));
  hash_table = nullptr;
  hash_mask = 0;
}
