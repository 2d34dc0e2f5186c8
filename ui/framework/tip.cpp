#include "ui/framework/tip.h"

#include "platform/gui/control.h"
#include "ui/tooltips/tip_label.h"

namespace ui::framework {

void attachTip(const core::Value& control, const std::string& text) {
  // The tip engine shows these labels where the host runs it; without it the label's caption is
  // the toolkit's own tooltip.
  if (platform::gui::asControl(control)) ui::tooltips::attachTipLabel(control, text);
}

}  // namespace ui::framework
