// The table of functions by name: a function named in data (the print function of a "#DRUCK"
// key entry, a callback stored in a description array) is found here at run time. Names are
// found without regard to case; every thread sees the same table.
#pragma once

#include <string_view>
#include <vector>

#include "core/value.h"

namespace core {

void registerFunction(std::string_view name, Callback function);  // replaces one of that name
void unregisterFunction(std::string_view name);
// The function as a callback value, NIL when no function has that name.
Value findFunction(std::string_view name);
// Calls it; an unknown name raises RuntimeFailure, as calling an undefined function does.
Value callFunction(std::string_view name, const std::vector<Value>& args = {});

}  // namespace core
