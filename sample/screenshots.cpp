// The sample program's windows as PNG files for review, drawn offscreen:
//   zov_sample_screenshots OUTDIR
// writes sample_main.png, sample_hilfe.png, sample_hilfe_index.png, sample_einstellungen.png,
// sample_sichern_frage.png (the save question), sample_tooltip.png (a tip over a button bar),
// sample_status_fehler/warnung/info.png (the status line with each icon), sample_knopfleiste.png (a full
// button bar), sample_rechnungslauf.png, sample_gast.png and sample_gast_seite2.png (the guest card's two
// pages), sample_gast_pflichtfeld.png (its validation message), sample_gast_anderer_arbeitsplatz.png (the
// question when another workstation saved the guest meanwhile), sample_einstellungen_hilfe.png and
// sample_hilfe_einstellungen.png (help opened with F1 over the modal settings), and the guest list (arrivals
// sorted by the heading menu too) with its question and print preview, the web sync after an answer, the help
// fetch's wait window and help text, the data check with its warning, the arrivals window
// (sample_anreisen.png, grown: sample_anreisen_gross.png) and its booking dialog (sample_neue_anmeldung.png)
// into OUTDIR; the demo data directory is written into OUTDIR/data, a loopback server plays the update
// server.
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>
#include <tuple>

#include "core/functions.h"
#include "core/globals.h"
#include "core/text.h"
#include "net/server.h"
#include "platform/clock/clock.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/application.h"
#include "platform/gui/codes.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/thread.h"
#include "sample/guest_register.h"
#include "sample/tests/demo_service.h"
#include "sample/web_service.h"
#include "tests/support/http_server.h"
#include "ui/browse/zbrowse.h"
#include "ui/classes/classes.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/host_windows.h"
#include "ui/framework/push_bar.h"
#include "ui/tooltips/tip_engine.h"

namespace t = platform::gui::testing;
using namespace std::chrono_literals;
using Ref = platform::gui::Control::Ref;
using core::Value;

namespace {

Ref iconButton(const Ref& dialog, int bitmap) {
  auto found = t::findAll(dialog, [bitmap](const Ref& c) {
    return c->kind() == platform::gui::Kind::PushButton && c->bitmapCaption() == bitmap;
  });
  return found.empty() ? nullptr : found.front();
}

// A dialog whose bar shows navigation icons, a text button, the print pair, help and OK/Cancel.
Ref buttonBarShowcase() {
  const Value none(core::Callback([](const std::vector<Value>&) { return Value(); }));
  core::registerFunction("SHOWCASE_PRINT", [](const std::vector<Value>&) { return Value(); });
  const Value keys =
      core::arr(core::arr(110, none, Value(), "An den Anfang"), core::arr(111, none, 65574, "zum vorigen"),
                core::arr(112, none, 65576,
                          "zum n\xE4"
                          "chsten"),
                core::arr(113, none, Value(), "zum letzten"), core::arr("Suchen", none, 65649, "Gast suchen"),
                core::arr("#DRUCK", "SHOWCASE_PRINT"),
                core::arr(137, none, Value(),
                          "L\xF6"
                          "schen"),
                core::arr(140, none, Value(), "Hilfe"), core::arr("#OK", none, none));
  const Value dlg = ui::framework::XDLG({}, "Knopfleiste", core::arr(620, 160, "F"), "C", keys);
  ui::framework::XPUSH(
      Value(
          std::static_pointer_cast<platform::gui::Dialog>(platform::gui::requireControl(dlg))->drawingArea()),
      keys);
  return platform::gui::requireControl(dlg);
}

}  // namespace

