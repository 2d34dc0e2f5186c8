// Inside the file-system layer only: program paths parsed and resolved to host paths, and the
// host primitives the public operations are made of (drive_table.cpp: the drive table and the
// process-wide state; paths.cpp: parsing and path text; fs.cpp: resolution, listings,
// directories; files.cpp: writing, copying, replacing, syncing, locking).
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/fs.h"

namespace platform::fs::detail {

namespace stdfs = std::filesystem;

// A program path: a root ("C:\" or "\\server\share\") and its components, "." and ".."
// folded, never above the root.
struct Parsed {
  std::string root;  // "C:\" or "\\server\share\"
  std::vector<std::string> parts;
  bool trailingSlash = false;
  char drive() const { return root.size() == 3 && root[1] == ':' ? root[0] : 0; }
  std::string text() const {
    std::string out = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (i) out += '\\';
      out += parts[i];
    }
    if (trailingSlash && !parts.empty()) out += '\\';
    return out;
  }
};

// Process-wide state (drive_table.cpp): drive table, current directory, program path.
struct State {
  std::mutex mutex;
  bool ready = false;
  std::array<std::optional<stdfs::path>, 26> drives;
  std::string currentDir;  // absolute program path with trailing backslash
  std::optional<std::string> programPath;
};

State& state();
int driveIndex(char letter);  // -1 when not a letter
// Fills the state from the host on first use.
void ensureReadyLocked(State& s);
void startStateLocked(State& s);

// Program path parsing (paths.cpp).
std::optional<Parsed> parseProgramPath(std::string_view winPath);
std::string currentDirCopy();
bool validName(std::string_view comp);
// Whether a host name survives the way to the program's code page and back.
bool roundTrips(const std::string& hostName);
std::optional<std::string> fromHostLocked(const State& s, const stdfs::path& hostPath);

#ifdef _WIN32
// Windows-1252 text and the OS's UTF-16, and the long form of host paths (fs.cpp).
std::wstring wideOf(std::string_view cp1252);
std::string cp1252Of(const std::wstring& w);
std::wstring withoutLongPrefix(std::wstring path);
#endif

struct Resolved {
  stdfs::path host;
  bool exists = false;  // every component was found (a link counts as found, dangling or not)
  Parsed parsed;
};

// The host path of a program path, matching existing names without regard to case; nothing
// when the path is malformed or its drive unmapped.
std::optional<Resolved> resolve(std::string_view winPath);
bool rootPath(const Resolved& r);
// The host form of one name (UTF-8 elsewhere, UTF-16 on Windows).
stdfs::path hostName(const std::string& winName);
bool isExeName(std::string_view winName);

// What is there, without following a link (the system asked directly on Windows: the runtime
// library's status calls may refuse long paths).
EntryKind hostKind(const stdfs::path& p);
// Following links.
bool hostIsFile(const stdfs::path& p);
bool hostIsDir(const stdfs::path& p);
// Runs attempt again while it fails because another program holds the file for a moment (a
// virus scanner or the indexer that has just seen it, on Windows), for at most about a second;
// its last answer. Elsewhere nothing holds a file that way, and attempt runs once.
bool retriedWhileHeld(const std::function<bool()>& attempt);
// Another program holds a lock on some byte of the file.
bool hostInUse(const stdfs::path& p);
bool hostRename(const stdfs::path& from, const stdfs::path& to);  // never replaces
// The same entry under its name in other letter case.
bool hostRenameCase(const stdfs::path& from, const stdfs::path& to);
bool hostDelete(const stdfs::path& p);

}  // namespace platform::fs::detail
