/*
 * Wraps a POSIX file descriptor for positioned reads and writes, data flushing and byte-range
 * locks. The constructor opens the path in one of three modes and refuses anything that is not a
 * regular file. Reads and writes use pread and pwrite at explicit offsets, loop over short
 * transfers and retry on EINTR; each failure becomes a RuntimeFailure carrying the path and the
 * strerror text. Locks are open-file-description locks, so they belong to this descriptor and end
 * when close() closes it.
 */
#include "platform/dbf/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/failure.h"

namespace platform::dbf {

namespace {

// A function-local static, so one observer is shared by every OsFile in the process.
std::function<void(const std::filesystem::path&)>& syncObserver() {
  static std::function<void(const std::filesystem::path&)> observer;
  return observer;
}

// Reads errno when it throws, so it must run right after the failing call.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw core::RuntimeFailure(path.string() + ": " + what + " (" + std::strerror(errno) + ")");
}

}  // namespace

OsFile::OsFile(const std::filesystem::path& path, Mode mode) : path_(path) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::ReadOnly:
      flags |= O_RDONLY;
      break;
    case Mode::ReadWrite:
      flags |= O_RDWR;
      break;
    case Mode::Create:
      flags |= O_RDWR | O_CREAT;  // emptied by the caller once it holds the file exclusively
      break;
  }
  fd_ = ::open(path.c_str(), flags, 0666);
  if (fd_ < 0)
    fail(
        "kann nicht ge\xF6"
        "ffnet werden",
        path);
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    // Set after close(), which may itself change errno, so the message gives a reason for a
    // directory or device.
    errno = EISDIR;
    fail("ist keine gew\xF6hnliche Datei", path);
  }
  writable_ = mode != Mode::ReadOnly;
}

OsFile::~OsFile() {
  close();
}

OsFile::OsFile(OsFile&& other) noexcept
    : fd_(other.fd_), writable_(other.writable_), path_(std::move(other.path_)) {
  // The moved-from object gets -1, so its destructor closes nothing.
  other.fd_ = -1;
}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    writable_ = other.writable_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

void OsFile::close() {
  if (fd_ >= 0) ::close(fd_);  // ends every lock of this open file description
  fd_ = -1;
}

std::uint64_t OsFile::size() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0)
    fail(
        "Gr\xF6\xDF"
        "e nicht lesbar",
        path_);
  return static_cast<std::uint64_t>(st.st_size);
}

std::size_t OsFile::readSome(std::uint64_t offset, void* buffer, std::size_t n) const {
  auto* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < n) {
    // offset + done resumes right after a short read; pread leaves the file position untouched.
    ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      fail("kann nicht gelesen werden", path_);
    }
    // Zero means end of file: readSome returns fewer bytes than asked, and readAt turns that
    // shortfall into a failure.
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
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
    ssize_t w = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
    if (w < 0) {
      if (errno == EINTR) continue;
      fail("kann nicht geschrieben werden", path_);
    }
    done += static_cast<std::size_t>(w);
  }
}

void OsFile::truncate(std::uint64_t size) {
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail("kann nicht gek\xFCrzt werden", path_);
}

void OsFile::sync() {
  if (::fdatasync(fd_) != 0) fail("kann nicht auf die Platte geschrieben werden", path_);
  // The observer runs only after fdatasync succeeded.
  if (syncObserver()) syncObserver()(path_);
}

void OsFile::setSyncObserver(std::function<void(const std::filesystem::path&)> observer) {
  syncObserver() = std::move(observer);
}

bool OsFile::tryLock(std::uint64_t offset, std::uint64_t length, bool exclusive) {
  struct flock fl {};
  // A read-only descriptor can hold only read locks, so an exclusive request on it takes a shared
  // lock instead. A length of 0 reaches to the end of the file and beyond.
  fl.l_type = static_cast<short>((exclusive && writable_) ? F_WRLCK : F_RDLCK);
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;  // required for open-file-description locks
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    // Another holder's conflicting lock: returns false at once instead of waiting.
    if (errno == EAGAIN || errno == EACCES) return false;
    fail("kann nicht gesperrt werden", path_);
  }
}

void OsFile::unlock(std::uint64_t offset, std::uint64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  // Retried only on EINTR; any other error throws.
  while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
    if (errno != EINTR) fail("Sperre kann nicht gel\xF6st werden", path_);
  }
}

}  // namespace platform::dbf