namespace {

using Save = std::function<void(const platform::gui::Control::Ref&, const char*)>;

void closeDialog(const platform::gui::Control::Ref& dialog) {
  t::click(iconButton(dialog, 106));
  t::waitUntil([&] { return !dialog->isCreated(); });
}

void saveNewDialogs(const platform::gui::Control::Ref& mainWindow, const std::filesystem::path& out,
                    const Save& save) {
  // The guest list, sorted through its heading menu, the question before a guest is deleted, the print
  // preview.
  t::click(t::findByCaption(mainWindow, "G\xE4steliste"));
  auto list = t::waitForWindow("G\xE4steliste");
  t::waitUntil([&] { return t::findByCaption(list, "Suchen") != nullptr; });
  std::this_thread::sleep_for(250ms);
  save(list, "sample_gaesteliste.png");
  auto browses = t::findAll(
      list, [](const platform::gui::Control::Ref& c) { return c->kind() == platform::gui::Kind::Browse; });
  if (browses.size() == 2) {
    auto arrivals = std::dynamic_pointer_cast<ui::browse::ZBrowse>(browses[1]);
    t::rightClickHeading(arrivals, 1);
    t::waitUntil([&] { return arrivals->menu() && arrivals->menu()->isOpen(); });
    t::chooseMenuItem(arrivals->menu(), "Aufsteigend sortieren nach Anreise");
    std::this_thread::sleep_for(250ms);
    save(list, "sample_gaesteliste_sortiert.png");
  }
  t::click(t::findByCaption(list, "L\xF6schen"));
  if (t::waitForBox()) {
    if (!t::saveOpenBoxPng((out / "sample_gast_loeschen.png").string()))
      save(nullptr, "sample_gast_loeschen.png");
    t::pressBoxButton("Nein");
  }
  t::click(iconButton(list, 103));
  auto preview = t::waitForWindow("Druckvorschau");
  std::this_thread::sleep_for(150ms);
  save(preview, "sample_druckvorschau.png");
  closeDialog(preview);
  closeDialog(list);

  // The web sync after the service's answer.
  t::click(t::findByCaption(mainWindow, "Web-Abgleich"));
  auto sync = t::waitForWindow("Web-Abgleich");
  t::waitUntil([&] { return t::findByCaption(sync, "Absenden") != nullptr; });
  t::click(t::findByCaption(sync, "Absenden"));
  t::waitUntil([&] { return t::findByCaption(sync, "ZOV-000001") != nullptr; });
  t::click(t::findByCaption(sync, "Kundenstand"));
  t::waitUntil([&] { return t::findByCaption(sync, "Gold") != nullptr; });
  std::this_thread::sleep_for(150ms);
  save(sync, "sample_web_abgleich.png");
  closeDialog(sync);

  // The help text fetched behind the wait window.
  t::click(t::findByCaption(mainWindow, "Hilfe laden"));
  save(t::waitForWindow(""), "sample_hilfe_warten.png");
  auto help = t::waitForWindow("Hilfe zur G\xE4steliste", 20s);
  std::this_thread::sleep_for(150ms);
  save(help, "sample_hilfe_laden.png");
  closeDialog(help);

  // The data check: a snapshot, then a restored guest table and its warning.
  t::click(t::findByCaption(mainWindow,
                            "Daten pr\xFC"
                            "fen"));
  auto check = t::waitForWindow(
      "Datenbestand pr\xFC"
      "fen");
  t::waitUntil([&] { return t::findByCaption(check, "Festhalten") != nullptr; });
  t::click(t::findByCaption(check, "Festhalten"));
  std::this_thread::sleep_for(300ms);
  const auto gast = out / "data" / "gast.dbf";
  std::filesystem::last_write_time(gast, std::filesystem::last_write_time(gast) - std::chrono::hours(2));
  t::click(t::findByCaption(check,
                            "Pr\xFC"
                            "fen"));
  if (t::waitForBox()) {
    if (!t::saveOpenBoxPng((out / "sample_inkonsistent.png").string()))
      save(nullptr, "sample_inkonsistent.png");
    t::pressBoxButton("OK");
  }
  std::this_thread::sleep_for(300ms);
  save(check, "sample_datenbestand.png");
  closeDialog(check);
}

// The arrivals window, the booking dialog over it (a firm's guest, so the firm's field shows), and
// the window again after it grew.
void saveArrivals(const Ref& mainWindow, const Save& save) {
  t::click(t::findByCaption(mainWindow, "Anreisen"));
  auto window = t::waitForWindow("Anreisen und Abreisen");
  t::waitUntil([&] {
    return window && t::findAll(window, [](const Ref& c) {
                       return c->kind() == platform::gui::Kind::Browse;
                     }).size() == 3;
  });
  std::this_thread::sleep_for(250ms);
  save(window, "sample_anreisen.png");
  t::click(t::findByCaption(window, "Neu"));
  auto booking = t::waitForWindow("Neue Anmeldung");
  t::waitUntil([&] { return booking && t::findByCaption(booking, "Firmengast") != nullptr; });
  t::click(t::findByCaption(booking, "Firmengast"));
  std::this_thread::sleep_for(250ms);
  save(booking, "sample_neue_anmeldung.png");
  closeDialog(booking);
  window->setPosition({0, 0});
  window->setSize({window->size().width + 50, window->size().height + 88});
  std::this_thread::sleep_for(300ms);
  save(window, "sample_anreisen_gross.png");
  closeDialog(window);
}

// The room types and the dialog for a new one.
void saveRoomTypes(const Ref& mainWindow, const Save& save) {
  t::click(t::findByCaption(mainWindow, "Zimmerarten"));
  auto window = t::waitForWindow("Zimmerarten");
  t::waitUntil([&] { return window && t::findByCaption(window, "Neu") != nullptr; });
  std::this_thread::sleep_for(250ms);
  save(window, "sample_zimmerarten.png");
  t::click(t::findByCaption(window, "Neu"));
  auto ask = t::waitForWindow("Neue Zimmerart");
  t::waitUntil([&] { return ask && iconButton(ask, 106) != nullptr; });
  std::this_thread::sleep_for(250ms);
  save(ask, "sample_neue_zimmerart.png");
  closeDialog(ask);
  closeDialog(window);
}

// The guest card's question when another workstation saved the guest meanwhile: the other
// workstation's write is made here, on the table file itself.
void saveTwoWorkstations(const Ref& mainWindow, const std::string& dir, const std::filesystem::path& out,
                         int& failures) {
  t::click(t::findByCaption(mainWindow, "Gast bearbeiten"));
  auto card = t::waitForWindow("Gast bearbeiten");
  Ref name;
  t::waitUntil([&] {
    name = card ? platform::gui::asControl(ui::framework::XP_GETOBJECT(Value(card), "GAST->NAME")) : nullptr;
    return name && name->hasFocus();
  });
  if (!name) {
    ++failures;
    return;
  }
  std::static_pointer_cast<platform::gui::SingleLineEdit>(name)->setMarked(1, 100);
  t::typeText(name, "Huber");
  {
    platform::dbf::Table other(platform::dbf::hostPath(dir + "gast", ".dbf"));
    other.lockRecord(1);
    other.goTo(1);
    other.put("NAME", Value("Schulze"));
    other.put("ORT", Value("Koblenz"));
    other.commit();
    other.unlockRecord(1);
  }
  t::click(t::findByCaption(card, "Sichern"));
  if (t::waitForBox()) {
    if (!t::saveOpenBoxOverPng(card, (out / "sample_gast_anderer_arbeitsplatz.png").string())) ++failures;
    t::pressBoxButton("Abbrechen");
  } else {
    std::cerr << "no question for the guest saved elsewhere\n";
    ++failures;
  }
  t::closeWindow(card);
  if (t::waitForBox(2s)) t::pressBoxButton("Nein");
  t::waitUntil([&] { return !card->isCreated(); });
}

// F1 in the modal settings dialog: the help stands over it, owned by it.
void saveHelpOverSettings(const Ref& mainWindow, const Save& save, int& failures) {
  t::click(t::findByCaption(mainWindow, "Einstellungen"));
  auto settings = t::waitForWindow("Einstellungen");
  auto edits =
      t::findAll(settings, [](const Ref& c) { return c->kind() == platform::gui::Kind::SingleLineEdit; });
  if (edits.empty()) {
    ++failures;
    return;
  }
  t::waitUntil([&] { return edits[0]->hasFocus(); });
  t::pressKey(edits[0], 0x01000030);  // F1
  Ref help;
  t::waitUntil([&] {
    help = t::waitForWindow("Hilfe", 100ms);
    return help && help->isCreated() && help->owner() == settings;
  });
  std::this_thread::sleep_for(250ms);
  if (help && help->isCreated() && help->owner() == settings) {
    save(settings, "sample_einstellungen_hilfe.png");
    save(help, "sample_hilfe_einstellungen.png");
  } else {
    std::cerr << "no help over the settings\n";
    ++failures;
  }
  if (help && help->isCreated()) {
    t::click(iconButton(help, 106));
    t::waitUntil([&] { return !help->isCreated(); });
  }
  t::click(iconButton(settings, 106));
  t::waitUntil([&] { return !settings->isCreated(); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "zov_sample_screenshots OUTDIR\n";
    return 2;
  }
  const std::filesystem::path out = std::filesystem::absolute(argv[1]);
  std::filesystem::create_directories(out / "data");
  // A fresh start for what the new dialogs leave behind: the help file, snapshots, the log.
  for (const auto& e : std::filesystem::directory_iterator(out / "data")) {
    const std::string name = e.path().filename().string();
    if (name == "GAESTE.HLP" || name.rfind("Dir_", 0) == 0 || name == "HTTP_LOG" || name == "GASTLIST.TXT")
      std::filesystem::remove_all(e.path());
  }
  testing_support::HttpServer server;
  sample_testing::serveWebService(server);
  // Slowly, so that the wait window stands long enough to be drawn.
  server.setTrickle(sample::kHelpPath, sample::guestListHelpText(), 64, 120ms);
  net::setUpdateServerUrl(server.baseUrl());
  std::string dir = "Z:" + (out / "data").string() + "/";
  for (char& c : dir)
    if (c == '/') c = '\\';
  return platform::gui::runWithWindowSystem(argc, argv, [&] {
    int failures = 0;
    auto save = [&](const platform::gui::Control::Ref& w, const char* name) {
      if (!w || !t::savePng(w, (out / name).string())) {
        std::cerr << "not written: " << name << "\n";
        ++failures;
      }
    };
    auto main = std::make_shared<platform::gui::Control::Ref>();
    t::MainRun run([&] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      sample::writeDemoData(dir);
      sample::startRegister(dir);
      const core::Value m = sample::openMainWindow();
      *main = platform::gui::asControl(m);
      sample::runMainWindow(m);
    });
    auto mainWindow = t::waitForWindow("G\xE4steverzeichnis");
    t::waitUntil([&] { return t::findByCaption(mainWindow, "Beenden") != nullptr; });
    save(mainWindow, "sample_main.png");
    t::click(t::findByCaption(mainWindow, "Hilfe"));
    save(t::waitForWindow("Hilfe"), "sample_hilfe.png");
    t::pressProgramKey(mainWindow, platform::gui::key::kF12);  // the register's hot key
    auto index = t::waitForWindow("Hilfe-Index");
    t::waitUntil([&] { return index && t::findByCaption(index, "Tasten") != nullptr; });
    save(index, "sample_hilfe_index.png");
    t::click(t::findByCaption(mainWindow, "Einstellungen"));
    auto settings = t::waitForWindow("Einstellungen");
    t::waitUntil([&] { return iconButton(settings, 105) != nullptr; });
    save(settings, "sample_einstellungen.png");
    // A change, then Abbrechen: the save question.
    auto edits =
        t::findAll(settings, [](const Ref& c) { return c->kind() == platform::gui::Kind::SingleLineEdit; });
    if (edits.size() == 2) {
      edits[1]->setFocus();
      t::waitUntil([&] { return edits[1]->hasFocus(); });
      t::typeText(edits[1], " am See");
    }
    t::click(iconButton(settings, 106));
    if (t::waitForBox()) {
      if (!t::saveOpenBoxPng((out / "sample_sichern_frage.png").string())) ++failures;
      t::pressBoxButton("Nein");
    } else {
      std::cerr << "no save question\n";
      ++failures;
    }
    t::waitUntil([&] { return !settings->isCreated(); });
    // The status line with each of its icons.
    const Ref statusLine = platform::gui::asControl(core::globals().get("oStatus"));
    for (const auto& [kind, text, name] :
         {std::tuple{"E",
                     "Die Datei gast.dbf ist besch\xE4"
                     "digt",
                     "sample_status_fehler.png"},
          std::tuple{"W", "Zimmer 12 ist doppelt belegt", "sample_status_warnung.png"},
          std::tuple{"I", "Rechnung 2026-0815 gedruckt", "sample_status_info.png"}}) {
      ui::framework::XP_MESS(text, kind);
      save(statusLine, name);
    }
    // A dialog with a full button bar: every kind of entry the bar knows.
    {
      // The same bar with the tip engine running and the mouse resting on OK: its tooltip.
      platform::gui::setToolkitTooltips(false);
      ui::tooltips::zTipEngine engine;  // made on this thread, which made the dialog
      engine.start("Tooltips");
      const Ref showcase = buttonBarShowcase();
      save(showcase, "sample_knopfleiste.png");
      const Ref ok = iconButton(showcase, 105);
      const platform::gui::Point at = ok->absolutePosition();
      t::moveMouseOnDesktop({at.x + 60, at.y + 60});  // the toolkit drops a move to where the mouse is
      t::moveMouseOnDesktop({at.x + 10, at.y + 10});
      Ref tip;
      t::waitUntil(
          [&] {
            auto shown = t::findAll(platform::gui::desktop(), [](const Ref& c) {
              return c->kind() == platform::gui::Kind::TipWindow && c->isVisible();
            });
            if (!shown.empty()) tip = shown.front();
            return tip != nullptr;
          },
          5s);
      if (!tip || !t::savePngWithPopup(showcase, tip, (out / "sample_tooltip.png").string())) {
        std::cerr << "not written: sample_tooltip.png\n";
        ++failures;
      }
      engine.stop();
      showcase->destroy();
      platform::gui::setToolkitTooltips(true);
    }
    t::click(t::findByCaption(mainWindow, "Rechnungslauf"));
    auto billing = t::waitForWindow("Rechnungslauf");
    t::waitUntil([&] { return t::findByCaption(billing, "Umsatz") != nullptr; });
    std::this_thread::sleep_for(250ms);
    save(billing, "sample_rechnungslauf.png");
    t::waitUntil([&] { return !billing->isCreated(); });
    t::click(t::findByCaption(mainWindow, "Gast bearbeiten"));
    auto card = t::waitForWindow("Gast bearbeiten");
    t::waitUntil([&] { return card && t::findByCaption(card, "Notiz") != nullptr; });
    std::this_thread::sleep_for(250ms);
    save(card, "sample_gast.png");
    if (card) {
      // The second page of the card, then back to the first.
      auto pages = t::findAll(card, [](const Ref& c) { return c->kind() == platform::gui::Kind::TabPage; });
      if (pages.size() == 2) {
        pages[1]->postEvent(platform::gui::ev::kTabActivate);
        t::waitUntil(
            [&] { return !std::static_pointer_cast<platform::gui::TabPage>(pages[1])->isMinimized(); });
        std::this_thread::sleep_for(250ms);
        save(card, "sample_gast_seite2.png");
        pages[0]->postEvent(platform::gui::ev::kTabActivate);
        t::waitUntil(
            [&] { return !std::static_pointer_cast<platform::gui::TabPage>(pages[0])->isMinimized(); });
      } else {
        std::cerr << "the card has no second page\n";
        ++failures;
      }
    }
    if (card) {
      // The name is required: emptied and left, the card says so.
      auto edits =
          t::findAll(card, [](const Ref& c) { return c->kind() == platform::gui::Kind::SingleLineEdit; });
      if (!edits.empty()) {
        edits.front()->setValue(Value(""));
        t::pressTab(edits.front());
        if (t::waitForBox()) {
          if (!t::saveOpenBoxOverPng(card, (out / "sample_gast_pflichtfeld.png").string())) ++failures;
          t::pressBoxButton("OK");
        } else {
          std::cerr << "no message for the empty name\n";
          ++failures;
        }
      }
      t::closeWindow(card);
      if (t::waitForBox(2s)) t::pressBoxButton("Nein");  // the save question after the change
    }
    t::waitUntil([&] { return !card || !card->isCreated(); });
    saveTwoWorkstations(mainWindow, dir, out, failures);
    saveHelpOverSettings(mainWindow, save, failures);
    saveNewDialogs(mainWindow, out, save);
    saveArrivals(mainWindow, save);
    saveRoomTypes(mainWindow, save);
    t::closeWindow(mainWindow);
    run.wait(10s);
    std::cout << (failures == 0 ? "written to " : "incomplete: ") << out.string() << "\n";
    return failures;
  });
}
