// The search tree's signature: the bench tool's node total, kept in
// tests/data/bench_signature.txt (the one figure on its one line), where the
// scripts that check a built engine read it too. A change of this number is
// a change of the search and must be explained in its commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "uci/bench_positions.h"
#include "engine_process.h"

namespace {

constexpr const char* SIGNATURE_FILE = TEST_DATA_DIR "/bench_signature.txt";

// The figure of the signature file, read at run time so that a new figure
// needs no rebuild; 0 when the file holds anything but digits and a line end.
unsigned long long Bench_Signature() {
  std::ifstream file(SIGNATURE_FILE);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!text.empty() && text.back() == '\n') text.pop_back();
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoull(text);
}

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
  const unsigned long long signature = Bench_Signature();
  ASSERT_NE(signature, 0u) << "no figure in " << SIGNATURE_FILE;
  FILE* pipe = Start_Bench();
  ASSERT_NE(pipe, nullptr);
  char line[256];
  unsigned long long nodes = 0;
  while (std::fgets(line, sizeof line, pipe))
    if (std::sscanf(line, "Nodes searched : %llu", &nodes) == 1) break;
  while (std::fgets(line, sizeof line, pipe)) {
  }
  EXPECT_EQ(Close_Bench(pipe), 0);
  EXPECT_EQ(nodes, signature) << "the figure of " << SIGNATURE_FILE;
}

// Engine testers start "<engine> bench [DEPTH]" and read the totals from
// the last "<nodes> nodes <speed> nps" of its output; the engine then ends.
TEST(Bench, EngineArgumentRunsTheBenchAndEndsWithTheTotals) {
  struct Case {
    std::vector<std::string> arguments;
    const char* heading;
  };
  const Case cases[] = {{{"bench"}, "positions 30 depth 8"}, {{"bench", "3"}, "positions 30 depth 3"}};
  for (const Case& c : cases) {
    Engine_Process engine(ENGINE_BINARY, c.arguments);
    std::istringstream output(engine.Read_All(120000));
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) lines.push_back(line);
    EXPECT_EQ(engine.Wait(), 0) << c.heading;
    ASSERT_GE(lines.size(), 2u) << c.heading;
    EXPECT_EQ(lines.front(), c.heading);
    unsigned long long nodes = 0, speed = 0, searched = 0;
    char tail = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "%llu nodes %llu nps%c", &nodes, &speed, &tail), 2) << lines.back();
    for (const std::string& line : lines) std::sscanf(line.c_str(), "Nodes searched : %llu", &searched);
    EXPECT_EQ(nodes, searched) << c.heading;
    EXPECT_GT(speed, 0u) << c.heading;
    if (c.arguments.size() == 1) {
      EXPECT_EQ(nodes, Bench_Signature()) << "the figure of " << SIGNATURE_FILE;
    }
  }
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
