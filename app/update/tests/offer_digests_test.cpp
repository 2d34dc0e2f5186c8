// dir_upd.sha as the updater reads it: the lines zovsign writes, and everything else refused
// with the number of the line at fault.
#include <gtest/gtest.h>

#include "app/update/offer_digests.h"

namespace {

// Sixty hex digits, the exact length a digest column needs; a digest one character shorter is
// refused below.
const std::string kDigest(64, 'a');

TEST(OfferDigests, LinesAreReadAndWrittenBackByteForByte) {
  // Three tab-separated rows ending in CRLF: a split-part name, the largest 64-bit size and a name
  // with a blank and a backslash. All three must parse, and text() must give the input back
  // unchanged.
  const std::string text = "zov.exeD\\part.001\t10\t" + kDigest + "\r\nzov.exe\t18446744073709551615\t" +
                           kDigest + "\r\nsub\\Neu Datei.txt\t0\t" + kDigest + "\r\n";
  std::size_t bad = 99;
  auto digests = app::OfferDigests::parse(text, &bad);
  ASSERT_TRUE(digests.has_value());
  EXPECT_EQ(digests->text(), text);
  // Lookup ignores letter case in the name, so ZOV.EXE finds the zov.exe row; a name that is not
  // listed gives nullptr.
  ASSERT_NE(digests->find("ZOV.EXE"), nullptr);
  EXPECT_EQ(digests->find("zov.exe")->size, 18446744073709551615u);
  EXPECT_EQ(digests->find("SUB\\neu datei.txt")->size, 0u);
  EXPECT_EQ(digests->find("readme.txt"), nullptr);
  // The last line may go without its line break; digests in capitals are read in lower case.
  auto unfinished = app::OfferDigests::parse("a.txt\t1\t" + std::string(64, 'F'));
  ASSERT_TRUE(unfinished.has_value());
  EXPECT_EQ(unfinished->find("a.txt")->sha256, std::string(64, 'f'));
  // Empty text is a valid file with no rows, not a failure.
  EXPECT_EQ(app::OfferDigests::parse("")->rows().size(), 0u);
}

TEST(OfferDigests, MalformedLinesAreRefusedByNumber) {
  const std::string good = "a.txt\t1\t" + kDigest + "\r\n";
  const struct {
    const char* what;
    std::string text;
    std::size_t line;
  } cases[] = {
      {"two columns", good + "b.txt\t1\r\n", 2},
      {"four columns", "b.txt\t1\t" + kDigest + "\tx\r\n", 1},
      {"an empty name", good + good + "\t1\t" + kDigest + "\r\n", 2},
      {"a name twice in other letters", good + "A.TXT\t1\t" + kDigest + "\r\n", 2},
      {"a blank line", good + "\r\n" + good, 2},
      {"a size with a sign", "b.txt\t+1\t" + kDigest + "\r\n", 1},
      {"a size beyond 64 bits", "b.txt\t18446744073709551616\t" + kDigest + "\r\n", 1},
      {"no size", "b.txt\t\t" + kDigest + "\r\n", 1},
      {"a short digest", "b.txt\t1\t" + kDigest.substr(1) + "\r\n", 1},
      {"a digest with a blank", "b.txt\t1\t" + kDigest + " \r\n", 1},
      {"a digest that is not hex", "b.txt\t1\t" + std::string(64, 'g') + "\r\n", 1},
      {"line feeds alone", "b.txt\t1\t" + kDigest + "\nc.txt\t1\t" + kDigest + "\n", 1},
      {"a control character in the name", "b\x01.txt\t1\t" + kDigest + "\r\n", 1},
      {"a blank after the name", "b.txt \t1\t" + kDigest + "\r\n", 1},
  };
  // Each case must be refused, and bad must be set to the 1-based number of the first line at
  // fault, for example 2 for a name repeated in other letters on the second line.
  for (const auto& c : cases) {
    std::size_t bad = 0;
    EXPECT_FALSE(app::OfferDigests::parse(c.text, &bad).has_value()) << c.what;
    EXPECT_EQ(bad, c.line) << c.what;
  }
}

// Part k goes in a folder named after the file plus D, numbered with three zero-padded digits:
// part 12 of sub\x.exe becomes sub\x.exeD\part.012.
TEST(OfferDigests, PartNamesOfASplitProgramFile) {
  EXPECT_EQ(app::splitPartName("zov.exe", 1), "zov.exeD\\part.001");
  EXPECT_EQ(app::splitPartName("sub\\x.exe", 12), "sub\\x.exeD\\part.012");
}

}  // namespace
