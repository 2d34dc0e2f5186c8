// The tooltip of a framework control. Every button and selection button gets its tip through
// this one function, so the label that carries the text is chosen in one place.
#pragma once

#include <string>

#include "core/value.h"

namespace ui::framework {

// Gives the control a help label with the text (its "helpLink"): the text shows when the
// mouse rests on the control. NIL or a value that is no control: nothing.
void attachTip(const core::Value& control, const std::string& text);

}  // namespace ui::framework
