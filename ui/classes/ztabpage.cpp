/*
 * make enters the class through ZTABPAGE() before constructing. handleEvent runs tabActivate on a
 * tab-activate event and then passes every event on to TabPage, so the hook runs before the page
 * comes forward.
 */
#include "ui/classes/ztabpage.h"

#include "platform/gui/codes.h"
#include "platform/gui/events.h"
#include "ui/classes/classes.h"

namespace ui::classes {

std::shared_ptr<ZTabPage> ZTabPage::make(const Ref& parent, const Ref& owner) {
  ZTABPAGE();
  return std::shared_ptr<ZTabPage>(new ZTabPage(parent, owner));
}

void ZTabPage::handleEvent(const platform::gui::Event& e) {
  if (e.code == platform::gui::ev::kTabActivate) tabActivate();
  TabPage::handleEvent(e);
}

}  // namespace ui::classes
