// The Windows side of OsFile: one HANDLE, reads and writes at offsets, LockFileEx locks at
// the same offsets as on Linux so that a running ZOV and this engine see each other's locks.
// Files are opened with full sharing: who may have a table open at the same time is decided
// by the share-mode lock byte, as on Linux.
#include <windows.h>

#include <chrono>
#include <thread>

#include "core/failure.h"
#include "platform/dbf/os_file.h"

namespace platform::dbf {

namespace {

// The observer lives in a function-local static, so one observer is shared by every OsFile:
// setSyncObserver replaces it and sync calls it.
std::function<void(const std::filesystem::path&)>& syncObserver() {
  static std::function<void(const std::filesystem::path&)> observer;
  return observer;
}

// The message is built from GetLastError, so this must be called right after the failing Windows
// call, before another call can change the last error.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw core::RuntimeFailure(path.string() + ": " + what + " (Windows-Fehler " +
                             std::to_string(GetLastError()) + ")");
}

HANDLE handleOf(std::intptr_t fd) {
  return reinterpret_cast<HANDLE>(fd);
}

// Splits a 64-bit offset into the two 32-bit halves OVERLAPPED takes; 0x100000010 gives OffsetHigh
// 1 and Offset 0x10. Passing it to every call makes each access positional, independent of the
// handle's file pointer.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFULL);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

}  // namespace

OsFile::OsFile(const std::filesystem::path& path, Mode mode) : path_(path) {
  // Create opens read-write like ReadWrite; only its OPEN_ALWAYS disposition makes a missing file.
  DWORD access = mode == Mode::ReadOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = mode == Mode::Create ? OPEN_ALWAYS : OPEN_EXISTING;
  HANDLE h = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    fail(
        "kann nicht ge\xF6"
        "ffnet werden",
        path);
  fd_ = reinterpret_cast<std::intptr_t>(h);
  writable_ = mode != Mode::ReadOnly;
}

OsFile::~OsFile() {
  close();
}

// The source is left with fd_ -1 and no held ranges, so its destructor closes nothing and releases
// none of the moved locks.
OsFile::OsFile(OsFile&& other) noexcept
    : fd_(other.fd_),
      held_(std::move(other.held_)),
      writable_(other.writable_),
      path_(std::move(other.path_)) {
  other.fd_ = -1;
  other.held_.clear();
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    // This object's own handle is closed first, which ends the locks it held.
    close();
    fd_ = other.fd_;
    held_ = std::move(other.held_);
    writable_ = other.writable_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
    other.held_.clear();
  }
  return *this;
}

void OsFile::close() {
  // A second call finds fd_ at -1 and only clears the map again.
  if (fd_ >= 0) CloseHandle(handleOf(fd_));  // ends every lock taken through this handle
  fd_ = -1;
  held_.clear();
}

std::uint64_t OsFile::size() const {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(handleOf(fd_), &n))
    fail(
        "Gr\xF6\xDF"
        "e nicht lesbar",
        path_);
  return static_cast<std::uint64_t>(n.QuadPart);
}

std::size_t OsFile::readSome(std::uint64_t offset, void* buffer, std::size_t n) const {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    OVERLAPPED o = at(offset + done);
    // One ReadFile call takes at most 2^30 bytes, since its DWORD count cannot hold every size_t;
    // the loop continues at the advanced offset.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n - done, 1U << 30));
    DWORD got = 0;
    if (!ReadFile(handleOf(fd_), out + done, chunk, &got, &o)) {
      // At or past the end ReadFile either fails with ERROR_HANDLE_EOF or returns 0 bytes; both
      // end the loop, so asking 100 bytes 50 bytes before the end returns 50.
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      fail("kann nicht gelesen werden", path_);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

void OsFile::readAt(std::uint64_t offset, void* buffer, std::size_t n) const {
  if (readSome(offset, buffer, n) != n)
    throw core::RuntimeFailure("Lesen hinter dem Ende von " + path_.string() + " bei Position " +
                               std::to_string(offset));
}

void OsFile::writeAt(std::uint64_t offset, const void* data, std::size_t n) {
  const auto* in = static_cast<const char*>(data);
  std::size_t done = 0;
  while (done < n) {
    OVERLAPPED o = at(offset + done);
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n - done, 1U << 30));
    DWORD put = 0;
    // A write of 0 bytes counts as a failure, so the loop cannot spin without progress.
    if (!WriteFile(handleOf(fd_), in + done, chunk, &put, &o) || put == 0)
      fail("kann nicht geschrieben werden", path_);
    done += put;
  }
}

void OsFile::truncate(std::uint64_t size) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
  // A size beyond the current end lengthens the file instead of shortening it.
  if (!SetFileInformationByHandle(handleOf(fd_), FileEndOfFileInfo, &end, sizeof end))
    fail("kann nicht gek\xFCrzt werden", path_);
}

void OsFile::sync() {
  if (!FlushFileBuffers(handleOf(fd_))) fail("kann nicht auf die Platte geschrieben werden", path_);
  // The observer is only told once FlushFileBuffers succeeded; a failure throws before it.
  if (syncObserver()) syncObserver()(path_);
}

void OsFile::setSyncObserver(std::function<void(const std::filesystem::path&)> observer) {
  syncObserver() = std::move(observer);
}

bool OsFile::tryLock(std::uint64_t offset, std::uint64_t length, bool exclusive) {
  // On a read-only handle the request becomes shared, and held_ records it as shared.
  exclusive = exclusive && writable_;
  // Windows refuses a second lock of this handle on bytes it holds: what is held stays held.
  for (const auto& [start, range] : held_)
    if (start <= offset && offset + length <= start + range.first && (range.second || !exclusive))
      return true;
  OVERLAPPED o = at(offset);
  DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  if (LockFileEx(handleOf(fd_), flags, 0, static_cast<DWORD>(length & 0xFFFFFFFFULL),
                 static_cast<DWORD>(length >> 32), &o)) {
    // held_ is keyed by start offset, so a later lock at the same offset replaces the entry.
    held_[offset] = {length, exclusive};
    return true;
  }
  DWORD e = GetLastError();
  // ERROR_IO_PENDING is also reported as a conflict; any other error throws.
  if (e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING) return false;
  fail("kann nicht gesperrt werden", path_);
}

void OsFile::unlock(std::uint64_t offset, std::uint64_t length) {
  // Windows unlocks exactly the ranges that were locked: every held range inside this one.
  for (auto it = held_.lower_bound(offset); it != held_.end() && it->first < offset + length;) {
    if (it->first + it->second.first > offset + length) {
      ++it;
      continue;
    }
    OVERLAPPED o = at(it->first);
    const std::uint64_t n = it->second.first;
    if (!UnlockFileEx(handleOf(fd_), 0, static_cast<DWORD>(n & 0xFFFFFFFFULL), static_cast<DWORD>(n >> 32),
                      &o) &&
        GetLastError() != ERROR_NOT_LOCKED)
      fail("Sperre kann nicht gel\xF6st werden", path_);
    it = held_.erase(it);
  }
}

}  // namespace platform::dbf
