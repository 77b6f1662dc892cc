// The search tree's signature: the bench tool's node total. A change of this
// number is a change of the search and must be explained in its commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../tools/bench_positions.h"
#include "engine_process.h"

namespace {

constexpr unsigned long long BENCH_SIGNATURE = 6035843;

#ifdef _WIN32
// cmd.exe runs the command: Windows separators, and quotes for blanks.
FILE* Start_Bench() {
  std::string path = BENCH_BINARY;
  std::replace(path.begin(), path.end(), '/', '\\');
  return _popen(("\"" + path + "\"").c_str(), "r");
}
int Close_Bench(FILE* pipe) { return _pclose(pipe); }
#else
FILE* Start_Bench() { return popen(BENCH_BINARY, "r"); }
int Close_Bench(FILE* pipe) { return pclose(pipe); }
#endif

TEST(Bench, SignatureIsUnchanged) {
  FILE* pipe = Start_Bench();
  ASSERT_NE(pipe, nullptr);
  char line[256];
  unsigned long long nodes = 0;
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "Nodes searched : %llu", &nodes) == 1) break;
  while (std::fgets(line, sizeof line, pipe)) {
  }
  EXPECT_EQ(Close_Bench(pipe), 0);
  EXPECT_EQ(nodes, BENCH_SIGNATURE);
}

// The self-checks of the root and the driver stay silent on real positions.
TEST(Bench, NoSelfCheckFiresOnTheBenchPositions) {
  Engine_Process engine;
  engine.Send("uci\nisready\nucinewgame\n");
  for (const char* fen : bench_positions) engine.Send_Line(std::string("position fen ") + fen + "\ngo depth 6");
  engine.Close_Input();
  const std::string output = engine.Read_All(120000);
  EXPECT_EQ(output.find("\nERROR"), std::string::npos);
  EXPECT_EQ(output.find("test_"), std::string::npos);  // field messages of the position self-check
  size_t bestmoves = 0;
  for (size_t at = output.find("\nbestmove "); at != std::string::npos; at = output.find("\nbestmove ", at + 1)) ++bestmoves;
  EXPECT_EQ(bestmoves, sizeof bench_positions / sizeof bench_positions[0]);
  EXPECT_EQ(engine.Wait(), 0);
}

}  // namespace
