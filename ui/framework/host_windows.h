// What the framework asks of the host application's own windows:
//
//   oStatus  the status line at the bottom of the main window (yMDI). Its drawing area (the
//            control itself when it is no dialog) holds two children found by name: 1 a
//            static of the bitmap type for the icon, 2 a static for the text. Its cargo holds
//            the second of the day at which the message was shown.
//   oHelp    the help window: an object whose member showHelpTopic holds a callback that shows
//            the topic of a help link text.
//   ZLIST…   list windows in the main window's drawing area, class names beginning with
//            "ZLIST", with the members file (the table they show) and refresh (a callback).
//
// XP_MESS shows a message in the status line with the icon of its kind: 150 "E" error, 151 "W"
// warning, 152 "I" information. XHELP hooks a control to a help link: F1 on it (the keyboard
// dispatch calls its helpRequest callback) shows the topic in oHelp.
#pragma once

#include <string>

#include "core/value.h"

namespace ui::framework {

// Icons of the status line.
namespace status_icon {
inline constexpr int kError = 150;
inline constexpr int kWarning = 151;
inline constexpr int kInformation = 152;
}  // namespace status_icon

// text "": the status line is hidden. Any other kind keeps the icon shown before.
void XP_MESS(const std::string& text, const std::string& kind = "I", const core::Value& unused = {});
// The control's help link and its help-request callback; a dialog's drawing area gets them too.
void XHELP(const core::Value& control, const std::string& link);
// A help-request callback (x, y, obj) for a fixed link.
core::Value XHELP1(const std::string& link);
// Refreshes every list window of the main window that shows the file (non-exact comparison).
void XP_LISTREFRESH(const std::string& file);

// Names a control, so that it is found among its parent's children by that name (the status
// line's parts 1 and 2); childByName gives NIL when no child has the name.
void setControlName(const core::Value& control, int name);
core::Value childByName(const core::Value& parent, int name);

}  // namespace ui::framework
