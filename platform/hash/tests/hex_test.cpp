// Hex digits to bytes and back, and what is no hex.
#include <gtest/gtest.h>

#include "platform/hash/hex.h"

namespace hash = platform::hash;

namespace {

TEST(Hex, BytesRoundTripAndCaseIsIgnoredOnReading) {
  // Every byte value from 0 to 255 must survive the trip to hex and back.
  const std::string all = [] {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
  }();
  EXPECT_EQ(hash::toHex(std::string_view("\x00\x7f\xff", 3)), "007fff");
  EXPECT_EQ(hash::fromHex(hash::toHex(all)), all);
  EXPECT_EQ(hash::fromHex("ABcd"), std::string("\xab\xcd"));
  // Empty text is zero pairs: it gives empty bytes, not nothing.
  EXPECT_EQ(hash::fromHex(""), std::string());
}

TEST(Hex, AnythingButPairsOfHexDigitsIsRefused) {
  // Odd lengths, non-hex digits, spaces at either end and a prefix are each refused.
  for (const char* text : {"a", "abc", "0g", " 00", "00 ", "0x00", "--"})
    EXPECT_FALSE(hash::fromHex(text).has_value()) << text;
}

}  // namespace
