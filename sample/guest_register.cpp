#include "sample/guest_register.h"

#include <chrono>
#include <thread>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/clipcopy.h"
#include "data/framework.h"
#include "data/hooks.h"
#include "masks/number_mask.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "sample/data_check.h"
#include "sample/guest_list.h"
#include "sample/help_fetch.h"
#include "sample/web_sync.h"
#include "ui/classes/classes.h"
#include "ui/classes/param_store.h"
#include "ui/classes/zbalken.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/layout.h"

namespace sample {

namespace gui = platform::gui;
namespace fw = ui::framework;
using core::Value;

namespace {

const char* const kHelpText =
    "G\xE4steverzeichnis\r\n\r\n"
    "Einstellungen: Hausname, Ort und Zahl der Zimmer. Die Einstellungen kann immer nur ein "
    "Arbeitsplatz zur Zeit bearbeiten.\r\n"
    "Rechnungslauf: geht alle G\xE4ste durch und summiert ihren Umsatz.";

Value action(std::function<void()> fn) {
  return Value(core::Callback([fn = std::move(fn)](const std::vector<Value>&) {
    fn();
    return Value();
  }));
}

gui::Control::Ref mainWindow() {
  return gui::asControl(core::globals().getOr("yMDI", Value()));
}

// A push button with a caption at a position of a drawing area.
gui::Control::Ref button(const gui::Control::Ref& area, const std::string& caption, gui::Point at,
                         Value onPress) {
  auto b = gui::PushButton::make(area);
  b->setCaption(caption);
  b->setFont("10.Arial");
  b->setTabStop(true);
  b->setHandler(gui::ev::kActivate, std::move(onPress));
  b->create(at, {110, 26});
  return b;
}

// A labelled text field bound to a variable, in the next row of the layout cursor.
gui::Control::Ref textRow(const gui::Control::Ref& area, const std::string& label, const std::string& name,
                          int length) {
  const Value cursor = area->cargo();
  const int links = static_cast<int>(core::memberOf(cursor, "links").number());
  const int oben = static_cast<int>(core::memberOf(cursor, "oben").number());
  const int len1 = static_cast<int>(core::memberOf(cursor, "Len1").number());
  const int len2 = static_cast<int>(core::memberOf(cursor, "Len2").number());
  auto caption = gui::Static::make(area);
  caption->setCaption(label);
  caption->setFont("10.Arial");
  caption->create({links, oben}, {len1 - 10, 20});
  auto edit = gui::SingleLineEdit::make(area);
  Value cargo(ui::classes::ZFELD().create());
  core::setMember(cargo, "Master", Value(edit));
  core::setMember(cargo, "Bezeich", Value(caption));
  core::setMember(cargo, "Name", name);
  core::setMember(cargo, "Typ", "C");
  core::setMember(cargo, "UpdRel", true);
  edit->setCargo(cargo);
  edit->setFont("10.Arial");
  edit->setTabStop(true);
  edit->setBufferLength(length);
  edit->create({links + len1, oben}, {len2, 20});
  core::setMember(cursor, "oben", oben - static_cast<int>(core::memberOf(cursor, "Abstand").number()));
  return edit;
}

}  // namespace

void startRegister(const std::string& dataDir) {
  platform::fs::setCurrentDir(dataDir);
  data::initFramework(dataDir);
  auto& g = core::globals();
  g.declare("aDBFiles", data::XDBFILES());
  g.declare("yMDI", Value());
  g.declare("Fo_Ari10", "10.Arial");
  g.declare("Fo_Ari10F", "10.Arial Fett");
  g.declare("ycr", "\r\n");
  g.declare("P1NAME", "");
  g.declare("P1ORT", "");
  g.declare("P1ZIMMER", 0);
  data::setStatusMessage([](const std::string& text, const std::string& kind) { showStatus(text, kind); });
  data::setMessageSink([](const std::string& text, const std::string& title) {
    gui::messageBox(text, title, Value(mainWindow()));
  });
}

Value openMainWindow() {
  ui::classes::XINI_GET("P1NAME");  // the house name for the title line
  auto main = gui::Dialog::make();
  main->setCaption("G\xE4steverzeichnis");
  main->setIcon(gui::bitmap::kProgramIcon);
  main->create({40, 40}, {800, 560});
  gui::setAppWindow(main);
  core::globals().set("yMDI", Value(main));
  gui::Control::Ref area = main->drawingArea();
  auto title = gui::Static::make(area);
  title->setFont("10.Arial Fett");
  title->setCaption("G\xE4steverzeichnis - " + core::rtrim(core::globals().get("P1NAME").textOr("")));
  title->setAutoSize(true);
  title->create({20, 510}, {400, 20});
  button(area, "Einstellungen", {20, 460}, action(openSettings));
  button(area, "Rechnungslauf", {140, 460}, action([] { runBilling(); }));
  button(area, "Hilfe", {260, 460}, action(showHelp));
  button(area, "Beenden", {670, 460}, action([main] { main->destroy(); }));
  button(area, "G\xE4steliste", {20, 425}, action(openGuestList));
  button(area, "Web-Abgleich", {140, 425}, action(openWebSync));
  button(area, "Hilfe laden", {260, 425}, action(openHelpFile));
  button(area,
         "Daten pr\xFC"
         "fen",
         {380, 425}, action(openDataCheck));
  auto status = gui::Static::make(area);
  status->setFont("10.Arial");
  status->setBackground(gui::colour::kDialogPale);
  status->create({0, 0}, {800, 25});
  core::globals().set("oStatus", Value(status));
  main->setHandler(gui::ev::kClose, action([main] { main->destroy(); }));
  showStatus("Bereit");
  return Value(main);
}

void runMainWindow(const Value& mainWindow) {
  fw::XP_LOOP(mainWindow);
}

void showStatus(const std::string& text, const std::string& kind) {
  gui::Control::Ref status = gui::asControl(core::globals().getOr("oStatus", Value()));
  if (!status) return;
  const std::string mark = kind == "E" ? "Fehler: " : (kind == "W" ? "Achtung: " : "");
  status->setCaption(" " + mark + text);
}

void showHelp() {
  gui::Control::Ref help = gui::asControl(core::globals().getOr("oHelp", Value()));
  if (help && help->isCreated()) {
    help->toFront();
    return;
  }
  auto window = gui::Dialog::make(nullptr, mainWindow());
  window->setCaption("Hilfe");
  window->create({600, 300}, {420, 220});
  auto text = gui::MultiLineEdit::make(window);
  text->setHorizontalScroll(false);
  text->setEditable(false);
  text->setValue(kHelpText);
  text->create({0, 0}, {420, 220});
  window->setHandler(gui::ev::kClose, action([window] { window->destroy(); }));
  core::globals().set("oHelp", Value(window));
}

void openSettings() {
  // The dialog's own keys: Enter saves, Escape leaves without saving.
  auto dialogRef = std::make_shared<Value>();
  auto leave = [dialogRef](bool save) {
    const Value dlg = *dialogRef;
    const Value cargo = gui::requireControl(dlg)->cargo();
    if (save) {
      for (const Value& name : core::memberOf(cargo, "aPar_Nam").elements())
        core::globals().set(name.text(), fw::XP_GETDATA(dlg, name.text()));
      ui::classes::Par_Upd(cargo);
    }
    ui::classes::Par_Deq(cargo);
    fw::XP_FOCUS(core::memberOf(cargo, "OldFocus"));
    gui::requireControl(dlg)->destroy();
    // The dialog's keys hold this action and the action held the dialog: let it go.
    *dialogRef = Value();
    showStatus(save ? "Einstellungen gesichert" : "Einstellungen nicht ge\xE4ndert");
  };
  const Value keys = core::arr(core::arr("OK", action([leave] { leave(true); }), gui::key::kEnter),
                               core::arr("Abbrechen", action([leave] { leave(false); }), gui::key::kEscape));
  const Value dlg = fw::XDLG(Value(mainWindow()), "Einstellungen", core::arr(440, 250, "F"), "C", keys);
  *dialogRef = dlg;
  auto dialog = gui::requireControl(dlg);
  const Value cargo = dialog->cargo();
  if (!ui::classes::Par_Enq(cargo, kSettingsSet)) {
    ui::classes::Par_Deq(cargo);
    dialog->destroy();
    *dialogRef = Value();
    gui::messageBox("Die Einstellungen werden gerade an einem anderen Arbeitsplatz bearbeitet.",
                    "Einstellungen", Value(mainWindow()));
    showStatus("Einstellungen an einem anderen Arbeitsplatz in Arbeit", "W");
    return;
  }
  core::setMember(cargo, "aPar_Nam", core::arr("P1NAME", "P1ORT", "P1ZIMMER"));
  ui::classes::Par_Read(cargo);

  gui::Control::Ref area = static_cast<gui::Dialog&>(*dialog).drawingArea();
  const Value frameSize = core::arr(420, 3);
  fw::XCARGOSET(Value(area), 20, Value(), 120, 260);
  fw::XCP_RAHMEN(Value(area), "Haus", frameSize);
  gui::Control::Ref name = textRow(area, "Hausname", "P1NAME", 30);
  textRow(area, "Ort", "P1ORT", 30);
  const int oben = static_cast<int>(core::memberOf(area->cargo(), "oben").number());
  const Value rooms =
      fw::XCP_SPIN(Value(area), "Zimmer", "P1ZIMMER", core::arr(20, oben + 2), core::arr(1, 999));
  core::setMember(gui::requireControl(rooms)->cargo(), "Bezeich", Value());
  for (const char* n : {"P1NAME", "P1ORT"}) {
    const Value v(core::rtrim(core::globals().get(n).textOr("")));
    fw::XP_SETDATA(dlg, n, v, true);
    core::setMember(gui::requireControl(fw::XP_GETOBJECT(dlg, n))->cargo(), "Wert0", v);
  }
  fw::XP_SETDATA(dlg, "P1ZIMMER", core::globals().get("P1ZIMMER"), true);
  int x = 440 - 2 * 120;
  for (const Value& entry : keys.elements()) {
    button(area, entry[1].text(), {x, 12}, entry[2]);
    x += 120;
  }
  fw::XP_FOCUS(Value(name));
  fw::XP_LOOP(dlg);
}

int runBilling(int pauseMillis) {
  namespace dbf = platform::dbf;
  auto bar =
      ui::classes::ZBalken::make(Value(mainWindow()), "Rechnungslauf", core::arr("G\xE4ste", "Umsatz"));
  const int previous = dbf::selected();
  dbf::UseOptions readOnly;
  readOnly.readOnly = true;
  dbf::use("gast", 0, readOnly);
  dbf::Table& gast = dbf::current();
  const double total = gast.recCount();
  int guests = 0;
  double turnover = 0;
  for (gast.goTop(); !gast.eof(); gast.skip(1)) {
    ++guests;
    turnover += gast.get("UMSATZ").numberOr(0);
    bar->progress(total > 0 ? guests / total : 1,
                  core::arr(guests, core::alltrim(masks::YSTR(turnover, 7, 2))));
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
  }
  dbf::closeArea();
  dbf::select(previous);
  bar->destroy();
  showStatus("Rechnungslauf beendet: " + std::to_string(guests) + " G\xE4ste, Umsatz " +
             core::alltrim(masks::YSTR(turnover, 7, 2)));
  return guests;
}

}  // namespace sample
