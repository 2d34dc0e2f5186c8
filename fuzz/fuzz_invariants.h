// What the fuzz targets check beyond "no crash": a silent loss of index entries is a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/dbf/table.h"

namespace zov_fuzz {

// A walk of the table's active (non-unique) index must see every record exactly once. Raises
// what the walk raises; aborts (a finding) when the walk and the table disagree.
inline void requireWholeIndex(platform::dbf::Table& t) {
  if (t.activeIndex() == nullptr || t.activeIndex()->unique()) return;
  const std::uint32_t records = t.recCount();
  std::vector<bool> seen(static_cast<std::size_t>(records) + 1, false);
  std::uint32_t n = 0;
  for (t.goTop(); !t.eof(); t.skip(1)) {
    const std::uint32_t r = t.recNo();
    if (r < 1 || r > records || seen[r] || ++n > records) {
      std::fprintf(stderr, "index walk sees record %u twice or beyond the table (%u records)\n", r, records);
      std::abort();
    }
    seen[r] = true;
  }
  if (n != records) {
    std::fprintf(stderr, "index walk sees %u of %u records\n", n, records);
    std::abort();
  }
}

}  // namespace zov_fuzz
