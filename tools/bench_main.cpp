// bench [DEPTH]
//
// The engine's bench (see uci/bench.h) as a program of its own; the engine
// runs the same with "engine bench [DEPTH]".
#include <cstdlib>

#include "uci/bench.h"
#include "uci/bench_positions.h"

int main(int argc, char** argv) { return Bench(argc > 1 ? std::atoi(argv[1]) : BENCH_DEPTH); }
