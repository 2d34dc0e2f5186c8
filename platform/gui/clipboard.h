// The system clipboard as text. Program texts are Windows-1252; the clipboard holds the
// toolkit's text, converted at this boundary. Line breaks stay as given (CR LF stays CR LF).
#pragma once

#include <string>

namespace platform::gui {

// Replaces the clipboard's contents with the text.
void setClipboardText(const std::string& text);
// The clipboard's text as Windows-1252 ("" when it holds none); characters outside the code
// page become "?".
std::string clipboardText();

}  // namespace platform::gui
