/*
 * Applies "setoption" lines and prints the extra option lines of the "uci" reply. Each line passes
 * through two independent readers: one splits it into name and value and hands the value to a
 * strict parser, which fills a field of engine_options or yields a seed; the other searches the
 * raw text for the table size. A value that fails its parser is dropped without a message.
 */
#include "uci/options_cmd.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/clock_manager.h"
#include "control/options.h"
#include "control/strength.h"
#include "hash/transposition.h"

bool list_all_options;

namespace {

// Do the first `n` characters match, letter case aside (UCI's rule for
// option names and check values)?
bool Same_Letters(const char* a, const char* b, size_t n) {
  // A terminator in either text ends the loop with false, so `n` may exceed the length of `a`:
  // "tr" against "true" with n = 4 fails at index 2.
  for (size_t i = 0; i < n; ++i)
    if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]) || a[i] == '\0') return false;
  return true;
}

bool Same_Name(const char* a, const char* b) {
  // Without the equal lengths, "PonderX" would match "Ponder" on its first six letters.
  const size_t n = std::strlen(b);
  return std::strlen(a) == n && Same_Letters(a, b, n);
}

// The text between "name " and " value" (or the line's end), with the
// value's text after it; false when the line has no name.
bool Split_Setoption(const char* line, char* name, size_t capacity, const char** value) {
  const char* start = std::strstr(line, "name ");
  if (!start) return false;
  start += 5;
  while (*start == ' ') ++start;
  // Only " value " ends the name, so names may hold blanks: "name Move Overhead value 50" gives
  // "Move Overhead" and "50".
  const char* value_word = std::strstr(start, " value ");
  const char* end = value_word ? value_word : start + std::strlen(start);
  while (end > start && end[-1] == ' ') --end;
  const size_t length = (size_t)(end - start);
  // One byte stays free for the terminator: a 64-byte buffer takes names up to 63 characters.
  if (length == 0 || length >= capacity) return false;
  std::memcpy(name, start, length);
  name[length] = '\0';
  *value = value_word ? value_word + 7 : nullptr;
  return true;
}

// A whole decimal number within [low, high]; blanks around it are allowed.
bool Read_Spin(const char* text, int low, int high, int* out) {
  if (!text) return false;
  char* end;
  // strtoll sets errno on overflow but never clears it, so an older error would reject a good
  // number.
  errno = 0;
  const long long n = std::strtoll(text, &end, 10);
  if (end == text || errno != 0) return false;
  while (*end == ' ') ++end;
  // The range is tested on the wide value, before the cast to int could change it.
  if (*end != '\0' || n < low || n > high) return false;
  *out = (int)n;
  return true;
}

bool Read_Unsigned(const char* text, unsigned long long* out) {
  if (!text) return false;
  while (*text == ' ') ++text;
  // strtoull would accept a minus sign and wrap "-1" to the largest value, so the first character
  // must be a digit.
  if (*text < '0' || *text > '9') return false;
  char* end;
  errno = 0;
  *out = std::strtoull(text, &end, 10);
  while (*end == ' ') ++end;
  return *end == '\0' && errno == 0;
}

bool Word_Is(const char* text, const char* word) {
  while (*text == ' ') ++text;
  const size_t n = std::strlen(word);
  // This matches a prefix only; the check after the blanks turns down "truex".
  if (!Same_Letters(text, word, n)) return false;
  for (text += n; *text == ' '; ++text) {
  }
  return *text == '\0';
}

bool Read_Check(const char* text, bool* out) {
  if (!text) return false;
  if (Word_Is(text, "true")) *out = true;
  else if (Word_Is(text, "false")) *out = false;
  else return false;
  return true;
}

}  // namespace

// The printed limits are the constants Set_Extra_Option checks against, so the two stay in step.
void Print_Extra_Options() {
  std::printf("option name MultiPV type spin default 1 min %d max %d\n", MULTIPV_MIN, MULTIPV_MAX);
  std::printf("option name UCI_LimitStrength type check default false\n");
  std::printf("option name UCI_Elo type spin default %d min %d max %d\n", ELO_DEFAULT, ELO_MIN, ELO_MAX);
  std::printf("option name Ponder type check default false\n");
  std::printf("option name Clock Manager type check default false\n");
  std::printf("option name Move Overhead type spin default %d min 0 max %d\n", MOVE_OVERHEAD_DEFAULT, MOVE_OVERHEAD_MAX);
}

namespace {

void Set_Hash_Option(const char* line) {
  const char* found = std::strstr(line, "Hash value ");
  if (!found) return;
  // The cast keeps the low 16 bits: 65536 becomes 0 and is ignored, as is text without digits.
  const u16 megabytes = (u16)std::strtol(found + 11, nullptr, 10);
  if (megabytes == 0) return;
  Hash_Resize(megabytes);
  Hash_Clear();
}

void Set_Extra_Option(const char* line) {
  char name[64];
  const char* value;
  if (!Split_Setoption(line, name, sizeof name, &value)) return;
  T_EngineOptions& o = engine_options;
  unsigned long long seed;
  if (Same_Name(name, "MultiPV")) Read_Spin(value, MULTIPV_MIN, MULTIPV_MAX, &o.multipv);
  else if (Same_Name(name, "UCI_LimitStrength")) Read_Check(value, &o.limit_strength);
  else if (Same_Name(name, "UCI_Elo")) Read_Spin(value, ELO_MIN, ELO_MAX, &o.elo);
  else if (Same_Name(name, "Ponder")) Read_Check(value, &o.ponder);
  else if (Same_Name(name, "Clock Manager")) Read_Check(value, &o.clock_manager);
  else if (Same_Name(name, "Move Overhead")) Read_Spin(value, 0, MOVE_OVERHEAD_MAX, &o.move_overhead);
  // Not listed: fixes the strength limit's random choices, so that a test
  // or a tester can replay a game.
  else if (Same_Name(name, "Seed") && Read_Unsigned(value, &seed)) Seed_Random(seed);
}

}  // namespace

void Setoption_Command(const char* line) {
  Set_Extra_Option(line);
  Set_Hash_Option(line);
}
