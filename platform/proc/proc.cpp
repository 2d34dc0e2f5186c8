#include "platform/proc/proc.h"

#include "core/text.h"
#include "platform/fs/fs.h"

#ifdef _WIN32
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cwchar>
#include <vector>
#else
#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#endif

namespace platform::proc {

#ifdef _WIN32

namespace {

// Program texts are Windows-1252 whatever the PC's ANSI code page, as the file layer reads them.
std::wstring wide(const std::string& cp1252) {
  if (cp1252.empty()) return {};
  int n = MultiByteToWideChar(1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), w.data(), n);
  return w;
}

std::string narrow(const wchar_t* text) {
  const int length = static_cast<int>(std::wcslen(text));
  if (length == 0) return {};
  int n = WideCharToMultiByte(1252, 0, text, length, nullptr, 0, "?", nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(1252, 0, text, length, out.data(), n, "?", nullptr);
  return out;
}

}  // namespace

std::vector<std::string> programArguments(int, char**) {
  std::vector<std::string> out;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(narrow(args[i]));
  LocalFree(args);
  return out;
}

bool startProgram(const std::string& winExePath, const std::string& params, const std::string& winWorkDir) {
  const std::string workWin = winWorkDir.empty() ? fs::currentDir() : winWorkDir;
  auto exe = fs::toHost(winExePath);
  auto work = fs::toHost(workWin);
  if (!exe || !work || !fs::fileExists(winExePath) || !fs::dirExists(workWin)) return false;
  // One command line: the program's quoted name, then the parameter string as it is given.
  std::wstring commandLine = L"\"" + exe->wstring() + L"\"" + (params.empty() ? L"" : L" " + wide(params));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // No handle of this program (no open file, no lock) passes on. Out of a job that would end
  // it together with this program where the job allows that; else it stays in it.
  auto start = [&](DWORD flags) {
    return CreateProcessW(exe->c_str(), commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                          work->c_str(), &si, &pi) != 0;
  };
  if (!start(CREATE_BREAKAWAY_FROM_JOB) && (GetLastError() != ERROR_ACCESS_DENIED || !start(0))) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

#else

namespace {

void reportAndExit(int fd, int code) {
  int e = errno;
  ssize_t ignored = ::write(fd, &e, sizeof e);
  (void)ignored;
  ::_exit(code);
}

}  // namespace

bool startProgram(const std::string& winExePath, const std::string& params, const std::string& winWorkDir) {
  const std::string workWin = winWorkDir.empty() ? fs::currentDir() : winWorkDir;
  auto exe = fs::toHost(winExePath);
  auto work = fs::toHost(workWin);
  if (!exe || !work || !fs::fileExists(winExePath) || !fs::dirExists(workWin)) return false;
  if (::access(exe->c_str(), X_OK) != 0) return false;

  // Everything the children need is prepared here: after fork only plain system calls.
  std::string exePath = exe->string();
  std::string workPath = work->string();
  std::string arg = core::toUtf8(params);
  std::vector<char*> argv{exePath.data()};
  if (!params.empty()) argv.push_back(arg.data());  // the whole string is one argument
  argv.push_back(nullptr);
  long maxFd = ::sysconf(_SC_OPEN_MAX);
  if (maxFd < 0 || maxFd > 65536) maxFd = 65536;

  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return false;
  pid_t child = ::fork();
  if (child < 0) {
    ::close(err[0]);
    ::close(err[1]);
    return false;
  }
  if (child == 0) {
    // The middle process only forks again and ends, so the program is nobody's child here
    // and leaves no zombie behind when it ends.
    ::close(err[0]);
    pid_t grandchild = ::fork();
    if (grandchild < 0) reportAndExit(err[1], 1);
    if (grandchild > 0) ::_exit(0);
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    // No open file (and no lock held through one) of this program passes on to the other.
    if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
      for (int fd = 3; fd < maxFd; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (::chdir(workPath.c_str()) != 0) reportAndExit(err[1], 1);
    ::execv(exePath.c_str(), argv.data());
    reportAndExit(err[1], 127);
  }
  ::close(err[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes without a word when exec succeeded; otherwise it carries the error.
  int childErrno = 0;
  ssize_t n;
  while ((n = ::read(err[0], &childErrno, sizeof childErrno)) < 0 && errno == EINTR) {
  }
  ::close(err[0]);
  return n == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<std::string> programArguments(int argc, char** argv) {
  std::vector<std::string> out;
  for (int i = 1; i < argc; ++i) out.push_back(core::fromUtf8(argv[i]));
  return out;
}

#endif

}  // namespace platform::proc
