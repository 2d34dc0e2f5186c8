// libFuzzer target: the signed offer's files as a server or a local folder may bring them -
// dir_upd.sha read, written back and read again; the input as the signature of a fixed offer
// and as a publisher's key. Nothing but the publisher's own signature may ever hold.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/update/offer_digests.h"
#include "app/update/offer_signature.h"
#include "fuzz/text_fuzz.h"
#include "platform/hash/hex.h"
#include "platform/hash/signature.h"

namespace {

// An offer signed by zovsign (the same as the offer tests use).
const std::string kKey = *platform::hash::fromHex(
    "ab07d89ea8796a9d8caeff4ef949f1322fbe0dff376b856b03ebaf95b3085d7b"
    "2bd1720f1efa6929b6ef59514bfb39923b355bc60c45b76f87b3a3c5a8239fe3");
const std::string kManifest = "zov.exe\t4.3G\r\nreadme.txt\t4.3G\r\n";
const std::string kDigests =
    "zov.exe\t1\t5c62e091b8c0565f1bafad0dad5934276143ae2ccef7a5381e8ada5b1a8d26d2\r\n"
    "readme.txt\t3\t9d652027af7f139ba210cfa1c235b3a01d27f087ed21e866db9821b3a760925c\r\n";
const std::string kSignature = *platform::hash::fromHex(
    "ff07677d9c2827ab70bc12a4819f3c4141e566f6cd6ae35bedd6e0367a24a046"
    "2bae127551046d1fdc22e7c2e0664426c1bb77d812a92daeaa967c601db6a1cc");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  std::size_t badLine = 0;
  if (auto digests = app::OfferDigests::parse(input, &badLine)) {
    for (const auto& [name, digest] : digests->rows()) {
      ZOV_FUZZ_REQUIRE(digests->find(name) && *digests->find(name) == digest);
      ZOV_FUZZ_REQUIRE(digest.sha256.size() == 64);
    }
    const std::string text = digests->text();
    auto again = app::OfferDigests::parse(text);
    ZOV_FUZZ_REQUIRE(again && again->text() == text);
  } else {
    ZOV_FUZZ_REQUIRE(badLine >= 1);
  }

  // As the signature of the fixed offer, and as the signature of itself as dir_upd.sha.
  const bool holds = app::offerSignedByOneOf({kKey}, kManifest, kDigests, input);
  ZOV_FUZZ_REQUIRE(holds == (input == kSignature));
  if (input.size() >= platform::hash::kSignatureBytes) {
    const std::string signature = input.substr(input.size() - platform::hash::kSignatureBytes);
    const std::string digests = input.substr(0, input.size() - platform::hash::kSignatureBytes);
    ZOV_FUZZ_REQUIRE(!app::offerSignedByOneOf({kKey}, kManifest, digests, signature) || digests == kDigests);
    // As a key: only the publisher's own key verifies the publisher's signature.
    const std::string key = input.substr(0, platform::hash::kPublicKeyBytes);
    ZOV_FUZZ_REQUIRE(!platform::hash::verifyP256Sha256(key, kManifest + kDigests, kSignature) || key == kKey);
  }
  return 0;
}
