// The entry fields' handlers by name: the framework (the dialog's keys, its closing) finds
// XSLE_VAL and the others in the function table, as hosts find XSLE_KEY, XSLE_VAL, XSLE_FOC,
// XSLE_VALCHK, XSLE_EXEC_VAL and XDLG_KEY. XSLE calls this when it builds a field and finds
// them missing; a host may call it at its start.
#pragma once

namespace ui::fields {

void registerFieldFunctions();

}  // namespace ui::fields
