// The dialog builder: XDLG makes a dialog window from an owner, a title, a size triple
// {width, height, mode}, a position code and the key entries, attaches its zDialog cargo and
// gives its drawing area the standard layout cursor (XSTDCARGO).
//
//   size:  9999 = as large as allowed; mode "O" limits by the owner, "F" by the frame (the
//          desktop, or the main window yMDI when there is one): {limit width - 1, height - 110}
//   code:  "C" centred, "MO" "RO" "RM" "MU" "RU" (horizontal, vertical); others: lower left
//          corner (-3, -3) of the owner
//
// Coordinates are the window system's: lower left corner, y upwards. The window-walking
// functions XP_MAINWIN / XP_NEXTWIN find the dialog a control belongs to.
#pragma once

#include "core/value.h"
#include "platform/gui/geometry.h"

namespace ui::framework {

// owner NIL: the application window; size NIL: {639, 477, "F"} (a given array is completed and
// limited in place); code NIL: "C"; keys NIL: an empty array.
core::Value XDLG(const core::Value& owner = {}, const std::string& title = "", const core::Value& size = {},
                 const core::Value& code = {}, const core::Value& keys = {}, bool visible = true);
void XDLG_INITPS(const core::Value& dialog);
void XDLG_SAVEPS(const core::Value& dialog, const core::Value& newPos, const core::Value& newSize);
core::Value XP_MAINWIN(const core::Value& object);
core::Value XP_NEXTWIN(const core::Value& object);
core::Value XSTDCARGO(const core::Value& container);
void XCARGOSET(const core::Value& control, const core::Value& left, const core::Value& top,
               const core::Value& labelWidth, const core::Value& fieldWidth);

// Element n (1-based) of a key entry or any array, NIL when the array is shorter or no array:
// key entries need only their first element.
core::Value elementOr(const core::Value& array, std::size_t n);
// XDLG's last placing step: a dialog in the main window stays left of its right edge and 55
// pixels below its top, at x and y 0 or more.
platform::gui::Point insideMainWindow(platform::gui::Point pos, platform::gui::Size size,
                                      platform::gui::Size main);
// The same step again for a dialog already shown in the main window, after the main window
// changed its size; its controls keep their places.
void keepInsideMainWindow(const core::Value& dialog);

}  // namespace ui::framework
