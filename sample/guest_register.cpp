#include "sample/guest_register.h"

#include <chrono>
#include <thread>

#include "core/failure.h"
#include "core/functions.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/clipcopy.h"
#include "data/framework.h"
#include "data/hooks.h"
#include "data/windows.h"
#include "masks/number_mask.h"
#include "net/windows.h"
#include "platform/clock/clock.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "sample/arrivals_window.h"
#include "sample/data_check.h"
#include "sample/dialog_parts.h"
#include "sample/guest_card.h"
#include "sample/guest_list.h"
#include "sample/help_fetch.h"
#include "sample/help_index.h"
#include "sample/room_types.h"
#include "sample/runtime_errors.h"
#include "sample/web_sync.h"
#include "ui/classes/classes.h"
#include "ui/classes/param_store.h"
#include "ui/classes/zbalken.h"
#include "ui/fields/field_functions.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/host_windows.h"
#include "ui/framework/layout.h"
#include "ui/framework/tip.h"

namespace sample {

namespace gui = platform::gui;
namespace fw = ui::framework;
using core::Value;

namespace {

// A push button with a caption at a position of a drawing area, and its tooltip.
gui::Control::Ref button(const gui::Control::Ref& area, const std::string& caption, gui::Point at,
                         Value onPress, const std::string& tip = "") {
  auto b = gui::PushButton::make(area);
  b->setCaption(caption);
  b->setFont("10.Arial");
  b->setTabStop(true);
  b->setHandler(gui::ev::kActivate, std::move(onPress));
  b->create(at, {110, 26});
  if (!tip.empty()) fw::attachTip(Value(b), tip);
  return b;
}

// The status line: a strip along the bottom of the main window with the icon (named 1) and
// the text (named 2) that XP_MESS fills.
gui::Control::Ref statusLine(const gui::Control::Ref& area) {
  auto strip = gui::Static::make(area);
  strip->setType(gui::stype::kBackgroundRect);
  strip->setBackground(gui::colour::kDialogPale);
  strip->create({0, 0}, {area->size().width, 25});
  auto icon = gui::Static::make(strip);
  icon->setType(gui::stype::kBitmap);
  icon->create({6, 3}, {19, 19});
  fw::setControlName(Value(icon), 1);
  auto text = gui::Static::make(strip);
  text->setFont("10.Arial");
  text->create({32, 3}, {area->size().width - 100, 20});
  fw::setControlName(Value(text), 2);
  return strip;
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
  // The keyboard dispatch and the entry fields' handlers; hot keys once the main window is up.
  ui::fields::registerFieldFunctions();
  Value trace = Value::arrayOf(50);
  for (auto& line : trace.elements()) line = Value("");
  g.declare("yTrace", trace);
  g.declare("yClickDate", false);
  g.declare("yinit", false);
  g.declare("yAnmPlatz", Value());  // the arrivals window's last place and size
  // The table layer's boxes, a rebuilt index among them; they stand over the main window.
  data::showInWindows();
  data::setMessageSink([](const std::string& text, const std::string& title) {
    gui::messageBox(text, title, Value(mainWindow()));
  });
  // A table that cannot be opened after the start: logged and shown, the program goes on.
  data::setRuntimeErrorSink([](const std::string& symbol) { reportFailure("Fehler: " + symbol); });
  net::showInWindows();  // the help fetch's wait window and boxes, the web exchange's question
}

Value openMainWindow() {
  ui::classes::XINI_GET("P1NAME");  // the house name for the title line
  auto main = gui::Dialog::make();
  main->setCaption("G\xE4steverzeichnis");
  main->setIcon(gui::bitmap::kProgramIcon);
  main->create({40, 40}, {800, 640});  // room for the guest card above the status line
  gui::setAppWindow(main);
  core::globals().set("yMDI", Value(main));
  gui::Control::Ref area = main->drawingArea();
  auto title = gui::Static::make(area);
  title->setFont("10.Arial Fett");
  title->setCaption("G\xE4steverzeichnis - " + core::rtrim(core::globals().get("P1NAME").textOr("")));
  title->setAutoSize(true);
  title->create({20, 590}, {400, 20});
  button(area, "Einstellungen", {20, 540}, action(openSettings), "Hausname, Ort und Zimmer einstellen");
  button(area, "Rechnungslauf", {140, 540}, action([] { runBilling(); }),
         "Alle G\xE4ste durchgehen und den Umsatz summieren");
  button(area, "Hilfe", {260, 540}, action(showHelp), "Hilfe zum G\xE4steverzeichnis (Taste F1)");
  button(area, "Gast bearbeiten", {380, 540}, action([] { openGuestCard(); }), "Den Gast bearbeiten");
  button(area, "Beenden", {670, 540}, action([main] { main->destroy(); }), "Das Programm beenden");
  core::globals().set("oStatus", Value(statusLine(area)));
  core::globals().set("oHelp", makeHelpWindow());
  fw::XHELP(Value(main), kHelpMain);
  // Keys go to the framework's dispatch where the program has it; F1 always shows the help.
  main->setHandler(
      gui::ev::kKeyboard, Value(core::Callback([](const std::vector<Value>& a) {
        if (Value dispatch = core::findFunction("XDLG_KEY"); dispatch.isCallback()) return dispatch.call(a);
        gui::Control::Ref on = gui::asControl(a.size() > 2 ? a[2] : Value());
        if (!a.empty() && a[0].numberOr(0) == gui::key::kF1 && on && on->hasMember("helpRequest"))
          on->get("helpRequest").call({Value(), Value(), a[2]});
        return Value();
      })));
  button(area, "G\xE4steliste", {20, 505}, action(openGuestList), "Die G\xE4ste und die Anreisen");
  button(area, "Web-Abgleich", {140, 505}, action(openWebSync), "Den Gast mit dem Web-Dienst abgleichen");
  button(area, "Hilfe laden", {260, 505}, action(openHelpFile), "Die Hilfe vom Server holen");
  button(area,
         "Daten pr\xFC"
         "fen",
         {380, 505}, action(openDataCheck),
         "Die Daten gegen ihren festgehaltenen Stand pr\xFC"
         "fen");
  button(area, "Anreisen", {500, 505}, action(openArrivals), "Anreisen, Abreisen und Stammg\xE4ste");
  button(area, "Zimmerarten", {620, 505}, action(openRoomTypes), "Die Zimmerarten und ihre Preise");
  main->setHandler(gui::ev::kClose, action([main] { main->destroy(); }));
  showStatus("Bereit");
  installHotKeys(Value(main));
  return Value(main);
}

void runMainWindow(const Value& mainWindow) {
  runWindow(mainWindow);
}

void showStatus(const std::string& text, const std::string& kind) {
  fw::XP_MESS(text, kind);
}

namespace {

// The billing run's window and busy state for as long as the run lasts, however it ends: a run
// stopped by a damaged table leaves neither the modal window nor the wait pointer behind.
class BillingRun {
 public:
  BillingRun()
      : bar_(ui::classes::ZBalken::make(Value(mainWindow()), "Rechnungslauf",
                                        core::arr("G\xE4ste", "Umsatz"))),
        previous_(platform::dbf::selected()) {
    // Busy from now on: after a moment the tip engine shows the wait pointer over the main window.
    core::globals().set("yTmBusy", Value(platform::clock::secondsSinceMidnight()));
  }
  ~BillingRun() {
    try {
      if (platform::dbf::used(area_)) platform::dbf::closeArea(area_);
      platform::dbf::select(previous_);
      bar_->destroy();
      core::globals().set("yTmBusy", Value(0));
      areaOf(Value(mainWindow()))->setWaitPointer(false);
    } catch (const core::RuntimeFailure&) {
      // the failure that stopped the run is the one the operator is told of
    }
  }
  BillingRun(const BillingRun&) = delete;
  BillingRun& operator=(const BillingRun&) = delete;

  platform::dbf::Table& open() {
    platform::dbf::UseOptions readOnly;
    readOnly.readOnly = true;
    area_ = platform::dbf::use("gast", 0, readOnly);
    return platform::dbf::current();
  }
  ui::classes::ZBalken& bar() { return *bar_; }

 private:
  std::shared_ptr<ui::classes::ZBalken> bar_;
  int previous_;
  int area_ = 0;
};

}  // namespace

int runBilling(int pauseMillis) {
  int guests = 0;
  double turnover = 0;
  {
    BillingRun run;
    platform::dbf::Table& gast = run.open();
    const double total = gast.recCount();
    for (gast.goTop(); !gast.eof(); gast.skip(1)) {
      ++guests;
      turnover += gast.get("UMSATZ").numberOr(0);
      run.bar().progress(total > 0 ? guests / total : 1,
                         core::arr(guests, core::alltrim(masks::YSTR(turnover, 7, 2))));
      std::this_thread::sleep_for(std::chrono::milliseconds(pauseMillis));
    }
  }
  showStatus("Rechnungslauf beendet: " + std::to_string(guests) + " G\xE4ste, Umsatz " +
             core::alltrim(masks::YSTR(turnover, 7, 2)));
  return guests;
}

}  // namespace sample
