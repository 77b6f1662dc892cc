// The engine: a UCI console program. "engine bench [DEPTH]" runs the bench
// and exits instead; "--all-options" lists every option in the "uci" reply,
// not only Hash; any other arguments are ignored.
#include <cstdlib>
#include <cstring>

#include "uci/bench.h"
#include "uci/bench_positions.h"
#include "uci/main_loop.h"
#include "uci/options_cmd.h"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "bench") == 0) return Bench(argc > 2 ? std::atoi(argv[2]) : BENCH_DEPTH);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--all-options") == 0) list_all_options = true;
  return Main_Loop();
}
