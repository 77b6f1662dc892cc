// Evaluate over positions from real games, as the quiescence search calls it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "eval/eval_tables.h"
#include "eval/evaluate.h"

namespace {

// Times the whole evaluation and its material part separately, over boards parsed from a file of
// FEN lines. Both benchmarks run Eval_Init first, because the weights are variables it sets, and
// load the boards before the timed loop. Each iteration then evaluates one board, going round the
// list, and an empty list ends the run with an error.
std::vector<T_Bitboard> Load_Positions() {
  std::vector<T_Bitboard> boards;
  std::ifstream in(TEST_DATA_DIR "/real_positions.fen");
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    T_Bitboard board{};
    // Parse_Fen skips the first word, so without the prefix it would skip the placement itself.
    Parse_Fen(&board, ("fen " + line).c_str());
    boards.push_back(board);
  }
  return boards;
}

void BM_Evaluate(benchmark::State& state) {
  Eval_Init();
  const std::vector<T_Bitboard> boards = Load_Positions();
  if (boards.empty()) {
    state.SkipWithError("no positions in " TEST_DATA_DIR "/real_positions.fen");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Evaluate(&boards[i]));
    // Wrapping by comparison keeps a division out of the timed loop.
    if (++i == boards.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Evaluate);

void BM_Eval_Material(benchmark::State& state) {
  Eval_Init();
  const std::vector<T_Bitboard> boards = Load_Positions();
  if (boards.empty()) {
    state.SkipWithError("no positions");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Eval_Material(&boards[i]));
    if (++i == boards.size()) i = 0;
  }
}
BENCHMARK(BM_Eval_Material);

}  // namespace
