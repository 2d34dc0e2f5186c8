// A cell prepared for sorting: what XGE (data/compare.h) would work out again in every
// comparison - the cell's type, the date and the number its text holds, its text form - is
// worked out once per row. keyGE then answers exactly as XGE does for the two cells.
//
//   SortKey a = prepareSortKey(Value("10")), b = prepareSortKey(Value("9"));
//   keyGE(a, b) == XGE("10", "9")  // true: texts that hold numbers compare as numbers
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "core/date.h"
#include "core/value.h"

namespace ui::browse {

struct SortKey {
  core::Value cell;
  std::optional<core::Date> date;  // XTODATE of the cell
  std::optional<double> number;    // XTONUM of the cell

  // The text forms of the cell as it is, as a date and as a number: only values of different
  // kinds are compared by them, so each is made when first asked for.
  enum Form { kAsIs, kAsDate, kAsNumber };
  const std::string& shown(Form form) const;

 private:
  mutable std::unique_ptr<std::array<std::optional<std::string>, 3>> shown_;
};

SortKey prepareSortKey(const core::Value& cell);

// XGE(x.cell, y.cell). Over cells of mixed kinds it need not be transitive.
bool keyGE(const SortKey& x, const SortKey& y);

}  // namespace ui::browse
