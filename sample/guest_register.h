// The framework's sample program: a small guest register over the guest table gast.dbf and the
// settings table ini.dbf of a ZOV data directory, built only from the framework's facilities.
// It stands where the hotel application stands: it owns the main window (yMDI) with its status
// line (oStatus: a strip with the icon named 1 and the text named 2, filled by XP_MESS) and its
// help window (oHelp, help_window.cpp), and opens the framework's dialogs over it.
//
//   Einstellungen   house name, town and number of rooms from the settings table, a modal
//                   framework dialog (settings_dialog.cpp); the set "EINST" is claimed with
//                   Par_Enq, so a second running copy is refused
//   Rechnungslauf   a zBalken over the guest table with the guests counted and their turnover
#pragma once

#include <string>

#include "core/value.h"

namespace sample {

inline constexpr const char* kSettingsSet = "EINST";
// The demo guest whose dates lie before 2000 (Neumann, record 12).
inline constexpr unsigned kOldGuest = 12;
// Help links of the windows (F1).
inline constexpr const char* kHelpMain = "GAESTEVERZEICHNIS";
inline constexpr const char* kHelpSettings = "EINSTELLUNGEN";
inline constexpr const char* kHelpBilling = "RECHNUNGSLAUF";
inline constexpr const char* kHelpCard = "GAESTEKARTE";
inline constexpr const char* kHelpCardMore = "GAESTEKARTE_WEITERE";
inline constexpr const char* kHelpKeys = "TASTEN";

// A demo data directory written by our table engine: ini.dbf with its index and gast.dbf.
// dir is a program path ending in a backslash; existing tables are kept.
void writeDemoData(const std::string& dir);

// The program-wide variables, the catalogue and the data directory (the current directory).
void startRegister(const std::string& dataDir);
// The main window with its buttons, status line and help window (becomes yMDI).
core::Value openMainWindow();
// Runs the main window's events until it is closed.
void runMainWindow(const core::Value& mainWindow);

// The settings dialog; returns when it is closed. It ends at once, after a message, when
// another program holds the settings.
void openSettings();
// The run over the guest table with its progress window; returns the number of guests.
int runBilling(int pauseMillis = 40);

// The status line of the main window (kind "E", "W" or "I"), through XP_MESS.
void showStatus(const std::string& text, const std::string& kind = "I");
// The help window: the object oHelp, its topic by link, the main window's topic.
core::Value makeHelpWindow();
void showHelpTopic(const std::string& link);
void showHelp();

}  // namespace sample
