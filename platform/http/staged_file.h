// A file written piece by piece as a download arrives, that takes its place only when whole.
//
// The bytes go to a new file beside the target, created exclusively under a name of its own,
// so that nothing already there is followed or overwritten (a link planted at the target or at
// the temporary name leads nowhere). commit() puts it in the target's place in one rename,
// which replaces an existing file (or link) itself; a file that is not committed is removed,
// so a short file never passes for the whole one.
//
// While the bytes stream in, the disk is told to start writing them (Linux: sync_file_range,
// which does not wait), so that making the finished files durable afterwards is quick.
//
// It lives beside the HTTP component because downloads are its only writer that streams; the
// file layer writes whole files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform::http {

// A resumable staged file lives under a fixed name beside the target instead,
// "~zov~<target name>.part" (partialPath): it is opened with what an earlier, cut-off download
// left there, and kept when it is neither committed nor discarded, so that the next attempt
// can go on from its end.
class StagedFile {
 public:
  enum class Kind { Fresh, Resumable };
  // Creates (or, resumable, opens) the temporary file beside target (a host path); ok() tells
  // whether it could be. executable: the file gets the run permission, as program files do.
  explicit StagedFile(std::filesystem::path target, bool executable = false, Kind kind = Kind::Fresh);
  ~StagedFile();  // removes the temporary file unless committed (a resumable one is kept)
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool ok() const;
  bool append(std::string_view bytes);  // false: not all bytes reached the disk
  std::uint64_t size() const;           // bytes appended (and kept) so far
  bool truncate(std::uint64_t size);    // drops everything after the first size bytes
  // Closes the file and renames it to the target; false when any write failed or the rename
  // is refused (the temporary file is then removed).
  bool commit();
  void discard();

  static std::filesystem::path partialPath(const std::filesystem::path& target);

 private:
  void close();  // the file stays
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::intptr_t handle_ = -1;
  std::uint64_t size_ = 0;
  bool failed_ = false;
  bool keep_ = false;  // resumable: kept when not committed
#ifndef _WIN32
  // Write-back is started every kWriteBackStep bytes (and for the rest at commit).
  static constexpr std::uint64_t kWriteBackStep = std::uint64_t(1) << 20;
  std::uint64_t writtenBack_ = 0;
  void startWriteBack();
#endif
};

}  // namespace platform::http
