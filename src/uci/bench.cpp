#include "uci/bench.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "control/deepening.h"
#include "control/limits.h"
#include "control/polling.h"
#include "uci/bench_positions.h"
#include "uci/dispatcher.h"

int Bench(int depth) {
  // The search goes no deeper than its cap: a deeper bench would search
  // less than it says.
  if (depth < 1 || depth > DEPTH_CAP) {
    std::fprintf(stderr, "bench: the depth must be 1 to %d\n", DEPTH_CAP);
    return 2;
  }
  // The engine's own output goes to the null device; the summary to the
  // terminal. The searches read no input: the node total never depends on
  // what standard input holds.
  const int terminal = Silence_Standard_Output();
  search_control.poll_reads_input = false;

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
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  search_control.poll_reads_input = true;
  Restore_Standard_Output(terminal);
  Setup_Standard_Streams();  // bare line feeds on Windows too, as the engine writes them
  const long long speed = (long long)(total_nodes / (seconds > 0 ? seconds : 1));
  std::printf("positions %zu depth %d\n", sizeof bench_positions / sizeof bench_positions[0], depth);
  std::printf("Nodes searched  : %llu\n", (unsigned long long)total_nodes);
  std::printf("Total time (ms) : %lld\n", (long long)(seconds * 1000));
  std::printf("Nodes/second    : %lld\n", speed);
  std::printf("%llu nodes %lld nps\n", (unsigned long long)total_nodes, speed);
  return 0;
}
