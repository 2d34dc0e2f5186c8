#include "data/clipcopy.h"

#include <mutex>

#include "platform/gui/boxes.h"
#include "platform/gui/clipboard.h"

namespace data {

namespace {

// Made on first use: a layer above may set its hook while the program's statics are still
// being made.
std::mutex& hookMutex() {
  static std::mutex m;
  return m;
}

StatusMessage& hook() {
  static StatusMessage h;
  return h;
}

}  // namespace

void setStatusMessage(StatusMessage show) {
  std::lock_guard lock(hookMutex());
  hook() = std::move(show);
}

void XCLIPCOPY(const std::string& text, const std::string& description) {
  platform::gui::setClipboardText(text);
  if (description.empty()) return;
  const std::string message = description + " wurde in die Windows-Zwischenablage kopiert";
  StatusMessage show;
  {
    std::lock_guard lock(hookMutex());
    show = hook();
  }
  if (show) {
    show(message, "I");
  } else {
    platform::gui::messageBox(message);
  }
}

}  // namespace data
