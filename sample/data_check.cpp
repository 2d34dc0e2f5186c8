/*
 * Compares the files of the working folder with the newest "Dir_*.txt" snapshot of their time
 * stamps and shows the result in a list dialog. snapshotRows parses the snapshot into one zDatei
 * row per line. It looks each file up in a single directory listing and judges it with
 * data::fileAge. showSnapshot puts those rows into the browse and sets the heading. openDataCheck
 * builds the dialog and its buttons, whose actions write or check a snapshot and then call
 * showSnapshot again on the shared DataCheck.
 */
#include "sample/data_check.h"

#include <algorithm>
#include <memory>

#include "core/failure.h"
#include "core/object.h"
#include "core/text.h"
#include "data/timestamps.h"
#include "platform/fs/fs.h"
#include "platform/gui/codes.h"
#include "sample/dialog_parts.h"
#include "sample/guest_register.h"
#include "sample/runtime_errors.h"
#include "ui/browse/zbrowse.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/push_bar.h"

using namespace core::literals;

namespace sample {

namespace gui = platform::gui;
namespace fs = platform::fs;
namespace fw = ui::framework;
using core::arr;
using core::Value;

namespace {

// The dialog's parts that the button actions refresh, held by a shared_ptr in openDataCheck while
// the dialog runs.
struct DataCheck {
  Value dialog;
  gui::Control::Ref heading;
  std::shared_ptr<ui::browse::ZBrowse> files;
};

// The newest snapshot's name, "" when there is none.
std::string newestSnapshot() {
  // Among the matching names, the largest one compared in upper case counts as the newest.
  auto snapshots = fs::listDir("Dir_*.txt", false);
  if (snapshots.empty()) return "";
  return std::max_element(
             snapshots.begin(), snapshots.end(),
             [](const auto& a, const auto& b) { return core::upper(a.name) < core::upper(b.name); })
      ->name;
}

void showSnapshot(DataCheck& check) {
  const std::string name = newestSnapshot();
  check.heading->setCaption(name.empty() ? "Noch kein Stand festgehalten" : "Festgehaltener Stand: " + name);
  const Value rows = snapshotRows();
  check.files->set("Array", rows);
  // Puts the cursor back on the first row, since the new rows may be fewer than before.
  check.files->set("Pos", 1);
  check.files->Refresh();
  // An empty list would show one marked blank row: no list instead, the heading says why.
  if (rows.size() == 0)
    check.files->hide();
  else
    check.files->show();
}

// A time stamp as the operator reads it: "20261213022412" as "13.12.2026 02:24:12".
std::string shownStamp(const std::string& stamp) {
  // A stamp of another length, such as the empty one of a missing file, is shown as it is.
  if (stamp.size() != 14) return stamp;
  return stamp.substr(6, 2) + "." + stamp.substr(4, 2) + "." + stamp.substr(0, 4) + " " + stamp.substr(8, 2) +
         ":" + stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

// The finding by the warning's own rules (data::fileAge), so that the list says "älter"
// exactly where the warning at the start names the file.
std::string judged(const std::string& file, const std::string& recorded, const std::string& current) {
  switch (data::fileAge(file, recorded, current)) {
    case data::FileAge::kOlder:
      return "\xE4lter";
    case data::FileAge::kHourOlder:
      return "Uhrzeit";
    case data::FileAge::kNewer:
      return "neuer";
    case data::FileAge::kOwnChanges:
      // Own changes with the same stamp show nothing; only a differing stamp shows "eigen".
      return recorded == current ? "" : "eigen";
    case data::FileAge::kUnchanged:
      break;
  }
  return "";
}

}  // namespace

Value snapshotRows() {
  const auto& zDatei = core::defineClass("zDatei", {"Datei", "Alt", "Neu", "Befund"});
  Value rows = Value::array();
  const std::string name = newestSnapshot();
  if (name.empty()) return rows;
  std::string snapshot;
  // An unreadable snapshot gives an empty list, just as no snapshot does.
  try {
    snapshot = fs::readFile(name);
  } catch (const core::RuntimeFailure&) {
    return rows;
  }
  // The folder is listed once; every snapshot line is then looked up in this one listing.
  const auto files = fs::listDir("*.*", false);
  std::size_t from = 0;
  // Lines end with CRLF. The last line may lack it and is read to the end; from then passes the
  // size and the loop ends.
  while (from < snapshot.size()) {
    std::size_t end = snapshot.find("\r\n", from);
    if (end == std::string::npos) end = snapshot.size();
    const std::string line = snapshot.substr(from, end - from);
    from = end + 2;
    const auto tab = line.find('\t');
    // Lines without a tab, such as an empty one, give no row.
    if (tab == std::string::npos) continue;
    Value row = zDatei.create();
    // "gast.dbf\t20261213022412" gives the file "gast.dbf" and the recorded stamp
    // "20261213022412".
    const std::string file = line.substr(0, tab), recorded = line.substr(tab + 1);
    core::setMember(row, "Datei", Value(file));
    const auto now = std::find_if(files.begin(), files.end(), [&](const fs::DirEntry& e) {
      // Trailing blanks and case are ignored on both sides, so "GAST.DBF " matches "gast.dbf".
      return core::upper(core::rtrim(e.name)) == core::upper(core::rtrim(file));
    });
    // A file of the snapshot that is no longer in the folder keeps "fehlt" and an empty current
    // stamp.
    std::string current, finding = "fehlt";
    if (now != files.end()) {
      current = data::XTIMEST(now->date, now->time);
      finding = judged(file, recorded, current);
    }
    core::setMember(row, "Alt", Value(shownStamp(recorded)));
    core::setMember(row, "Neu", Value(shownStamp(current)));
    core::setMember(row, "Befund", Value(finding));
    rows.elements().push_back(row);
  }
  return rows;
}

void openDataCheck() {
  auto check = std::make_shared<DataCheck>();
  // The actions capture only a weak pointer, because check holds the dialog and the dialog holds
  // the keys; a strong capture would keep both alive. Once check is gone, lock() yields nothing
  // and only the status line is set.
  std::weak_ptr<DataCheck> weak = check;
  const Value keys = arr(arr("Festhalten", action([weak] {
                               data::XDIR_WRITE();
                               if (auto c = weak.lock()) showSnapshot(*c);
                               showStatus("Stand des Datenbestands festgehalten");
                             }),
                             Value(), "Die Zeiten aller Dateien festhalten"),
                         arr("Prüfen"_w, action([weak] {
                               data::XDIR_READ();
                               if (auto c = weak.lock()) showSnapshot(*c);
                               showStatus("Datenbestand geprüft"_w);
                             }),
                             Value(), "Den Datenbestand mit dem festgehaltenen Stand vergleichen"_w),
                         arr("106_", closeAction(), gui::key::kEscape, "Fenster schließen"_w));
  // Each key row is caption, action, key code and tooltip; the same rows give the dialog its keys
  // and XPUSH its buttons.
  check->dialog = fw::XDLG(Value(mainWindow()), "Datenbestand prüfen"_w, arr(560, 400, "F"), "C", keys);
  gui::Control::Ref area = areaOf(check->dialog);
  fw::XPUSH(Value(area), keys);
  const int height = area->size().height;
  // The heading sits at height minus 30, near the top edge. The list below starts at y 50 and is
  // 90 less than the area's height.
  check->heading = caption(area, "", {10, height - 30}, 530, true);
  check->files = ui::browse::ZBROWSE().New(area);
  check->files->set("Spalten", arr(arr("Datei", "Datei", 14), arr("Festgehalten", "Alt", 12),
                                   arr("Jetzt", "Neu", 12), arr("Befund", "Befund", 6)));
  // The browse is created with an empty array; showSnapshot fills it after its place is set.
  check->files->set("Array", Value::array());
  check->files->Create();
  check->files->PosSize(arr(10, 50), arr(540, height - 90));
  showSnapshot(*check);
  runWindow(check->dialog);
}

}  // namespace sample
