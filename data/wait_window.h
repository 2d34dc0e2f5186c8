// The wait window: a small window with a text and no buttons that stands while the program
// does something the operator has to wait for (a file fetched from the update server). It is
// modeless: the program goes on, and the window thread keeps drawing it.
//
//   core::Value w = data::AYN_WAIT("Die benötigte Datei …");  … work …  data::closeWaitWindow(w);
//
// The window is a plain dialog of the platform's: the dialog framework's XMODAL_CL closes it as
// it closes its own dialogs, given the window or any control in it. closeWaitWindow is the
// same for the layers below the framework (the on-demand file fetch).
#pragma once

#include <string>

#include "core/value.h"

namespace data {

// Shows the text (lines broken at CR LF) centred on the desktop, over the main window when
// there is one; returns the window.
core::Value AYN_WAIT(const std::string& text);

// Closes the wait window; NIL, another value or a window already closed: nothing happens.
void closeWaitWindow(const core::Value& window);

}  // namespace data
