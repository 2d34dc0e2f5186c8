#include "data/records.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/date.h"
#include "core/failure.h"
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

// While XRNEW looks for a record, deleted records are visible, comparison is exact and the
// order may be another. Whichever way it ends (a failed append, a damaged file), the thread's
// lists and searches must see the table as before: deleted records hidden, comparison
// non-exact, the caller's order.
class ReuseSearch {
 public:
  explicit ReuseSearch(dbf::Table& table) : table_(table), order_(table.order()) {
    dbf::settings().hideDeleted = false;
    dbf::settings().exact = true;
  }
  ~ReuseSearch() {
    if (ended_) return;
    try {
      end();
    } catch (const core::RuntimeFailure&) {
      // Unwinding already: the failure on its way tells the caller.
    }
  }
  ReuseSearch(const ReuseSearch&) = delete;
  ReuseSearch& operator=(const ReuseSearch&) = delete;

  void end() {
    ended_ = true;
    dbf::settings().hideDeleted = true;
    dbf::settings().exact = false;
    table_.setOrder(order_);
  }

 private:
  dbf::Table& table_;
  int order_;
  bool ended_ = false;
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
  ReuseSearch search(t);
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
  search.end();
}

}  // namespace data
