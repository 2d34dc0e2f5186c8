// The publisher's public keys built into the updater (the build's ZOV_UPDATE_PUBLIC_KEYS, key
// files made by zovsign). Without any, the updater takes an offer as it comes, as it always
// did; with one or more, only an offer signed by one of them.
#pragma once

#include <string>
#include <vector>

namespace app {

// Each key as X‖Y (64 bytes).
std::vector<std::string> publisherKeys();
bool offersMustBeSigned();

namespace testing {
// For the life of the object the updater holds these keys instead of the built-in ones.
class PublisherKeys {
 public:
  explicit PublisherKeys(std::vector<std::string> keys);
  ~PublisherKeys();
  PublisherKeys(const PublisherKeys&) = delete;
  PublisherKeys& operator=(const PublisherKeys&) = delete;
};
}  // namespace testing

}  // namespace app
