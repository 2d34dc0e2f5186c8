// Signature verification on Windows: CNG (bcrypt), part of the system.
#include <windows.h>
// after windows.h
#include <bcrypt.h>

#include <cstring>

#include "platform/hash/hex.h"
#include "platform/hash/sha256.h"
#include "platform/hash/signature.h"

namespace platform::hash {

namespace {

struct Algorithm {
  BCRYPT_ALG_HANDLE handle = nullptr;
  ~Algorithm() {
    if (handle) BCryptCloseAlgorithmProvider(handle, 0);
  }
};

struct Key {
  BCRYPT_KEY_HANDLE handle = nullptr;
  ~Key() {
    if (handle) BCryptDestroyKey(handle);
  }
};

// The public key as CNG imports it: its header, then X and Y.
struct PublicBlob {
  BCRYPT_ECCKEY_BLOB header;
  UCHAR xy[kPublicKeyBytes];
};

}  // namespace

// Any status but success, from the import or from the verification, is a refusal.
bool verifyP256Sha256(std::string_view publicKey, std::string_view message, std::string_view signature) {
  if (publicKey.size() != kPublicKeyBytes || signature.size() != kSignatureBytes) return false;
  Algorithm algorithm;
  if (BCryptOpenAlgorithmProvider(&algorithm.handle, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0)
    return false;
  PublicBlob blob{};
  blob.header.dwMagic = BCRYPT_ECDSA_PUBLIC_P256_MAGIC;
  blob.header.cbKey = kPublicKeyBytes / 2;
  std::memcpy(blob.xy, publicKey.data(), kPublicKeyBytes);
  Key key;
  if (BCryptImportKeyPair(algorithm.handle, nullptr, BCRYPT_ECCPUBLIC_BLOB, &key.handle,
                          reinterpret_cast<PUCHAR>(&blob), sizeof blob, 0) != 0)
    return false;
  const auto digest = fromHex(sha256Hex(message));
  if (!digest) return false;
  UCHAR rs[kSignatureBytes];
  std::memcpy(rs, signature.data(), kSignatureBytes);
  return BCryptVerifySignature(key.handle, nullptr,
                               reinterpret_cast<PUCHAR>(const_cast<char*>(digest->data())),
                               static_cast<ULONG>(digest->size()), rs, sizeof rs, 0) == 0;
}

}  // namespace platform::hash
