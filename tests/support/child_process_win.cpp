// The Windows side of the helper programs a test starts: CreateProcess with pipes on its
// standard input and output.
#include <windows.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "tests/support/child_process.h"

namespace testing_support {

namespace {

// One argument in the quoting the C runtime of the started program undoes.
std::string quoted(const std::string& arg) {
  // Backslashes are counted rather than copied until the next character shows how they must be
  // written.
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Example: the argument a\"b becomes "a\\\"b". The one backslash doubles and one more escapes
    // the quote. Backslashes that come before any other character stay as they are.
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

}  // namespace

ChildProcess::ChildProcess(const std::string& exe, const std::vector<std::string>& args) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  if (!CreatePipe(&inRead, &inWrite, &inherit, 0)) throw std::runtime_error("pipe");
  if (!CreatePipe(&outRead, &outWrite, &inherit, 0)) throw std::runtime_error("pipe");
  // Only the child's ends are inherited.
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  std::string commandLine = quoted(exe);
  for (const auto& a : args) commandLine += " " + quoted(a);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  si.hStdOutput = outWrite;
  // The helper writes its errors to the test's own error output.
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  // bInheritHandles is TRUE so the child receives the two pipe ends left inheritable above.
  BOOL started =
      CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
  // The parent closes the child's ends, so ReadFile and PeekNamedPipe see the pipe broken once the
  // child exits.
  CloseHandle(inRead);
  CloseHandle(outWrite);
  stdin_ = inWrite;
  stdout_ = outRead;
  // process_ is still null, so finish only closes the pipes.
  if (!started) {
    finish();
    throw std::runtime_error("cannot start " + exe);
  }
  CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  std::string line;
  // A generous bound that only proves the program did not hang.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    DWORD available = 0;
    // Peeking first means the loop never blocks in ReadFile and can keep the 20-second bound. A
    // broken pipe, once the child has ended, stops the loop.
    if (!PeekNamedPipe(stdout_, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    char buf[256];
    DWORD n = 0;
    if (!ReadFile(stdout_, buf, sizeof buf, &n, nullptr) || n == 0) break;
    line.append(buf, n);
  }
  firstLine_ = line.substr(0, line.find('\n'));
  // A line ending of "\r\n" leaves a "\r" that would otherwise stay in the first line.
  if (!firstLine_.empty() && firstLine_.back() == '\r') firstLine_.pop_back();
}

ChildProcess::~ChildProcess() {
  finish();
}

void ChildProcess::finish() {
  // Input is closed before the wait, so a helper that ends on closed input can exit.
  if (stdin_) CloseHandle(stdin_);
  if (stdout_) CloseHandle(stdout_);
  stdin_ = stdout_ = nullptr;
  if (process_) {
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
  }
  process_ = nullptr;
}

void ChildProcess::kill() {
  if (process_) TerminateProcess(process_, 137);
  finish();
}

std::optional<int> ChildProcess::waitExit(std::chrono::milliseconds timeout) {
  if (!process_) return std::nullopt;
  // A timeout or a failed wait both give nothing, and the process stays open for a later call.
  if (WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  // finish here returns at once because the process has already ended, and it releases the
  // handles.
  finish();
  return static_cast<int>(code);
}

std::string holdLockExe() {
  return ZOV_HOLD_LOCK_EXE;
}

std::vector<std::string> recordLockArgs(const std::string& hostFile, unsigned recordNumber) {
  return {hostFile, "at", std::to_string(1000000000UL + recordNumber)};
}

}  // namespace testing_support
