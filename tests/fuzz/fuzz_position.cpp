// The position command on one arbitrary line: "position " and the input, cut
// at the first line feed and at 65535 characters as the line reader would.
// The position and key history it leaves must be consistent.
#include <cstdint>
#include <cstring>

#include "fuzz_checks.h"
#include "search/repetition.h"
#include "uci/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    started = true;
    fuzz::Redirect_To_Null(1, O_WRONLY);  // the "WARNING !" lines
    fuzz::Init_Engine_Tables();
  }
  static const char prefix[] = "position ";
  size_t length = sizeof prefix - 1;
  std::memcpy(command_line, prefix, length);
  for (size_t i = 0; i < size && length < LINE_CAPACITY - 1 && data[i] != '\n'; ++i) command_line[length++] = (char)data[i];
  if (length > sizeof prefix - 1 && command_line[length - 1] == '\r') --length;
  command_line[length] = '\0';

  // Whether the FEN gave a side two kings: the moves may have taken one since.
  static T_Bitboard start;
  std::memset(&start, 0, sizeof start);
  const char* fen = std::strstr(command_line, "fen ");
  if (fen) Parse_Fen(&start, fen);
  const bool kings_as_in_chess = fuzz::At_Most_One_King_A_Side(&start);

  static T_Bitboard b;
  std::memset(&b, 0, sizeof b);
  Position_Command(&b, command_line);

  fuzz::Check_Record(&b, kings_as_in_chess);
  fuzz::Expect(game_keys_count < GAME_KEYS_SIZE, "game key count beyond the history");
  const u64 key = b.hash_key;
  Hash_Key_From_Scratch(&b);
  fuzz::Expect(key == b.hash_key, "position key is not the key from scratch");
  fuzz::Expect(game_keys[game_keys_count] == key, "last game key is not the position's key");
  fuzz::Shake_Moves(&b, kings_as_in_chess);
  return 0;
}
