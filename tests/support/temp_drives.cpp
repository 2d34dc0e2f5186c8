#include "tests/support/temp_drives.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/text.h"
#include "platform/fs/fs.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {

#ifdef _WIN32

// Windows: the drives are the real ones (the test runner gives D: … G: fresh folders), so the
// program sees its paths exactly as it would on a hotel PC. What a test adds below a drive's
// root is removed again afterwards; what was there before is left alone.
TempDrives::TempDrives() {
  std::random_device rd;
  root_ =
      std::filesystem::temp_directory_path() / ("zov-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(root_);
  for (char d = 'C'; d <= 'G'; ++d) {
    if (!std::filesystem::is_directory(host(d)))
      throw std::runtime_error(std::string("drive ") + d +
                               ": is missing (the test runner provides C: to G:)");
    // An empty drive root has no entries at all (not even "."), which the iterator reports as
    // an error: it is empty.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(host(d), ec)) existing_.insert(e.path());
  }
  platform::fs::setCurrentDir("C:\\");
}

TempDrives::~TempDrives() {
  std::error_code ec;
  std::vector<std::filesystem::path> added;
  for (char d = 'C'; d <= 'G'; ++d)
    for (const auto& e : std::filesystem::directory_iterator(host(d), ec))
      if (!existing_.count(e.path())) added.push_back(e.path());
  // A program the test started there (a ZOV.EXE stand-in) may still be ending, its folder held
  // as its working directory: the next test must not find the folder still there.
  for (const auto& p : added)
    for (int attempt = 0; attempt < 100 && std::filesystem::exists(p, ec); ++attempt) {
      std::filesystem::remove_all(p, ec);
      if (std::filesystem::exists(p, ec)) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempDrives::host(char drive) const {
  return std::filesystem::path(std::string(1, drive) + ":\\");
}

void setHostChangeTime(const std::filesystem::path& p, std::time_t when) {
  HANDLE h =
      CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + p.string());
  // Seconds since 1970 to 100-ns steps since 1601.
  ULARGE_INTEGER t;
  t.QuadPart = (static_cast<ULONGLONG>(when) + 11644473600ULL) * 10000000ULL;
  FILETIME ft{t.LowPart, t.HighPart};
  const bool ok = SetFileTime(h, nullptr, nullptr, &ft) != 0;
  CloseHandle(h);
  if (!ok) throw std::runtime_error("cannot set the time of " + p.string());
}

#else

TempDrives::TempDrives() {
  std::random_device rd;
  root_ =
      std::filesystem::temp_directory_path() / ("zov-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(root_);
  platform::fs::resetDrives();
  for (char d = 'C'; d <= 'G'; ++d) {
    std::filesystem::create_directories(root_ / std::string(1, d));
    platform::fs::mapDrive(d, root_ / std::string(1, d));
  }
  platform::fs::setCurrentDir("C:\\");
}

TempDrives::~TempDrives() {
  platform::fs::resetDrives();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::filesystem::path TempDrives::host(char drive) const {
  return root_ / std::string(1, drive);
}

void setHostChangeTime(const std::filesystem::path& p, std::time_t when) {
  std::filesystem::last_write_time(
      p, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
}

#endif

std::filesystem::path TempDrives::host(const std::string& winPath) const {
  if (winPath.size() < 2 || winPath[1] != ':') throw std::invalid_argument("not a drive path: " + winPath);
  std::filesystem::path p = host(static_cast<char>(std::toupper(static_cast<unsigned char>(winPath[0]))));
  std::string rest = winPath.substr(2);
  std::string part;
  for (char c : rest) {
    if (c == '\\') {
      if (!part.empty()) p /= part;
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) p /= part;
  return p;
}

void writeHostFile(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::filesystem::path hostName(const std::string& cp1252Name) {
  const std::string utf8 = core::toUtf8(cp1252Name);
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string readHostFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string() + ": " + std::strerror(errno));
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testing_support
