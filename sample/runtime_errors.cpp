#include "sample/runtime_errors.h"

#include "core/failure.h"
#include "core/globals.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"
#include "platform/gui/control.h"
#include "ui/framework/focus.h"

namespace sample {

std::string errorLogLine(const std::string& text) {
  return platform::clock::today().toText() + " " + platform::clock::timeOfDay() + "  " + text + "\r\n";
}

void reportFailure(const std::string& text) {
  // The log goes first: a box the operator leaves open must not lose the report. A log that
  // cannot be written does not keep the box from coming.
  try {
    const std::string before = platform::fs::fileExists(kErrorLog) ? platform::fs::readFile(kErrorLog) : "";
    platform::fs::writeFile(kErrorLog, before + errorLogLine(text));
  } catch (const core::RuntimeFailure&) {
  }
  platform::gui::messageBox(text, kRuntimeErrorTitle, core::globals().getOr("yMDI", core::Value()));
}

void runWindow(const core::Value& window) {
  platform::gui::Control::Ref w = platform::gui::asControl(window);
  while (w && w->isCreated()) {
    try {
      ui::framework::XP_LOOP(window);
      return;
    } catch (const core::RuntimeFailure& failure) {
      reportFailure(failure.what());
    }
  }
}

}  // namespace sample
