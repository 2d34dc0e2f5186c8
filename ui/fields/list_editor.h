// XT_LIST: the editor of a named list (named_lists.h). A small modal dialog shows the list's
// rows one per line, "key ^~ text"; the operator changes, adds or removes lines, and OK puts
// them back into the list (the same array, so every field built from it sees them). A combo
// box given with it shows the new rows at once and keeps its value. The list-editing row
// ("=>Einträge bearbeiten<=") stays at the end of the list and is not shown.
#pragma once

#include <string>

#include "core/value.h"

namespace ui::fields {

// XT_LIST(list name, combo box or NIL, editable, mode): true when the list was changed. Not
// editable: the rows are shown only.
bool XT_LIST(const std::string& name, const core::Value& combo = {}, bool editable = true,
             const core::Value& mode = {});

// The lines the editor shows for a list, and the rows it makes of edited lines.
std::string listLines(const core::Value& list);
core::Value rowsOfLines(const std::string& lines);

}  // namespace ui::fields
