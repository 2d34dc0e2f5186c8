/*
 * Keeps the process-wide wait for short locks in an atomic, claims the share-mode byte once when a
 * file is opened, and wraps bounded header or page locks in ShortLock. A ShortLock unlocks its
 * byte in the destructor only when it actually took it.
 */
#include "platform/dbf/locks.h"

#include <atomic>

#include "core/failure.h"

namespace platform::dbf::locks {

namespace {
std::atomic<int> waitMs{kShortLockWaitMs};
}  // namespace

int shortLockWaitMs() {
  return waitMs.load();
}

void setShortLockWaitMs(int ms) {
  waitMs.store(ms);
}

void claimShareMode(OsFile& file, bool exclusive) {
  if (!file.tryLock(kShareMode, 1, exclusive))
    throw core::RuntimeFailure((exclusive ? "Datei wird benutzt: "
                                          : "Datei ist anderswo exklusiv ge\xF6"
                                            "ffnet: ") +
                               file.path().string());
}

ShortLock::ShortLock(OsFile& file, bool needed, bool exclusive, const char* what, std::uint64_t at)
    : at_(at) {
  if (!needed) return;
  if (!file.lockWithin(at, 1, exclusive, shortLockWaitMs()))
    throw core::RuntimeFailure(std::string(what) + " bleibt gesperrt: " + file.path().string());
  // Set only once the lock is held; when it is not needed, file_ stays null and the destructor
  // skips the unlock.
  file_ = &file;
}

ShortLock::~ShortLock() {
  if (file_ == nullptr) return;
  try {
    file_->unlock(at_, 1);
  } catch (...) {
    // The lock ends with the file at the latest; nothing better to do in a destructor.
  }
}

}  // namespace platform::dbf::locks
