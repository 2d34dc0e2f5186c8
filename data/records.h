// Record reuse: ZOV's tables do not grow with every deleted row. A deleted record is first
// emptied and then marked deleted (XRDEL); a new record takes such a record back before the
// table is extended (XRNEW). Emptied records have empty keys, so in an index that orders empty
// keys first they stand at its top, where XRNEW looks. Five tables whose first index does not
// bring them there are searched record by record instead.
//
// A record is reused only when its lock can be taken: a deleted record that another
// workstation holds stays its, and a new record is appended. The record XRNEW hands out is
// locked; the caller releases the lock (unlock or close).
#pragma once

#include "core/value.h"

namespace data {

// Empties every field of the current record of the current work area: "" for character and
// memo fields, 0, the empty date, false; other types stay. Needs what writing needs (the
// record lock in shared mode).
void XRCLEAR();

// Empties and deletes a record of the work area named by alias (NIL: the current one), or
// record recNo of it (NIL: the current record); with lock true the record lock is taken for
// it, and released afterwards if this call took it (a lock the caller holds stays). The
// previously selected area is selected again. False when the alias is not open, the record
// does not exist or its lock cannot be had.
bool XRDEL(const core::Value& alias = {}, const core::Value& recNo = {}, bool lock = false);

// Puts the current work area on a record for new data: a deleted record taken back (recalled,
// emptied, locked) or a new blank one appended. Leaves deleted records hidden and the exact
// comparison off, and the index order as it was.
void XRNEW();

}  // namespace data
