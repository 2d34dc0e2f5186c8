// Program paths: parsing against the current directory, the way back from host paths, the
// program file's path, the names Windows can hold, and the path text helpers.
#include <mutex>
#include <system_error>

#include "core/failure.h"
#include "core/text.h"
#include "platform/fs/fs.h"
#include "platform/fs/host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <limits.h>
#endif

namespace platform::fs {

namespace detail {

// ---------------------------------------------------------------------------------------
// Program path parsing. A path is a root ("C:\" or "\\server\share\") and components;
// "." and ".." are folded and ".." never climbs above the root.

void appendComponents(Parsed& p, std::string_view rest) {
  std::size_t i = 0;
  while (i <= rest.size()) {
    std::size_t j = rest.find('\\', i);
    if (j == std::string_view::npos) j = rest.size();
    std::string_view comp = rest.substr(i, j - i);
    if (comp == "..") {
      if (!p.parts.empty()) p.parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      p.parts.emplace_back(comp);
    }
    i = j + 1;
  }
}

std::optional<Parsed> parseAbsolute(std::string_view s);

// Parses a program path against the current directory; nothing when it is malformed
// (empty, a control character such as NUL, a bad drive or share, ':' inside a name).
std::optional<Parsed> parse(std::string_view raw, const std::string& cwd) {
  if (raw.empty()) return std::nullopt;
  std::string s(raw);
  for (char& c : s) {
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
    if (c == '/') c = '\\';
  }
  Parsed p;
  std::string_view rest;
  if (s.size() >= 2 && s[1] == ':') {
    int d = driveIndex(s[0]);
    if (d < 0) return std::nullopt;
    p.root = std::string(1, static_cast<char>('A' + d)) + ":\\";
    rest = std::string_view(s).substr(2);
    if (rest.empty() || rest.front() != '\\') {
      // "C:name" is relative to the current directory when that is on the same drive.
      if (auto base = parseAbsolute(cwd); base && base->root == p.root) p.parts = base->parts;
    }
  } else if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    std::string_view unc = std::string_view(s).substr(2);
    std::size_t a = unc.find('\\');
    if (a == 0 || a == std::string_view::npos) return std::nullopt;
    std::size_t b = unc.find('\\', a + 1);
    std::string_view share =
        unc.substr(a + 1, b == std::string_view::npos ? std::string_view::npos : b - a - 1);
    if (share.empty() || share == "." || share == ".." || unc.substr(0, a) == "." || unc.substr(0, a) == "..")
      return std::nullopt;
    p.root = "\\\\" + std::string(unc.substr(0, a)) + "\\" + std::string(share) + "\\";
    rest = b == std::string_view::npos ? std::string_view() : unc.substr(b);
  } else {
    auto base = parseAbsolute(cwd);
    if (!base) return std::nullopt;
    p.root = base->root;
    if (s[0] != '\\') p.parts = base->parts;  // "\name" starts at the current drive's root
    rest = s;
  }
  appendComponents(p, rest);
  for (const auto& comp : p.parts)
    if (comp.find(':') != std::string::npos) return std::nullopt;
  p.trailingSlash = s.back() == '\\';
  return p;
}

std::optional<Parsed> parseAbsolute(std::string_view s) {
  if (s.empty()) return std::nullopt;
  bool drive = s.size() >= 2 && s[1] == ':' && s.size() >= 3 && (s[2] == '\\' || s[2] == '/');
  bool unc = s.size() >= 2 && (s[0] == '\\' || s[0] == '/') && (s[1] == '\\' || s[1] == '/');
  if (!drive && !unc) return std::nullopt;
  return parse(s, std::string());
}

std::string currentDirCopy() {
  State& s = state();
  std::lock_guard lock(s.mutex);
  ensureReadyLocked(s);
  return s.currentDir;
}

std::optional<Parsed> parseProgramPath(std::string_view winPath) {
  return parse(winPath, currentDirCopy());
}

bool validName(std::string_view comp) {
  return nameAllowed(comp);
}

bool roundTrips(const std::string& hostName) {
  return core::toUtf8(core::fromUtf8(hostName)) == hostName;
}

std::optional<std::string> fromHostLocked(const State& s, const stdfs::path& hostPath) {
#ifdef _WIN32
  (void)s;
  return cp1252Of(withoutLongPrefix(hostPath.wstring()));
#else
  std::error_code ec;
  stdfs::path abs = hostPath.is_absolute() ? hostPath : stdfs::absolute(hostPath, ec);
  if (ec) return std::nullopt;
  abs = abs.lexically_normal();
  bool trailing = abs.has_relative_path() && abs.filename().empty();
  if (trailing) abs = abs.parent_path();

  auto components = [](const stdfs::path& p) {
    std::vector<std::string> out;
    for (const auto& c : p) out.push_back(c.string());
    return out;
  };
  auto best = [&](const stdfs::path& target, bool canonical) {
    int bestDrive = -1;
    std::size_t bestLen = 0;
    std::vector<std::string> t = components(target);
    for (int d = 0; d < 26; ++d) {
      if (!s.drives[d]) continue;
      stdfs::path root = *s.drives[d];
      if (canonical) {
        std::error_code e;
        stdfs::path c = stdfs::weakly_canonical(root, e);
        if (!e) root = c;
      }
      std::vector<std::string> r = components(root);
      if (r.size() > t.size() || !std::equal(r.begin(), r.end(), t.begin())) continue;
      if (bestDrive < 0 || r.size() > bestLen) {
        bestDrive = d;
        bestLen = r.size();
      }
    }
    return std::make_pair(bestDrive, bestLen);
  };

  stdfs::path target = abs;
  auto [drive, len] = best(target, false);
  if (drive < 0 || (s.drives[drive] && *s.drives[drive] == stdfs::path("/"))) {
    // The path may reach a mapped drive through a symbolic link (/tmp -> /private/tmp).
    std::error_code e;
    stdfs::path c = stdfs::weakly_canonical(abs, e);
    if (!e) {
      auto [d2, l2] = best(c, true);
      if (d2 >= 0 && (drive < 0 || *s.drives[d2] != stdfs::path("/"))) {
        drive = d2;
        len = l2;
        target = c;
      }
    }
  }
  if (drive < 0) return std::nullopt;
  std::vector<std::string> t = components(target);
  std::string out = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (std::size_t i = len; i < t.size(); ++i) {
    // A host name that a program path cannot carry would address another file.
    if (!roundTrips(t[i]) || t[i].find('\\') != std::string::npos) return std::nullopt;
    out += core::fromUtf8(t[i]);
    if (i + 1 < t.size() || trailing) out += '\\';
  }
  return out;
#endif
}

}  // namespace detail

