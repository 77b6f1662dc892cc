// Runs the built engine as a child process with pipes on its standard input
// and output, the way a GUI does. The start, the pipes' ends and the wait are
// per system (engine_process_posix.cpp, engine_process_windows.cpp).
#pragma once

#include <string>
#include <vector>

// The engine the process-level tests start: the build's own binary, or the
// program named by the environment variable ENGINE_UNDER_TEST (such as the
// WebAssembly engine's build-web/engine/engine-cli.mjs), so that the same tests
// check another build of the engine.
std::string Engine_Under_Test();

class Engine_Process {
 public:
  // `arguments`: the command-line words after the program (without blanks).
  explicit Engine_Process(const std::string& binary = Engine_Under_Test(),
                          const std::vector<std::string>& arguments = {});
  ~Engine_Process();

  void Send(const std::string& text);  // written as is; add "\n" yourself
  void Send_Line(const std::string& line) { Send(line + "\n"); }
  void Close_Input();
  // Next line of output without its line feed; false on end of output or
  // when nothing arrives within the timeout.
  bool Read_Line(std::string* line, int timeout_ms = 10000);
  // Lines up to and including the first that starts with `prefix`.
  std::vector<std::string> Read_Until(const std::string& prefix, int timeout_ms = 30000);
  // Everything until the engine closes its output.
  std::string Read_All(int timeout_ms = 30000);
  // "uci" and "isready", their replies read up to the empty line after
  // "readyok ".
  void Handshake();
  // Sends "go infinite" and reads until `iterations` iterations have printed
  // their "info  nps" line; false if one does not come within the timeout.
  bool Go_Infinite(int iterations = 1, int timeout_ms = 20000);
  // Exit status, or -1 if it did not end within the timeout (then killed).
  int Wait(int timeout_ms = 10000);

 private:
#ifdef _WIN32
  void* process_ = nullptr;  // HANDLEs
  void* to_engine_ = nullptr;
  void* from_engine_ = nullptr;
#else
  int pid_ = -1, to_engine_ = -1, from_engine_ = -1;
#endif
  std::string buffer_;
  bool eof_ = false;
  // Appends what arrives within the timeout to buffer_; false on timeout
  // and at the end of output (then eof_).
  bool Fill(int timeout_ms);
};

// The "info" lines of one search (not the "info currmove" ones) and its
// "bestmove" line.
struct Search_Output {
  std::vector<std::string> info;
  std::string bestmove;
};
// Reads a search's output up to its "bestmove"; an "ERROR" line fails the
// test.
Search_Output Read_Search(Engine_Process& engine, int timeout_ms = 60000);
// An "info" line from " depth " on, without its " time T" field: without
// the speed and the time, which vary.
std::string Without_Speed(const std::string& info_line);

// The first move of the pv in an "info" line; empty when it has none.
std::string First_Pv_Move(const std::string& info_line);
// The word after `key` in an "info" line, empty when there is none.
std::string Field(const std::string& info, const std::string& key);
// Centipawns of an "info" line's score, mates as +-(100000 - moves).
int Score_Of(const std::string& info);

// Sends "isready" and returns the lines printed before its "readyok ": the
// whole reply to what was sent before it. A "readyok " that does not come
// (an engine that died, or hangs) fails the test.
std::vector<std::string> Reply_Before_Ready(Engine_Process& engine, int timeout_ms = 30000);
// The same lines as one text, each ended by a line feed.
std::string Reply_Text_Before_Ready(Engine_Process& engine, int timeout_ms = 30000);

// Whether `line` begins with `prefix`.
bool Starts(const std::string& line, const std::string& prefix);
// The blank-separated words of a line.
std::vector<std::string> Split_Words(const std::string& line);
