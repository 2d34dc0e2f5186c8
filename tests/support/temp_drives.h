// A test's own drives: C: … G: mapped to fresh folders below one temporary directory,
// removed again afterwards. The current directory starts at C:\. On Windows they are the real
// drives; what the test adds there is removed afterwards.
#pragma once

#include <ctime>
#include <filesystem>
#include <set>
#include <string>

namespace testing_support {

class TempDrives {
 public:
  TempDrives();
  ~TempDrives();
  TempDrives(const TempDrives&) = delete;
  TempDrives& operator=(const TempDrives&) = delete;

  // Host folder behind a drive letter ('C' … 'G').
  std::filesystem::path host(char drive) const;
  // Host path of a program path on these drives ("C:\ZOV\ini.dbf"), without case matching.
  std::filesystem::path host(const std::string& winPath) const;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;  // on Windows: scratch space only, the drives are real
#ifdef _WIN32
  std::set<std::filesystem::path> existing_;  // what the drives held before the test
#endif
};

// Writes bytes to a host file, creating its folders.
void writeHostFile(const std::filesystem::path& p, const std::string& bytes);
std::string readHostFile(const std::filesystem::path& p);
// The host form of a name in the program's code page (UTF-8 on Linux, UTF-16 on Windows).
std::filesystem::path hostName(const std::string& cp1252Name);
// Sets the last change of a host file or directory (Windows opens a directory for that only
// with backup semantics, which the runtime library's call does not ask for).
void setHostChangeTime(const std::filesystem::path& p, std::time_t when);

}  // namespace testing_support
