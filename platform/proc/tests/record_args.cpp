// A stand-in for ZOV.EXE that records how it was started: its working directory and its
// arguments (on Windows: the ANSI code page and the raw command line after its own name), into
// the file named by ZOV_RECORD_FILE, else into "<own path>.args". The file appears whole
// (written beside and renamed), so a waiting test never reads half of it. When
// ZOV_RECORD_AFTER names a file, the program first waits until that file exists, so a test can
// act while it still runs.
#ifdef _WIN32
#include <direct.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

#ifdef _WIN32
// What follows the program's name on its command line, byte for byte: a name in quotes ends at
// the closing quote, else at the first blank or tab.
std::string commandLineTail() {
  const char* s = GetCommandLineA();
  if (*s == '"') {
    ++s;
    while (*s && *s != '"') ++s;
    if (*s) ++s;
  } else {
    while (*s && *s != ' ' && *s != '\t') ++s;
  }
  return s;
}
#endif

bool exists(const std::string& path) {
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* after = std::getenv("ZOV_RECORD_AFTER"); after && *after) {
    // Generous bound: a test that never lets it go does not leave it running for long.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!exists(after) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string target;
  if (const char* env = std::getenv("ZOV_RECORD_FILE"); env && *env) {
    target = env;
  } else {
#ifdef _WIN32
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    if (n == 0) return 1;
    target = std::string(self, n) + ".args";
#else
    char self[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    target = std::string(self, static_cast<std::size_t>(n)) + ".args";
#endif
  }
#ifdef _WIN32
  char cwd[MAX_PATH];
  if (!::_getcwd(cwd, sizeof cwd)) return 1;
#else
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return 1;
#endif

  std::string text = "cwd=" + std::string(cwd) + "\n";
#ifdef _WIN32
  // A Windows program gets one command line and splits it itself (or not at all).
  (void)argc;
  (void)argv;
  text += "acp=" + std::to_string(GetACP()) + "\ntail=[" + commandLineTail() + "]\n";
#else
  text += "argc=" + std::to_string(argc) + "\n";
  for (int i = 1; i < argc; ++i) text += "argv[" + std::to_string(i) + "]=[" + argv[i] + "]\n";
#endif

  std::string tmp = target + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return 1;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) return 1;
  return 0;
}
