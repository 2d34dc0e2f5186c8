// The digests of the standard's own examples, fed whole and in pieces, and of files.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/hash/sha256.h"
#include "tests/support/temp_drives.h"

namespace hash = platform::hash;

namespace {

// Each text is hashed in one call and again through update in 7777-byte slices, which are not a
// multiple of the 64-byte block, so slices end mid-block. The million-byte text goes in as 128
// full slices plus one of 4,544 bytes. The short texts go in as one slice each. The empty text
// makes no update call at all and must still give the empty-message digest.
TEST(Sha256, DigestsOfKnownTextsWholeAndInPieces) {
  const struct {
    std::string text;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hash::sha256Hex(c.text), c.digest);
    hash::Sha256 pieces;
    for (std::size_t at = 0; at < c.text.size(); at += 7777)
      pieces.update(std::string_view(c.text).substr(at, 7777));
    EXPECT_EQ(pieces.hexDigest(), c.digest);
  }
}

TEST(Sha256, DigestOfAFileAndOfNoFile) {
  testing_support::TempDrives drives;
  const auto file = drives.root() / "a.bin";
  // 3 << 20 is 3,145,728 bytes. The ofstream is a temporary, so it is flushed and closed at the
  // end of this statement, before the file is hashed.
  std::ofstream(file, std::ios::binary) << std::string(3 << 20, 'a');
  EXPECT_EQ(hash::sha256OfFile(file), hash::sha256Hex(std::string(3 << 20, 'a')));
  // A file that cannot be opened gives an empty result rather than a failure.
  EXPECT_FALSE(hash::sha256OfFile(drives.root() / "missing.bin").has_value());
}

}  // namespace
