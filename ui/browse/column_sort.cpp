// A column's cells are nearly always of one kind - all names, all numbers, all dates - and
// then XGE reduces to one comparison of a plain key (a number, a date or a text), so the
// rows are sorted by that key alone. Cells of mixed kinds keep XGE's full rules (SortKey) and
// the merge sort that stays safe when those rules are not an ordering.
#include "ui/browse/column_sort.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "data/compare.h"
#include "ui/browse/merge_sort.h"
#include "ui/browse/sort_key.h"

namespace ui::browse {

using core::Value;
using Type = Value::Type;

namespace {

// The kind of a cell as keyGE tells kinds apart: its type, whether it holds a date, and
// (holding none) whether it holds a number.
struct Kind {
  Type type;
  bool date;
  bool number;
  bool operator==(const Kind&) const = default;
};

// The plain keys of the cells that are not NIL, in cell order, with the index of each cell;
// and the indices of the NIL cells.
template <class K>
using Keyed = std::vector<std::pair<K, std::uint32_t>>;
struct PlainKeys {
  std::variant<Keyed<double>, Keyed<core::Date>, Keyed<std::string_view>, Keyed<std::string>> keys;
  std::vector<std::uint32_t> nils;
};

// Reads every cell once: its date and, holding none, its number. Empty when the cells that
// are not NIL are of more than one kind.
std::optional<PlainKeys> plainKeys(const std::vector<Value>& cells) {
  std::optional<Kind> first;
  PlainKeys plain;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const Value& cell = cells[i];
    const auto index = static_cast<std::uint32_t>(i);
    if (cell.isNil()) {
      plain.nils.push_back(index);
      continue;
    }
    const Value date = data::XTODATE(cell);
    const Value number = date.isDate() ? Value() : data::XTONUM(cell);
    const Kind kind{cell.type(), date.isDate(), number.isNumber()};
    if (!first) {
      first = kind;
      // keyGE's rule for two cells of this kind: as dates, else as numbers, else as they
      // are; by the plain value where the type allows it, else by the text form.
      const bool text = kind.type == Type::Text;
      if (kind.date && (text || kind.type == Type::Date)) {
        plain.keys = Keyed<core::Date>();
      } else if (kind.number && (text || kind.type == Type::Number)) {
        plain.keys = Keyed<double>();
      } else if (!kind.date && !kind.number && text) {
        plain.keys = Keyed<std::string_view>();
      } else {
        plain.keys = Keyed<std::string>();
      }
      std::visit([&](auto& k) { k.reserve(cells.size()); }, plain.keys);
    } else if (!(kind == *first)) {
      return std::nullopt;
    }
    std::visit(
        [&](auto& k) {
          using K = typename std::decay_t<decltype(k)>::value_type::first_type;
          if constexpr (std::is_same_v<K, core::Date>) {
            k.emplace_back(date.date(), index);
          } else if constexpr (std::is_same_v<K, double>) {
            k.emplace_back(number.number(), index);
          } else if constexpr (std::is_same_v<K, std::string_view>) {
            k.emplace_back(cell.text(), index);
          } else {
            k.emplace_back(core::toDisplayText(kind.date ? date : kind.number ? number : cell), index);
          }
        },
        plain.keys);
  }
  return plain;
}

// Cells of one kind: the plain keys in XGE's order, stable; NIL cells (XGE puts them below
// every other cell, and equal to each other) first when ascending, last when descending.
template <class K>
std::vector<std::size_t> orderOfOneKind(Keyed<K>& keys, const std::vector<std::uint32_t>& nils,
                                        bool ascending) {
  // XGE's own test (>=), negated, so that a value no ordering holds (a NaN) answers as there.
  if (ascending) {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& x, const auto& y) { return !(x.first >= y.first); });
  } else {
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& x, const auto& y) { return !(y.first >= x.first); });
  }
  std::vector<std::size_t> order;
  order.reserve(keys.size() + nils.size());
  if (ascending) order.insert(order.end(), nils.begin(), nils.end());
  for (const auto& k : keys) order.push_back(k.second);
  if (!ascending) order.insert(order.end(), nils.begin(), nils.end());
  return order;
}

std::vector<std::size_t> orderOfMixedKinds(const std::vector<Value>& cells, bool ascending) {
  struct Row {
    SortKey key;
    std::size_t index;
  };
  std::vector<Row> rows;
  rows.reserve(cells.size());
  for (std::size_t i = 0; i < cells.size(); ++i) rows.push_back({prepareSortKey(cells[i]), i});
  mergeSort(rows, [ascending](const Row& x, const Row& y) {
    return ascending ? !keyGE(x.key, y.key) : !keyGE(y.key, x.key);
  });
  std::vector<std::size_t> order;
  order.reserve(rows.size());
  for (const Row& r : rows) order.push_back(r.index);
  return order;
}

}  // namespace

std::vector<std::size_t> sortedOrder(const std::vector<Value>& cells, bool ascending) {
  std::optional<PlainKeys> plain = plainKeys(cells);
  if (!plain) return orderOfMixedKinds(cells, ascending);
  return std::visit([&](auto& k) { return orderOfOneKind(k, plain->nils, ascending); }, plain->keys);
}

}  // namespace ui::browse
