// Test tool for the Windows build: starts ENGINE.exe with a real Windows
// pipe on its standard input, the way a Windows GUI does, and copies its own
// standard input into that pipe byte for byte. The engine's standard output
// and error are the relay's own. Ends when the engine ends, with its exit
// status; when the relay's input ends, the pipe is closed so the engine sees
// the end of its input.
//
// Under wine a program whose standard input is a Unix pipe or socket cannot
// count the bytes waiting (PeekNamedPipe fails), so Linux test drivers start
// the engine through this relay.
//
// usage: win_relay.exe ENGINE.exe [ARGUMENTS...]
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE pipe_write = nullptr;

// One argument as the C runtime's command-line parser reads it back.
std::string Quote(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(2 * backslashes, '\\');
  return quoted + "\"";
}

DWORD WINAPI Copy_Input(void*) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(input, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
    DWORD done = 0;
    while (done < got) {
      DWORD put = 0;
      if (!WriteFile(pipe_write, buffer + done, got - done, &put, nullptr)) {
        done = got + 1;  // the engine has closed its input
        break;
      }
      done += put;
    }
    if (done > got) break;
  }
  CloseHandle(pipe_write);
  return 0;
}

// An inheritable copy of one of our standard handles.
HANDLE Inheritable(DWORD which) {
  HANDLE copy = nullptr;
  const HANDLE original = GetStdHandle(which);
  if (original == nullptr || original == INVALID_HANDLE_VALUE) return nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), original, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  return copy;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: win_relay.exe ENGINE.exe [ARGUMENTS...]\n");
    return 2;
  }
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE pipe_read = nullptr;
  if (!CreatePipe(&pipe_read, &pipe_write, &inherit, 1 << 16) ||
      !SetHandleInformation(pipe_write, HANDLE_FLAG_INHERIT, 0)) {
    std::fprintf(stderr, "win_relay: CreatePipe failed (error %lu)\n", GetLastError());
    return 127;
  }

  // The engine goes with the relay: a driver that kills a hung relay
  // leaves no engine behind.
  const HANDLE job = CreateJobObjectA(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }

  std::string command = Quote(argv[1]);
  for (int a = 2; a < argc; ++a) command.append(" ").append(Quote(argv[a]));
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = pipe_read;
  startup.hStdOutput = Inheritable(STD_OUTPUT_HANDLE);
  startup.hStdError = Inheritable(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(argv[1], command.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "win_relay: cannot start %s (error %lu)\n", argv[1], GetLastError());
    return 127;
  }
  if (job) AssignProcessToJobObject(job, process.hProcess);
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  // The engine holds the only read end and output handles now: when it
  // ends, writes to the pipe fail and the driver sees its output end.
  CloseHandle(pipe_read);
  if (startup.hStdOutput) CloseHandle(startup.hStdOutput);
  if (startup.hStdError) CloseHandle(startup.hStdError);

  // The copier may stay blocked on our input after the engine has ended;
  // leaving with ExitProcess ends it too.
  const HANDLE copier = CreateThread(nullptr, 0, Copy_Input, nullptr, 0, nullptr);
  if (!copier) {
    TerminateProcess(process.hProcess, 127);
    return 127;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  std::fflush(nullptr);
  ExitProcess(status);
}
