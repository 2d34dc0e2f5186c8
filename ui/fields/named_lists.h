// Named selection lists: a field may name its list instead of giving it (XSLE with a text as
// selection source). The lists live in one registry for the whole program; a list is shared,
// so a field built from it sees what the list editor changes.
#pragma once

#include <string>

#include "core/value.h"

namespace ui::fields {

// Stores a list (array of rows: texts "key ^~ text" or {key, text}) under a name, replacing one
// of that name (names without regard to case and surrounding blanks).
void XT_SETARR(const std::string& name, const core::Value& rows);
// The list of that name; an unknown name gets a new empty list, kept under the name.
core::Value XT_ARR(const std::string& name);
bool XT_HASARR(const std::string& name);
// Forgets every list (a new run).
void XT_CLEAR();

}  // namespace ui::fields
