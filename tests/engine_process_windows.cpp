// Start, pipes and wait as a Windows GUI does them: CreateProcess with
// anonymous pipes from CreatePipe on the engine's standard input and output,
// so that the engine's PeekNamedPipe sees a real pipe.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

// The engine's command line: its path, quoted, with Windows separators,
// and the arguments.
std::string Command_Line(std::string binary, const std::vector<std::string>& arguments) {
  for (char& c : binary)
    if (c == '/') c = '\\';
  std::string line = "\"" + binary + "\"";
  for (const std::string& word : arguments) line += " " + word;
  return line;
}

}  // namespace

Engine_Process::Engine_Process(const std::string& binary, const std::vector<std::string>& arguments) {
  // Only the child's ends are inheritable; the output pipe is large enough
  // that an engine writing while a test is still sending does not wait.
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  if (!CreatePipe(&in_read, &in_write, &inherit, 1 << 16)) return;
  if (!CreatePipe(&out_read, &out_write, &inherit, 1 << 20)) {
    CloseHandle(in_read), CloseHandle(in_write);
    return;
  }
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_read;
  startup.hStdOutput = out_write;
  // The engine's error output is ours (an inheritable copy).
  HANDLE error = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_ERROR_HANDLE), GetCurrentProcess(), &error, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  startup.hStdError = error;
  PROCESS_INFORMATION info = {};
  std::string command = Command_Line(binary, arguments);
  const bool started =
      CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
  const DWORD start_error = started ? 0 : GetLastError();
  // The parent keeps only its own ends: the engine sees the end of its
  // input when we close ours, and we see the end of its output when it ends.
  CloseHandle(in_read);
  CloseHandle(out_write);
  if (error) CloseHandle(error);
  to_engine_ = in_write;
  from_engine_ = out_read;
  if (!started) {
    std::fprintf(stderr, "cannot start %s (error %lu)\n", command.c_str(), start_error);
    eof_ = true;
    return;
  }
  CloseHandle(info.hThread);
  process_ = info.hProcess;
}

Engine_Process::~Engine_Process() {
  Close_Input();
  if (from_engine_) CloseHandle(from_engine_);
  if (process_) {
    TerminateProcess(process_, 137);
    WaitForSingleObject(process_, 10000);
    CloseHandle(process_);
  }
}

void Engine_Process::Send(const std::string& text) {
  size_t done = 0;
  while (to_engine_ && done < text.size()) {
    DWORD put = 0;
    if (!WriteFile(to_engine_, text.data() + done, (DWORD)(text.size() - done), &put, nullptr)) return;
    done += put;
  }
}

void Engine_Process::Close_Input() {
  if (to_engine_) CloseHandle(to_engine_);
  to_engine_ = nullptr;
}

// Anonymous pipes cannot be waited on with a timeout: ask how much is
// waiting, and sleep briefly while nothing is.
bool Engine_Process::Fill(int timeout_ms) {
  if (eof_) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(from_engine_, nullptr, 0, nullptr, &waiting, nullptr)) {
      eof_ = true;  // the engine's end is closed and nothing is left
      return false;
    }
    if (waiting > 0) {
      char chunk[65536];
      DWORD got = 0;
      if (!ReadFile(from_engine_, chunk, waiting < sizeof chunk ? waiting : (DWORD)sizeof chunk, &got, nullptr) ||
          got == 0) {
        eof_ = true;
        return false;
      }
      buffer_.append(chunk, got);
      return true;
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Sleep(1);
  }
}

int Engine_Process::Wait(int timeout_ms) {
  if (!process_) return -1;
  if (WaitForSingleObject(process_, (DWORD)(timeout_ms < 0 ? 0 : timeout_ms)) != WAIT_OBJECT_0) return -1;
  DWORD status = 0;
  GetExitCodeProcess(process_, &status);
  CloseHandle(process_);
  process_ = nullptr;
  return (int)status;
}
