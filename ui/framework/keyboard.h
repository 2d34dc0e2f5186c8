// The keyboard dispatch of every framework dialog: XDLG_KEY(key, mp2, obj) is the dialog's key
// callback, and the entry fields pass on the keys they do not handle themselves. In order:
//
//   1. a status message older than 100 s is hidden             (only once yinit is true)
//   2. F1 with a help callback on obj: the help, nothing else
//   3. a hot key of yFixKey: its handler (core/framework_globals.h), traced  (only with yinit)
//   4. F10 on the main window: nothing more                     (only with yinit)
//   5. the first key entry of obj's F_Keys with this key: the focused entry field is validated
//      (XSLE_VAL) unless the key is Escape; a rejected field stops the action; the action runs
//      with (obj, obj, obj, obj) and is traced.
//
// Trace lines: "HH:MM:SS" + the key code in 10 places + " " + the handler   (hot key)
//              "HH:MM:SS" + "  " + obj in 10 places + " " + the action       (key entry)
#pragma once

#include "core/value.h"

namespace ui::framework {

void XDLG_KEY(int key, const core::Value& mp2, const core::Value& obj);

// Enters XDLG_KEY in the function table, for host windows that call it by name.
void registerKeyboardDispatch();

}  // namespace ui::framework
