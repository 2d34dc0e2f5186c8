#include "platform/fs/fs.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>

#include "core/failure.h"
#include "core/text.h"
#include "platform/fs/host.h"

#ifdef _WIN32
#include <windows.h>

#include <fstream>
#else
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#endif

namespace platform::fs {

namespace stdfs = std::filesystem;

namespace detail {

// ---------------------------------------------------------------------------------------
// Resolution of program paths to host paths.

#ifdef _WIN32

std::wstring wideOf(std::string_view cp1252) {
  if (cp1252.empty()) return {};
  int n = MultiByteToWideChar(1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), nullptr, 0);
  std::wstring w(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(1252, 0, cp1252.data(), static_cast<int>(cp1252.size()), w.data(), n);
  return w;
}

std::string cp1252Of(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(1252, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, "?", nullptr);
  std::string s(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(1252, 0, w.data(), static_cast<int>(w.size()), s.data(), n, "?", nullptr);
  return s;
}

// The OS refuses plain paths from MAX_PATH characters on (directories from MAX_PATH - 12), so
// a backup copy one folder deeper than a deep installation file would fail. Longer paths take
// the form that lifts the limit; it needs a complete path without "." or "..", which a parsed
// program path is.
constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongSharePrefix = L"\\\\?\\UNC\\";

std::wstring longPathForm(std::wstring path) {
  if (path.size() < MAX_PATH - 12 || path.starts_with(kLongPrefix)) return path;
  if (path.starts_with(L"\\\\")) return std::wstring(kLongSharePrefix) + path.substr(2);
  return std::wstring(kLongPrefix) + path;
}

std::wstring withoutLongPrefix(std::wstring path) {
  if (path.starts_with(kLongSharePrefix)) return L"\\\\" + path.substr(kLongSharePrefix.size());
  if (path.starts_with(kLongPrefix)) return path.substr(kLongPrefix.size());
  return path;
}

std::optional<Resolved> resolve(std::string_view winPath) {
  auto p = parseProgramPath(winPath);
  if (!p) return std::nullopt;
  for (const auto& comp : p->parts)
    if (!validName(comp)) return std::nullopt;
  Resolved r;
  r.parsed = *p;
  Parsed noSlash = *p;
  noSlash.trailingSlash = false;
  r.host = stdfs::path(longPathForm(wideOf(noSlash.text())));
  const EntryKind kind = hostKind(r.host);
  r.exists = kind != EntryKind::None;
  // "C:\x\" names a directory; when x is a file the path is wrong (the host path carries no
  // trailing backslash, so the OS alone would find the file).
  if (r.exists && p->trailingSlash && !p->parts.empty() && !hostIsDir(r.host)) return std::nullopt;
  return r;
}

#else

// The host name in dir that matches name: the same bytes first, else the same name without
// regard to case (the smallest such host name, so the choice does not depend on disk order).
std::optional<std::string> findName(const stdfs::path& dir, const std::string& name) {
  std::string exact = core::toUtf8(name);
  struct stat st;
  if (::lstat((dir / exact).c_str(), &st) == 0) return exact;
  std::string wanted = core::upper(name);
  std::optional<std::string> best;
  std::error_code ec;
  for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string hostName = it->path().filename().string();
    if (!roundTrips(hostName)) continue;
    if (core::upper(core::fromUtf8(hostName)) != wanted) continue;
    if (!best || hostName < *best) best = hostName;
  }
  return best;
}

std::optional<Resolved> resolve(std::string_view winPath) {
  auto p = parseProgramPath(winPath);
  if (!p) return std::nullopt;
  char d = p->drive();
  if (!d) return std::nullopt;  // shares exist only on Windows
  for (const auto& comp : p->parts)
    if (!validName(comp)) return std::nullopt;
  stdfs::path root;
  {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ensureReadyLocked(s);
    if (!s.drives[driveIndex(d)]) return std::nullopt;
    root = *s.drives[driveIndex(d)];
  }
  Resolved r;
  r.parsed = *p;
  r.host = root;
  struct stat st;
  bool found = ::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  for (const auto& comp : p->parts) {
    if (found) {
      if (auto name = findName(r.host, comp)) {
        r.host /= *name;
        continue;
      }
      found = false;
    }
    r.host /= core::toUtf8(comp);  // a new name keeps the case it is given
  }
  r.exists = found;
  // "C:\x\" names a directory; when x is a file the path is wrong, as on Windows.
  if (r.exists && p->trailingSlash && !p->parts.empty()) {
    struct stat last;
    if (::stat(r.host.c_str(), &last) != 0 || !S_ISDIR(last.st_mode)) return std::nullopt;
  }
  return r;
}

#endif

bool rootPath(const Resolved& r) {
  return r.parsed.parts.empty();
}

// ---------------------------------------------------------------------------------------
// Host file primitives.

bool isExeName(std::string_view winName) {
  std::string u = core::upper(winName);
  return core::endsWith(u, ".EXE") || core::endsWith(u, ".COM");
}

// An entry of a host directory. A link is neither a directory nor a file here: it is never
// followed.
struct HostChild {
  stdfs::path path;
  bool isDir = false;
  bool isFile = false;
  bool isLink = false;
};

stdfs::path hostName(const std::string& winName) {
#ifdef _WIN32
  return stdfs::path(wideOf(winName));
#else
  return stdfs::path(core::toUtf8(winName));
#endif
}

#ifdef _WIN32

// The OS's own calls take long paths; the runtime library's status calls (_wstat64) may not.
EntryKind hostKind(const stdfs::path& p) {
  DWORD a = GetFileAttributesW(p.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return EntryKind::None;
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Link;
  return (a & FILE_ATTRIBUTE_DIRECTORY) ? EntryKind::Directory : EntryKind::File;
}

bool hostIsFile(const stdfs::path& p) {
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool hostIsDir(const stdfs::path& p) {
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<HostChild> hostChildren(const stdfs::path& dir) {
  std::vector<HostChild> out;
  WIN32_FIND_DATAW data;
  const std::wstring pattern = longPathForm((dir / L"*").wstring());
  HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                              FIND_FIRST_EX_LARGE_FETCH);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::wstring_view name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    HostChild c;
    // A child of a short path may itself lie past the limit.
    c.path = stdfs::path(longPathForm((dir / data.cFileName).wstring()));
    c.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    c.isDir = !c.isLink && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    c.isFile = !c.isLink && !c.isDir;
    out.push_back(std::move(c));
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return out;
}

bool retriedWhileHeld(const std::function<bool()>& attempt) {
  constexpr DWORD kHeldBrieflyMs = 1000, kPauseMs = 25;
  const ULONGLONG until = GetTickCount64() + kHeldBrieflyMs;
  for (;;) {
    if (attempt()) return true;
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    if (!held || GetTickCount64() >= until) {
      SetLastError(error);
      return false;
    }
    Sleep(kPauseMs);
  }
}

namespace {

// The file is busy now: another open handle that does not share, or a locked byte range.
bool busyNow(const stdfs::path& p) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // A read-only file refuses the write access, whoever holds it: asked again for reading.
  if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
    h = CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  OVERLAPPED ov{};
  bool locked =
      !LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &ov);
  if (!locked) UnlockFileEx(h, 0, MAXDWORD, MAXDWORD, &ov);
  CloseHandle(h);
  if (locked) SetLastError(ERROR_LOCK_VIOLATION);
  return locked;
}

}  // namespace

bool hostInUse(const stdfs::path& p) {
  return !retriedWhileHeld([&] { return !busyNow(p); });
}

bool hostRename(const stdfs::path& from, const stdfs::path& to) {
  // Without REPLACE_EXISTING.
  return retriedWhileHeld([&] { return MoveFileExW(from.c_str(), to.c_str(), 0) != 0; });
}

// A rename onto the entry's own name in other letter case may be taken as done without a
// change (Wine does so): it goes by a free name in between, and back when the second step fails.
bool hostRenameCase(const stdfs::path& from, const stdfs::path& to) {
  const stdfs::path between = from.parent_path() / (to.filename().wstring() + L".case~");
  if (!hostRename(from, between)) return false;
  if (hostRename(between, to)) return true;
  hostRename(between, from);
  return false;
}

bool hostDelete(const stdfs::path& p) {
  return retriedWhileHeld([&] { return DeleteFileW(p.c_str()) != 0; });
}

bool hostHidden(const stdfs::path& p, const std::string&) {
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
}

// A plain file or a directory: its kind, size and last change.
bool hostEntryStatus(const stdfs::path& p, bool& isDir, std::uintmax_t& size, std::time_t& mtime) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &data)) return false;
  isDir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // 100-ns steps since 1601 to seconds since 1970.
  ULARGE_INTEGER t;
  t.LowPart = data.ftLastWriteTime.dwLowDateTime;
  t.HighPart = data.ftLastWriteTime.dwHighDateTime;
  mtime = static_cast<std::time_t>(t.QuadPart / 10000000ULL - 11644473600ULL);
  size = isDir ? 0 : (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  return true;
}

