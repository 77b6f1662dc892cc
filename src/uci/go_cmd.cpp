#include <cstdlib>
#include <cstring>

#include "control/deepening.h"
#include "hash/transposition.h"
#include "uci/commands.h"

namespace {

char go_tokens[LINE_CAPACITY];

// Decimal integer as the engine reads every number: optional sign, digits
// up to the first other character, none giving 0.
long long Read_Integer(const char* text) { return std::strtoll(text, nullptr, 10); }

}  // namespace

T_Go_Values Parse_Go_Line(const char* line) {
  std::strncpy(go_tokens, line, sizeof go_tokens - 1);
  go_tokens[sizeof go_tokens - 1] = '\0';
  T_Go_Values go;
  char* rest = nullptr;
  strtok_r(go_tokens, " ", &rest);  // the command word
  // A keyword standing last, with no value after it, is ignored.
  for (char* token; (token = strtok_r(nullptr, " ", &rest)) != nullptr;) {
    const bool takes_value = !std::strcmp(token, "depth") || !std::strcmp(token, "wtime") ||
                             !std::strcmp(token, "btime") || !std::strcmp(token, "winc") ||
                             !std::strcmp(token, "binc") || !std::strcmp(token, "movestogo") ||
                             !std::strcmp(token, "movetime");
    if (!std::strcmp(token, "infinite")) go.infinite = 1;
    if (!takes_value) continue;
    char* value = strtok_r(nullptr, " ", &rest);
    if (!value) break;
    const long long n = Read_Integer(value);
    if (!std::strcmp(token, "depth")) go.depth = (u8)n;
    else if (!std::strcmp(token, "wtime")) go.white_time = n / 1000.0;
    else if (!std::strcmp(token, "btime")) go.black_time = n / 1000.0;
    else if (!std::strcmp(token, "movetime")) go.time_per_move = n / 1000.0;
  }
  return go;
}

void Go_Command(T_Bitboard* b) {
  const T_Go_Values go = Parse_Go_Line(command_line);
  if (search_generation > 250) search_generation = 0;
  ++search_generation;
  Ensure_Hash_Table();
  Deepening(b, go);
}
