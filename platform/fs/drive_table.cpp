// The drive table and the process-wide state it lives in: drive letters mapped to host folders
// (on Windows the drives are the system's own), the current directory, the program path.
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "core/text.h"
#include "platform/fs/fs.h"
#include "platform/fs/host.h"

namespace platform::fs {

namespace detail {

State& state() {
  static State s;
  return s;
}

int driveIndex(char letter) {
  char u = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  if (u < 'A' || u > 'Z') return -1;
  return u - 'A';
}

stdfs::path normalHostDir(const stdfs::path& dir) {
  std::error_code ec;
  stdfs::path p = dir.is_absolute() ? dir : stdfs::absolute(dir, ec);
  if (ec) p = dir;
  p = p.lexically_normal();
  // "/tmp/x/" and "/tmp/x" name the same root; keep the form without the empty last element.
  if (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p;
}

void fillDrivesLocked(State& s) {
  s.drives.fill(std::nullopt);
#ifdef _WIN32
  // Windows: program paths are host paths; the table is not consulted.
#else
  s.drives[driveIndex('Z')] = stdfs::path("/");
  // Outside tests the installation's drives come from ZOV_DRIVE_<letter> host variables.
  for (char c = 'A'; c <= 'Z'; ++c) {
    std::string var = std::string("ZOV_DRIVE_") + c;
    if (const char* v = std::getenv(var.c_str()); v && *v) s.drives[driveIndex(c)] = normalHostDir(v);
  }
#endif
}

// The start state: the drive table from the host and the current directory of the process.
void startStateLocked(State& s) {
  fillDrivesLocked(s);
  std::error_code ec;
  stdfs::path cwd = stdfs::current_path(ec);
#ifdef _WIN32
  s.currentDir =
      ec ? std::string("C:\\") : core::fromUtf8(reinterpret_cast<const char*>(cwd.u8string().c_str()));
#else
  std::optional<std::string> w = ec ? std::nullopt : fromHostLocked(s, cwd);
  s.currentDir = w ? *w : std::string("Z:\\");
#endif
  if (s.currentDir.empty() || s.currentDir.back() != '\\') s.currentDir += '\\';
}

void ensureReadyLocked(State& s) {
  if (s.ready) return;
  s.ready = true;
  startStateLocked(s);
}

}  // namespace detail

using namespace detail;

// --- drive table -------------------------------------------------------------------------

void mapDrive(char letter, const stdfs::path& hostDir) {
  int d = driveIndex(letter);
  if (d < 0) throw std::invalid_argument(std::string("not a drive letter: ") + letter);
  State& s = state();
  std::lock_guard lock(s.mutex);
  ensureReadyLocked(s);
  s.drives[d] = normalHostDir(hostDir);
}

void unmapDrive(char letter) {
  int d = driveIndex(letter);
  if (d < 0) return;
  State& s = state();
  std::lock_guard lock(s.mutex);
  ensureReadyLocked(s);
  s.drives[d].reset();
}

void resetDrives() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.ready = true;
  startStateLocked(s);
}

std::optional<stdfs::path> driveRoot(char letter) {
  int d = driveIndex(letter);
  if (d < 0) return std::nullopt;
#ifdef _WIN32
  return stdfs::path(std::string(1, static_cast<char>('A' + d)) + ":\\");
#else
  State& s = state();
  std::lock_guard lock(s.mutex);
  ensureReadyLocked(s);
  return s.drives[d];
#endif
}

}  // namespace platform::fs
