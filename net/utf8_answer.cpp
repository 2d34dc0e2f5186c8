#include "net/utf8_answer.h"

namespace net {

namespace {
bool continuation(unsigned char b) {
  return b >= 0x80 && b <= 0xBF;
}
}  // namespace

std::string decodeUtf8Answer(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  int skip = 0;     // continuation bytes still to drop after a "?"
  int offset = -1;  // pending lead 194 (0) or 195 (64)
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (skip > 0) {
      if (continuation(b)) {
        --skip;
        continue;
      }
      skip = 0;  // broken off: the "?" stands already; read this byte afresh
    }
    if (offset >= 0) {
      if (continuation(b)) {
        out += static_cast<char>(b + offset);
        offset = -1;
        continue;
      }
      out += '?';
      offset = -1;
    }
    if (b < 127) {
      out += static_cast<char>(b);
    } else if (b >= 240) {
      out += '?';
      skip = 3;
    } else if (b >= 224) {
      out += '?';
      skip = 2;
    } else if (b == 194) {
      offset = 0;
    } else if (b == 195) {
      offset = 64;
    } else if (b >= 196) {
      out += '?';
      skip = 1;
    }
    // 127 to 193: a stray continuation byte or an overlong lead; dropped.
  }
  if (offset >= 0) out += '?';  // the answer ends inside a character
  return out;
}

}  // namespace net
