// The tip pop-ups the operator sees: the shown tip windows on the desktop, read from the window
// system rather than from the engine.
#pragma once

#include <vector>

#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/gui/tip_window.h"

namespace ui::tooltips::testing {

inline std::vector<std::shared_ptr<platform::gui::TipWindow>> shownTips() {
  std::vector<std::shared_ptr<platform::gui::TipWindow>> tips;
  for (const auto& c : platform::gui::testing::findAll(platform::gui::desktop(), [](const auto& c) {
         return c->kind() == platform::gui::Kind::TipWindow && c->isVisible();
       }))
    tips.push_back(std::static_pointer_cast<platform::gui::TipWindow>(c));
  return tips;
}

// The lines of the one shown tip, top down; empty when none is shown.
inline std::vector<std::string> shownTipLines() {
  auto tips = shownTips();
  std::vector<std::string> lines;
  if (tips.size() != 1) return lines;
  for (const auto& line : tips.front()->drawn().lines) lines.push_back(line.text);
  return lines;
}

}  // namespace ui::tooltips::testing
