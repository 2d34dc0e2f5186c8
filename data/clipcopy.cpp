#include "data/clipcopy.h"

#include <mutex>

#include "platform/gui/boxes.h"
#include "platform/gui/clipboard.h"

namespace data {

namespace {

std::mutex gMutex;
StatusMessage gStatus;

}  // namespace

void setStatusMessage(StatusMessage show) {
  std::lock_guard lock(gMutex);
  gStatus = std::move(show);
}

void XCLIPCOPY(const std::string& text, const std::string& description) {
  platform::gui::setClipboardText(text);
  if (description.empty()) return;
  const std::string message = description + " wurde in die Windows-Zwischenablage kopiert";
  StatusMessage show;
  {
    std::lock_guard lock(gMutex);
    show = gStatus;
  }
  if (show) {
    show(message, "I");
  } else {
    platform::gui::messageBox(message);
  }
}

}  // namespace data
