// libFuzzer target: the XML element reader on answers from web services. Input: one byte of
// options, the element name up to the first "|" (at most 12 bytes), then the answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/value.h"
#include "fuzz/text_fuzz.h"
#include "net/xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t bar = input.find('|');
  if (bar == std::string::npos || bar > 12) return 0;
  const std::string name = input.substr(0, bar);
  const std::string xml = input.substr(bar + 1);
  static const char* const kTypes[] = {"C", "D", "H", "L", "N", "A"};
  net::ReadOptions o;
  o.all = (data[0] & 1) != 0;
  o.last = (data[0] & 2) != 0;
  o.nothingWhenMissing = (data[0] & 4) != 0;
  o.type = kTypes[(data[0] >> 3) % 6];
  o.attributes = core::arr("id", core::arr("nr", "N"), core::arr(core::Value(), "C"));
  const core::Value v = net::XXML_DET(xml, name, o);
  if (o.all) {
    ZOV_FUZZ_REQUIRE(v.isArray());
    ZOV_FUZZ_REQUIRE(v.size() <= xml.size() + 1);
    if (o.type == "C")
      for (const auto& e : v.elements()) ZOV_FUZZ_REQUIRE(e.isText() && e.text().size() <= xml.size());
  }
  net::XXML_DET1(xml, name, core::arr("id", "D"));
  net::XXML_ELT(name, core::Value(xml));
  return 0;
}
