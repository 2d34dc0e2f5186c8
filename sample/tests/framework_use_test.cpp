// The guest register as the operator meets the framework in it: the status line, tooltips, F1
// help, the settings dialog's modal button bar and the save question when a changed dialog is
// closed, all driven through the real windows.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/globals.h"
#include "core/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/thread.h"
#include "sample/guest_register.h"
#include "sample/tests/sample_fixture.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"
#include "ui/framework/binding.h"
#include "ui/framework/host_windows.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace dbf = platform::dbf;
namespace fw = ui::framework;
using namespace core::literals;
using core::Value;
using namespace std::chrono_literals;

namespace {

constexpr int kToolkitF1 = 0x01000030;  // the toolkit's number of the F1 key

class SampleFrameworkTest : public sample_testing::SampleProgramTest {
 protected:
  // The main window running its events, as the program runs it.
  void startProgram() {
    run = std::make_unique<t::MainRun>(runProgram);
    main = t::waitForWindow("G\xE4steverzeichnis");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(main, "Beenden") != nullptr; }));
  }
  void endProgram() {
    t::closeWindow(main);
    EXPECT_EQ(run->wait(20s).how, t::Outcome::How::Returned);
  }

  // What the status line shows: its text and the number of its icon.
  static std::pair<std::string, int> status() {
    const Value line = core::globals().get("oStatus");
    gui::Control::Ref text = gui::asControl(fw::childByName(line, 2));
    gui::Control::Ref icon = gui::asControl(fw::childByName(line, 1));
    if (!text || !icon || !gui::requireControl(line)->isVisible()) return {"", 0};
    return {t::shownText(text), icon->bitmapCaption()};
  }
  gui::Control::Ref openSettings() {
    t::click(t::findByCaption(main, "Einstellungen"));
    gui::Control::Ref dialog = t::waitForWindow("Einstellungen");
    EXPECT_NE(dialog, nullptr);
    if (dialog) {
      EXPECT_TRUE(t::waitUntil([&] { return iconButton(dialog, 105) != nullptr; }));
    }
    return dialog;
  }
  static std::string helpText() {
    gui::Control::Ref help = t::waitForWindow("Hilfe");
    if (!help) return "<kein Hilfefenster>";
    auto pages =
        t::findAll(help, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::MultiLineEdit; });
    return pages.empty() ? "<keine Seite>" : pages.front()->value().text();
  }
  static bool helpShows(const std::string& part) {
    return t::waitUntil([&] { return helpText().find(part) != std::string::npos; });
  }
  // The help window closed with its bar's button, as the operator closes it.
  static void closeHelp() {
    gui::Control::Ref help = t::waitForWindow("Hilfe");
    ASSERT_NE(help, nullptr);
    ASSERT_NE(iconButton(help, 106), nullptr);
    t::click(iconButton(help, 106));
    ASSERT_TRUE(t::waitUntil([&] { return !help->isCreated(); }));
  }

  bool showsWaitPointer() const {
    return t::showsWaitPointer(std::static_pointer_cast<gui::Dialog>(main)->drawingArea());
  }

  std::unique_ptr<t::MainRun> run;
  gui::Control::Ref main;
};

TEST_F(SampleFrameworkTest, TheMainWindowHasItsStatusLineTooltipsAndF1Help) {
  startProgram();
  // The main window says it is ready once it has built everything.
  EXPECT_TRUE(t::waitUntil([&] {
    return status() == std::pair<std::string, int>{"Bereit", 152};
  })) << status().first;
  // The tips come from the tip engine, as the program shows them, the toolkit's own are off.
  EXPECT_EQ(tipLines(t::findByCaption(main, "Einstellungen")),
            std::vector<std::string>{"Hausname, Ort und Zimmer einstellen"});
  EXPECT_EQ(tipLines(t::findByCaption(main, "Rechnungslauf")),
            std::vector<std::string>{"Alle G\xE4ste durchgehen und den Umsatz summieren"});
  t::pressKey(t::findByCaption(main, "Rechnungslauf"), kToolkitF1);
  EXPECT_TRUE(helpShows("Rechnungslauf: geht alle G\xE4ste durch")) << helpText();
  gui::Control::Ref help = t::waitForWindow("Hilfe");
  ASSERT_NE(iconButton(help, 106), nullptr);  // the help window's bar closes it
  t::click(iconButton(help, 106));
  EXPECT_TRUE(t::waitUntil([&] { return !help->isCreated(); }));
  endProgram();
}

