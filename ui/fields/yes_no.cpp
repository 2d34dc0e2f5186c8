/*
 * Builds the yes/no check box. make constructs it, declares its aText and changed members and sets
 * the default captions, and handleEvent marks it changed on each activation.
 */
#include "ui/fields/yes_no.h"

#include "platform/gui/codes.h"
#include "platform/gui/events.h"

namespace ui::fields {

namespace gui = platform::gui;
using core::Value;

std::shared_ptr<ZJaNein> ZJaNein::make(const Ref& parent, const Ref& owner) {
  auto box = std::shared_ptr<ZJaNein>(new ZJaNein(parent, owner));
  box->declareMember("aText");
  box->declareMember("changed", false);
  box->setStateNames(core::arr("Ja", "Nein"));
  return box;
}

void ZJaNein::setStateNames(const Value& names) {
  set("aText", names);
  const auto name = [&](std::size_t n) {
    // Indexing is 1-based: names[1] is the yes caption and names[2] the no caption; a missing or
    // non-text entry gives an empty caption.
    return names.isArray() && names.size() >= n && names[n].isText() ? names[n].text() : std::string();
  };
  setStateCaptions(name(1), name(2));
}

void ZJaNein::handleEvent(const gui::Event& e) {
  if (e.code == gui::ev::kActivate) set("changed", true);
  CheckBox::handleEvent(e);
}

std::shared_ptr<ZJaNein> ZJANEIN(const gui::Control::Ref& parent, const gui::Control::Ref& owner) {
  return ZJaNein::make(parent, owner);
}

}  // namespace ui::fields
