// Line reading over the per-system Fill, and what the tests read from lines.
#include "engine_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>

// A variable that is set but empty counts as not set.
std::string Engine_Under_Test() {
  const char* other = std::getenv("ENGINE_UNDER_TEST");
  return other && *other ? other : ENGINE_BINARY;
}

// The deadline is fixed once, so output that trickles in can't extend the wait. The buffer is
// searched before the clock is read, so a line already there is returned even with a timeout of 0.
// On failure an unfinished line stays in buffer_ for the next call.
bool Engine_Process::Read_Line(std::string* line, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      *line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    // The cast rounds down, so less than a millisecond left counts as none.
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !Fill(left)) return false;
  }
}

// The timeout applies to each line, not to the whole wait. The matching line comes last in the
// result; after a timeout it is absent, so callers must look at the last line.
std::vector<std::string> Engine_Process::Read_Until(const std::string& prefix, int timeout_ms) {
  std::vector<std::string> lines;
  std::string line;
  while (Read_Line(&line, timeout_ms)) {
    lines.push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) break;
  }
  return lines;
}

// Returns everything not yet taken, including an unfinished last line, and leaves buffer_ empty.
std::string Engine_Process::Read_All(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !Fill(left)) break;
  }
  std::string all;
  all.swap(buffer_);
  return all;
}

void Engine_Process::Handshake() {
  Send_Line("uci");
  const std::vector<std::string> uci = Read_Until("uciok");
  EXPECT_TRUE(!uci.empty() && Starts(uci.back(), "uciok")) << "no \"uciok\"";
  Reply_Before_Ready(*this);
}

// Returns with the search still running, so the caller has to stop it. The lines counted here are
// used up.
bool Engine_Process::Go_Infinite(int iterations, int timeout_ms) {
  Send_Line("go infinite");
  const std::string prefix = "info  nps";
  std::string line;
  for (int seen = 0; seen < iterations;) {
    if (!Read_Line(&line, timeout_ms)) return false;
    if (line.compare(0, prefix.size(), prefix) == 0) ++seen;
  }
  return true;
}

// After a timeout bestmove stays empty, which callers can test.
Search_Output Read_Search(Engine_Process& engine, int timeout_ms) {
  Search_Output out;
  for (const std::string& line : engine.Read_Until("bestmove", timeout_ms)) {
    EXPECT_NE(line.rfind("ERROR", 0), 0u) << line;
    if (line.rfind("bestmove", 0) == 0) out.bestmove = line;
    else if (line.rfind("info  nps", 0) == 0) out.info.push_back(line);
  }
  return out;
}

// Cuts what depends on the machine's speed: "info  nps 900 depth 6 time 12 pv e2e4" becomes "
// depth 6 pv e2e4".
std::string Without_Speed(const std::string& info_line) {
  const size_t depth = info_line.find(" depth ");
  std::string rest = depth == std::string::npos ? info_line : info_line.substr(depth);
  const size_t time = rest.find(" time "), pv = rest.find(" pv", time + 1);
  if (time != std::string::npos && pv != std::string::npos) rest.erase(time, pv - time);
  return rest;
}

std::string First_Pv_Move(const std::string& info_line) {
  std::istringstream in(info_line);
  for (std::string word; in >> word;)
    if (word == "pv") return in >> word ? word : std::string();
  return std::string();
}

// Writing i + 1 < size keeps an empty line from wrapping the unsigned size, and a key with no word
// after it gives "".
std::string Field(const std::string& info, const std::string& key) {
  const std::vector<std::string> w = Split_Words(info);
  for (size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i] == key) return w[i + 1];
  return "";
}

int Score_Of(const std::string& info) {
  const std::vector<std::string> w = Split_Words(info);
  for (size_t i = 0; i + 2 < w.size(); ++i) {
    if (w[i] != "score") continue;
    const int n = std::stoi(w[i + 2]);
    // Puts mates beyond ordinary scores, nearer ones further out: mate 3 gives 99997, mate -3
    // gives -99997.
    if (w[i + 1] == "mate") return n > 0 ? 100000 - n : -100000 - n;
    return n;
  }
  ADD_FAILURE() << "no score in: " << info;
  return 0;
}

// Serves as a fence: lines that arrive before "readyok " are the reply to earlier commands. The
// empty line after it must be read too, or it would turn up in the next reply.
std::vector<std::string> Reply_Before_Ready(Engine_Process& engine, int timeout_ms) {
  engine.Send_Line("isready");
  std::vector<std::string> reply;
  std::string line;
  for (;;) {
    if (!engine.Read_Line(&line, timeout_ms)) {
      ADD_FAILURE() << "no \"readyok \" within " << timeout_ms << " ms: the engine ended or hangs";
      return reply;
    }
    if (line == "readyok ") break;
    reply.push_back(line);
  }
  std::string empty;
  EXPECT_TRUE(engine.Read_Line(&empty, timeout_ms) && empty.empty()) << "no empty line after \"readyok \"";
  return reply;
}

std::string Reply_Text_Before_Ready(Engine_Process& engine, int timeout_ms) {
  std::string text;
  for (const std::string& line : Reply_Before_Ready(engine, timeout_ms)) text += line + "\n";
  return text;
}

bool Starts(const std::string& line, const std::string& prefix) { return line.compare(0, prefix.size(), prefix) == 0; }

std::vector<std::string> Split_Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}
