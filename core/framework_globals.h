// The dialog framework's program-wide variables, declared in one call by the host program
// before it uses the framework (the updater declares its own list instead):
//
//   yDate0     the empty date: what a blank date text stands for
//   yFocus     NIL: the pending focus request
//   yFixKey    {}: key codes with application-wide handlers
//   oStatus    NIL: the host's status message window
//   oHelp      NIL: the host's help window
//   yTmBusy    0: seconds of the day at which the program became busy (0: not busy)
//   yBusy      0: seconds of the day at which the event loop took its current event
//   p2HTTPlog  false: XML exchanges leave no HTTP_LOG files
//   yDir_Sv    the data directory, without a trailing backslash
//   yTrace     50 empty lines: the last button and key actions, newest first
#pragma once

#include <string>

namespace core {

struct FrameworkSettings {
  std::string dataDir;   // trailing backslashes are removed
  bool httpLog = false;  // p2HTTPlog
};

// Declares (or declares again, to their initial values) the variables above.
void declareFrameworkGlobals(const FrameworkSettings& settings);

}  // namespace core
