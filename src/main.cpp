// The engine: a UCI console program. "engine bench [DEPTH]" runs the bench
// and exits instead; any other arguments are ignored.
#include <cstdlib>
#include <cstring>

#include "uci/bench.h"
#include "uci/bench_positions.h"
#include "uci/main_loop.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return Bench(argc > 2 ? std::atoi(argv[2]) : BENCH_DEPTH);
  return Main_Loop();
}
