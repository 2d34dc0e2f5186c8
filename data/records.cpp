#include "data/records.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/date.h"
#include "core/text.h"
#include "platform/dbf/workarea.h"

namespace dbf = platform::dbf;
using core::Value;

namespace data {

namespace {

// Tables whose reusable records are searched from the first record on, in record order.
constexpr std::array<const char*, 5> kSearchedTables = {"ANMELD", "EXTRA", "BRIEF_V", "KAT", "KUR"};

// Aliases name tables without regard to case: the catalogue opens "kat" as "kat".
bool searchedSequentially(const std::string& alias) {
  const std::string wanted = core::upper(alias);
  return std::find(kSearchedTables.begin(), kSearchedTables.end(), wanted) != kSearchedTables.end();
}

// Selects the area that was current when it was made, when it goes.
class SelectionKeeper {
 public:
  SelectionKeeper() : area_(dbf::selected()) {}
  ~SelectionKeeper() { dbf::select(area_); }
  SelectionKeeper(const SelectionKeeper&) = delete;
  SelectionKeeper& operator=(const SelectionKeeper&) = delete;

 private:
  int area_;
};

}  // namespace

void XRCLEAR() {
  dbf::Table& t = dbf::current();
  const auto& fields = t.fields();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const int n = static_cast<int>(i);
    switch (fields[i].type) {
      case 'C':
      case 'M':
        t.put(n, Value(""));
        break;
      case 'N':
        t.put(n, Value(0));
        break;
      case 'D':
        t.put(n, Value(core::Date()));
        break;
      case 'L':
        t.put(n, Value(false));
        break;
      default:
        break;
    }
  }
}

bool XRDEL(const Value& alias, const Value& recNo, bool lock) {
  // The named area is the one worked on; the caller's selection comes back afterwards.
  SelectionKeeper keep;
  if (!alias.isNil() && !dbf::selectAlias(alias.textOr(""))) return false;
  dbf::Table& t = dbf::current();
  if (!recNo.isNil()) {
    const auto wanted = static_cast<std::uint32_t>(recNo.integer());
    t.goTo(wanted);
    if (t.recNo() != wanted || t.eof()) return false;
  }
  const std::uint32_t record = t.recNo();
  const bool tookLock = lock && !t.isLocked(record);
  if (tookLock && !t.lockRecord(record)) return false;
  XRCLEAR();
  t.markDeleted();
  if (tookLock) t.unlockRecord(record);
  return true;
}

void XRNEW() {
  dbf::Table& t = dbf::current();
  const int order = t.order();
  auto& settings = dbf::settings();
  settings.hideDeleted = false;
  settings.exact = true;
  if (searchedSequentially(dbf::alias())) {
    t.setOrder(0);
    t.goTop();
    while (!t.eof() && !t.deleted()) t.skip(1);
  } else {
    t.setOrder(t.orderCount() > 0 ? 1 : 0);
    t.goTop();
  }
  if (!t.eof() && t.deleted() && t.lockRecord(t.recNo())) {
    t.recall();
    // A record deleted some other way still holds its old data: a new record starts empty.
    XRCLEAR();
  } else {
    t.append();
  }
  settings.hideDeleted = true;
  settings.exact = false;
  t.setOrder(order);
}

}  // namespace data
