// The order in which a sort by one column puts the rows: the order XGE (data/compare.h) gives
// the column's cells, stable (equal cells keep their order).
//
//   sortedOrder({Value("10"), Value("9"), Value()}, true) == {2, 1, 0}  // NIL first, then 9, 10
#pragma once

#include <cstddef>
#include <vector>

#include "core/value.h"

namespace ui::browse {

// Ascending: x before y when XGE(x, y) is false; descending: when XGE(y, x) is false. The
// result holds the index of every cell once: result[k] is the cell that comes k-th.
std::vector<std::size_t> sortedOrder(const std::vector<core::Value>& cells, bool ascending);

}  // namespace ui::browse
