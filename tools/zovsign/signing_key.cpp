#include "tools/zovsign/signing_key.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

#include "platform/hash/hex.h"
#include "platform/hash/signature.h"

namespace zovsign {

namespace {

struct PkeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

bool isP256(EVP_PKEY* key) {
  char group[64] = {};
  std::size_t length = 0;
  return EVP_PKEY_is_a(key, "EC") &&
         EVP_PKEY_get_utf8_string_param(key, OSSL_PKEY_PARAM_GROUP_NAME, group, sizeof group, &length) == 1 &&
         std::string_view(group, length) == "prime256v1";
}

Pkey readPrivateKey(std::string_view pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (!bio) return nullptr;
  Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  if (!key || !isP256(key.get())) return nullptr;
  return key;
}

// A number as exactly 32 bytes, big-endian with leading zeros.
std::string fixed32(const BIGNUM* n) {
  std::string out(32, '\0');
  if (BN_bn2binpad(n, reinterpret_cast<unsigned char*>(out.data()), 32) != 32) return {};
  return out;
}

std::string publicKeyOf(EVP_PKEY* key) {
  BIGNUM* x = nullptr;
  BIGNUM* y = nullptr;
  std::string out;
  if (EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_X, &x) == 1 &&
      EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_EC_PUB_Y, &y) == 1)
    out = fixed32(x) + fixed32(y);
  BN_free(x);
  BN_free(y);
  return out.size() == platform::hash::kPublicKeyBytes ? out : std::string();
}

}  // namespace

KeyPair makeKeyPair() {
  Pkey key(EVP_EC_gen("P-256"));
  if (!key) throw std::runtime_error("libcrypto cannot make a P-256 key");
  BIO* bio = BIO_new(BIO_s_mem());
  if (!bio || PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    BIO_free(bio);
    throw std::runtime_error("libcrypto cannot write the private key");
  }
  char* data = nullptr;
  const long length = BIO_get_mem_data(bio, &data);
  KeyPair pair{std::string(data, static_cast<std::size_t>(length)), publicKeyOf(key.get())};
  BIO_free(bio);
  if (pair.publicKey.empty()) throw std::runtime_error("libcrypto cannot give the public key");
  return pair;
}

std::optional<std::string> publicKeyOf(std::string_view privatePem) {
  Pkey key = readPrivateKey(privatePem);
  if (!key) return std::nullopt;
  std::string out = publicKeyOf(key.get());
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> sign(std::string_view privatePem, std::string_view message) {
  Pkey key = readPrivateKey(privatePem);
  if (!key) return std::nullopt;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  std::size_t length = 0;
  std::string der;
  bool good = ctx && EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key.get()) == 1 &&
              EVP_DigestSign(ctx, nullptr, &length, reinterpret_cast<const unsigned char*>(message.data()),
                             message.size()) == 1;
  if (good) {
    der.resize(length);
    good = EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(der.data()), &length,
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    der.resize(length);
  }
  EVP_MD_CTX_free(ctx);
  if (!good) return std::nullopt;
  // libcrypto gives the DER form; the offer carries r‖s.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
  ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(der.size()));
  if (!sig) return std::nullopt;
  std::string rs = fixed32(ECDSA_SIG_get0_r(sig)) + fixed32(ECDSA_SIG_get0_s(sig));
  ECDSA_SIG_free(sig);
  if (rs.size() != platform::hash::kSignatureBytes) return std::nullopt;
  return rs;
}

std::string publicKeyFileText(std::string_view publicKey) {
  return platform::hash::toHex(publicKey) + "\n";
}

std::optional<std::string> publicKeyFromFileText(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  auto key = platform::hash::fromHex(text);
  if (!key || key->size() != platform::hash::kPublicKeyBytes) return std::nullopt;
  return key;
}

}  // namespace zovsign
