// The guest register's handling of run-time errors, as the hotel application handles them: a
// failure raised while a window handles the operator's event (a damaged table, a field that
// cannot hold a number, a file that cannot be written) is written with its time into the error
// log ERROR.LOG of the data directory, shown to the operator in a box, and the window goes on
// taking events. Only a window's own event loop goes on: what the failed action had half done
// is left as the action left it, and a failure while the program starts still ends it.
#pragma once

#include <string>

#include "core/value.h"

namespace sample {

inline constexpr const char* kErrorLog = "ERROR.LOG";
inline constexpr const char* kRuntimeErrorTitle = "Laufzeitfehler";

// Runs the window's events until it is closed (XP_LOOP), reporting every run-time failure that
// an event raises and going on with the same window.
void runWindow(const core::Value& window);

// Logs the failure's text and shows it over the main window.
void reportFailure(const std::string& text);

// The log's lines: "DD.MM.YYYY HH:MM:SS  text", CR LF at the end of each.
std::string errorLogLine(const std::string& text);

}  // namespace sample
