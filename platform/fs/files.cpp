// Writing files so that nothing is ever half written or written elsewhere: new bytes go to a
// new file (opened without following links, never an existing one) beside the target, are
// checked, and take the target's place by a rename, which replaces a link itself. Syncing to
// the disk, the lock that keeps a second program out, and the copy into a fresh directory.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/text.h"
#include "platform/fs/fs.h"
#include "platform/fs/host.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform::fs {

using namespace detail;

namespace {

constexpr std::string_view kTempPrefix = "~zov~";

#ifdef _WIN32

bool hostSync(const stdfs::path& p) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = FlushFileBuffers(h) != 0;
  CloseHandle(h);
  return ok;
}

// A directory's entries are part of the volume's journal on Windows.
bool hostSyncDir(const stdfs::path& p) {
  return hostIsDir(p);
}

bool hostWriteNew(const stdfs::path& p, std::string_view bytes, bool, bool sync) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  std::size_t done = 0;
  while (ok && done < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 30)), written = 0;
    ok = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
    done += written;
  }
  if (ok && sync) ok = FlushFileBuffers(h) != 0;
  CloseHandle(h);
  if (!ok) DeleteFileW(p.c_str());
  return ok;
}

DWORD CALLBACK copyProgressRoutine(LARGE_INTEGER, LARGE_INTEGER copied, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                                   DWORD, HANDLE, HANDLE, LPVOID progress) {
  (*static_cast<const CopyProgress*>(progress))(static_cast<std::uintmax_t>(copied.QuadPart));
  return PROGRESS_CONTINUE;
}

bool hostCopyNew(const stdfs::path& from, const stdfs::path& to, bool, bool sync,
                 const CopyProgress& progress = {}) {
  BOOL cancel = FALSE;
  bool ok = CopyFileExW(from.c_str(), to.c_str(), progress ? copyProgressRoutine : nullptr,
                        const_cast<CopyProgress*>(&progress), &cancel, COPY_FILE_FAIL_IF_EXISTS) != 0;
  if (!ok) return false;
  std::error_code e1, e2;
  ok = stdfs::file_size(from, e1) == stdfs::file_size(to, e2) && !e1 && !e2;
  if (ok && sync) ok = hostSync(to);
  if (!ok) DeleteFileW(to.c_str());
  return ok;
}

bool hostReplace(const stdfs::path& from, const stdfs::path& to) {
  return retriedWhileHeld([&] {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  });
}

bool hostUnlink(const stdfs::path& p, EntryKind kind) {
  if (kind == EntryKind::Link && hostIsDir(p)) return RemoveDirectoryW(p.c_str()) != 0;  // a directory link
  return DeleteFileW(p.c_str()) != 0;
}

std::intptr_t hostLock(const stdfs::path& p) {
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  OVERLAPPED ov{};
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &ov)) {
    CloseHandle(h);
    return -1;
  }
  return reinterpret_cast<std::intptr_t>(h);
}

