// The trace of the last button and key actions: yTrace, 50 text lines, newest first. A new
// line goes to the front and the last one drops out, so the array keeps its length; it is
// read when an error is reported.
#pragma once

#include <string>

#include "core/value.h"

namespace ui::framework {

// Inserts the line at the front of yTrace; nothing when yTrace is no array or empty.
void addTraceLine(const std::string& line);

// The trace line of an action run for an object: time (hh:mm:ss), two blanks, the object's
// textual form padded (or cut) to width, then `between` and the action's textual form.
std::string actionTraceLine(const core::Value& object, std::size_t width, const core::Value& action,
                            const std::string& between = "");

}  // namespace ui::framework
