// Bytes as hex digits and back: how digests, public keys and signatures are written in the
// offer's files and in the build's settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::hash {

std::string toHex(std::string_view bytes);  // lower case
// The bytes of an even number of hex digits (either case), or nothing for anything else.
std::optional<std::string> fromHex(std::string_view digits);

}  // namespace platform::hash
