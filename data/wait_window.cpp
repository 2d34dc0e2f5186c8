/*
 * Shows a dialog with an empty caption, kept off the task list, holding one centred text label
 * sized to the text plus a margin, and returns it as a core::Value. closeWaitWindow unwraps such a
 * value and destroys the dialog if it is still created.
 */
#include "data/wait_window.h"

#include <algorithm>

#include "platform/gui/codes.h"
#include "platform/gui/control.h"

namespace gui = platform::gui;

namespace data {

namespace {

constexpr const char* kFont = "10.Arial";
constexpr int kMargin = 20;

}  // namespace

core::Value AYN_WAIT(const std::string& text) {
  const gui::Size textSize = gui::textSize(kFont, text);
  // The width is at least 260: text 150 wide gives 150 + 40 = 190, so 260. The height is the text
  // height plus a margin above and below.
  const gui::Size size{std::max(260, textSize.width + 2 * kMargin), textSize.height + 2 * kMargin};
  const gui::Size screen = gui::desktopSize();
  auto window = gui::Dialog::make(nullptr, gui::appWindow());
  window->setCaption("");
  window->setTaskList(false);
  window->create({(screen.width - size.width) / 2, (screen.height - size.height) / 2}, size, false);
  auto label = gui::Static::make(window);
  label->setType(gui::stype::kText);
  label->setOptions(gui::align::kCentre);
  label->setFont(kFont);
  label->setCaption(text);
  label->create({0, kMargin}, {size.width, textSize.height});
  window->show();
  window->toFront();
  window->invalidate();
  return core::Value(std::static_pointer_cast<gui::Control>(window));
}

void closeWaitWindow(const core::Value& window) {
  auto control = gui::asControl(window);
  // A value that is not a dialog casts to null, and an already destroyed dialog fails isCreated;
  // in both cases nothing happens.
  if (auto dialog = std::dynamic_pointer_cast<gui::Dialog>(control); dialog && dialog->isCreated())
    dialog->destroy();
}

}  // namespace data
