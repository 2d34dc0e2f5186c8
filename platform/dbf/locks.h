// Where the engine's locks lie in the files, the Clipper way, so that other xBase programs
// and the running ZOV see them:
//   header/append lock   1,000,000,000      length 1
//   record n             1,000,000,000 + n  length 1
//   file lock            1,000,000,001      length 1,000,000,000 (covers every record lock)
// The same header offset of an index file guards its pages while they change.
//
// Share mode: every opener of a table, memo or index file holds a lock on one byte far beyond
// the Clipper ranges, shared when it opened the file shared, exclusive when it opened it
// exclusively. An exclusive opener therefore fails while anybody has the file open, and every
// opener fails while somebody has it exclusively, as Windows share modes do. Other xBase
// programs do not look at that byte, so an exclusive opener of a table also holds the file
// lock range for as long as it has the table: nobody takes record locks meanwhile, and the
// open fails while somebody holds one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dbf/os_file.h"

namespace platform::dbf::locks {

inline constexpr std::uint64_t kHeader = 1'000'000'000ULL;
inline constexpr std::uint64_t kFileStart = 1'000'000'001ULL;
inline constexpr std::uint64_t kFileLength = 1'000'000'000ULL;
inline constexpr std::uint64_t kShareMode = 0x7FFF'FFFF'0000'0000ULL;
// The turn for adding a row that must exist only once (a settings set's marker row): one byte
// beside the share-mode byte, so it never meets a record or file lock.
inline constexpr std::uint64_t kAddTurn = kShareMode + 1;
// How long a short lock (header, index pages) may be waited for before the operation fails.
inline constexpr int kShortLockWaitMs = 10'000;
// The wait in force (kShortLockWaitMs unless a test shortens it); process-wide.
int shortLockWaitMs();
void setShortLockWaitMs(int ms);

inline std::uint64_t record(std::uint32_t n) {
  return kHeader + n;
}

// Takes the share-mode byte; raises core::RuntimeFailure (a share violation) when refused.
void claimShareMode(OsFile& file, bool exclusive);

// Holds a short lock for one operation and waits a bounded time for it; raises
// core::RuntimeFailure when the lock stays held elsewhere. Does nothing when not needed.
// The lock lies at the header/append offset unless another byte is named.
class ShortLock {
 public:
  ShortLock(OsFile& file, bool needed, bool exclusive, const char* what, std::uint64_t at = kHeader);
  ~ShortLock();
  ShortLock(const ShortLock&) = delete;
  ShortLock& operator=(const ShortLock&) = delete;

 private:
  OsFile* file_ = nullptr;
  std::uint64_t at_ = kHeader;
};

}  // namespace platform::dbf::locks
