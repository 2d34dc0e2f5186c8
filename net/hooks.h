// What net/ shows the operator, settable so that net/ builds and is tested without windows:
// its message boxes, the confirmation before master mode sends the test file, the wait window
// over a file fetched on demand, and the status caption of an exchange. The program hands them
// to its window layer at start-up (net/windows.h); without that they need no window.
#pragma once

#include <functional>
#include <string>

#include "core/value.h"

namespace net {

// A box with OK; an empty title shows the main window's. Default: the text on the standard
// error output.
using MessageSink = std::function<void(const std::string& text, const std::string& title)>;
void setMessageSink(MessageSink sink);  // {} restores the default
void showMessage(const std::string& text, const std::string& title = "");

// A question with Yes and No; true for Yes. Default: No, without asking. With nobody to answer,
// No is the safe answer: it keeps to the usual way (the data from ZOV is sent, not a test file).
using Question = std::function<bool(const std::string& text, const std::string& title)>;
void setQuestion(Question question);
bool askYesNo(const std::string& text, const std::string& title);

// The wait window while the operator waits for a file: shown with the text, closed by the
// function returned. Default: the text on the standard error output, nothing to close.
using WaitWindow = std::function<std::function<void()>(const std::string& text)>;
void setWaitWindow(WaitWindow window);
std::function<void()> showWaitWindow(const std::string& text);

// A caption for the status control the caller passed (an object). Default: the text on the
// standard error output.
using StatusCaption = std::function<void(const core::Value& status, const std::string& text)>;
void setStatusCaption(StatusCaption caption);
void showStatus(const core::Value& status, const std::string& text);

}  // namespace net
