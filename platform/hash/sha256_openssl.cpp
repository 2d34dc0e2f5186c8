// SHA-256 on Linux: OpenSSL's libcrypto.
#include <openssl/evp.h>

#include "core/failure.h"
#include "platform/hash/hex.h"
#include "platform/hash/sha256.h"

namespace platform::hash {

struct Sha256::State {
  EVP_MD_CTX* ctx = nullptr;
  // EVP_MD_CTX_free accepts null, so a failed EVP_MD_CTX_new needs no check here.
  ~State() { EVP_MD_CTX_free(ctx); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->ctx = EVP_MD_CTX_new();
  if (!state_->ctx || EVP_DigestInit_ex(state_->ctx, EVP_sha256(), nullptr) != 1)
    throw core::RuntimeFailure("SHA-256 is not available");
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  if (!bytes.empty()) EVP_DigestUpdate(state_->ctx, bytes.data(), bytes.size());
}

std::string Sha256::hexDigest() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // For SHA-256 the length comes back as 32, so the hex text has 64 digits.
  EVP_DigestFinal_ex(state_->ctx, digest, &length);
  return toHex(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace platform::hash
