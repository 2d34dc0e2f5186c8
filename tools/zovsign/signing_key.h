// The publisher's key pair: ECDSA on the curve P-256, made and used with OpenSSL's libcrypto.
// The private key lives in a PEM file on the publisher's machine only; the public key is
// written as the 128 hex digits of X‖Y, the form the updater's build takes it in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zovsign {

struct KeyPair {
  std::string privatePem;
  std::string publicKey;  // X‖Y, 64 bytes
};
KeyPair makeKeyPair();  // raises std::runtime_error when libcrypto cannot

// The public key of a private key in PEM form, or nothing when it is no P-256 private key.
std::optional<std::string> publicKeyOf(std::string_view privatePem);
// The signature over message as r‖s (64 bytes), or nothing when the key is no P-256 key.
std::optional<std::string> sign(std::string_view privatePem, std::string_view message);

// The public key file: one line of 128 hex digits. Nothing when the text holds anything else.
std::string publicKeyFileText(std::string_view publicKey);
std::optional<std::string> publicKeyFromFileText(std::string_view text);

}  // namespace zovsign
