// The framework's trace yTrace: the last button and key actions, newest first, a fixed number
// of lines (inserting at the front drops the last one). Lines begin with the time of day.
#pragma once

#include <string>

namespace ui::framework {

// Inserts the line at the front of yTrace; nothing when the program keeps no trace.
void insertTrace(const std::string& line);

}  // namespace ui::framework