void hostUnlock(std::intptr_t handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

#else

bool hostSync(const stdfs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool hostSyncDir(const stdfs::path& p) {
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool writeAll(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

// A program file ("*.exe") is runnable by its name on Windows; give it the run permission.
mode_t newFileMode(bool exe) {
  return exe ? 0777 : 0666;
}

// A file that did not exist, never reached through a link.
int openNew(const stdfs::path& p, bool exe) {
  return ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, newFileMode(exe));
}

bool hostWriteNew(const stdfs::path& p, std::string_view bytes, bool exe, bool sync) {
  int fd = openNew(p, exe);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  if (ok && sync) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) ::unlink(p.c_str());  // a short file must not pass for the whole one
  return ok;
}

// Copies all of in (a plain file with status src) into the new file out.
bool copyContent(int in, const struct stat& src, int out, bool exe, const CopyProgress& progress) {
  bool ok = true;
  std::uintmax_t copied = 0;
  // In the kernel first, as the system's own copy does; the read/write loop where the kernel
  // cannot (another file system kind, or a file that reports no size but has content).
  bool inKernel = true;
  while (inKernel) {
    // In steps of 8 MB while someone watches the progress, else as much as the kernel takes.
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << (progress ? 23 : 30), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      bool unsupported = errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                         errno == EPERM || errno == EBADF;
      if (copied == 0 && unsupported) {
        inKernel = false;
      } else {
        ok = false;
      }
      break;
    }
    if (n == 0) {
      if (copied == 0) inKernel = false;  // nothing came: let the loop below read it
      break;
    }
    copied += static_cast<std::uintmax_t>(n);
    if (progress) progress(copied);
  }
  std::vector<char> buffer(ok && !inKernel ? (1 << 20) : 0);  // in chunks, never whole
  while (ok && !inKernel) {
    ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
    copied += static_cast<std::uintmax_t>(n);
    if (progress) progress(copied);
  }
  // Every byte the source had when it was opened, no more, no less: a file that reports
  // another size than it holds (or changes meanwhile) is no whole copy.
  if (ok && copied != static_cast<std::uintmax_t>(src.st_size)) ok = false;
  if (ok) {
    // As the Windows copy does: the copy keeps the source's permissions and last-change time.
    mode_t mode = src.st_mode & 07777;
    if (exe) mode |= (mode & 0444) >> 2;
    ::fchmod(out, mode);
    struct timespec times[2] = {src.st_atim, src.st_mtim};
    ::futimens(out, times);
  }
  return ok;
}

bool hostCopyNew(const stdfs::path& from, const stdfs::path& to, bool exe, bool sync,
                 const CopyProgress& progress = {}) {
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (in < 0) return false;
  struct stat src;
  if (::fstat(in, &src) != 0 || !S_ISREG(src.st_mode)) {
    ::close(in);
    return false;
  }
  int out = openNew(to, exe);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = copyContent(in, src, out, exe, progress);
  if (ok && sync) ok = ::fsync(out) == 0;
  if (::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) ::unlink(to.c_str());
  return ok;
}

bool hostReplace(const stdfs::path& from, const stdfs::path& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool hostUnlink(const stdfs::path& p, EntryKind) {
  return ::unlink(p.c_str()) == 0;
}

// An open-file-description lock: it conflicts with every other open of the file, in this
// process too, and ends when the descriptor closes, also when the process is killed.
std::intptr_t hostLock(const stdfs::path& p) {
  int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return -1;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void hostUnlock(std::intptr_t handle) {
  ::close(static_cast<int>(handle));
}

#endif

// The target of a write or a replacement: a plain file that no one holds, a link (replaced
// itself), or nothing yet.
bool replaceable(const stdfs::path& p) {
  switch (hostKind(p)) {
    case EntryKind::None:
    case EntryKind::Link:
      return true;
    case EntryKind::File:
      return !hostInUse(p);
    default:
      return false;
  }
}

// A file or link left at a temporary name by an earlier run goes first.
bool clearLeftover(const stdfs::path& p) {
  EntryKind kind = hostKind(p);
  if (kind == EntryKind::None) return true;
  if (kind != EntryKind::File && kind != EntryKind::Link) return false;
  return hostUnlink(p, kind);
}

// The resolved target of a new file: a name below a directory, not a drive's root.
std::optional<Resolved> fileTarget(std::string_view winPath) {
  auto r = resolve(winPath);
  if (!r || rootPath(*r) || r->parsed.trailingSlash) return std::nullopt;
  return r;
}

stdfs::path tempBeside(const Resolved& r) {
  return r.host.parent_path() / hostName(std::string(kTempPrefix) + r.parsed.parts.back());
}

}  // namespace

bool writeFile(std::string_view winPath, std::string_view bytes, Sync sync) {
  auto r = fileTarget(winPath);
  if (!r || !replaceable(r->host)) return false;
  const stdfs::path temp = tempBeside(*r);
  if (!clearLeftover(temp)) return false;
  if (!hostWriteNew(temp, bytes, isExeName(r->parsed.parts.back()), sync == Sync::Yes)) return false;
  if (hostReplace(temp, r->host)) return true;
  hostUnlink(temp, EntryKind::File);
  return false;
}

bool deleteFile(std::string_view winPath) {
  auto r = fileTarget(winPath);
  if (!r) return false;
  EntryKind kind = hostKind(r->host);
  if (kind == EntryKind::Link) return hostUnlink(r->host, kind);
  if (kind != EntryKind::File || hostInUse(r->host)) return false;
  return hostDelete(r->host);
}

bool copyToNewFile(std::string_view fromWinPath, std::string_view toWinPath, Sync sync) {
  auto from = resolve(fromWinPath);
  auto to = fileTarget(toWinPath);
  if (!from || !to || !from->exists || !hostIsFile(from->host)) return false;
  if (hostKind(to->host) != EntryKind::None) return false;
  return hostCopyNew(from->host, to->host, isExeName(to->parsed.parts.back()), sync == Sync::Yes);
}

bool copyFile(std::string_view fromWinPath, std::string_view toWinPath, const CopyProgress& progress) {
  auto from = resolve(fromWinPath);
  auto to = fileTarget(toWinPath);
  if (!from || !to || !from->exists || !hostIsFile(from->host) || !replaceable(to->host)) return false;
  std::error_code ec;
  // Copying a file onto itself would replace it by nothing useful.
  if (hostKind(to->host) == EntryKind::File && (stdfs::equivalent(from->host, to->host, ec) || ec))
    return false;
  const stdfs::path temp = tempBeside(*to);
  if (!clearLeftover(temp)) return false;
  if (!hostCopyNew(from->host, temp, isExeName(to->parsed.parts.back()), false, progress)) return false;
  if (hostReplace(temp, to->host)) return true;
  hostUnlink(temp, EntryKind::File);
  return false;
}

bool replaceFile(std::string_view fromWinPath, std::string_view toWinPath) {
  auto from = fileTarget(fromWinPath);
  auto to = fileTarget(toWinPath);
  if (!from || !to || hostKind(from->host) != EntryKind::File || !replaceable(to->host)) return false;
  // The file takes the name as given, as a new file on Windows does, also where the old one
  // is spelt in other letter case; the new name stands before the old one goes.
  const stdfs::path given = to->host.parent_path() / hostName(to->parsed.parts.back());
  const EntryKind old = hostKind(to->host);
  if (old != EntryKind::None && given != to->host && hostKind(given) == EntryKind::None) {
    if (!hostRename(from->host, given)) return false;
    return hostUnlink(to->host, old);
  }
  return hostReplace(from->host, to->host);
}

bool renameNewDir(std::string_view fromWinPath, std::string_view toWinPath) {
  auto from = fileTarget(fromWinPath);
  auto to = fileTarget(toWinPath);
  if (!from || !to || hostKind(from->host) != EntryKind::Directory || hostKind(to->host) != EntryKind::None)
    return false;
  return hostRename(from->host, to->host);
}

std::string tempNameFor(std::string_view winPath) {
  return parentDir(winPath) + std::string(kTempPrefix) + fileName(winPath);
}

bool isTempName(std::string_view name) {
  return core::startsWith(core::lower(name), kTempPrefix);
}

EntryKind entryKind(std::string_view winPath) {
  auto r = resolve(winPath);
  if (!r || !r->exists) return EntryKind::None;
  return hostKind(r->host);
}

bool syncFile(std::string_view winPath) {
  auto r = resolve(winPath);
  return r && r->exists && hostKind(r->host) == EntryKind::File && hostSync(r->host);
}

bool syncDir(std::string_view winDir) {
  auto r = resolve(winDir);
  return r && r->exists && hostKind(r->host) == EntryKind::Directory && hostSyncDir(r->host);
}

FileLock::~FileLock() {
  hostUnlock(handle_);
}

std::unique_ptr<FileLock> lockExclusive(std::string_view winPath) {
  auto r = fileTarget(winPath);
  if (!r || hostKind(r->host) == EntryKind::Link) return nullptr;
  std::intptr_t handle = hostLock(r->host);
  if (handle == -1) return nullptr;
  return std::make_unique<FileLock>(handle);
}

CopyIntoNewDir::CopyIntoNewDir(std::string_view fromWinDir, std::string_view newWinDir) {
  auto from = resolve(fromWinDir);
  auto to = resolve(newWinDir);
  if (!from || !to || !from->exists || !to->exists || !hostIsDir(from->host) ||
      hostKind(to->host) != EntryKind::Directory)
    return;
  from_ = from->host;
  to_ = to->host;
  ready_ = true;
}

bool CopyIntoNewDir::copy(const std::string& name, const CopyProgress& progress) {
  if (!ready_) return false;
  const stdfs::path host = hostName(name);
  return hostCopyNew(from_ / host, to_ / host, isExeName(name), false, progress);
}

}  // namespace platform::fs
