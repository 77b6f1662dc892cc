// The command loop and dispatcher.
//
//   line                      reply / action
//   ------------------------  ---------------------------------------------
//   is "uci"                  id name, id author, the Hash option (with
//                             "--all-options" also MultiPV, UCI_LimitStrength,
//                             UCI_Elo, Ponder, Clock Manager and Move
//                             Overhead), keys and a 1 MB table made, "uciok "
//   starts "setoption "       "Hash value N" anywhere: table resized to N MB;
//                             "name X value V" sets MultiPV, UCI_LimitStrength,
//                             UCI_Elo, Ponder, Clock Manager, Move Overhead
//                             or Seed (X in any case)
//   is "isready"              evaluation tables set up again, "readyok ",
//                             empty line
//   starts "position "        position set up from FEN or start, moves played
//   starts "go"               search; "info" lines and "bestmove" (after
//                             "infinite" only on "stop" or end of input)
//   is "quit"                 table released, exit status 1
//   is "ucinewgame"           table cleared, generation 0
//   starts "debug ", is "ponderhit", is "stop"     nothing
//   anything else             "WARNING ! Unknown command"
//
// "is" means the whole line, case-sensitive; "starts" includes a trailing
// blank where the text shows one. End of input ends with status 0. The
// evaluation tables are also built at start-up: UCI lets a GUI skip
// "isready", and a search without them is blind to material.
#include "uci/main_loop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "eval/eval_tables.h"
#include "hash/transposition.h"
#include "hash/zobrist.h"
#include "platform/platform.h"
#include "uci/commands.h"
#include "uci/dispatcher.h"
#include "uci/options_cmd.h"

char command_line[LINE_CAPACITY];

namespace {

T_Bitboard bitboard;

bool Is(const char* word) { return std::strcmp(command_line, word) == 0; }
bool Starts_With(const char* text) { return std::strncmp(command_line, text, std::strlen(text)) == 0; }

void Uci_Command() {
  std::printf("id name Vorel_j2_8_Beta_28_1_2010\n");
  std::printf("id author GreyKnightRider07\n");
  std::printf("option name Hash type spin default 1 min 1 max 1024\n");
  if (list_all_options) Print_Extra_Options();
  Zobrist_Init();
  Hash_Create();
  Hash_Clear();
  search_generation = 0;
  std::printf("uciok \n");
}

void Dispatch() {
  if (Is("uci")) Uci_Command();
  else if (Starts_With("setoption ")) Setoption_Command(command_line);
  else if (Is("isready")) {
    Eval_Init();
    std::printf("readyok \n\n");
  } else if (Starts_With("position ")) Position_Command(&bitboard, command_line);
  else if (Starts_With("go")) Go_Command(&bitboard, command_line);
  else if (Is("quit")) {
    Hash_Release();
    std::exit(1);
  } else if (Is("ucinewgame")) {
    search_generation = 0;
    Ensure_Hash_Table();
    Hash_Clear();
  } else if (Starts_With("debug ") || Is("ponderhit") || Is("stop")) {
  } else {
    std::printf("WARNING ! Unknown command\n");
  }
}

}  // namespace

void Ensure_Hash_Table() {
  if (hash_table) return;
  Hash_Create();
  Hash_Clear();
}

void Dispatch_Line(const char* line) {
  std::strncpy(command_line, line, sizeof command_line - 1);
  command_line[sizeof command_line - 1] = '\0';
  Dispatch();
}

int Main_Loop() {
  Setup_Standard_Streams();
  Eval_Init();
  while (Read_Line(command_line)) Dispatch();
  return 0;
}
