// The work areas as the framework sees them: the fields of the open tables for the name
// resolver (core/names.h: "ALIAS->FIELD" and the fields of the current area), and closing
// every table of the calling thread.
#pragma once

#include "core/names.h"

namespace data {

// Reads and writes fields through the calling thread's work areas; a write needs what the
// engine needs (a record lock in shared mode) and raises otherwise.
core::FieldAccess workAreaFields();

// Closes every table in every work area of the calling thread.
void XDBCLOSEALL();

}  // namespace data
