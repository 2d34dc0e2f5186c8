// The one-call modal dialog. XMODAL builds a framework dialog with OK (Enter) and Cancel
// (Escape) at the right end of its button bar, makes it application-modal and returns it; the
// caller fills its drawing area and runs the events until the dialog is gone:
//
//   Value dlg = XMODAL({}, "Einstellungen", arr(440, 250, "F"), "C", {}, XMODAL_READ_ACTION);
//   ... fields into the drawing area ...
//   XP_LOOP(dlg);                               // or its own fetch and handle
//   Value values = requireControl(dlg)->cargo();   // after XMODAL_READ: one value per field
//
// XMODAL_CL closes any framework dialog, given any object inside it: it closes the dialog's
// parameter work area (cEnq_WA), makes it modeless, sends the focus back where it was before
// (OldFocus) and destroys it. A second call does nothing. A dialog of the platform's without a
// zDialog cargo (the wait window of the data layer) is closed the same way.
#pragma once

#include <string>

#include "core/value.h"

namespace ui::framework {

// owner, title, size, code, visible: as XDLG. keys NIL: an empty array; {"#OK", ok, cancel} is
// appended to it. ok / cancel NIL: close the dialog (XMODAL_CL).
core::Value XMODAL(const core::Value& owner = {}, const std::string& title = "", const core::Value& size = {},
                   const core::Value& code = {}, const core::Value& keys = {}, const core::Value& ok = {},
                   const core::Value& cancel = {}, bool visible = true);
void XMODAL_CL(const core::Value& object, const core::Value& unused = {});
// Collects XP_GETCONV of every entry field of the object's dialog (in the search order of
// XP_CHILD), closes the dialog and leaves the values, an array, in the dialog's cargo.
void XMODAL_READ(const core::Value& object);
// XMODAL_READ as a button or key action (x, y, obj).
core::Value XMODAL_READ_ACTION();

}  // namespace ui::framework
