// The publisher's signature: made by the openssl command (key and signature taken from it as
// X‖Y and r‖s), verified here on every system. Any change to the message, the signature or
// the key, and any signature of the wrong form, is refused.
#include <gtest/gtest.h>

#include "platform/hash/hex.h"
#include "platform/hash/signature.h"

namespace hash = platform::hash;

namespace {

// Turns a hex literal into raw bytes. value() assumes every literal here is well-formed hex.
std::string bytes(std::string_view hex) {
  return hash::fromHex(hex).value();
}

// A 64-byte key: X then Y, 32 bytes each, with no point-form byte in front. A later case shows
// that a prefixed key is refused.
const std::string kKey = bytes(
    "fa9c89e84fe092117f963c53ef9a447c731053120e6a276f77f5dc2c9e9aa668"
    "efebd8d3e4fbbffdb6652cf722cbfd0d302f97f3352258a9bd868c9bb913c234");
const std::string kOtherKey = bytes(
    "bc0296b921789ee90e0a8daaac50fb363ec05bddd1bb3fcf0b0bdf923903df81"
    "b0a030060ddad1072db824d2f14bb87258a9e545e42d68516878a00e6a3a3238");
// The exact bytes signed, tabs and CR LF included, so any whitespace change breaks the signature.
const std::string kMessage = "zov.exe\t4.3G\r\nreadme.txt\t4.3G\r\n";
// 64 bytes: r in the first 32, s in the last 32. The swap and zero cases below rely on this split.
const std::string kSignature = bytes(
    "8710651d8bf0aebca16ed453c6757d6d84621d6da80e03a77e2fedb7fde5307e"
    "e8c5a9edb960f3b261018187d93f98d33be144198d200d81b68faabd4100fff4");
// The order of the curve's group: r and s must lie below it.
const std::string kOrder = bytes("ffffffff00000000ffffffffffffffffbce6faada7179e84f3b9cac2fc632551");

// Bit numbers count from the lowest bit of byte 0. Bit 13 is mask 0x20 in byte 1. Bit 100 is mask
// 0x10 in byte 12, inside r. Bit 300 is mask 0x10 in byte 37, inside s. Bit 7 is mask 0x80 in byte
// 0 of the key, inside X. The string is taken by value, so the shared constants stay untouched.
std::string flipped(std::string s, std::size_t bit) {
  s[bit / 8] = static_cast<char>(s[bit / 8] ^ (1 << (bit % 8)));
  return s;
}

TEST(Signature, TheOpensslSignatureVerifies) {
  EXPECT_TRUE(hash::verifyP256Sha256(kKey, kMessage, kSignature));
}

// Every case keeps the other two inputs exactly as signed, so each refusal comes from the one
// change it names.
TEST(Signature, AnyChangeIsRefused) {
  const struct {
    const char* what;
    std::string key, message, signature;
  } cases[] = {
      {"a flipped bit in the message", kKey, flipped(kMessage, 13), kSignature},
      {"a byte more in the message", kKey, kMessage + " ", kSignature},
      {"an empty message", kKey, "", kSignature},
      {"a flipped bit in r", kKey, kMessage, flipped(kSignature, 100)},
      {"a flipped bit in s", kKey, kMessage, flipped(kSignature, 300)},
      {"r and s swapped", kKey, kMessage, kSignature.substr(32) + kSignature.substr(0, 32)},
      {"another publisher's key", kOtherKey, kMessage, kSignature},
      {"a flipped bit in the key (off the curve)", flipped(kKey, 7), kMessage, kSignature},
      {"a key of zeros", std::string(64, '\0'), kMessage, kSignature},
  };
  // The streamed text names the case in the failure message, since all cases share this one check.
  for (const auto& c : cases) EXPECT_FALSE(hash::verifyP256Sha256(c.key, c.message, c.signature)) << c.what;
}

// Each case fails on form alone: the length must be exactly 64 bytes for the signature and for the
// key, and r and s must each lie in 1 to the group order minus one.
TEST(Signature, SignaturesAndKeysOfAnotherFormAreRefused) {
  const struct {
    const char* what;
    std::string key, signature;
  } cases[] = {
      {"a byte after the signature", kKey, kSignature + '\0'},
      {"a byte short", kKey, kSignature.substr(0, 63)},
      {"no signature", kKey, ""},
      {"r = 0", kKey, std::string(32, '\0') + kSignature.substr(32)},
      {"s = 0", kKey, kSignature.substr(0, 32) + std::string(32, '\0')},
      {"r = the group order", kKey, kOrder + kSignature.substr(32)},
      {"s = the group order", kKey, kSignature.substr(0, 32) + kOrder},
      {"all bits set", kKey, std::string(64, '\xff')},
      {"the key with its point-form byte in front", "\x04" + kKey, kSignature},
      {"a key cut short", kKey.substr(0, 63), kSignature},
  };
  for (const auto& c : cases) EXPECT_FALSE(hash::verifyP256Sha256(c.key, kMessage, c.signature)) << c.what;
}

}  // namespace
