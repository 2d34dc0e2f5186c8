/*
 * Draws each byte from a Mersenne Twister seeded with seed, so equal seeds give equal bytes.
 */
#include "tests/support/random_bytes.h"

#include <random>

namespace testing_support {

std::string randomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

}  // namespace testing_support
