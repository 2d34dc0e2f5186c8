#include "ui/framework/tip.h"

#include "platform/gui/control.h"

namespace ui::framework {

namespace gui = platform::gui;

void attachTip(const core::Value& control, const std::string& text) {
  if (gui::Control::Ref c = gui::asControl(control))
    c->set("helpLink", core::Value(std::static_pointer_cast<gui::Control>(gui::HelpLabel::make(text))));
}

}  // namespace ui::framework