using namespace detail;

// --- paths ---------------------------------------------------------------------------------

std::string currentDir() {
  return currentDirCopy();
}

void setCurrentDir(const std::string& winDir) {
  auto r = resolve(winDir);
  if (!r || !r->exists || !hostIsDir(r->host))
    throw core::RuntimeFailure("directory does not exist: " + winDir);
  Parsed p = r->parsed;
  p.trailingSlash = true;
  State& s = state();
  std::lock_guard lock(s.mutex);
  s.currentDir = p.text();
}

std::string programPath() {
  {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ensureReadyLocked(s);
    if (s.programPath) return *s.programPath;
  }
#ifdef _WIN32
  std::wstring buf(32768, L'\0');
  DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
  buf.resize(n);
  return cp1252Of(buf);
#else
  std::error_code ec;
  stdfs::path exe = stdfs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  auto w = fromHost(exe);
  return w ? *w : std::string();
#endif
}

void setProgramPath(const std::string& winPath) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  ensureReadyLocked(s);
  if (winPath.empty())
    s.programPath.reset();
  else
    s.programPath = winPath;
}

std::string absolute(std::string_view winPath) {
  auto p = parseProgramPath(winPath);
  return p ? p->text() : std::string();
}

std::optional<stdfs::path> toHost(std::string_view winPath) {
  auto r = resolve(winPath);
  if (!r) return std::nullopt;
  return r->host;
}

std::optional<std::string> fromHost(const stdfs::path& hostPath) {
  State& s = state();
  std::lock_guard lock(s.mutex);
  ensureReadyLocked(s);
  return fromHostLocked(s, hostPath);
}

std::size_t maxPathLength() {
#ifdef _WIN32
  return MAX_PATH;
#else
  return PATH_MAX;
#endif
}

std::size_t maxNameLength() {
#ifdef _WIN32
  return 255;
#else
  return NAME_MAX;
#endif
}

// Windows opens a device, not a file, for these names whatever extension follows them ("NUL.dbf"
// is the null device: what is written there is gone, and reported as written), and keeps the
// part after a ':' as a hidden stream of the file before it. Refused on every host, so that an
// update that passes here also passes on the hotel's PC.
bool nameAllowed(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == '*' || c == '?' || c == '<' || c == '>' || c == '"' ||
        c == '|' || c == ':' || c == '/' || c == '\\')
      return false;
  std::string base = core::upper(std::string(name.substr(0, name.find('.'))));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (base == device) return false;
  if (base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
      base[3] >= '1' && base[3] <= '9')
    return false;
  return true;
}

std::string withSlash(std::string_view dir) {
  std::string out(dir);
  if (out.empty() || out.back() != '\\') out += '\\';
  return out;
}

std::string parentDir(std::string_view winPath) {
  std::string_view s = winPath;
  // A directory given with its trailing backslash has the directory above it as parent.
  if (s.size() > 1 && s.back() == '\\' && !(s.size() == 3 && s[1] == ':')) s.remove_suffix(1);
  std::size_t i = s.find_last_of("\\/");
  if (i == std::string_view::npos) {
    if (s.size() >= 2 && s[1] == ':') return std::string(s.substr(0, 2));
    return {};
  }
  return std::string(s.substr(0, i + 1));
}

std::string fileName(std::string_view winPath) {
  std::size_t i = winPath.find_last_of("\\/");
  if (i == std::string_view::npos) {
    if (winPath.size() >= 2 && winPath[1] == ':') return std::string(winPath.substr(2));
    return std::string(winPath);
  }
  return std::string(winPath.substr(i + 1));
}

}  // namespace platform::fs
