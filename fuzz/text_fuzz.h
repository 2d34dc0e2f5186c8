// What the text readers' fuzz targets share: a finding is reported by aborting, which
// libFuzzer records with the input that caused it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define ZOV_FUZZ_REQUIRE(condition)                                                \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (false)
