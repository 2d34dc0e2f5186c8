/*
 * Starts a helper program with posix_spawn, with pipes on its standard input and output. The
 * constructor blocks until the program's first line arrives, a 20-second bound passes, or output
 * ends. finish closes both pipes and then reaps the program. kill and waitExit both end in finish,
 * so pid_ and the descriptors are reset to -1 after any of them.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace testing_support {

ChildProcess::ChildProcess(const std::string& exe, const std::vector<std::string>& args) {
  int in[2], out[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child. The dup2 copies on 0 and 1 lose the
  // flag, so only those two ends reach the child.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> words{exe};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // argv points into words, which stays alive until posix_spawn has returned.
  int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  stdin_ = in[1];
  stdout_ = out[0];
  // With pid_ at -1, finish only closes the pipes and waits for nothing.
  if (rc != 0) {
    pid_ = -1;
    finish();
    throw std::runtime_error("cannot start " + exe);
  }
  std::string line;
  pollfd pfd{stdout_, POLLIN, 0};
  // A generous bound that only proves the program did not hang.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    // A 100 ms poll lets the loop recheck the deadline while the program is silent.
    if (::poll(&pfd, 1, 100) <= 0) continue;
    char buf[256];
    ssize_t n = ::read(stdout_, buf, sizeof buf);
    // A read of 0 means the program closed its output or ended. firstLine then keeps whatever
    // partial text came.
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  // Anything written after the first line break is dropped.
  firstLine_ = line.substr(0, line.find('\n'));
}

ChildProcess::~ChildProcess() {
  finish();
}

void ChildProcess::finish() {
  if (stdin_ >= 0) ::close(stdin_);
  if (stdout_ >= 0) ::close(stdout_);
  stdin_ = stdout_ = -1;
  // Input is closed first, so a helper that ends on closed input can exit before waitpid blocks.
  if (pid_ > 0) {
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  pid_ = -1;
}

void ChildProcess::kill() {
  if (pid_ > 0) ::kill(pid_, SIGKILL);
  finish();
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      finish();
      // Reaping here leaves pid_ at -1, so a later finish does not wait a second time.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    ::usleep(10000);
  }
}

std::string holdLockExe() {
  return ZOV_HOLD_LOCK_EXE;
}

std::vector<std::string> recordLockArgs(const std::string& hostFile, unsigned recordNumber) {
  return {hostFile, "at", std::to_string(1000000000UL + recordNumber)};
}

}  // namespace testing_support