#else

EntryKind hostKind(const stdfs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return EntryKind::None;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISREG(st.st_mode)) return EntryKind::File;
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

bool hostIsFile(const stdfs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool hostIsDir(const stdfs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool retriedWhileHeld(const std::function<bool()>& attempt) {
  return attempt();
}

// Windows refuses to delete or replace a file another program has locked; a byte-range
// lock held through any other open file description is the same signal here.
bool hostInUse(const stdfs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // every byte, also beyond the end, where record locks live
  int r = ::fcntl(fd, F_OFD_GETLK, &fl);
  ::close(fd);
  return r == 0 && fl.l_type != F_UNLCK;
}

bool hostRename(const stdfs::path& from, const stdfs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without RENAME_NOREPLACE: check, then rename (a small window remains).
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool hostRenameCase(const stdfs::path& from, const stdfs::path& to) {
  return hostRename(from, to);  // two names on this host
}

bool hostDelete(const stdfs::path& p) {
  return ::unlink(p.c_str()) == 0;
}

bool hostHidden(const stdfs::path&, const std::string& hostName) {
  return !hostName.empty() && hostName[0] == '.';
}

// A plain file or a directory (links followed): its kind, size and last change, from one
// status call.
bool hostEntryStatus(const stdfs::path& p, bool& isDir, std::uintmax_t& size, std::time_t& mtime) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return false;
  isDir = S_ISDIR(st.st_mode);
  size = isDir ? 0 : static_cast<std::uintmax_t>(st.st_size);
  mtime = st.st_mtime;
  return true;
}

std::vector<HostChild> hostChildren(const stdfs::path& dir) {
  std::vector<HostChild> out;
  std::error_code ec;
  for (stdfs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code e2;
    HostChild c;
    c.path = it->path();
    c.isLink = it->is_symlink(e2);
    c.isDir = !c.isLink && it->is_directory(e2);
    c.isFile = !c.isLink && it->is_regular_file(e2);
    out.push_back(std::move(c));
  }
  return out;
}

#endif

// One entry of a tree being removed. On Windows a read-only one goes too, as the shell's
// RD /S /Q takes it (a backup keeps the attribute of the file it copied).
void removeTreeEntry(const stdfs::path& p) {
  std::error_code ec;
  if (stdfs::remove(p, ec)) return;
#ifdef _WIN32
  const DWORD a = GetFileAttributesW(p.c_str());
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) &&
      SetFileAttributesW(p.c_str(), a & ~FILE_ATTRIBUTE_READONLY))
    stdfs::remove(p, ec);
#endif
}

