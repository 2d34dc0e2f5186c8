// The dialog cargo zDialog: every framework dialog and its drawing area carry one. It holds the
// dialog's key entries, its last known position and size, the layout cursor of a drawing area
// (links, unten, rechts, oben, Len1..Len3, Abstand) and the parameter store (param_store.h).
#pragma once

#include "core/object.h"

namespace ui::classes {

const core::ClassDef& ZDIALOG();  // "zDialog": every member NIL
// A new zDialog (its INIT sets nothing).
core::Value newDialogCargo();
// True when v is an object of class zDialog.
bool isDialogCargo(const core::Value& v);

}  // namespace ui::classes
