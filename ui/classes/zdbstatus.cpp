/*
 * ZDBSTATUS defines the zDBStatus class; its init visits each area from 1 to kStatusAreas and
 * records the row and order of those in use. restore visits the same areas and moves each recorded
 * one back. Both functions change the selected area while looping, so each reselects an area at
 * the end.
 */
#include "ui/classes/zdbstatus.h"

#include "platform/dbf/workarea.h"

namespace dbf = platform::dbf;

namespace ui::classes {

const core::ClassDef& ZDBSTATUS() {
  return core::defineClass("zDBStatus", {"Alias", "RecNo", "OrdNo"}, [](core::Object& self) {
    const std::string alias = dbf::alias();
    // Saved first because every select in the loop changes it.
    const int current = dbf::selected();
    // Unused areas keep NIL entries, which restore reads as areas to skip.
    core::Value recNo = core::Value::arrayOf(kStatusAreas);
    core::Value ordNo = core::Value::arrayOf(kStatusAreas);
    for (int i = 1; i <= kStatusAreas; ++i) {
      dbf::select(i);
      if (!dbf::used()) continue;
      recNo[static_cast<std::size_t>(i)] = static_cast<double>(dbf::current().recNo());
      ordNo[static_cast<std::size_t>(i)] = dbf::current().order();
    }
    // Back to the area that was current, also when it was empty (its alias cannot name it).
    dbf::select(current);
    self.set("Alias", alias);
    self.set("RecNo", recNo);
    self.set("OrdNo", ordNo);
  });
}

void restore(const core::Value& dbStatus) {
  const std::string alias = core::memberOf(dbStatus, "Alias").textOr("");
  const core::Value recNo = core::memberOf(dbStatus, "RecNo");
  const core::Value ordNo = core::memberOf(dbStatus, "OrdNo");
  const int current = dbf::selected();
  for (int i = 1; i <= kStatusAreas; ++i) {
    dbf::select(i);
    const auto at = static_cast<std::size_t>(i);
    if (!dbf::used() || recNo[at].isNil()) continue;
    dbf::current().goTo(static_cast<std::uint32_t>(recNo[at].integer()));
    dbf::current().setOrder(static_cast<int>(ordNo[at].numberOr(0)));
  }
  // An empty alias, or one that no longer selects, returns to the area that was current when
  // restore was called.
  if (alias.empty() || !dbf::selectAlias(alias)) dbf::select(current);
}

}  // namespace ui::classes
