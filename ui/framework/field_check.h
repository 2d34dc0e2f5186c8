// The entry fields' validation as the framework reaches it. The fields stand above the
// framework, so their validation XSLE_VAL is found by name; the fields register it themselves
// when the first field is built. A field with no validation to run is an error the program
// hears of, never a field that passes unchecked.
#pragma once

#include "core/value.h"

namespace ui::framework {

// The control checked as when the operator leaves it: true when it accepts its text, and for
// every control that is no entry field (no zFeld cargo).
bool fieldAccepts(const core::Value& control);
// Every entry field of the window that is checked when left, in search order (XP_CHILD), as if
// the operator left each in turn: false at the first that refuses; it has shown its message
// and asked for the focus.
bool everyFieldAccepts(const core::Value& window);

}  // namespace ui::framework
