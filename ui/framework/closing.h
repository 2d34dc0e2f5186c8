// Leaving a dialog and its changes. A dialog's zDialog cargo says whether the operator changed
// something (changed: NIL, then false or true, sticky once true); XCP_BACK, the standard way
// out, asks whether to save when it is true:
//
//   "Möchten Sie die Änderungen sichern ?"   Ja: save, close when saving succeeded (the save
//                                            action returned NIL, true or a number other than 0)
//                                            Nein: close without saving
//                                            Abbrechen: stay, the dialog gets the focus
//
// Closing closes the dialog's own work areas (cargo Alias and cEnq_WA), sends the focus back to
// where it was before the dialog (OldFocus) and destroys the window.
#pragma once

#include <string>

#include "core/value.h"

namespace ui::framework {

// True when the dialog of the object has changes (a changed field found once keeps it true).
bool XCP_CHA(const core::Value& object);
// Marks the dialog of the object changed.
void XCP_SET_CHA(const core::Value& object);
// question / title NIL: the standard texts; an empty question or no save action closes
// without asking.
void XCP_BACK(const core::Value& object, const core::Value& question = {}, const core::Value& title = {},
              const core::Value& save = {});
// Inserts the text at the cursor of a multi-line edit, gives it the focus and marks its dialog
// (dialog NIL: the edit's own) changed.
void XMLE_INSERT(const core::Value& edit, const core::Value& dialog, const std::string& text);

// Closes the work area of that alias, when one is open, and selects area 1 again. A value that
// is no text, or an empty one: nothing.
void closeWorkArea(const core::Value& alias);

}  // namespace ui::framework
