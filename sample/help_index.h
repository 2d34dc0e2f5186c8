// The guest register's application-wide hot key: F12 opens the help index from any window,
// as the hotel application enters its hot keys for the framework (core/framework_globals.h).
#pragma once

#include "core/value.h"

namespace sample {

// The index window "Hilfe-Index": one button per help topic; a second call brings it forward.
void openHelpIndex();
// Enters F12 as a hot key, lets the main window's keys go through the framework's keyboard
// dispatch, and marks the start-up as complete (yinit), from which on hot keys work.
void installHotKeys(const core::Value& mainWindow);

}  // namespace sample
