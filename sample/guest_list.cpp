/*
 * Builds the guest list window: a table list over gast, an array list of the arrivals read once
 * from anmeld, a search field, and push-bar entries for search, new guest, delete, print and
 * close. The entries share one GuestList held by a shared_ptr, and each action keeps only a weak
 * reference to it, so an entry fired after the window is gone does nothing. Search, new and delete
 * each select the list's alias again before they touch the table, because the selected work area
 * may have changed since. A new or deleted guest changes the list's first and last records, so
 * wholeTable recomputes them before the list refreshes. The print text and the arrivals open their
 * tables read-only and select the caller's area again when they are done.
 */
#include "sample/guest_list.h"

#include <algorithm>
#include <memory>

#include "core/failure.h"
#include "core/functions.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/open.h"
#include "data/records.h"
#include "masks/number_mask.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "sample/dialog_parts.h"
#include "sample/guest_register.h"
#include "sample/guest_tables.h"
#include "sample/runtime_errors.h"
#include "ui/browse/zbrowse.h"
#include "ui/classes/zdbstatus.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/push_bar.h"

using namespace core::literals;

namespace sample {

namespace gui = platform::gui;
namespace dbf = platform::dbf;
namespace fw = ui::framework;
using core::arr;
using core::Value;

namespace {

// The state the push-bar actions share; openGuestList owns it and the actions reach it only
// through a weak pointer.
struct GuestList {
  Value dialog;
  std::shared_ptr<ui::browse::ZBrowse> guests;
  std::shared_ptr<ui::browse::ZBrowse> arrivals;
  gui::Control::Ref search;
};

// YSTR gives the amount with 7 and 2 as its format arguments; the blanks on both sides are
// stripped so each caller can pad it to its own column width.
std::string money(double value) {
  return core::alltrim(masks::YSTR(value, 7, 2));
}

// The arrivals as row objects, in the order of the table.
Value readArrivals() {
  const auto& zAnreise = core::defineClass("zAnreise", {"Anreise", "Name", "Zimmer", "Naechte"});
  Value rows = Value::array();
  // The caller's work area, selected again once the arrivals table is closed.
  const int previous = dbf::selected();
  dbf::UseOptions readOnly;
  readOnly.readOnly = true;
  dbf::use("anmeld", 0, readOnly);
  dbf::Table& t = dbf::current();
  for (t.goTop(); !t.eof(); t.skip(1)) {
    Value row = zAnreise.create();
    core::setMember(row, "Anreise", t.get("ANREISE"));
    core::setMember(row, "Name", Value(core::rtrim(t.get("NAME").text())));
    core::setMember(row, "Zimmer", t.get("ZIMMER"));
    core::setMember(row, "Naechte", t.get("NAECHTE"));
    rows.elements().push_back(row);
  }
  dbf::closeArea();
  dbf::select(previous);
  return rows;
}

// A text field of the current guest without the blanks that pad it in the table, so that a
// copy of the list holds the names alone.
Value trimmedField(const std::string& field) {
  // The callback reads the field of whatever table is current when the list evaluates the cell;
  // textOr("") gives an empty cell when the field holds no text.
  return Value(core::Callback([field](const std::vector<Value>&) {
    return Value(core::rtrim(dbf::current().get(field).textOr("")));
  }));
}

// After a guest came or went the list's first and last record are others: the list shows the
// whole table again.
void wholeTable(ui::browse::ZBrowse& list) {
  dbf::selectAlias(list.get("Alias").text());
  dbf::Table& t = dbf::current();
  // The list's current record, put back at the end so that recomputing the bounds does not move
  // the list off its guest.
  const auto rec = t.recNo();
  t.goTop();
  list.set("Pos1", t.relPos());
  list.set("Rec1", static_cast<double>(t.recNo()));
  t.goBottom();
  list.set("PosL", t.relPos());
  list.set("RecL", static_cast<double>(t.recNo()));
  t.goTo(rec);
}

void search(GuestList& list) {
  const std::string wanted = core::alltrim(list.search->value().textOr(""));
  if (wanted.empty()) {
    showStatus("Bitte einen Namen oder eine Gastnummer eingeben", "W");
    return;
  }
  // Only a text of digits alone is a number: "0042" searches number 42, while "42a" searches names
  // beginning with "42A".
  const bool byNumber = wanted.find_first_not_of("0123456789") == std::string::npos;
  // The search may switch to the number order and move the record: the snapshot puts both
  // back, and only a guest found is kept.
  const Value saved = ui::classes::ZDBSTATUS().create();
  dbf::selectAlias(list.guests->get("Alias").text());
  dbf::Table& t = dbf::current();
  bool found = false;
  // The number order is order 2, so with fewer orders each record is compared in turn; names match
  // on an upper-cased prefix.
  if (t.orderCount() < 2) {  // without its indexes: the table read through
    const std::string name = core::upper(wanted);
    found = t.locate([&t, byNumber, name, wanted] {
      return byNumber ? t.get("GAST_NR").numberOr(0) == core::val(wanted)
                      : core::startsWith(core::upper(t.get("NAME").text()), name);
    });
  } else {
    // The name seek runs in the order already current, which openGuestList sets to 1.
    if (byNumber) t.setOrder(2);
    found = byNumber ? t.seek(Value(core::val(wanted))) : t.seek(Value(core::upper(wanted)));
  }
  // The record is taken before the snapshot is restored, because the restore moves the record
  // back; 0 marks "not found".
  const auto rec = found ? t.recNo() : 0;
  ui::classes::restore(saved);
  if (rec == 0) {
    showStatus("Kein Gast gefunden: " + wanted, "W");
    return;
  }
  dbf::selectAlias(list.guests->get("Alias").text());
  dbf::current().goTo(rec);
  list.guests->Refresh();
  showStatus("Gast gefunden: " + core::rtrim(dbf::current().get("NAME").text()));
}

// The highest number in the number order, plus one; read through without the indexes.
double nextGuestNumber(dbf::Table& t) {
  double highest = 0;
  // In the number order the last record holds the highest number; on an empty table eof stays
  // true, highest stays 0 and the first guest gets 1. In the other case, numbers 3, 7 and 5 give
  // 8.
  if (t.orderCount() >= 2) {
    t.setOrder(2);
    t.goBottom();
    if (!t.eof()) highest = t.get("GAST_NR").numberOr(0);
    // Order 1 again, so the list keeps its usual order.
    t.setOrder(1);
  } else {
    for (t.goTop(); !t.eof(); t.skip(1)) highest = std::max(highest, t.get("GAST_NR").numberOr(0));
  }
  return highest + 1;
}

void newGuest(GuestList& list) {
  dbf::selectAlias(list.guests->get("Alias").text());
  dbf::Table& t = dbf::current();
  // The count before XRNEW tells reuse from append: it is unchanged when a deleted guest's record
  // was taken and one higher when a record was appended.
  const double before = t.recCount();
  data::XRNEW();
  // Kept because nextGuestNumber moves the record pointer.
  const auto rec = t.recNo();
  const double number = nextGuestNumber(t);
  t.goTo(rec);
  t.put("GAST_NR", Value(number));
  t.put("NAME", Value("Neuer Gast"));
  t.commit();
  // Written out first, then the record's lock released, so the new guest's values are in the table
  // before the record is unlocked.
  t.unlockRecord(rec);
  wholeTable(*list.guests);
  t.goTo(rec);
  list.guests->Refresh();
  const bool reused = t.recCount() == before;
  showStatus("Gast Nr. " + core::alltrim(core::str(number, 6)) + " angelegt in Satz " + std::to_string(rec) +
             (reused ? " (Satz eines gelöschten Gastes)"_w : " (neuer Satz)"));
}

void deleteGuest(GuestList& list) {
  const std::string alias = list.guests->get("Alias").text();
  dbf::selectAlias(alias);
  dbf::Table& t = dbf::current();
  // An empty list, or one standing past its last guest, has nothing to delete.
  if (t.eof()) return;
  const auto rec = t.recNo();
  const std::string name = core::rtrim(t.get("NAME").text());
  // Enter answers "Nein": a guest is deleted only by a deliberate "Ja".
  if (gui::confirmBox("Gast " + name + " wirklich löschen?"_w, "Gast löschen"_w, false, list.dialog,
                      gui::kNo) != gui::kYes)
    return;
  // A false answer means the guest could not be deleted; the operator is told another workstation
  // is working on it.
  if (!data::XRDEL(Value(alias), Value(static_cast<double>(rec)), true)) {
    gui::messageBox("Der Gast " + name + " wird gerade an einem anderen Arbeitsplatz bearbeitet.",
                    "Gast löschen"_w, list.dialog);
    return;
  }
  // The alias is selected again because the box and XRDEL may have changed the selected area; the
  // list then moves to the next guest, or to the last one when the deleted guest was the last.
  dbf::selectAlias(alias);
  t.skip(1);
  if (t.eof()) t.goBottom();
  const auto next = t.recNo();
  wholeTable(*list.guests);
  t.goTo(next);
  list.guests->Refresh();
  showStatus("Gast " + name + " gelöscht"_w);
}

void showPreview(const std::string& text) {
  const Value keys = arr(arr("106_", closeAction(), gui::key::kEscape, "Fenster schließen"_w));
  const Value preview = fw::XDLG(Value(mainWindow()), "Druckvorschau", arr(620, 400, "F"), "C", keys);
  gui::Control::Ref area = areaOf(preview);
  fw::XPUSH(Value(area), keys);
  auto page = gui::MultiLineEdit::make(area);
  page->setEditable(false);
  page->setFont("10.Courier New");
  page->setValue(text);
  const gui::Size size = area->size();
  page->create({10, 50}, {size.width - 20, size.height - 60});
  runWindow(preview);
}

}  // namespace

std::string guestListText() {
  const std::string cr = "\r\n";
  const std::string house = core::rtrim(core::globals().getOr("P1NAME", "").textOr(""));
  std::string text = "Gästeliste "_w + house + cr + cr;
  const std::string rule(72, '-');
  text += core::padLeft("Nr.", 6) + "  " + core::padRight("Name", 22) + core::padRight("Vorname", 16) +
          core::padRight("Ort", 16) + core::padLeft("Umsatz", 12) + cr + rule + cr;
  const int previous = dbf::selected();
  // Deleted guests are left out of the printed list.
  dbf::settings().hideDeleted = true;
  dbf::UseOptions readOnly;
  readOnly.readOnly = true;
  dbf::use("gast", 0, readOnly);
  // With the catalogue's index attached, the loop runs in index order rather than record order.
  dbf::orderListAdd("gast");
  dbf::Table& t = dbf::current();
  int guests = 0;
  double total = 0;
  for (t.goTop(); !t.eof(); t.skip(1)) {
    ++guests;
    total += t.get("UMSATZ").numberOr(0);
    // Each text is cut to one less than its column and then padded, so at least one blank
    // separates the columns: a 25-character name prints as 21 characters and a blank.
    text += core::str(t.get("GAST_NR").numberOr(0), 6) + "  " +
            core::padRight(core::left(core::rtrim(t.get("NAME").text()), 21), 22) +
            core::padRight(core::left(core::rtrim(t.get("VORNAME").text()), 15), 16) +
            core::padRight(core::left(core::rtrim(t.get("ORT").text()), 15), 16) +
            core::padLeft(money(t.get("UMSATZ").numberOr(0)), 12) + cr;
  }
  dbf::closeArea();
  dbf::select(previous);
  // The count padded to 60 plus the 12-wide total gives the 72 columns of the rule.
  text += rule + cr + core::padRight(std::to_string(guests) + " Gäste"_w, 60) +
          core::padLeft(money(total), 12) + cr;
  return text;
}

Value GAST_DRUCK(const Value&, const Value& mode) {
  const std::string text = guestListText();
  // A missing mode counts as 1; only 2 opens the preview, and any other value writes the file.
  if (mode.numberOr(1) == 2) {
    showPreview(text);
    return Value();
  }
  try {
    platform::fs::writeFile(kGuestListPrintFile, text);
  } catch (const core::RuntimeFailure&) {
    gui::messageBox(std::string("Die Datei ") + kGuestListPrintFile + " kann nicht geschrieben werden.",
                    "Drucken", Value(mainWindow()));
    return Value();
  }
  showStatus(std::string("Gästeliste gedruckt in "_w) + kGuestListPrintFile);
  return Value();
}

void openGuestList() {
  // Registered by name so the "#DRUCK" entry of the push bar can find the print function.
  core::registerFunction("GAST_DRUCK", [](const std::vector<Value>& a) {
    return GAST_DRUCK(a.size() > 0 ? a[0] : Value(), a.size() > 1 ? a[1] : Value());
  });
  // Deleted guests are emptied records waiting to be reused, never rows of the list.
  dbf::settings().hideDeleted = true;
  auto list = std::make_shared<GuestList>();
  std::weak_ptr<GuestList> weak = list;
  // Turns a function into an action that runs only while the list's state still exists.
  auto on = [weak](void (*fn)(GuestList&)) {
    return action([weak, fn] {
      if (auto l = weak.lock()) fn(*l);
    });
  };
  const Value keys =
      arr(arr("Suchen", on(search), gui::key::kEnter, "Gast nach Name oder Nummer suchen"),
          arr("Neu", on(newGuest), Value(), "Neuen Gast anlegen"),
          arr("Löschen"_w, on(deleteGuest), Value(), "Gast löschen"_w), arr("#DRUCK", "GAST_DRUCK"),
          arr("106_", closeAction(), gui::key::kEscape, "Fenster schließen"_w));
  list->dialog = fw::XDLG(Value(mainWindow()), "Gästeliste"_w, arr(780, 450, "F"), "C", keys);
  gui::Control::Ref area = areaOf(list->dialog);
  fw::XPUSH(Value(area), keys);
  const int height = area->size().height;

  caption(area, "Suchen nach", {10, height - 32}, 100);
  list->search = labelledEdit(area, "", {110, height - 32}, 0, 200, true);
  caption(area, "Name oder Gastnummer", {320, height - 32}, 200);

  // The guests in name order, the whole table.
  list->guests = ui::browse::ZBROWSE().New(area);
  const Value turnover(core::Callback(
      [](const std::vector<Value>&) { return Value(money(dbf::current().get("UMSATZ").numberOr(0))); }));
  list->guests->set("Spalten", arr(arr("Nr.", "GAST_NR", 5, "R"), arr("Name", trimmedField("NAME"), 16),
                                   arr("Vorname", trimmedField("VORNAME"), 11),
                                   arr("Ort", trimmedField("ORT"), 12), arr("Umsatz", turnover, 9, "R")));
  // A damaged index is built anew before the list reads it; where another workstation keeps
  // that from happening, the list shows the table in its own order and says so.
  const IndexState indexes = checkGuestIndexes();
  list->guests->set("File", "gast");
  // An empty index name makes the list read the damaged table in its record order.
  list->guests->set("Index", indexes == IndexState::Damaged ? "" : "gast");
  list->guests->Create();
  if (indexes != IndexState::Damaged) {
    // Every index of the catalogue, so that new and deleted guests keep them all current;
    // the number order serves the search by number.
    data::XOPEN_IDX("gast");
    // After XOPEN_IDX, order 1 is set again so the list shows name order while order 2 stays open
    // for the search by number.
    dbf::current().setOrder(1);
  }
  list->guests->PosSize(arr(10, 50), arr(450, height - 95));

  // The arrivals: an array list that sorts by any column.
  caption(area, "Anreisen der nächsten Tage"_w, {470, height - 62}, 300, true);
  list->arrivals = ui::browse::ZBROWSE().New(area);
  list->arrivals->set("Spalten", arr(arr("Anreise", "Anreise", 10), arr("Name", "Name", 9),
                                     arr("Zimmer", "Zimmer", 6, "R"), arr("Nächte"_w, "Naechte", 6, "R")));
  // Read once when the window opens; new and deleted guests do not change this list.
  list->arrivals->set("Array", readArrivals());
  list->arrivals->set("lSort", true);
  list->arrivals->Create();
  list->arrivals->PosSize(arr(470, 50), arr(300, height - 122));

  if (indexes == IndexState::Rebuilt)
    showStatus("Der Index der Gästeliste war beschädigt und wurde neu aufgebaut."_w, "W");
  if (indexes == IndexState::Damaged)
    showStatus(
        "Der Index der Gästeliste ist beschädigt; die Gäste stehen ungeordnet. "
        "Bitte die Liste neu öffnen, wenn kein anderer Arbeitsplatz sie offen hat."_w,
        "E");
  // Focus starts in the search field, where Enter runs "Suchen".
  fw::XP_FOCUS(Value(list->search));
  runWindow(list->dialog);
  // The guest the list stood on is the current guest of the other dialogs.
  list->arrivals->Destroy();
  list->guests->Destroy();
  core::globals().set("yGast", list->guests->get("RecNo"));
}

}  // namespace sample
