/*
 * Wires net's hooks to the GUI. A message becomes a message box, a question counts only Yes, a
 * wait window is opened by AYN_WAIT and closed by the function it returns, and a status caption
 * goes to a control.
 */
#include "net/windows.h"

#include "data/wait_window.h"
#include "net/hooks.h"
#include "platform/gui/boxes.h"
#include "platform/gui/control.h"

namespace net {

void showInWindows() {
  setMessageSink(
      [](const std::string& text, const std::string& title) { platform::gui::messageBox(text, title); });
  setQuestion([](const std::string& text, const std::string& title) {
    return platform::gui::confirmBox(text, title) == platform::gui::kYes;
  });
  setWaitWindow([](const std::string& text) -> std::function<void()> {
    const core::Value window = data::AYN_WAIT(text);
    return [window] { data::closeWaitWindow(window); };
  });
  setStatusCaption([](const core::Value& status, const std::string& text) {
    // Values that are not objects, and objects that are not controls, are ignored without a
    // message.
    if (!status.isObject()) return;
    if (auto* control = dynamic_cast<platform::gui::Control*>(status.object().get()))
      control->setCaption(text);
  });
}

}  // namespace net
