// The dialog framework's program-wide variables, declared in one call by the host program
// before it uses the framework (the updater declares its own list instead):
//
//   yDate0     the empty date: what a blank date text stands for
//   yFocus     NIL: the pending focus request
//   yFixKey    {}: key codes with application-wide handlers (the hot keys below)
//   oStatus    NIL: the host's status message window
//   oHelp      NIL: the host's help window
//   yTmBusy    0: seconds of the day at which the program became busy (0: not busy)
//   yBusy      0: seconds of the day at which the event loop took its current event
//   p2HTTPlog  false: XML exchanges leave no HTTP_LOG files
//   yDir_Sv    the data directory, without a trailing backslash
//   yTrace     50 empty lines: the last button and key actions, newest first
#pragma once

#include <string>

#include "core/value.h"

namespace core {

struct FrameworkSettings {
  std::string dataDir;   // trailing backslashes are removed
  bool httpLog = false;  // p2HTTPlog
};

// Declares (or declares again, to their initial values) the variables above.
// The hot keys are forgotten with them.
void declareFrameworkGlobals(const FrameworkSettings& settings);

// Application-wide hot keys: the host enters a handler for a key code, called with
// (key, mp2, obj) by the keyboard dispatch of every framework dialog once the host's start-up
// is complete (yinit). Entering a key adds its code to yFixKey; a NIL handler removes both.
void setHotKey(int keyCode, const Value& handler);
// The handler entered for the key code, NIL when none.
Value hotKeyHandler(int keyCode);

}  // namespace core
