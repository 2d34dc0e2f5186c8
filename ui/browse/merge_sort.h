// A stable merge sort that only ever compares two elements it holds: whatever the comparison
// answers - not strict, not transitive, as comparisons over cells of mixed types are - the
// result is a reordering of the same elements and no element outside the range is read.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace ui::browse {

// before(a, b): a is to come before b. Equal elements (neither before the other) keep their order.
template <class T, class Before>
void mergeSort(std::vector<T>& items, Before before) {
  const std::size_t n = items.size();
  std::vector<T> buffer(n);
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi)
        buffer[k++] = before(items[j], items[i]) ? std::move(items[j++]) : std::move(items[i++]);
      while (i < mid) buffer[k++] = std::move(items[i++]);
      while (j < hi) buffer[k++] = std::move(items[j++]);
    }
    items.swap(buffer);
  }
}

}  // namespace ui::browse
