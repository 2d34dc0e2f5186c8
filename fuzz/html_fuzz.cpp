// libFuzzer target: the HTML escape decoding of element contents. Decoding never makes a text
// longer, and what XTO_HTML escapes, XFROM_HTML gives back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/html.h"
#include "fuzz/text_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  ZOV_FUZZ_REQUIRE(core::XFROM_HTML(text).size() <= text.size());
  ZOV_FUZZ_REQUIRE(core::XFROM_HTML(core::XTO_HTML(text)) == text);
  return 0;
}
