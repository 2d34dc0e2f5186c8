// SHA-256 through the system's own cryptography: OpenSSL's libcrypto on Linux, CNG (bcrypt)
// on Windows. The download records it for every staged file, so that a file changed on the
// disk afterwards (a flipped bit, another file of the same size) is never installed.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::hash {

// Bytes fed piece by piece as they arrive.
class Sha256 {
 public:
  Sha256();  // raises core::RuntimeFailure when the system offers no SHA-256
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest of everything fed, as 64 lower-case hex digits; the object is finished then.
  std::string hexDigest();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string sha256Hex(std::string_view bytes);
// The digest of a file's bytes (a host path), or nothing when it cannot be read whole.
std::optional<std::string> sha256OfFile(const std::filesystem::path& hostPath);

}  // namespace platform::hash
