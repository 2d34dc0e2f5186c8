// The entry fields' handlers by name: the entry-field builder and the dialog builder find
// XSLE_KEY, XSLE_VAL, XSLE_FOC, XSLE_VALCHK, XSLE_EXEC_VAL and XDLG_KEY in the function table.
// A host program calls this once at its start, with the framework's globals.
#pragma once

namespace ui::fields {

void registerFieldFunctions();

}  // namespace ui::fields
