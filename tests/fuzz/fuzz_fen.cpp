// The FEN reader on arbitrary bytes: whatever the text, the record it leaves
// is consistent and survives generation, make/unmake and the key update.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Init_Engine_Tables();
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  T_Bitboard b;
  std::memset(&b, 0, sizeof b);
  Parse_Fen(&b, text.data());
  fuzz::Shake_Moves(&b);
  return 0;
}
