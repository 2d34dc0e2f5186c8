// The failed-field marker: the entry field whose validation failed last (NIL when none). The
// validation sets and clears it; the button bar reads it, so that a click cannot run an action
// while the dialog holds a value the user was told to correct.
#pragma once

#include "core/value.h"

namespace ui::framework {

core::Value failedField();
void setFailedField(const core::Value& field);
void clearFailedField();

}  // namespace ui::framework
