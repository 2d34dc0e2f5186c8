// Inside the test driver: the waits for a window, a box or the file dialog, which also end once
// the program run they wait on has ended (main_run.cpp).
#pragma once

#include <functional>

#include "platform/gui/testing/gui_testing.h"

namespace platform::gui::testing::waits {

// True once the run the driver watches (the newest MainRun) has ended.
bool currentRunEnded();
// Waits until pred holds or the current run has ended (then pred is asked once more).
bool waitForShown(const std::function<bool()>& pred, Millis timeout);

}  // namespace platform::gui::testing::waits
