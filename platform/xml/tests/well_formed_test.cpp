// Documents the exchange may send, and those it must not.
#include "platform/xml/well_formed.h"

#include <gtest/gtest.h>

// Each case pairs a document with the answer isWellFormed must give.
TEST(WellFormedXml, TheReaderDecides) {
  struct Case {
    std::string document;
    bool wellFormed;
  };
  // The ISO-8859-1 case passes because the bytes are decoded as UTF-8 first. The empty text and
  // the bare declaration fail because no start element is read. The mismatched-case tag fails
  // because XML names are case-sensitive.
  const Case cases[] = {
      {"<a/>", true},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><gast><name>M\xC3\xBCller</name></gast>", true},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gast>M\xC3\xBCller</gast>", true},
      {"<gast id=\"1\">&amp;&lt;</gast>", true},
      {"<gast>", false},
      {"<gast></Gast>", false},
      {"<a><b></a></b>", false},
      {"<a>&</a>", false},
      {"<a>&nbsp;</a>", false},  // not an XML escape
      {"<a x=1/>", false},
      {"<a/><b/>", false},  // two documents
      {"text", false},
      {"", false},
      {"<?xml version=\"1.0\"?>", false},
  };
  // The document is streamed into the failure message, so a failure shows which case it was.
  for (const auto& c : cases) EXPECT_EQ(platform::xml::isWellFormed(c.document), c.wellFormed) << c.document;
}
