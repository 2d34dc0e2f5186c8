// Waiting for a byte-range lock, the same on every host: the host files only try once.
#include <chrono>
#include <thread>

#include "platform/dbf/os_file.h"

namespace platform::dbf {

bool OsFile::lockWithin(std::uint64_t offset, std::uint64_t length, bool exclusive, int timeoutMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (int round = 0;; ++round) {
    if (tryLock(offset, length, exclusive)) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    // Locks of this kind are held for one short operation: poll quickly, then back off.
    std::this_thread::sleep_for(std::chrono::microseconds(round < 20 ? 50 : 2000));
  }
}

}  // namespace platform::dbf
