// Writing entry fields back to the variables and table fields they are bound to, and asking
// whether the operator changed them. Nothing is written while the operator types: a dialog
// writes its fields with XP_GET when it saves. A table field opened shared is written under the
// record's lock, which the caller takes.
//
// Two rules keep the operator's input safe: a field whose value cannot be read back (a value
// the binding has no conversion for) is never written and counts as unchanged; and texts are
// compared exactly after their trailing blanks are removed, so "Abc" shortened to "Ab" is a
// change, while the padding of a table field is not.
#pragma once

#include "core/value.h"

namespace ui::fields {

// With an indicator: only sets it to 1 when the field's value differs from its bound variable,
// else 0 (also for a control that is no bound field, or a name that denotes nothing). Without
// one: writes the field's value to the variable, takes the written value back into Wert (and
// into Wert0 when setWert0), and shows the field again.
void XP_GET(const core::Value& control, core::Value* indicator = nullptr, bool setWert0 = false);
// True when the field's value differs from its Wert0.
bool XP_CHANGED(const core::Value& control);
// True when any field in the container's window is changed.
bool XP_CHANGED1(const core::Value& container);

// The comparison of both: texts exactly without trailing blanks, other values by XEQ.
bool sameFieldValue(const core::Value& a, const core::Value& b);

}  // namespace ui::fields
