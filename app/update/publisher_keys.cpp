/*
 * Supplies the publisher keys: either the built-in list, decoded once, or a list set for the life
 * of a testing::PublisherKeys object. Every read and change takes gMutex. publisherKeys returns a
 * copy, so a caller keeps its keys after a replacement ends.
 */
#include "app/update/publisher_keys.h"

#include <mutex>
#include <optional>

#include "platform/hash/hex.h"

namespace app {

namespace {

// Written by the build from the key files (128 hex digits each), ended by nullptr.
const char* const kBuiltInKeys[] = {
#include "publisher_keys.inc"
    nullptr};

std::mutex gMutex;
std::optional<std::vector<std::string>> gReplaced;

std::vector<std::string> builtInKeys() {
  std::vector<std::string> keys;
  for (const char* const* k = kBuiltInKeys; *k; ++k)
    if (auto key = platform::hash::fromHex(*k)) keys.push_back(*key);
  return keys;
}

}  // namespace

std::vector<std::string> publisherKeys() {
  std::lock_guard lock(gMutex);
  // A replacement wins even when it is empty; offersMustBeSigned then gives false.
  if (gReplaced) return *gReplaced;
  // Decoded on the first call without a replacement, under the lock, and reused after that.
  static const std::vector<std::string> builtIn = builtInKeys();
  return builtIn;
}

bool offersMustBeSigned() {
  return !publisherKeys().empty();
}

namespace testing {

PublisherKeys::PublisherKeys(std::vector<std::string> keys) {
  std::lock_guard lock(gMutex);
  gReplaced = std::move(keys);
}

PublisherKeys::~PublisherKeys() {
  std::lock_guard lock(gMutex);
  gReplaced.reset();
}

}  // namespace testing

}  // namespace app
