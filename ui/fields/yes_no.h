// zJaNein: the yes/no control. A check box whose caption names its state, from its member
// aText {name when yes, name when no} ("Ja" / "Nein" unless given). Its value is the logical;
// its member changed turns true when the operator switches it.
#pragma once

#include <memory>

#include "core/value.h"
#include "platform/gui/control.h"

namespace ui::fields {

class ZJaNein : public platform::gui::CheckBox {
 public:
  static std::shared_ptr<ZJaNein> make(const Ref& parent, const Ref& owner = nullptr);
  std::string className() const override { return "zJaNein"; }
  // The two state names, {yes, no}; shown at once.
  void setStateNames(const core::Value& names);
  void handleEvent(const platform::gui::Event& e) override;

 protected:
  ZJaNein(const Ref& parent, const Ref& owner) : CheckBox(parent, owner) {}
};

// ZJANEIN(parent, owner): a yes/no control, made but not created.
std::shared_ptr<ZJaNein> ZJANEIN(const platform::gui::Control::Ref& parent,
                                 const platform::gui::Control::Ref& owner = nullptr);

}  // namespace ui::fields
