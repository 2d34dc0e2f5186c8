// The signature over an offer: dir_upd.txt and dir_upd.sha as zovsign signed them (the key and
// the signature copied from its files), checked with a list of the publisher's keys.
#include <gtest/gtest.h>

#include "app/update/offer_signature.h"
#include "platform/hash/hex.h"

namespace {

std::string bytes(std::string_view hex) {
  return platform::hash::fromHex(hex).value();
}

const std::string kKey = bytes(
    "ab07d89ea8796a9d8caeff4ef949f1322fbe0dff376b856b03ebaf95b3085d7b"
    "2bd1720f1efa6929b6ef59514bfb39923b355bc60c45b76f87b3a3c5a8239fe3");
const std::string kOtherKey = bytes(
    "fa9c89e84fe092117f963c53ef9a447c731053120e6a276f77f5dc2c9e9aa668"
    "efebd8d3e4fbbffdb6652cf722cbfd0d302f97f3352258a9bd868c9bb913c234");
const std::string kManifest = "zov.exe\t4.3G\r\nreadme.txt\t4.3G\r\n";
const std::string kDigests =
    "zov.exe\t1\t5c62e091b8c0565f1bafad0dad5934276143ae2ccef7a5381e8ada5b1a8d26d2\r\n"
    "readme.txt\t3\t9d652027af7f139ba210cfa1c235b3a01d27f087ed21e866db9821b3a760925c\r\n";
const std::string kSignature = bytes(
    "ff07677d9c2827ab70bc12a4819f3c4141e566f6cd6ae35bedd6e0367a24a046"
    "2bae127551046d1fdc22e7c2e0664426c1bb77d812a92daeaa967c601db6a1cc");

TEST(OfferSignature, HoldsWithAnyOfThePublishersKeys) {
  EXPECT_TRUE(app::offerSignedByOneOf({kKey}, kManifest, kDigests, kSignature));
  EXPECT_TRUE(app::offerSignedByOneOf({kOtherKey, kKey}, kManifest, kDigests, kSignature));
  EXPECT_FALSE(app::offerSignedByOneOf({kOtherKey}, kManifest, kDigests, kSignature));
  EXPECT_FALSE(app::offerSignedByOneOf({}, kManifest, kDigests, kSignature));
}

// The signature covers the two files in their order and byte for byte: a byte moved from one
// to the other, a line break changed, or a file swapped is another offer.
TEST(OfferSignature, CoversBothFilesExactly) {
  const struct {
    const char* what;
    std::string manifest, digests;
  } cases[] = {
      {"a version changed", "zov.exe\t4.3H\r\nreadme.txt\t4.3G\r\n", kDigests},
      {"a line break without CR", "zov.exe\t4.3G\nreadme.txt\t4.3G\r\n", kDigests},
      {"a digest line dropped", kManifest, kDigests.substr(0, kDigests.find("readme"))},
      {"the files swapped", kDigests, kManifest},
  };
  for (const auto& c : cases)
    EXPECT_FALSE(app::offerSignedByOneOf({kKey}, c.manifest, c.digests, kSignature)) << c.what;
  // What is signed is the two files one after the other: bytes moved across the boundary keep
  // the signature. The strict reading of both files is what refuses such an offer.
  EXPECT_TRUE(app::offerSignedByOneOf({kKey}, kManifest + "z", kDigests.substr(1), kSignature));
}

}  // namespace
