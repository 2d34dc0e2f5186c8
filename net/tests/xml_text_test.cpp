// XML read and written by text search, and the UTF-8 decoding of answers.
#include "net/xml_text.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/text.h"
#include "net/utf8_answer.h"

using core::arr;
using core::Date;
using core::Value;
using namespace core::literals;

namespace {

// The output is a type letter, a colon and the display text. Arrays are shown 1-based and
// recursively in braces, for example "{N:12.5, N:-3}".
std::string show(const Value& v) {
  if (!v.isArray()) return v.typeLetter() + ":" + core::toDisplayText(v);
  std::string s = "{";
  for (std::size_t i = 1; i <= v.size(); ++i) s += (i > 1 ? ", " : "") + show(v[i]);
  return s + "}";
}

// These options read every occurrence, as type C unless another type is given.
net::ReadOptions all(std::string type = "C") {
  net::ReadOptions o;
  o.all = true;
  o.type = std::move(type);
  return o;
}

TEST(XmlReader, ElementsByTypeAndOccurrence) {
  const std::string xml =
      "<Antwort><Gast><Name>M&uuml;ller</Name><Nr>12.5</Nr><Anreise>2018-05-02</Anreise>"
      "<Ab>20180601</Ab><Frei>X</Frei><Leer></Leer><Nein>N</Nein></Gast>"
      "<Gast><Name>Schulz</Name><Nr>-3</Nr></Gast></Antwort>";
  net::ReadOptions last;
  last.last = true;
  net::ReadOptions missing;
  missing.nothingWhenMissing = true;
  net::ReadOptions missingAll = all();
  missingAll.nothingWhenMissing = true;
  net::ReadOptions html;
  html.type = "H";
  struct Case {
    std::string element;
    net::ReadOptions options;
    std::string result;
  };
  auto typed = [](std::string t) {
    net::ReadOptions o;
    o.type = std::move(t);
    return o;
  };
  // Element names match regardless of case. By default the raw text of the first occurrence comes
  // back with entities kept, and type H decodes them. D reads both 2018-05-02 and 20180601. For L,
  // only "N" is false. A missing element gives its type's empty value, or NIL or an empty array
  // when nothingWhenMissing is set.
  const Case cases[] = {
      {"name", {}, "C:M&uuml;ller"},
      {"NAME", html, "C:M\xFCller"},
      {"name", all(), "{C:M&uuml;ller, C:Schulz}"},
      {"name", last, "C:Schulz"},
      {"nr", typed("N"), "N:12.5"},
      {"nr", all("N"), "{N:12.5, N:-3}"},
      {"anreise", typed("D"), "D:02.05.2018"},
      {"ab", typed("D"), "D:01.06.2018"},
      {"frei", typed("L"), "L:.T."},
      {"nein", typed("L"), "L:.F."},
      {"leer", typed("L"), "L:.T."},   // an empty element counts as true, as written
      {"fehlt", typed("L"), "L:.T."},  // and so does a missing one
      {"fehlt", {}, "C:"},
      {"fehlt", typed("N"), "N:0"},
      {"fehlt", typed("D"), "D:  .  .    "},
      {"fehlt", all(), "{C:}"},
      {"fehlt", missing, "U:NIL"},
      {"fehlt", missingAll, "{}"},
      {"gast", all(),
       "{C:<Name>M&uuml;ller</Name><Nr>12.5</Nr><Anreise>2018-05-02</Anreise><Ab>20180601</Ab>"
       "<Frei>X</Frei><Leer></Leer><Nein>N</Nein>, C:<Name>Schulz</Name><Nr>-3</Nr>}"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(show(net::XXML_DET(xml, c.element, c.options)), c.result) << c.element;
}

TEST(XmlReader, AttributesAreRawTextOrByName) {
  const std::string xml =
      "<liste><zimmer id=\"101\" frei=\"J\" Preis=\"89.5\">Doppel</zimmer>"
      "<zimmer id=\"102\" frei=\"N\"/><zimmer id=\"103 >x</zimmer></liste>";
  // Without attribute definitions, the text between the element name and the end tag comes back
  // raw, attributes and ">" included. A self-closed element loses its "/". An unclosed quote does
  // not stop the search.
  EXPECT_EQ(show(net::XXML_DET(xml, "zimmer")), "C:id=\"101\" frei=\"J\" Preis=\"89.5\">Doppel");
  EXPECT_EQ(show(net::XXML_DET(xml, "zimmer", all())),
            "{C:id=\"101\" frei=\"J\" Preis=\"89.5\">Doppel, C:id=\"102\" frei=\"N\", C:id=\"103 >x}");

  net::ReadOptions a = all("A");
  // With type A, each occurrence gives one value per definition. A bare name is read as type C, a
  // NIL name takes the element's text, and an unknown attribute gives its type's empty value. The
  // third zimmer's unclosed quote hides its id.
  a.attributes = arr("id", arr("FREI", "L"), arr("preis", "N"), arr(Value(), "C"), "gibtsnicht");
  EXPECT_EQ(show(net::XXML_DET(xml, "zimmer", a)),
            "{{C:101, L:.T., N:89.5, C:Doppel, C:}, {C:102, L:.F., N:0, C:, C:}, {C:, L:.T., N:0, C:, C:}}");
  // The definition list became pairs.
  EXPECT_EQ(show(a.attributes),
            "{{C:id, C:C}, {C:FREI, C:L}, {C:preis, C:N}, {U:NIL, C:C}, {C:gibtsnicht, C:C}}");

  // XXML_DET1 reads one attribute of the first occurrence. A pair chooses the type, and a missing
  // element gives that type's empty value.
  EXPECT_EQ(show(net::XXML_DET1(xml, "zimmer", "id")), "C:101");
  EXPECT_EQ(show(net::XXML_DET1(xml, "zimmer", arr("preis", "N"))), "N:89.5");
  EXPECT_EQ(show(net::XXML_DET1(xml, "zimmer", arr(Value(), "C"))), "C:Doppel");
  EXPECT_EQ(show(net::XXML_DET1(xml, "fehlt", arr("id", "N"))), "N:0");
}

TEST(XmlReader, ThePositionAlwaysAdvances) {
  struct Case {
    std::string xml;
    std::string result;
  };
  const Case cases[] = {
      {"</a><a>", "{C:}"},        // end tag before the start tag, no end after it
      {"</a><a>x</a>", "{C:x}"},  // never a negative length
      {"<a></a><a>y</a>", "{C:, C:y}"},
      {"<a><a>x</a></a>", "{C:<a>x}"},  // no nesting of the same element
      {"<a>1</a><a>2", "{C:1}"},        // no end tag ends the search
      {"<a x/><a/>", "{C:x}"},
      {"<a />", "{C:}"},
      {"<a", "{C:}"},
      {"<a ", "{C:}"},
      {"<a>", "{C:}"},
      {"<A>Gro\xDF</A>", "{C:Gro\xDF}"},
      {"<a b=\"1\">1</a><a>2</a>", "{C:2}"},  // a start tag without attributes is looked for first
  };
  // Each search moves forward, never nests the same element, and ends when no end tag follows.
  for (const auto& c : cases) EXPECT_EQ(show(net::XXML_DET(c.xml, "a", all())), c.result) << c.xml;
  net::ReadOptions lastAll = all();
  lastAll.last = true;
  // With last and all together, this input gives the second and third occurrences and drops the
  // first.
  EXPECT_EQ(show(net::XXML_DET("<a>1</a><a>2</a><a z>3</a>", "a", lastAll)), "{C:2, C:z>3}");
}

TEST(XmlWriter, ElementsAndDates) {
  struct Case {
    Value value;
    std::string element;
  };
  // The text is trimmed and &, <, > and " are escaped. Numbers are written at full precision
  // without an exponent, and logicals as X or _. An empty date, blank text or NIL give an empty
  // string, so the element is not written at all.
  const Case cases[] = {
      {"Meier", "<n>Meier</n>\r\n"},
      {"  Meier  ", "<n>Meier</n>\r\n"},
      {"A&B <c> \"d\"", "<n>A&amp;B &lt;c&gt; &quot;d&quot;</n>\r\n"},
      {12.5, "<n>12.5</n>\r\n"},
      {0, "<n>0</n>\r\n"},
      {-7, "<n>-7</n>\r\n"},
      {12345678901.25, "<n>12345678901.25</n>\r\n"},  // full precision, never stars
      {1e20, "<n>100000000000000000000</n>\r\n"},
      {0.1, "<n>0.1</n>\r\n"},
      {true, "<n>X</n>\r\n"},
      {false, "<n>_</n>\r\n"},
      {Date::fromYmd(2018, 5, 2), "<n>2018-05-02</n>\r\n"},
      {Date(), ""},
      {"", ""},
      {"   ", ""},
      {Value(), ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(net::XXML_ELT("n", c.value), c.element) << core::toDisplayText(c.value);
  EXPECT_EQ(net::XXML_DAT(Date::fromYmd(2018, 5, 2)), "2018-05-02");
  // A year below 1000 is padded with zeros to four digits.
  EXPECT_EQ(net::XXML_DAT(Date::fromYmd(987, 12, 31)), "0987-12-31");
  EXPECT_EQ(net::XXML_DAT(Date()), "") << "the empty date: no date, as XXML_ELT writes none";
}

// Whatever XXML_ELT writes must read back identical with the matching type. Text needs H so that
// the escaped entities are decoded again.
TEST(XmlWriter, WhatIsWrittenReadsBack) {
  struct Case {
    Value value;
    std::string type;
  };
  const Case cases[] = {
      {"Müller & Söhne <GmbH>"_w, "H"},
      {12345678901.25, "N"},
      {-0.001, "N"},
      {1234567.891, "N"},
      {true, "L"},
      {false, "L"},
      {Date::fromYmd(2018, 5, 2), "D"},
      {Date::fromYmd(1999, 12, 31), "D"},
  };
  for (const auto& c : cases) {
    const std::string xml = "<r>" + net::XXML_ELT("wert", c.value) + "</r>";
    net::ReadOptions o;
    o.type = c.type;
    Value back = net::XXML_DET(xml, "wert", o);
    EXPECT_TRUE(back.identical(c.value)) << xml << " -> " << core::toDisplayText(back);
  }
}

TEST(Utf8Answer, DecodesToSingleBytes) {
  struct Case {
    std::string bytes, text;
  };
  // 192 and 193 fall into the dropped range of 127 to 193 in the decoder, as do the stray
  // continuation bytes.
  const Case cases[] = {
      {"abc", "abc"},
      {"\xC3\xA4", "\xE4"},  // ä
      {"\xC3\x84\xC3\x96\xC3\x9C\xC3\x9F", "\xC4\xD6\xDC\xDF"},
      {"\xC2\xA0\xC2\xA7", "\xA0\xA7"},  // no-break space, section sign
      {"\xE2\x82\xAC", "?"},             // the euro sign lies beyond 255
      {"\xF0\x9F\x98\x80!", "?!"},       // four bytes
      {"\xC5\x93x", "?x"},               // two bytes beyond 255
      {"\xC3\xC3\xA4", "?\xE4"},         // only a continuation byte completes a lead byte
      {"\xC3"
       "a",
       "?a"},
      {"\xE2\x82"
       "a",
       "?a"},  // a sequence that breaks off
      {"\xF0"
       "abc",
       "?abc"},
      {"\xC3", "?"},  // ends inside a character
      {"\x80\xBF"
       "a\x7F"
       "b",
       "ab"},  // stray continuation bytes and DEL are dropped
      {"\xC0\xC1"
       "c",
       "c"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(net::decodeUtf8Answer(c.bytes), c.text) << c.bytes;
}

}  // namespace
