// Verifying the publisher's signature: ECDSA on the curve P-256 over the SHA-256 of the signed
// bytes, through the system's own cryptography (OpenSSL's libcrypto on Linux, CNG on Windows).
//
// Both are carried in their plainest form, the same on every system: the public key as its
// point's two coordinates X‖Y (64 bytes), the signature as its two numbers r‖s (64 bytes).
// Anything of another length, a point off the curve, or a number out of range is no valid
// signature: the answer is simply "not signed by this key".
#pragma once

#include <cstddef>
#include <string_view>

namespace platform::hash {

inline constexpr std::size_t kPublicKeyBytes = 64;
inline constexpr std::size_t kSignatureBytes = 64;

bool verifyP256Sha256(std::string_view publicKey, std::string_view message, std::string_view signature);

}  // namespace platform::hash
