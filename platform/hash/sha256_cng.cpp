// SHA-256 on Windows: CNG (bcrypt), part of the system.
#include <windows.h>
// after windows.h
#include <bcrypt.h>

#include <algorithm>

#include "core/failure.h"
#include "platform/hash/hex.h"
#include "platform/hash/sha256.h"

namespace platform::hash {

// Handles are released in reverse order of creation: the hash object first, then the provider it
// was made from.
struct Sha256::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  ~State() {
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
      !BCRYPT_SUCCESS(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0)))
    throw core::RuntimeFailure("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  while (!bytes.empty()) {
    // Data goes to CNG in pieces of at most 2^30 bytes, so each length fits a ULONG. Example: 3
    // GiB is hashed in three calls.
    const ULONG n = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
    BCryptHashData(state_->hash, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), n, 0);
    bytes.remove_prefix(n);
  }
}

std::string Sha256::hexDigest() {
  UCHAR digest[32];
  // Finishing closes the hash object; feeding or finishing it again is not possible afterwards.
  BCryptFinishHash(state_->hash, digest, sizeof digest, 0);
  return toHex(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

}  // namespace platform::hash
