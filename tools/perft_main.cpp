// perft [--check] DEPTH [FEN]
//
// Prints "<move>: <count>" per legal root move and "Nodes searched: <total>",
// the same layout as other engines' "go perft", so the two can be diffed.
// The FEN may be one quoted argument or its separate fields; without it the
// start position is used. --check also verifies keys, material and unmake at
// every node and reports the first failure.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"
#include "hash/zobrist.h"
#include "perft_core.h"

int main(int argc, char** argv) {
  bool check = false;
  int arg = 1;
  if (arg < argc && std::strcmp(argv[arg], "--check") == 0) check = true, ++arg;
  if (arg >= argc) {
    std::fprintf(stderr, "usage: perft [--check] DEPTH [FEN]\n");
    return 2;
  }
  int depth = std::atoi(argv[arg++]);
  std::string fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  if (arg < argc) {
    fen.clear();
    for (; arg < argc; ++arg) fen += std::string(argv[arg]) + (arg + 1 < argc ? " " : "");
  }
  Zobrist_Init();
  Eval_Init();
  T_Bitboard board{};
  Parse_Fen(&board, ("fen " + fen).c_str());
  Hash_Key_From_Scratch(&board);
  Material_From_Scratch(&board);

  if (check) {
    u64 nodes = 0;
    std::string failure;
    if (!Perft_Check(&board, depth, &nodes, &failure)) {
      std::printf("check failed: %s\n", failure.c_str());
      return 1;
    }
    std::printf("check passed\nNodes searched: %llu\n", (unsigned long long)nodes);
    return 0;
  }
  u64 total = 0;
  for (const T_PerftDivide& root : Perft_Divide(&board, depth)) {
    std::printf("%s: %llu\n", root.move.c_str(), (unsigned long long)root.nodes);
    total += root.nodes;
  }
  std::printf("\nNodes searched: %llu\n", (unsigned long long)total);
  return 0;
}
