// Focus requests and the framework's event loop. A handler never moves the focus itself: it
// asks for it (XP_FOCUS sets yFocus), and the event loop applies the request after the event
// (XSETFOCUS), so the field that is being left finishes its own handling first.
#pragma once

#include "core/value.h"

namespace ui::framework {

// Requests the focus for the object; nothing when it has the focus already.
void XP_FOCUS(const core::Value& object);
// Gives the focus to yFocus and clears it.
void XSETFOCUS();
// Restores the normal mouse pointer over the event's object unless the program is busy
// (yTmBusy not 0).
void XMAUSPFEIL(int eventCode = 0, const core::Value& mp1 = {}, const core::Value& object = {});
// Discards the events pending in the calling thread's queue; never waits for more.
void XP_APPDEL();
// Fetches and handles the calling thread's events until the dialog no longer exists; applies
// each focus request after the event that made it.
void XP_LOOP(const core::Value& dialog);

}  // namespace ui::framework