TEST_F(SampleFrameworkTest, TheSettingsAreAModalDialogWithOkCancelAndHelpInItsBar) {
  startProgram();
  gui::Control::Ref dialog = openSettings();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(std::static_pointer_cast<gui::Dialog>(dialog)->isModal());
  auto bar =
      t::findAll(dialog, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::PushButton; });
  ASSERT_EQ(bar.size(), 4u);
  const int W = std::static_pointer_cast<gui::Dialog>(dialog)->drawingArea()->size().width;
  EXPECT_EQ(bar[0]->bitmapCaption(), 100);
  EXPECT_EQ(bar[0]->position(), (gui::Point{W - 132, 10}));
  bar.erase(bar.begin());  // "Sichern": its own test in settings_test.cpp
  EXPECT_EQ(bar[0]->bitmapCaption(), 140);
  EXPECT_EQ(bar[0]->position(), (gui::Point{W - 99, 10}));
  EXPECT_EQ(bar[1]->bitmapCaption(), 105);
  EXPECT_EQ(bar[1]->position(), (gui::Point{W - 66, 10}));
  EXPECT_EQ(bar[2]->bitmapCaption(), 106);
  EXPECT_EQ(bar[2]->position(), (gui::Point{W - 33, 10}));
  EXPECT_EQ(tipLines(bar[0]), std::vector<std::string>{"Hilfe zu den Einstellungen"});
  EXPECT_EQ(tipLines(bar[1]), (std::vector<std::string>{"OK = Funktion ausführen"_w, " (Taste Enter)"}));
  EXPECT_EQ(tipLines(bar[2]),
            (std::vector<std::string>{"Abbrechen = Funktion abbrechen und zurück zum vorigen Fenster"_w,
                                      " (Taste Esc)"}));
  t::click(bar[0]);
  EXPECT_TRUE(helpShows("Hausname und Ort stehen im Kopf")) << helpText();
  closeHelp();  // it stands over the modal dialog until it is closed
  // Unchanged, Abbrechen closes without a question.
  const int boxes = t::boxesShown();
  t::click(bar[2]);
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  EXPECT_EQ(t::boxesShown(), boxes);
  EXPECT_TRUE(t::waitUntil([] { return status().first == "Einstellungen nicht gesichert"; }));
  endProgram();
}

enum class Leave { CloseButton, CancelButton };

struct QuestionCase {
  const char* answer;
  Leave leave;
  std::string typed;
  std::string storedTown;
  bool closed;
  std::string statusText;
};

TEST_F(SampleFrameworkTest, ClosingAChangedDialogAsksWhetherToSave) {
  const QuestionCase cases[] = {
      {"Nein", Leave::CancelButton, "Lindau", "Oberstdorf", true, "Einstellungen nicht gesichert"},
      {"Ja", Leave::CloseButton, "Bregenz", "Bregenz", true, "Einstellungen gesichert"},
      // the dialog stays; its OK saves after all
      {"Abbrechen", Leave::CloseButton, "Kempten", "Kempten", false, "Einstellungen gesichert"},
  };
  startProgram();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    gui::Control::Ref dialog = openSettings();
    ASSERT_NE(dialog, nullptr);
    auto edits =
        t::findAll(dialog, [](const gui::Control::Ref& e) { return e->kind() == gui::Kind::SingleLineEdit; });
    ASSERT_EQ(edits.size(), 2u);
    auto ort = std::static_pointer_cast<gui::SingleLineEdit>(edits[1]);
    const std::string before = stored("P1ORT");
    // The dialog opens with the focus in its first field; moving it before then races with that.
    ASSERT_TRUE(t::waitUntil([&] { return edits[0]->hasFocus(); }));
    ort->setFocus();
    ASSERT_TRUE(t::waitUntil([&] { return ort->hasFocus(); }));
    ort->setMarked(1, 100);
    t::typeText(ort, c.typed);
    if (c.leave == Leave::CloseButton)
      t::closeWindow(dialog);
    else
      t::click(iconButton(dialog, 106));
    auto box = t::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Änderungen sichern ?"_w);
    EXPECT_EQ(box->text, "Möchten Sie die Änderungen sichern ?"_w);
    EXPECT_TRUE(box->question);
    EXPECT_EQ(box->ownerTitle, "Einstellungen");
    ASSERT_TRUE(t::pressBoxButton(c.answer));
    if (!c.closed) {
      ASSERT_TRUE(t::waitUntil([&] { return !t::openBox().has_value(); }));
      EXPECT_TRUE(t::waitUntil([&] { return ort->hasFocus(); })) << "the focus is back in the field";
      EXPECT_TRUE(dialog->isCreated());
      EXPECT_EQ(stored("P1ORT"), before);
      t::click(iconButton(dialog, 105));
    }
    ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
    EXPECT_TRUE(t::waitUntil([&] {
      return status() == std::pair<std::string, int>{c.statusText, 152};
    })) << status().first;
    EXPECT_EQ(stored("P1ORT"), c.storedTown);
  }
  endProgram();
}