// Directories holding a file in use cannot be renamed or removed whole, as on Windows. Links
// are not followed.
bool treeInUse(const stdfs::path& dir) {
  for (const auto& child : hostChildren(dir)) {
    if (child.isDir ? treeInUse(child.path) : child.isFile && hostInUse(child.path)) return true;
  }
  return false;
}

// Removes what can be removed below dir and dir itself; files in use stay, symbolic links
// are removed themselves and never followed.
void removeHostTree(const stdfs::path& dir) {
  for (const auto& child : hostChildren(dir)) {
    if (child.isDir) {
      removeHostTree(child.path);
    } else if (!child.isFile || !hostInUse(child.path)) {
      removeTreeEntry(child.path);
    }
  }
  removeTreeEntry(dir);
}

bool wildcardMatchUpper(std::string_view p, std::string_view n) {
  // Iterative * and ? matching with backtracking to the last star.
  std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == '*') {
      star = pi++;
      mark = ni;
    } else if (star != std::string_view::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

}  // namespace detail

using namespace detail;

// --- files ---------------------------------------------------------------------------------

bool fileExists(std::string_view winPath) {
  auto r = resolve(winPath);
  return r && r->exists && hostIsFile(r->host);
}

bool dirExists(std::string_view winPath) {
  auto r = resolve(winPath);
  return r && r->exists && hostIsDir(r->host);
}

