#include "data/users.h"

#include <algorithm>

#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/open.h"
#include "platform/dbf/workarea.h"
#include "platform/thread/guard.h"

namespace data {

namespace {

constexpr long kRepairing = 102;

std::string ownUser() {
  return core::rtrim(core::globals().getOr("yUser", core::Value("")).textOr(""));
}

std::string idKey(const std::string& id) {
  return core::upper(core::rtrim(id));
}

// A log-on or log-off mark as comparable text; an unset mark is "".
std::string markOf(platform::dbf::Table& t, const char* field) {
  core::Value v = t.get(field);
  if (v.isDate()) return v.date().empty() ? std::string() : v.date().dtos();
  if (v.isText()) return core::rtrim(v.text());
  return core::rtrim(core::toDisplayText(v));
}

// Closes the current work area on every way out of a scan.
struct CloseAtEnd {
  ~CloseAtEnd() {
    try {
      platform::dbf::closeArea();
    } catch (...) {
      // The area is free either way; a failed final write cannot be reported from here.
    }
  }
};

// The active users as XUSER_LIST finds them. The rows are read in record order, a block at a
// time (a walk in index order reads them one by one), so that every row of the table is
// visited whatever its index holds. inIndexOrder: the result is then put in the order of the
// open table, by the index key of each active row.
std::vector<std::string> activeUsers(const std::vector<std::string>& leaveOut, const std::string& only,
                                     bool inIndexOrder) {
  std::vector<std::string> active;
  // With yNo_DB no table is opened: nothing is scanned, rather than whatever table is current.
  if (XOPEN1("USER", 0, true).empty()) return active;
  CloseAtEnd close;  // closing releases every lock taken below
  std::vector<std::string> skip;
  for (const auto& id : leaveOut) skip.push_back(idKey(id));
  const std::string wanted = idKey(only);
  platform::dbf::Table& t = platform::dbf::current();
  const int order = inIndexOrder ? t.order() : 0;
  t.setOrder(0);
  const int idField = t.fieldIndex("ID");
  struct Row {
    std::string id;
    std::string key;
    std::uint32_t recNo;
  };
  std::vector<Row> rows;
  auto take = [&](std::uint32_t r) {
    if (t.recNo() != r) t.goTo(r);
    rows.push_back({t.get(idField).text(), order > 0 ? t.indexKey(order) : std::string(), r});
  };
  if (skip.empty() && wanted.empty() && !t.settings().hideDeleted && !t.hasFilter()) {
    // Every row is considered: its lock is tried by number, and only the rows of active users
    // are read.
    std::vector<std::uint32_t> held;
    const std::uint32_t count = t.recCount();
    for (std::uint32_t r = 1; r <= count; ++r)
      if (!t.lockRecord(r)) held.push_back(r);  // an obtained lock stays until the close
    for (auto r : held) take(r);
  } else {
    for (t.goTop(); !t.eof(); t.skip(1)) {
      const std::string key = idKey(t.get(idField).text());
      if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
      if (!wanted.empty() && key != wanted) continue;
      if (!t.lockRecord(t.recNo())) take(t.recNo());
    }
  }
  if (order > 0) {
    const platform::dbf::NtxIndex& index = t.index(order);
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
      const int c = index.compareKeys(a.key, b.key);
      return c != 0 ? c < 0 : a.recNo < b.recNo;
    });
  }
  for (auto& r : rows) active.push_back(std::move(r.id));
  return active;
}

}  // namespace

std::vector<std::string> XUSER_LIST(const std::vector<std::string>& leaveOut, const std::string& only) {
  return activeUsers(leaveOut, only, true);
}

// Counting does not depend on the order: the rows are counted in natural order, so that a row
// that a damaged index misses still counts (program files are not replaced under its user).
int XUSER() {
  const std::string own = ownUser();
  int result = 0;
  for (const auto& id : activeUsers({}, "", false)) {
    const std::string trimmed = core::rtrim(id);
    if (trimmed == own) continue;
    if (trimmed == "ZOV_HG") {
      result = 1;
      continue;
    }
    return 2;
  }
  return result;
}

