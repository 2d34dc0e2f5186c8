// Bytes that no compression or pattern shortens, the same for the same seed: large files and
// bodies whose every byte is checked after the copy or the download.
#pragma once

#include <cstddef>
#include <string>

namespace testing_support {

std::string randomBytes(std::size_t n, unsigned seed);

}  // namespace testing_support
