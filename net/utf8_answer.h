// A web service's UTF-8 answer as program text. Characters up to 255 keep their codes
// (ä 195 164 -> 228); every other character becomes one "?" (the euro sign 226 130 172 too).
// Only a continuation byte (128-191) completes a sequence: a sequence that breaks off gives
// "?" and the byte that broke it is read afresh, so C3 C3 A4 is "?ä". Stray continuation
// bytes and the byte 127 are dropped.
#pragma once

#include <string>
#include <string_view>

namespace net {

std::string decodeUtf8Answer(std::string_view bytes);

}  // namespace net
