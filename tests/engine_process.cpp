// Line reading over the per-system Fill.
#include "engine_process.h"

#include <chrono>

bool Engine_Process::Read_Line(std::string* line, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      *line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return true;
    }
    int left = (int)std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 || !Fill(left)) return false;
  }
}

std::vector<std::string> Engine_Process::Read_Until(const std::string& prefix, int timeout_ms) {
  std::vector<std::string> lines;
  std::string line;
  while (Read_Line(&line, timeout_ms)) {
    lines.push_back(line);
    if (line.compare(0, prefix.size(), prefix) == 0) break;
  }
  return lines;
}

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
