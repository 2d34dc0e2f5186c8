// HTML escapes of program texts, both ways.
#include <gtest/gtest.h>

#include "core/html.h"
#include "core/text.h"

using namespace core::literals;

// Only &, <, > and " are escaped; the apostrophe and code-page letters pass through unchanged.
TEST(Html, EscapesTheMarkupCharacters) {
  EXPECT_EQ(core::XTO_HTML("A & B <x> \"q\""), "A &amp; B &lt;x&gt; &quot;q&quot;");
  EXPECT_EQ(core::XTO_HTML("Müller's"_w), "Müller's"_w);
  EXPECT_EQ(core::XTO_HTML(""), "");
}

TEST(Html, DecodesKnownEscapesAndLeavesTheRest) {
  struct Case {
    std::string in, out;
  };
  // Named escapes are case-sensitive, and numbers may be decimal or hex. Malformed, unknown or
  // out-of-range escapes stay as literal text, a number outside the code page becomes "?", and
  // each escape is decoded only once.
  const Case cases[] = {
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"M&uuml;ller", "Müller"_w},
      {"&Auml;&Ouml;&Uuml;&szlig;&nbsp;&yuml;", "ÄÖÜß"_w + "\xA0" + "ÿ"_w},
      {"&#228;&#xE4;&#XC4;", "ääÄ"_w},
      {"&#8364;", "€"_w},  // in the code page, though beyond Latin-1
      {"&#x263A;", "?"},   // not in the code page
      {"&#0065;", "A"},
      {"&amp;amp;", "&amp;"},  // decoded once
      {"&Amp;", "&Amp;"},      // names are case-sensitive
      {"&unknown;", "&unknown;"},
      {"& amp;", "& amp;"},
      {"&amp", "&amp"},
      {"&#;&#x;&#12a;", "&#;&#x;&#12a;"},
      {"&#99999999999;", "&#99999999999;"},
      {"&#1114112;", "&#1114112;"},  // beyond Unicode
      {"a&&b;", "a&&b;"},
      {"&", "&"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(core::XFROM_HTML(c.in), c.out) << c.in;
}

TEST(Html, RoundTripOfEveryByte) {
  std::string all;
  // Byte 0 is left out. Every other byte, plus text that already looks like escapes, must survive
  // escaping and then unescaping.
  for (int i = 1; i < 256; ++i) all += static_cast<char>(i);
  all += "&amp; &#12; &lt;";
  EXPECT_EQ(core::XFROM_HTML(core::XTO_HTML(all)), all);
}