bool exists(std::string_view winPath) {
  auto r = resolve(winPath);
  return r && r->exists && (hostIsFile(r->host) || hostIsDir(r->host));
}

std::string readFile(std::string_view winPath) {
  auto r = resolve(winPath);
  if (!r || !r->exists || !hostIsFile(r->host))
    throw core::RuntimeFailure("file not found: " + std::string(winPath));
#ifdef _WIN32
  std::ifstream in(r->host, std::ios::binary);
  if (!in) throw core::RuntimeFailure("cannot open file: " + std::string(winPath));
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw core::RuntimeFailure("cannot read file: " + std::string(winPath));
  return out;
#else
  int fd = ::open(r->host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    throw core::RuntimeFailure("cannot open file: " + std::string(winPath) + ": " + std::strerror(errno));
  std::string out;
  struct stat st;
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      throw core::RuntimeFailure("cannot read file: " + std::string(winPath) + ": " + std::strerror(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
#endif
}

bool rename(std::string_view fromWinPath, std::string_view toWinPath) {
  auto from = resolve(fromWinPath);
  auto to = resolve(toWinPath);
  if (!from || !to || !from->exists || rootPath(*from) || rootPath(*to)) return false;
  if (!hostIsFile(from->host) && !hostIsDir(from->host)) return false;
  stdfs::path target = to->host;
  bool caseOnly = false;
  if (to->exists) {
    std::error_code ec;
    // Only a change of letter case may land on an existing name: it is the same entry.
    if (!stdfs::equivalent(from->host, to->host, ec) || ec) return false;
    target = to->host.parent_path() /
#ifdef _WIN32
             wideOf(to->parsed.parts.back());
#else
             core::toUtf8(to->parsed.parts.back());
#endif
    if (target == from->host) return true;
    caseOnly = true;
  }
  if (hostIsDir(from->host) ? treeInUse(from->host) : hostInUse(from->host)) return false;
  return caseOnly ? hostRenameCase(from->host, target) : hostRename(from->host, target);
}

std::optional<std::uintmax_t> fileSize(std::string_view winPath) {
  auto r = resolve(winPath);
  if (!r || !r->exists || !hostIsFile(r->host)) return std::nullopt;
  bool isDir = false;
  std::uintmax_t size = 0;
  std::time_t changed = 0;
  if (!hostEntryStatus(r->host, isDir, size, changed) || isDir) return std::nullopt;
  return size;
}

bool inUse(std::string_view winPath) {
  auto r = resolve(winPath);
  return r && r->exists && hostIsFile(r->host) && hostInUse(r->host);
}

// --- directories ---------------------------------------------------------------------------

std::vector<DirEntry> listDir(std::string_view winPattern, bool withDirs) {
  std::vector<DirEntry> out;
  auto p = parseProgramPath(winPattern);
  if (!p || p->trailingSlash || p->parts.empty()) return out;
  std::string pattern = p->parts.back();
  Parsed dirPart = *p;
  dirPart.parts.pop_back();
  dirPart.trailingSlash = false;
  auto dir = resolve(dirPart.text());
  if (!dir || !dir->exists || !hostIsDir(dir->host)) return out;

  for (const auto& child : hostChildren(dir->host)) {
#ifdef _WIN32
    std::string name = cp1252Of(child.path.filename().wstring());
#else
    std::string onHost = child.path.filename().string();
    // Names a program path cannot address are left out: the program could not use them.
    if (!roundTrips(onHost) || onHost.find('\\') != std::string::npos) continue;
    std::string name = core::fromUtf8(onHost);
#endif
    if (!wildcardMatch(pattern, name)) continue;
#ifdef _WIN32
    if (hostHidden(child.path, name)) continue;
#else
    if (hostHidden(child.path, onHost)) continue;
#endif
    DirEntry e;
    std::time_t mtime = 0;
    // One status per entry: a folder of thousands of files is listed for every backup.
    if (!hostEntryStatus(child.path, e.isDir, e.size, mtime)) continue;
    if (e.isDir && !withDirs) continue;
    std::tm tm{};
#ifdef _WIN32
    localtime_s(&tm, &mtime);
#else
    localtime_r(&mtime, &tm);
#endif
    e.name = std::move(name);
    e.date = core::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    e.time = buf;
    out.push_back(std::move(e));
  }
  std::vector<std::pair<std::string, std::size_t>> keys;  // upper-case name, position
  keys.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) keys.emplace_back(core::upper(out[i].name), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : out[a.second].name < out[b.second].name;
  });
  std::vector<DirEntry> sorted;
  sorted.reserve(out.size());
  for (const auto& k : keys) sorted.push_back(std::move(out[k.second]));
  return sorted;
}

bool makeDir(std::string_view winDir) {
  auto r = resolve(winDir);
  if (!r) return false;
  std::error_code ec;
#ifdef _WIN32
  // One level after the other: the runtime library cannot climb to the root of a long path.
  Parsed level = r->parsed;
  level.parts.clear();
  level.trailingSlash = false;
  for (const auto& part : r->parsed.parts) {
    level.parts.push_back(part);
    CreateDirectoryW(longPathForm(wideOf(level.text())).c_str(), nullptr);
  }
#else
  stdfs::create_directories(r->host, ec);
#endif
  // A link in the directory's place is no directory of ours: what is written there would
  // land wherever it points.
  return hostKind(r->host) == EntryKind::Directory;
}

bool removeTree(std::string_view winDir) {
  auto r = resolve(winDir);
  if (!r) return false;
  // A drive's root is never removed: on Z: that would be the whole host.
  if (rootPath(*r)) return false;
  switch (hostKind(r->host)) {
    case EntryKind::None:
      return true;
    case EntryKind::Link: {
      // A link in the directory's place goes itself; where it points is never touched.
      std::error_code ec;
      stdfs::remove(r->host, ec);
      break;
    }
    case EntryKind::Directory:
      removeHostTree(r->host);
      break;
    default:
      return false;
  }
  return hostKind(r->host) == EntryKind::None;
}

bool wildcardMatch(std::string_view pattern, std::string_view name) {
  std::string p = core::upper(pattern), n = core::upper(name);
  if (p == "*.*" || p == "*") return true;
  if (wildcardMatchUpper(p, n)) return true;
  // As on Windows, a final ".*" also matches names without an extension ("BAK_*.*" finds
  // BAK_43E) and a final "." matches only names without one.
  if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 && n.find('.') == std::string::npos)
    return wildcardMatchUpper(std::string_view(p).substr(0, p.size() - 2), n);
  if (p.size() >= 2 && p.back() == '.' && p[p.size() - 2] != '.' && n.find('.') == std::string::npos)
    return wildcardMatchUpper(std::string_view(p).substr(0, p.size() - 1), n);
  return false;
}

}  // namespace platform::fs
