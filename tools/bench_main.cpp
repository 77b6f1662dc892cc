// bench [DEPTH]
//
// Searches a fixed list of positions from real play to a fixed depth after a
// fresh "uci", "isready" and "ucinewgame", exactly as the engine does for
// "go depth N", and prints the total node count as the search's signature,
// with the total time and speed. Any change of the signature is a change of
// the search tree.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_positions.h"
#include "platform/platform.h"
#include "uci/commands.h"
#include "uci/dispatcher.h"
#include "search/search.h"

int main(int argc, char** argv) {
  const int depth = argc > 1 ? std::atoi(argv[1]) : BENCH_DEPTH;
  // The engine's own output goes to the null device; the summary to the terminal.
  const int terminal = Silence_Standard_Output();

  const auto start = std::chrono::steady_clock::now();
  u64 total_nodes = 0;
  Dispatch_Line("uci");
  Dispatch_Line("isready");
  Dispatch_Line("ucinewgame");
  for (const char* fen : bench_positions) {
    Dispatch_Line((std::string("position fen ") + fen).c_str());
    search_total_nodes = 0;
    Dispatch_Line(("go depth " + std::to_string(depth)).c_str());
    total_nodes += search_total_nodes;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  Restore_Standard_Output(terminal);
  std::printf("positions %zu depth %d\n", sizeof bench_positions / sizeof bench_positions[0], depth);
  std::printf("Nodes searched  : %llu\n", (unsigned long long)total_nodes);
  std::printf("Total time (ms) : %lld\n", (long long)(seconds * 1000));
  std::printf("Nodes/second    : %lld\n", (long long)(total_nodes / (seconds > 0 ? seconds : 1)));
  return 0;
}
