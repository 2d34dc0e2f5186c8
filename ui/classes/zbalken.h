// zBalken: the framework's own progress window. An application-modal dialog of 400 x
// (130 + 25 n) pixels, centred on its owner, with a bar of 330 x 25, the percentage beside it
// and n value lines, each a value label and its caption:
//
//   element           lower left corner        size
//   bar (outline)     (30, h - 80)             330 x 25; the filled block 330 * share wide
//   percentage        (130, h - 106)           60 x 15, right-aligned, "  0" … "100"
//   "%"               (200, h - 110)
//   value line k      label (20, h - 106 - 25k), 70 x 15; caption (100, h - 110 - 25k)
//
// The caller destroys the window when done (destroy()).
#pragma once

#include <memory>
#include <string>

#include "core/value.h"
#include "platform/gui/control.h"

namespace ui::classes {

class ZBalken : public platform::gui::Dialog {
 public:
  // init: owner window (NIL: the application window); title; texts of the value lines (array
  // or NIL). Creates and shows the window.
  static std::shared_ptr<ZBalken> make(const core::Value& owner, const std::string& title,
                                       const core::Value& texts = {});
  std::string className() const override { return "zBalken"; }
  // share 0 … 1; values: one per value line (a missing one shows blank).
  ZBalken& progress(double share, const core::Value& values = {});

 protected:
  ZBalken(const Ref& parent, const Ref& owner) : Dialog(parent, owner) {}

 private:
  void init(const std::string& title, const core::Value& texts);
};

}  // namespace ui::classes
