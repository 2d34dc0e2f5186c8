// A real second process for lock tests: the table engine's helper program (lock_holder.cpp)
// started with pipes. It opens a table, takes what it is told, prints "ready" and waits until
// its standard input closes; closing it ends the process and with it every lock.
#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

class Child {
 public:
#ifdef _WIN32
  explicit Child(const std::vector<std::string>& args) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE inRead, inWrite, outRead, outWrite;
    if (!CreatePipe(&inRead, &inWrite, &inherit, 0) || !CreatePipe(&outRead, &outWrite, &inherit, 0))
      throw std::runtime_error("pipe");
    SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    std::string commandLine;
    for (const auto& a : args) commandLine += (commandLine.empty() ? "\"" : " \"") + a + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    BOOL started = CreateProcessA(args[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &si, &pi);
    CloseHandle(inRead);
    CloseHandle(outWrite);
    if (!started) {
      CloseHandle(inWrite);
      CloseHandle(outRead);
      throw std::runtime_error("cannot start " + args[0]);
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    toChild_ = inWrite;
    // Text mode drops the CR of the child's line ends.
    fromChild_ = _fdopen(_open_osfhandle(reinterpret_cast<intptr_t>(outRead), _O_RDONLY | _O_TEXT), "r");
  }
#else
  explicit Child(const std::vector<std::string>& args) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = ::fdopen(out[0], "r");
  }
#endif
  ~Child() {
    finish();
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // One line of the child's output without its line break; "" at its end.
  std::string readLine() {
    std::string line;
    int c;
    while ((c = std::fgetc(fromChild_)) != EOF && c != '\n') line += static_cast<char>(c);
    return line;
  }
  std::string readAll() {
    std::string all;
    int c;
    while ((c = std::fgetc(fromChild_)) != EOF) all += static_cast<char>(c);
    return all;
  }
  // Closes the child's input and waits for it; returns its exit code.
#ifdef _WIN32
  int finish() {
    if (!process_) return status_;
    if (toChild_) CloseHandle(toChild_);
    toChild_ = nullptr;
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    if (fromChild_) std::fclose(fromChild_);
    fromChild_ = nullptr;
    status_ = static_cast<int>(code);
    return status_;
  }
  // Ends the child at once, as a power cut or the task manager ends a program, and waits for
  // it; true when it was still running (it had not ended by itself).
  bool kill() {
    if (!process_) return false;
    const bool running = WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
    if (running) TerminateProcess(process_, 137);
    finish();
    return running;
  }

 private:
  HANDLE process_ = nullptr;
  HANDLE toChild_ = nullptr;
  FILE* fromChild_ = nullptr;
  int status_ = -1;
#else
  int finish() {
    if (pid_ <= 0) return status_;
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = 0;
    if (fromChild_) std::fclose(fromChild_);
    fromChild_ = nullptr;
    status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128;
    return status_;
  }
  // Ends the child at once (SIGKILL), as a power cut or a killed task ends a program, and
  // waits for it; true when the signal ended it (it had not ended by itself).
  bool kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int st = 0;
    ::waitpid(pid_, &st, 0);
    pid_ = 0;
    if (toChild_ >= 0) ::close(toChild_);
    toChild_ = -1;
    if (fromChild_) std::fclose(fromChild_);
    fromChild_ = nullptr;
    status_ = 128;
    return WIFSIGNALED(st);
  }

 private:
  pid_t pid_ = 0;
  int toChild_ = -1;
  FILE* fromChild_ = nullptr;
  int status_ = -1;
#endif
};

// The helper program built beside the tests.
inline std::string lockHolderPath() {
  return ZOV_DBF_LOCK_HOLDER;
}

// Starts the helper and waits for its "ready"; throws with its complaint otherwise.
inline std::unique_ptr<Child> holdInChild(std::vector<std::string> args) {
  args.insert(args.begin(), lockHolderPath());
  auto child = std::make_unique<Child>(args);
  std::string line = child->readLine();
  if (line != "ready") throw std::runtime_error("lock holder did not get ready: " + line);
  return child;
}

}  // namespace testing_support
