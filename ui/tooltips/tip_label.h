// zTipLabel: the help label that carries a control's tip text for the tip engine. One label per
// control, held in the control's "helpLink" member. It is a platform help label, so without a
// running tip engine the toolkit shows the same text as its own tooltip.
#pragma once

#include <memory>
#include <string>

#include "core/value.h"
#include "platform/gui/control.h"

namespace ui::tooltips {

// The origin of a label that belongs to no special control, and that of the occupancy plan,
// whose text the engine computes from the mouse position.
inline constexpr const char* kOriginAny = "?";
inline constexpr const char* kOriginPlan = "BELPLAN5";

class zTipLabel : public platform::gui::HelpLabel {
 public:
  // new: the class is initialised on first use, then init(text, origin).
  static std::shared_ptr<zTipLabel> make(const std::string& text, const std::string& origin = kOriginAny);
  std::string className() const override { return "zTipLabel"; }

  // Class members: the language number, 1 after the class is initialised (the text does not
  // depend on it).
  static void initClass();
  static void setLanguage(int langID);
  static int nLangID();

  // Members nID (the tip text) and cOrigin, also readable by name.
  void init(const std::string& text, const std::string& origin);
  std::string getID() const;
  void setID(const std::string& text);
  std::string origin() const;

 protected:
  explicit zTipLabel(const std::string& text);
};

// The label of a control, nullptr when its helpLink holds no zTipLabel.
std::shared_ptr<zTipLabel> tipLabelOf(const platform::gui::Control::Ref& control);

// Gives a control (a value holding it) a new tip label with that text and returns the label.
core::Value attachTipLabel(const core::Value& control, const std::string& text,
                           const std::string& origin = kOriginAny);

}  // namespace ui::tooltips
