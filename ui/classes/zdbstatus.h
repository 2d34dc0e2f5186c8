// zDBStatus: a snapshot of the calling thread's work areas 1 to 19 - the current row and the
// active index order of each open table, and which area is current - so that a function that
// moves around in the tables can put everything back afterwards.
//
//   core::Value saved = ZDBSTATUS().create();   // the snapshot (init)
//   ... seek, skip, select other areas ...
//   restore(saved);                              // rows, orders and the current area back
//
// Members: Alias (the current area's alias, "" when it was empty), RecNo and OrdNo (arrays of
// 19: row number and order number of area i, NIL where no table was open). Exactly 19 areas
// are covered; areas empty at the snapshot are left as they are by restore. Neither call leaves
// another area current than before: the snapshot returns to the current area even when it is
// empty, and restore stays where it was called when the snapshot's area had no alias.
#pragma once

#include "core/object.h"

namespace ui::classes {

inline constexpr int kStatusAreas = 19;

const core::ClassDef& ZDBSTATUS();
void restore(const core::Value& dbStatus);

}  // namespace ui::classes
