// libFuzzer target: the length header of a split program file's first part. The download reads
// it inside XHTTP_READ_EXE, which only a server can feed; its parts are the number reader over
// the first ten characters and the data from the eleventh, fuzzed here as the download uses
// them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text.h"
#include "fuzz/text_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string part(reinterpret_cast<const char*>(data), size);
  const double expected = core::val(core::left(part, 10));
  const std::string rest = core::substr(part, 11);
  ZOV_FUZZ_REQUIRE(!std::isnan(expected));
  ZOV_FUZZ_REQUIRE(rest.size() == (size > 10 ? size - 10 : 0));
  // Ten characters hold at most ten digits.
  ZOV_FUZZ_REQUIRE(std::fabs(expected) < 1e10);
  if (expected > 0 && expected < 4.0e9) (void)static_cast<std::size_t>(expected);
  return 0;
}