// "Rechnungslauf": the progress window is drawn while the program thread goes through the
// guests, the bar grows on the screen, and the main window shows the wait pointer meanwhile.
TEST_F(SampleFrameworkTest, TheBillingWindowIsDrawnWhileTheRunGoesOn) {
  {
    // Enough guests for a run of a few seconds: the first guest over and over.
    dbf::Table gast(dbf::hostPath(kDir + "gast", ".dbf"), {.exclusive = true});
    gast.goTo(1);
    const Value name = gast.get("NAME"), umsatz = gast.get("UMSATZ");
    for (int i = 0; i < 90; ++i) {
      gast.append();
      gast.put("NAME", name);
      gast.put("UMSATZ", umsatz);
    }
    gast.commit();
  }
  startProgram();
  t::click(t::findByCaption(main, "Rechnungslauf"));
  gui::Control::Ref bar = t::waitForWindow("Rechnungslauf");
  ASSERT_NE(bar, nullptr);
  gui::Control::Ref area = std::static_pointer_cast<gui::Dialog>(bar)->drawingArea();
  t::RepaintCounter drawn(bar);
  // Near the bar's right end: empty at first, filled once most guests are done.
  const gui::Point nearTheEnd{30 + 300, area->size().height - 80 + 12};
  const std::uint32_t empty = t::pixelAt(area, nearTheEnd);
  EXPECT_TRUE(t::waitUntil([&] { return showsWaitPointer(); }, 5s)) << "busy: the wait pointer";
  EXPECT_TRUE(drawn.waitFor(5, 10s)) << "drawn " << drawn.count() << " times while the run went on";
  EXPECT_TRUE(t::waitUntil([&] { return !bar->isCreated() || t::pixelAt(area, nearTheEnd) != empty; }, 20s));
  EXPECT_TRUE(bar->isCreated()) << "the bar grew before the run ended";
  ASSERT_TRUE(t::waitUntil([&] { return !bar->isCreated(); }, 20s));
  EXPECT_TRUE(t::waitUntil([] {
    return core::startsWith(status().first, "Rechnungslauf beendet: 102 G\xE4ste");
  })) << status().first;
  EXPECT_FALSE(showsWaitPointer()) << "not busy any more";
  endProgram();
}

// A run-time failure while the operator works (here a guest table whose header is damaged,
// found by "Rechnungslauf") is logged in ERROR.LOG and shown; the program goes on.
TEST_F(SampleFrameworkTest, ARunTimeFailureIsLoggedShownAndTheProgramGoesOn) {
  {
    std::string bytes = platform::fs::readFile(kDir + "gast.dbf");
    bytes[8] = '\xFF';  // the header's length, far beyond the file
    bytes[9] = '\x7F';
    ASSERT_TRUE(platform::fs::writeFile(kDir + "gast.dbf", bytes));
  }
  startProgram();
  t::click(t::findByCaption(main, "Rechnungslauf"));
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Laufzeitfehler");
  EXPECT_FALSE(box->text.empty());
  const std::string log = platform::fs::readFile(kDir + "ERROR.LOG");
  EXPECT_NE(log.find("  " + box->text + "\r\n"), std::string::npos) << log;
  ASSERT_TRUE(t::pressBoxButton("OK"));
  EXPECT_FALSE(t::waitForWindow("Rechnungslauf", 1s)) << "the run's window is gone";
  EXPECT_FALSE(showsWaitPointer());
  // The program still takes the operator's work.
  t::click(t::findByCaption(main, "Einstellungen"));
  gui::Control::Ref settings = t::waitForWindow("Einstellungen");
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return iconButton(settings, 106) != nullptr; }));
  t::click(iconButton(settings, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !settings->isCreated(); }));
  endProgram();
}

