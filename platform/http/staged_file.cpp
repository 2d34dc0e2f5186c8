#include "platform/http/staged_file.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace platform::http {

namespace {

std::atomic<unsigned> gCounter{0};

// "~zov~<target name>.<process>.<n>.tmp": never a name in use, and seen as the program's own
// temporary file on every system, as the file layer's ("~zov~" + name): a leading dot hides a
// file only on Linux (and under Wine), and a hidden attribute would go with the file into place.
std::filesystem::path tempNameBeside(const std::filesystem::path& target) {
#ifdef _WIN32
  const unsigned long pid = GetCurrentProcessId();
#else
  const unsigned long pid = static_cast<unsigned long>(::getpid());
#endif
  std::filesystem::path name = "~zov~";
  name += target.filename();
  name += "." + std::to_string(pid) + "." + std::to_string(gCounter++) + ".tmp";
  return target.parent_path() / name;
}

}  // namespace

#ifdef _WIN32

StagedFile::StagedFile(std::filesystem::path target, bool, Kind kind) : target_(std::move(target)) {
  if (kind == Kind::Resumable) {
    keep_ = true;
    temp_ = partialPath(target_);
    // Never through a link: a reparse point is opened itself, and then refused.
    HANDLE h = CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER end{};
    if (h != INVALID_HANDLE_VALUE && GetFileInformationByHandle(h, &info) &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) &&
        info.nNumberOfLinks == 1 && SetFilePointerEx(h, LARGE_INTEGER{}, &end, FILE_END)) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
      size_ = static_cast<std::uint64_t>(end.QuadPart);
    } else if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
    }
    return;
  }
  for (int attempt = 0; attempt < 100 && handle_ == -1; ++attempt) {
    temp_ = tempNameBeside(target_);
    HANDLE h = CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
    } else if (GetLastError() != ERROR_FILE_EXISTS) {
      break;
    }
  }
}

bool StagedFile::append(std::string_view bytes) {
  if (handle_ == -1 || failed_) return false;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  while (!bytes.empty()) {
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), n, &written, nullptr) || written == 0) {
      failed_ = true;
      return false;
    }
    bytes.remove_prefix(written);
    size_ += written;
  }
  return true;
}

bool StagedFile::truncate(std::uint64_t size) {
  if (handle_ == -1 || failed_ || size > size_) return false;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) || !SetEndOfFile(h)) {
    failed_ = true;
    return false;
  }
  size_ = size;
  return true;
}

bool StagedFile::commit() {
  if (handle_ == -1) return false;
  bool good = !failed_ && CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  if (good) good = MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  if (!good) DeleteFileW(temp_.c_str());
  temp_.clear();
  return good;
}

void StagedFile::discard() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
  if (!temp_.empty()) DeleteFileW(temp_.c_str());
  temp_.clear();
}

void StagedFile::close() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

#else

StagedFile::StagedFile(std::filesystem::path target, bool executable, Kind kind)
    : target_(std::move(target)) {
  // O_EXCL: a name that exists already, also as a link, is never opened.
  const mode_t mode = executable ? 0777 : 0666;
  if (kind == Kind::Resumable) {
    keep_ = true;
    temp_ = partialPath(target_);
    // O_NOFOLLOW: never through a link; and only a plain file of its own (one name).
    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        ::lseek(fd, 0, SEEK_END) == st.st_size) {
      handle_ = fd;
      size_ = static_cast<std::uint64_t>(st.st_size);
      writtenBack_ = size_;
    } else if (fd >= 0) {
      ::close(fd);
    }
    return;
  }
  for (int attempt = 0; attempt < 100 && handle_ == -1; ++attempt) {
    temp_ = tempNameBeside(target_);
    int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) {
      handle_ = fd;
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (handle_ == -1) temp_.clear();
}

bool StagedFile::append(std::string_view bytes) {
  if (handle_ == -1 || failed_) return false;
  const int fd = static_cast<int>(handle_);
  while (!bytes.empty()) {
    ssize_t w = ::write(fd, bytes.data(), bytes.size());
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      failed_ = true;  // disk full: the file can no longer be whole
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(w));
    size_ += static_cast<std::uint64_t>(w);
  }
  if (size_ - writtenBack_ >= kWriteBackStep) startWriteBack();
  return true;
}

// The disk starts writing what has arrived while the rest still streams in, without waiting
// for it: the sync that makes the finished files durable then finds little left to write.
void StagedFile::startWriteBack() {
#ifdef SYNC_FILE_RANGE_WRITE
  if (size_ > writtenBack_)
    ::sync_file_range(static_cast<int>(handle_), static_cast<off_t>(writtenBack_),
                      static_cast<off_t>(size_ - writtenBack_), SYNC_FILE_RANGE_WRITE);
#endif
  writtenBack_ = size_;
}

bool StagedFile::truncate(std::uint64_t size) {
  if (handle_ == -1 || failed_ || size > size_) return false;
  const int fd = static_cast<int>(handle_);
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0 || ::lseek(fd, static_cast<off_t>(size), SEEK_SET) < 0) {
    failed_ = true;
    return false;
  }
  size_ = size;
  writtenBack_ = std::min(writtenBack_, size_);
  return true;
}

bool StagedFile::commit() {
  if (handle_ == -1) return false;
  bool good = !failed_;
  if (good) startWriteBack();
  if (::close(static_cast<int>(handle_)) != 0) good = false;
  handle_ = -1;
  // rename replaces a file or a link at the target itself and never writes through it.
  if (good) good = ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!good) ::unlink(temp_.c_str());
  temp_.clear();
  return good;
}

void StagedFile::discard() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  handle_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

void StagedFile::close() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

#endif

StagedFile::~StagedFile() {
  if (keep_)
    close();
  else
    discard();
}

std::filesystem::path StagedFile::partialPath(const std::filesystem::path& target) {
  std::filesystem::path name = "~zov~";
  name += target.filename();
  name += ".part";
  return target.parent_path() / name;
}

bool StagedFile::ok() const {
  return handle_ != -1 && !failed_;
}

std::uint64_t StagedFile::size() const {
  return size_;
}

}  // namespace platform::http