bool XUSER_HG() {
  return !activeUsers({}, "ZOV_HG", false).empty();
}

std::string XUSER_INOFF_ABM(bool includeOwn, bool clear, std::string* name) {
  std::string found;
  if (XOPEN1("User", 0).empty()) return found;
  CloseAtEnd close;
  const std::string own = ownUser();
  platform::dbf::Table& t = platform::dbf::current();
  for (t.goTop(); !t.eof(); t.skip(1)) {
    const std::string id = t.get("ID").text();
    const std::string lan = markOf(t, "lan");
    const std::string lab = markOf(t, "lab");
    if (!includeOwn && core::rtrim(id) == own) continue;
    if (lan <= lab || lan.empty() || lab.empty()) continue;
    if (core::startsWith(id, "ZOV_HG") && !t.get("NeuAng").logicalOr(false)) continue;
    if (!t.lockRecord(t.recNo())) continue;  // held by a running ZOV: the user is active
    if (clear) t.put("lan", t.get("lan").isDate() ? core::Value(core::Date()) : core::Value(""));
    t.unlockRecord(t.recNo());  // writes the cleared mark first
    found = id;
    if (name != nullptr) *name = t.get("Name").text();
    if (!clear) break;
  }
  return found;
}

void XUSER_REPAIR() {
  platform::guarded(kRepairing, [] { platform::dbf::use("user", 0, {true, false, ""}); });
  if (platform::errStat() == 0) {
    platform::dbf::closeArea();
    return;
  }
  platform::setErrStat(0);
  CloseAtEnd close;
  XINDEX("USER");
  XUSER_REPAIR1("ZOV", "ZOV Systemverwaltung");
  XUSER_REPAIR1("ZOV_HG", "Hintergrund-Jobs");
  platform::dbf::Table& t = platform::dbf::current();
  std::string last = "~~";
  bool removed = false;
  for (t.goTop(); !t.eof(); t.skip(1)) {
    if (t.deleted()) continue;  // only live rows count: a deleted row goes with the pack anyway
    const std::string key = idKey(t.get("ID").text());
    if (key == last) {
      t.markDeleted();
      removed = true;
    } else {
      last = key;
    }
  }
  if (removed) t.pack();
}

void XUSER_REPAIR1(const std::string& id, const std::string& name) {
  platform::dbf::Table& t = platform::dbf::current();
  // A deleted row with the identifier is no row: the pack would remove it.
  for (t.seek(core::Value(core::upper(id))); !t.eof() && idKey(t.get("ID").text()) == idKey(id); t.skip(1))
    if (!t.deleted()) return;
  t.append();
  t.put("ID", core::Value(id));
  t.put("Name", core::Value(name));
  t.put("Pass", core::Value(XPASS("")));
  t.put("Sperr", core::Value(false));
  t.put("berecht", core::Value("*"));
  t.commit();
}

// Stand-in for ZOV's index rebuild: this system knows the key of one index, `user` on the
// upper-case identifier, which is all XUSER_REPAIR needs. The index files of the table's
// catalogue record are made anew for the table of the current work area, the first one
// becoming the controlling order; a table whose index keys are not known here raises the
// run-time failure, as the placeholder does.
void XINDEX(const std::string& table) {
  auto record = findTable(table);
  if (!record || core::upper(table) != "USER")
    throw core::RuntimeFailure("XINDEX: no index definition for " + table);
  platform::dbf::Table& t = platform::dbf::current();
  t.orderListClear();
  for (const auto& index : (*record)[3].elements())
    if (index.isText()) platform::dbf::createIndex(index.text(), "UPPER(ID)");
  if (t.orderCount() > 0) t.setOrder(1);
}

// Stand-in for ZOV's stored form of a password: the text as it is, so the empty password is
// stored as an empty (blank) field.
std::string XPASS(const std::string& password) {
  return password;
}

}  // namespace data
