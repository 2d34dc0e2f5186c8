// libFuzzer target: the UTF-8 decoding of web service answers. Any input decodes to at most as
// many characters as it has bytes; and Latin-1 text sent as UTF-8 comes back unchanged (the
// byte 127 is dropped, as the decoder does with it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/text_fuzz.h"
#include "net/utf8_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  ZOV_FUZZ_REQUIRE(net::decodeUtf8Answer(bytes).size() <= bytes.size());

  std::string utf8, expected;
  for (unsigned char b : bytes) {
    if (b == 127) continue;
    expected += static_cast<char>(b);
    if (b < 128) {
      utf8 += static_cast<char>(b);
    } else {
      utf8 += static_cast<char>(0xC0 | (b >> 6));
      utf8 += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  ZOV_FUZZ_REQUIRE(net::decodeUtf8Answer(utf8) == expected);
  return 0;
}
