// zRadio: the radio group of the entry fields, one radio button per row of a list {key, text}
// (a text row is its own key). Its value is the chosen row's key; its member changed turns true
// when the operator chooses a row. Styles (as the kinds R0 … R3 ask for them):
//   0  the rows in a column under the title     1  the rows in a column in a titled frame
//   2  the rows in a column, untitled           3  the rows side by side, untitled
#pragma once

#include <memory>

#include "core/value.h"
#include "platform/gui/control.h"

namespace ui::fields {

class ZRadio : public platform::gui::RadioGroup {
 public:
  static std::shared_ptr<ZRadio> make(const Ref& parent, const Ref& owner = nullptr);
  std::string className() const override { return "zRadio"; }
  void handleEvent(const platform::gui::Event& e) override;

 protected:
  ZRadio(const Ref& parent, const Ref& owner) : RadioGroup(parent, owner) {}
};

// ZRADIO(parent, owner, position, size, presentation, visible, title, list, style): made; created
// at once when position and size are given (visible unless false), else left to the caller.
std::shared_ptr<ZRadio> ZRADIO(const core::Value& parent, const core::Value& owner, const core::Value& pos,
                               const core::Value& size, const core::Value& presentation,
                               const core::Value& visible, const std::string& title, const core::Value& list,
                               int style);

}  // namespace ui::fields
