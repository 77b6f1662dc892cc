#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "control/deepening.h"
#include "hash/transposition.h"
#include "uci/commands.h"

namespace {

// The table's entries keep the generation of the search that stored them in
// a byte; after this generation the count starts again at 1.
constexpr u8 LAST_SEARCH_GENERATION = 250;

char go_tokens[LINE_CAPACITY];
char search_move_words[LINE_CAPACITY];  // never longer than the line it comes from

// Decimal integer as the engine reads every number: optional sign, digits
// up to the first other character, none giving 0.
long long Read_Integer(const char* text) { return std::strtoll(text, nullptr, 10); }

bool Takes_Value(const char* token) {
  static const char* const keywords[] = {"depth", "wtime",     "btime",    "winc", "binc",
                                         "nodes", "movestogo", "movetime", "mate"};
  for (const char* keyword : keywords)
    if (!std::strcmp(token, keyword)) return true;
  return false;
}

bool Is_Keyword(const char* token) {
  return Takes_Value(token) || !std::strcmp(token, "infinite") || !std::strcmp(token, "ponder") ||
         !std::strcmp(token, "searchmoves");
}

// The move words after "searchmoves", up to the next keyword (no move text
// is one), copied blank-separated. Returns that keyword, or null at the end.
char* Read_Search_Moves(char** rest) {
  size_t length = 0;
  char* token;
  while ((token = strtok_r(nullptr, " ", rest)) != nullptr && !Is_Keyword(token)) {
    const size_t n = std::strlen(token);
    std::memcpy(search_move_words + length, token, n);
    length += n;
    search_move_words[length++] = ' ';
  }
  search_move_words[length] = '\0';
  return token;
}

}  // namespace

T_GoValues Parse_Go_Line(const char* line) {
  std::strncpy(go_tokens, line, sizeof go_tokens - 1);
  go_tokens[sizeof go_tokens - 1] = '\0';
  T_GoValues go;
  char* rest = nullptr;
  strtok_r(go_tokens, " ", &rest);  // the command word
  char* token = strtok_r(nullptr, " ", &rest);
  while (token != nullptr) {
    const char* keyword = token;
    if (!std::strcmp(keyword, "searchmoves")) {
      token = Read_Search_Moves(&rest);
      go.search_moves = search_move_words;
      continue;
    }
    if (!std::strcmp(keyword, "infinite")) go.infinite = 1;
    if (!std::strcmp(keyword, "ponder")) go.ponder = true;
    token = strtok_r(nullptr, " ", &rest);
    // A keyword standing last, with no value after it, is ignored.
    if (!Takes_Value(keyword) || token == nullptr) continue;
    const long long n = Read_Integer(token);
    token = strtok_r(nullptr, " ", &rest);
    if (!std::strcmp(keyword, "depth")) go.depth = (u8)n;
    else if (!std::strcmp(keyword, "wtime")) go.white_time = n / 1000.0;
    else if (!std::strcmp(keyword, "btime")) go.black_time = n / 1000.0;
    else if (!std::strcmp(keyword, "movetime")) go.time_per_move = n / 1000.0;
    else if (!std::strcmp(keyword, "winc")) go.white_increment = n / 1000.0;
    else if (!std::strcmp(keyword, "binc")) go.black_increment = n / 1000.0;
    else if (!std::strcmp(keyword, "movestogo")) go.moves_to_go = n < 0 ? 0 : n > INT32_MAX ? INT32_MAX : (int)n;
    else if (!std::strcmp(keyword, "nodes")) go.nodes = n < 1 ? 1 : (u64)n;
    else if (!std::strcmp(keyword, "mate")) go.mate = n < 0 ? 0 : n > INT32_MAX ? INT32_MAX : (int)n;
  }
  return go;
}

void Go_Command(T_Bitboard* b, const char* line) {
  const T_GoValues go = Parse_Go_Line(line);
  if (search_generation > LAST_SEARCH_GENERATION) search_generation = 0;
  ++search_generation;
  Ensure_Hash_Table();
  Deepening(b, go, plies_played);
}
