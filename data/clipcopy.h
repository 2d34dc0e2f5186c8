// Copying a text to the system clipboard with a confirmation for the operator.
#pragma once

#include <functional>
#include <string>

namespace data {

// Replaces the clipboard's contents with the text; with a description (not empty) the
// operator reads description + " wurde in die Windows-Zwischenablage kopiert" as an
// information message.
void XCLIPCOPY(const std::string& text, const std::string& description = "");

// Where the information message goes: the main window's status line (kind "I") where the
// program has one. Default: a message box without a title. {} restores the default. The dialog
// framework sets its status line (XP_MESS) here when it is part of the program.
using StatusMessage = std::function<void(const std::string& text, const std::string& kind)>;
void setStatusMessage(StatusMessage show);

}  // namespace data
