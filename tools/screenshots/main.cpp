// Writes pictures for review as PNG files into the folder given as the argument: the main
// window's progress display at 0 %, 46 % and 100 % with the step texts written so far, the
// three dialogs for choosing the installation (nothing found, confirm one with a long house
// name, choose among several),
// the boxes of a run (the hint before the search by hand, the question about an active user,
// the end with a message), the file dialog in German, and the program icon.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/update/discovery.h"
#include "app/update/selection.h"
#include "app/window/appsys.h"
#include "app/window/progress.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/application.h"
#include "platform/gui/boxes.h"
#include "platform/gui/testing/gui_testing.h"

using namespace core::literals;
using core::Value;

namespace {

// share is the fraction given to the progress bar; steps is the total count of step texts shown
// once this shot is saved.
struct Shot {
  double share;
  int steps;  // step texts shown
  const char* file;
};

// Prints the path on success; on failure it writes an error to stderr and returns false.
bool save(const Value& window, const std::filesystem::path& file) {
  const std::string path = file.string();
  if (!platform::gui::testing::savePng(platform::gui::requireControl(window), path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

// Builds a ZDIR record for the choice dialogs, always with version 4.3F.
Value installation(const char* dir, const char* name, const char* lastLogon) {
  Value record = app::ZDIR().create();
  core::setMember(record, "Dir", dir);
  core::setMember(record, "Vers", "4.3F");
  core::setMember(record, "Name", name);
  core::setMember(record, "lAnd", lastLogon);
  return record;
}

namespace t = platform::gui::testing;

// Shows what show() opens (a box or the file dialog) on a program thread of its own, saves it,
// and answers it.
bool saveOpenedBy(std::function<void()> show, const std::filesystem::path& file,
                  const std::function<void()>& answer) {
  // show runs on a program thread of its own, while this thread waits for the box, saves it and
  // answers it.
  t::MainRun run(std::move(show));
  // If no box or file dialog turns up, nothing is saved, but it is still answered and waited for.
  bool ok = t::waitUntil([] { return t::openBox().has_value() || t::openFileDialog().has_value(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // laid out and drawn
  ok = ok && t::saveOpenBoxPng(file.string());
  // Answering closes the box so that show can return, and wait() ends the run before the next shot
  // starts.
  answer();
  run.wait();
  std::printf("%s\n", file.string().c_str());
  if (!ok) std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
  return ok;
}

int writeBoxShots(const std::filesystem::path& outDir) {
  namespace gui = platform::gui;
  auto& g = core::globals();
  // This is read after the dialog calls in writeDialogShots, and it is the parent for the hint box
  // and the file dialog.
  const Value selection = g.get("yDlg_upd");
  const std::string ycr = "\r\n";
  // The shots are chained with &&, so after the first failure the remaining shots are skipped.
  bool ok = saveOpenedBy(
      [selection] {
        gui::messageBox("Bitte wählen Sie im nachfolgendem Fenster das richtige Verzeichnis aus"_w + "\r" +
                            "und machen Sie einen Doppelklick auf die Datei INI.DBF.",
                        "", selection);
      },
      outDir / "box_hint_before_search.png", [] { t::pressBoxButton("OK"); });
  ok = ok && saveOpenedBy(
                 [selection] {
                   gui::fileOpenDialog("Bitte ZOV-Verzeichnis suchen und dann \"INI.DBF\" doppelklicken",
                                       "ini.*", selection);
                 },
                 outDir / "file_dialog_german.png", [] { t::pressFileDialogButton("Abbrechen"); });
  ok = ok && saveOpenedBy(
                 [ycr] {
                   gui::confirmBox("ZOV ist noch aktiv. " + ycr + "Bitte schließen Sie ZOV    "_w + ycr +
                                       ycr + "Ist ZOV jetzt geschlossen ?" + ycr + ycr +
                                       "Ja   => Der Update wird fortgesetzt" + ycr +
                                       "Nein => Der Update wird abgebrochen",
                                   "Bitte ZOV schließen"_w);
                 },
                 outDir / "box_zov_still_active.png", [] { t::pressBoxButton("Nein"); });
  ok = ok && saveOpenedBy(
                 [ycr] {
                   gui::messageBox("Die Datei readme.txt konnte nicht heruntergeladen werden" + ycr + ycr +
                                       "Der Update muss abgebrochen werden.",
                                   "Abbruch", core::globals().get("oDlg"));
                 },
                 outDir / "box_abbruch.png", [] { t::pressBoxButton("OK"); });
  // The icon is drawn from the main window oDlg; each path is printed even when its save fails.
  for (int side : {16, 32, 64}) {
    const auto file = outDir / ("program_icon_" + std::to_string(side) + ".png");
    ok = ok && t::saveIconPng(gui::requireControl(g.get("oDlg")), side, file.string());
    std::printf("%s\n", file.string().c_str());
  }
  return ok ? 0 : 1;
}

// Globals are set before the dialogs are built: yDlg_Set for the parent, yNewVers, and yZovDir
// with two installations.
int writeDialogShots(const std::filesystem::path& outDir) {
  auto& g = core::globals();
  g.set("yDlg_Set", g.get("oDlg"));
  g.set("yNewVers", "4.3G");
  // A house name longer than its field: the confirmation shows it from its start.
  g.set("yZovDir", core::arr(installation("C:\\ZOV\\", "Hotel mit einem sehr langen Hausnamen Bad Hindelang",
                                          "01.12.2026 08:12"),
                             installation("D:\\Programme\\ZOV\\", "Pension Sonne", "24.12.2025")));
  // After each dialog call, the dialog stored in yDlg_upd is saved as a picture.
  app::ZOVDIR_A(0);
  if (!save(g.get("yDlg_upd"), outDir / "dialog_a_nothing_found.png")) return 1;
  app::ZOVDIR_B(0);
  if (!save(g.get("yDlg_upd"), outDir / "dialog_b_confirm.png")) return 1;
  app::ZOVDIR_C();
  if (!save(g.get("yDlg_upd"), outDir / "dialog_c_choose.png")) return 1;
  return writeBoxShots(outDir);
}

int writeShots(const std::filesystem::path& outDir) {
  auto& g = core::globals();
  // The two font globals are declared ahead of APPSYS, which leaves the main window in oDlg.
  g.declare("Fo_Ari10", "10.Arial");
  g.declare("Fo_Ari10F", "10.Arial Fett");
  app::APPSYS();
  const Value window = g.get("oDlg");
  const std::vector<std::string> steps = {
      "Schritt 1 von 3: Allgemeine Prüfungen"_w,
      "Schritt 2 von 3: Bisherige Daten sichern (Version 4.3F)",
      "Schritt 3 von 3: Benötigte Dateien aus dem Internet laden"_w,
      "Schritt 4 von 3: ZOV erneut aufrufen",
  };
  auto bar = app::ZUBALKEN().New()->init(window, "", Value::array());
  // The first step is written 40 pixels above the bottom of the drawing area, and each further
  // step 35 pixels higher: step 3 lands at top - 105.
  const int top = app::drawingAreaHeight(window) - 40;
  int written = 0;
  const Shot shots[] = {
      {0.0, 1, "main_window_000.png"}, {0.456, 3, "main_window_046.png"}, {1.0, 4, "main_window_100.png"}};
  for (const auto& shot : shots) {
    // written carries over between shots, so each step text is written only once: the first shot
    // writes step 0, the second steps 1 and 2, the third step 3.
    for (; written < shot.steps; ++written)
      app::XWRITE(window, core::arr(10, top - 35 * written), steps[static_cast<std::size_t>(written)], true);
    // A share of 0.456 is saved as the picture named 046.
    bar->progress(shot.share);
    const std::string path = (outDir / shot.file).string();
    if (!platform::gui::testing::savePng(platform::gui::requireControl(window), path)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  // Progress pictures come first, then the dialogs, then the boxes and icons; the first failure's
  // exit code is returned.
  return writeDialogShots(outDir);
}

}  // namespace

// The default folder is "screenshots"; an error creating it is ignored and only shows up when a
// picture fails to save.
int main(int argc, char** argv) {
  const std::filesystem::path outDir = argc > 1 ? argv[1] : "screenshots";
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  return platform::gui::runWithWindowSystem(argc, argv, [&] { return writeShots(outDir); });
}
