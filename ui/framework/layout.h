// Layout and visibility. A field travels with its companions, the label (Bezeich) and the
// selection button (Auswahl) of its zFeld cargo. On a resize every control with a re-layout
// code (Ausricht) follows it: "R" the right edge, "O" the top edge; "H" and "V" stretch it.
#pragma once

#include "core/value.h"

namespace ui::framework {

void XSETNEWPOSALL(const core::Value& container, const core::Value& oldSize, const core::Value& newSize);
void XSETNEWPOS(const core::Value& control, const core::Value& oldSize, const core::Value& newSize,
                const std::string& code);
void XSETNEWSIZ(const core::Value& control, const core::Value& oldSize, const core::Value& newSize,
                const std::string& code);
void XSETSHOW(const core::Value& window, const core::Value& pos = {}, const core::Value& size = {});
void XP_HIDE(const core::Value& controls);
void XP_SHOW(const core::Value& controls);
void XP_SETVISIBLE(const core::Value& control, bool visible);
// parent NIL: the desktop.
core::Value XP_CENTERPOS(const core::Value& size, const core::Value& parent = {});
// The start position (default {0, 0}; a given array is changed in place) made absolute.
core::Value XP_ABSPOS(const core::Value& control, const core::Value& start = {});
// A captioned frame at the layout cursor of the drawing area; size {width, rows} becomes
// {width, rows * 25 + 35} in place.
core::Value XCP_RAHMEN(const core::Value& area, const std::string& caption, const core::Value& size,
                       const std::string& code = "LO");
// A labelled spin button; nameOrValue: a variable's name (text) or the value itself.
core::Value XCP_SPIN(const core::Value& parent, const std::string& caption, const core::Value& nameOrValue,
                     const core::Value& pos, const core::Value& range, bool editable = true);

}  // namespace ui::framework
