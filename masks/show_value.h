// A one-line diagnostic: shows any value, as text, in a message box.
#pragma once

#include <string>

#include "core/value.h"

namespace masks {

// Arrays show their elements: {1, Meier, {02.05.2018, .T.}}.
std::string valueText(const core::Value& v);
void XW(const core::Value& v);

}  // namespace masks