// Help as the operator meets it: each topic of the F12 index shows its own text and Escape
// closes the index; F1 in the modal settings dialog opens help over it, owned by it, usable and
// closable; F1 in the guest card shows the help of the page in front.
TEST_F(SampleFrameworkTest, HelpFromTheIndexTheSettingsAndTheCard) {
  startProgram();
  t::pressProgramKey(main, gui::key::kF12);
  gui::Control::Ref index = t::waitForWindow("Hilfe-Index");
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(index, "Tasten") != nullptr; }));
  const std::pair<std::string, std::string> topics[] = {
      {"Einstellungen", "Hausname und Ort stehen im Kopf"},
      {"Rechnungslauf", "wie weit er ist"},
      {"G\xE4stekarte", "Die Seite \"Gast\""},
      {"Tasten", "F12 dieser Index"},
  };
  for (const auto& [caption, part] : topics) {
    t::click(t::findByCaption(index, caption));
    EXPECT_TRUE(helpShows(part)) << caption << ": " << helpText();
  }
  closeHelp();
  t::pressProgramKey(t::findByCaption(index, "Tasten"), gui::key::kEscape);
  EXPECT_TRUE(t::waitUntil([&] { return !index->isCreated(); })) << "Escape closes the index";

  gui::Control::Ref settings = openSettings();
  ASSERT_NE(settings, nullptr);
  auto edits =
      t::findAll(settings, [](const gui::Control::Ref& e) { return e->kind() == gui::Kind::SingleLineEdit; });
  ASSERT_FALSE(edits.empty());
  ASSERT_TRUE(t::waitUntil([&] { return edits[0]->hasFocus(); }));
  t::pressKey(edits[0], kToolkitF1);
  EXPECT_TRUE(helpShows("Hausname und Ort stehen im Kopf")) << helpText();
  gui::Control::Ref help = t::waitForWindow("Hilfe");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->owner(), settings) << "owned by the modal dialog it was opened from";
  EXPECT_TRUE(std::static_pointer_cast<gui::Dialog>(help)->isModal()) << "in front of it, usable";
  t::click(iconButton(help, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !help->isCreated(); })) << "the help closes";
  EXPECT_TRUE(settings->isCreated());
  t::click(iconButton(settings, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !settings->isCreated(); }));

  t::click(t::findByCaption(main, "Gast bearbeiten"));
  gui::Control::Ref card = t::waitForWindow("Gast bearbeiten");
  ASSERT_NE(card, nullptr);
  gui::Control::Ref name;
  ASSERT_TRUE(t::waitUntil([&] {
    name = gui::asControl(fw::XP_GETOBJECT(Value(card), "GAST->NAME"));
    return name != nullptr && name->hasFocus();
  }));
  t::pressKey(name, kToolkitF1);
  EXPECT_TRUE(helpShows("Die Seite \"Gast\"")) << helpText();
  closeHelp();
  auto pages = t::findAll(card, [](const gui::Control::Ref& c) {
    return c->kind() == gui::Kind::TabPage && c->caption() == "Weitere Angaben";
  });
  ASSERT_EQ(pages.size(), 1u);
  pages[0]->postEvent(gui::ev::kTabActivate);
  ASSERT_TRUE(t::waitUntil([&] { return !std::static_pointer_cast<gui::TabPage>(pages[0])->isMinimized(); }));
  gui::Control::Ref plate = gui::asControl(fw::XP_GETOBJECT(Value(card), "GAST->KENNZ"));
  ASSERT_NE(plate, nullptr);
  plate->setFocus();
  ASSERT_TRUE(t::waitUntil([&] { return plate->hasFocus(); }));
  t::pressKey(plate, kToolkitF1);
  EXPECT_TRUE(helpShows("Anrede, Zahlart, Kennzeichen")) << helpText();
  closeHelp();
  t::pressProgramKey(plate, gui::key::kEscape);
  ASSERT_TRUE(t::waitUntil([&] { return !card->isCreated(); }));
  endProgram();
}

}  // namespace
