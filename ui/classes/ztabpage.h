// zTabPage: the framework's tab page. It is a platform tab page in every respect (position,
// caption, tab offset, minimise and maximise, the tab-click event) under its own class name,
// with the hook tabActivate for derived pages. ZTABPAGE() (classes.h) enters the name in the
// class table.
#pragma once

#include <memory>

#include "platform/gui/control.h"

namespace ui::classes {

class ZTabPage : public platform::gui::TabPage {
 public:
  // INIT: the tab page's own arguments, passed on unchanged.
  static std::shared_ptr<ZTabPage> make(const Ref& parent, const Ref& owner = nullptr);
  std::string className() const override { return "zTabPage"; }
  // Called when its tab is clicked, before the page comes to the front; does nothing here.
  virtual void tabActivate() {}
  void handleEvent(const platform::gui::Event& e) override;

 protected:
  ZTabPage(const Ref& parent, const Ref& owner) : TabPage(parent, owner) {}
};

}  // namespace ui::classes
