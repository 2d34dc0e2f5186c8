#include <gtest/gtest.h>

#include "core/text.h"

using namespace core::literals;

TEST(Text, UmlautsRoundTripThroughUtf8) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  };
  const Case cases[] = {
      {"\xE4", "ä"},
      {"\xF6", "ö"},
      {"\xFC", "ü"},
      {"\xC4", "Ä"},
      {"\xD6", "Ö"},
      {"\xDC", "Ü"},
      {"\xDF", "ß"},
      {"\x80", "€"},
      {"\xA7", "§"},
      {"Pr\xFC"
       "fungen",
       "Prüfungen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::toUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(core::fromUtf8(c.utf8), c.cp1252);
  }
  // Every byte survives the way out and back, except the five the code page leaves empty.
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    bool hole = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    EXPECT_EQ(core::fromUtf8(core::toUtf8(one)), hole ? std::string("?") : one) << b;
  }
}

TEST(Text, LiteralsAreWindows1252Bytes) {
  EXPECT_EQ("Schritt 1 von 3: Allgemeine Prüfungen"_w,
            "Schritt 1 von 3: Allgemeine Pr\xFC"
            "fungen");
  EXPECT_EQ("Tq8#wLm2 Rk=ezPyöV-4!hN§c%Jx;U?9sG&b jo"_w.size(), 39u);
  EXPECT_EQ("€"_w, "\x80");
}

TEST(Text, CaseMappingCoversUmlauts) {
  EXPECT_EQ(core::upper("größe äöü"_w), "GRÖßE ÄÖÜ"_w);
  EXPECT_EQ(core::lower("GRÖSSE ÄÖÜ"_w), "grösse äöü"_w);
  EXPECT_EQ(core::upper("zov-help.chm"), "ZOV-HELP.CHM");
}

TEST(Text, TrimAndBlank) {
  EXPECT_EQ(core::rtrim("  a b  "), "  a b");
  EXPECT_EQ(core::ltrim("  a b  "), "a b  ");
  EXPECT_EQ(core::alltrim("  a b  "), "a b");
  EXPECT_EQ(core::rtrim("a\t"), "a\t") << "only blanks are trimmed";
  EXPECT_TRUE(core::isBlank(""));
  EXPECT_TRUE(core::isBlank(" \t\r\n"));
  EXPECT_FALSE(core::isBlank(" x "));
}

TEST(Text, ExactAndNonExactComparison) {
  struct Case {
    const char* a;
    const char* b;
    bool exact, nonExact;
  };
  const Case cases[] = {
      {"ABC", "AB", false, true}, {"AB", "ABC", false, false}, {"ABC", "", false, true},
      {"", "", true, true},       {"AB ", "AB", false, true},  {"AB", "AB ", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(core::equalsExact(c.a, c.b), c.exact) << c.a << "|" << c.b;
    EXPECT_EQ(core::equalsNonExact(c.a, c.b), c.nonExact) << c.a << "|" << c.b;
  }
}

TEST(Text, SubstringsAndNumbers) {
  EXPECT_EQ(core::substr("BAK_43E", 5, 3), "43E");
  EXPECT_EQ(core::substr("abc", 9, 2), "");
  EXPECT_EQ(core::right("ZOV_SICH_U43F_2018_05_02(09)", 4), "(09)");
  EXPECT_EQ(core::left("ab", 5), "ab");
  EXPECT_EQ(core::str(12, 3), " 12");
  EXPECT_EQ(core::str(45.6, 3), " 46");
  EXPECT_EQ(core::str(-1.5, 6, 2), " -1.50");
  EXPECT_EQ(core::str(12345, 3), "***");
  EXPECT_EQ(core::val("  0000000005ABC"), 5);
  EXPECT_EQ(core::val("-3.25x"), -3.25);
  EXPECT_EQ(core::val("abc"), 0);
  EXPECT_EQ(core::at("404", "Error 404"), 7u);
}

// Numbers become text as xBase rounds them: halves away from zero, whatever printf would do
// with them (it rounds halves to even), also where a binary fraction lies just below the half.
TEST(Text, NumbersRoundHalvesAwayFromZero) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {18.5, 3, 0, " 19"},        {0.5, 3, 0, "  1"},     {2.5, 3, 0, "  3"},     {-18.5, 4, 0, " -19"},
      {-0.5, 3, 0, " -1"},        {18.4999, 3, 0, " 18"}, {2.675, 5, 2, " 2.68"}, {1.005, 5, 2, " 1.01"},
      {0.185 * 100, 3, 0, " 19"},  // the progress thread's share of 0.185 as a percentage
      {-0.4, 3, 0, "  0"},        {99.5, 3, 0, "100"},    {999.5, 3, 0, "***"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(core::str(c.value, c.width, c.decimals), c.text);
  }
  EXPECT_EQ(core::roundHalfAway(18.5, 0), 19);
  EXPECT_EQ(core::roundHalfAway(-2.25, 1), -2.3);
}

// The code page's bytes 0x80 to 0x9F, each against its Unicode character (0 where the code
// page leaves the byte empty), written out here rather than taken from the table under test.
TEST(Text, TheHighControlRangeMapsToItsOwnCharacters) {
  const char32_t expected[32] = {
      U'€', 0,    U'‚', U'ƒ', U'„', U'…', U'†', U'‡', U'ˆ', U'‰', U'Š', U'‹', U'Œ', 0, U'Ž', 0,
      0,    U'‘', U'’', U'“', U'”', U'•', U'–', U'—', U'˜', U'™', U'š', U'›', U'œ', 0, U'ž', U'Ÿ',
  };
  auto utf8Of = [](char32_t cp) {
    std::string out;
    if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
  };
  for (int i = 0; i < 32; ++i) {
    const std::string byte(1, static_cast<char>(0x80 + i));
    SCOPED_TRACE(0x80 + i);
    if (expected[i] == 0) {
      EXPECT_EQ(core::toUtf8(byte), "\xEF\xBF\xBD") << "an empty byte travels as U+FFFD";
    } else {
      EXPECT_EQ(core::toUtf8(byte), utf8Of(expected[i]));
      EXPECT_EQ(core::fromUtf8(utf8Of(expected[i])), byte);
    }
  }
  // The curly double quotes, named: opening 0x93, closing 0x94.
  EXPECT_EQ(core::toUtf8("\x93"), "\xE2\x80\x9C");
  EXPECT_EQ(core::toUtf8("\x94"), "\xE2\x80\x9D");
  EXPECT_EQ("„Grüß“"_w, "\x84Gr\xFC\xDF\x93");
}
