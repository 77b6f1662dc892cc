// Start, pipes and wait with fork, exec and poll.
#include "engine_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

// Runs the engine as a forked child on two pipes. Send writes into one, and Fill appends what the
// other delivers to buffer_. Wait polls for the exit status; the destructor kills and reaps a
// child not yet collected.
Engine_Process::Engine_Process(const std::string& binary, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(binary.c_str())};
  for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(in[0]);
  // A write end left open here would keep read from ever reporting the end of output.
  close(out[1]);
  to_engine_ = in[1];
  from_engine_ = out[0];
  // Writing to an engine that has exited then fails in Send instead of killing the test process.
  signal(SIGPIPE, SIG_IGN);
}

Engine_Process::~Engine_Process() {
  Close_Input();
  if (from_engine_ >= 0) close(from_engine_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Engine_Process::Send(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(to_engine_, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += (size_t)n;
  }
}

void Engine_Process::Close_Input() {
  if (to_engine_ >= 0) close(to_engine_);
  to_engine_ = -1;
}

bool Engine_Process::Fill(int timeout_ms) {
  if (eof_) return false;
  pollfd p{from_engine_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char chunk[65536];
  ssize_t n = read(from_engine_, chunk, sizeof chunk);
  // A hang-up also wakes poll, and read then returns 0; a timeout leaves eof_ unset.
  if (n <= 0) {
    eof_ = true;
    return false;
  }
  buffer_.append(chunk, (size_t)n);
  return true;
}

int Engine_Process::Wait(int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    int status;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      // Once reaped, the number may be reused, so the destructor must not signal it.
      pid_ = -1;
      // A child ended by SIGKILL (9) gives 128 + 9 = 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    usleep(2000);
  }
  return -1;
}
