/*
 * Prepares a cell once so that it can be ordered many times: prepareSortKey stores the date and
 * the number that XTODATE and XTONUM draw from the cell. keyGE then picks a form from those stored
 * values instead of converting both cells on every comparison. shown builds a display text for a
 * form only when it is first asked for and keeps it in an array allocated on first use.
 */
#include "ui/browse/sort_key.h"

#include "data/compare.h"

namespace ui::browse {

using core::Value;

SortKey prepareSortKey(const Value& cell) {
  SortKey key;
  key.cell = cell;
  if (const Value d = data::XTODATE(cell); d.isDate()) key.date = d.date();
  if (const Value n = data::XTONUM(cell); n.isNumber()) key.number = n.number();
  return key;
}

const std::string& SortKey::shown(Form form) const {
  if (!shown_) shown_ = std::make_unique<std::array<std::optional<std::string>, 3>>();
  std::optional<std::string>& text = (*shown_)[form];
  if (!text) {
    switch (form) {
      case kAsDate:
        text = core::toDisplayText(Value(*date));
        break;
      case kAsNumber:
        text = core::toDisplayText(Value(*number));
        break;
      default:
        text = core::toDisplayText(cell);
        break;
    }
  }
  return *text;
}

bool keyGE(const SortKey& x, const SortKey& y) {
  using Type = Value::Type;
  if (y.cell.isNil()) return true;
  if (x.cell.isNil()) return false;
  // Both hold dates: as dates. Else both hold numbers: as numbers (a date holds none).
  SortKey::Form form = SortKey::kAsIs;
  if (x.date && y.date) {
    form = SortKey::kAsDate;
  } else if (x.number && y.number) {
    form = SortKey::kAsNumber;
  }
  const Type type = x.cell.type();
  if (type == y.cell.type()) {
    if (form == SortKey::kAsIs && type == Type::Text) return x.cell.text() >= y.cell.text();
    // Only cells of the same type are ordered by the stored text, date or number. A pair of
    // different types, or a type that does not fit the chosen form, is ordered by comparing
    // display texts in that form.
    if (form == SortKey::kAsDate && (type == Type::Text || type == Type::Date)) return *x.date >= *y.date;
    if (form == SortKey::kAsNumber && (type == Type::Text || type == Type::Number))
      return *x.number >= *y.number;
  }
  return x.shown(form) >= y.shown(form);
}

}  // namespace ui::browse
