// The guest list of the sample program, driven from the main window through its real widgets:
// the rows it shows, the heading menu's sort and copy, and the way back to the main window.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "core/globals.h"
#include "core/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/codes.h"
#include "platform/gui/testing/gui_testing.h"
#include "sample/guest_list.h"
#include "sample/guest_tables.h"
#include "sample/tests/sample_fixture.h"
#include "tests/support/child_process.h"
#include "ui/framework/binding.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using sample_testing::Rows;
using namespace core::literals;
using namespace std::chrono_literals;

namespace {

class SampleGuestListTest : public sample_testing::SampleProgramTest {
 protected:
  // Opens the heading menu of a column and chooses an entry, as the operator does.
  static void choose(const std::shared_ptr<ui::browse::ZBrowse>& b, int column, const std::string& entry) {
    t::rightClickHeading(b, column);
    ASSERT_TRUE(t::waitUntil([&] { return b->menu() && b->menu()->isOpen(); }));
    ASSERT_TRUE(t::chooseMenuItem(b->menu(), entry)) << entry;
  }
};

TEST_F(SampleGuestListTest, FromTheMainWindowThroughTheGuestListAndBack) {
  t::MainRun run(runProgram);
  gui::Control::Ref mainWindow = waitForMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  gui::Control::Ref dialog = open(mainWindow, "Gästeliste"_w, "Gästeliste"_w);
  ASSERT_NE(dialog, nullptr);
  std::vector<std::shared_ptr<ui::browse::ZBrowse>> found;
  ASSERT_TRUE(t::waitUntil([&] {
    found = lists(dialog);
    return found.size() == 2 && found[0]->shownRows().size() == 12 && found[1]->shownRows().size() == 5;
  }));
  auto guests = found[0], arrivals = found[1];

  // Every guest in name order (the name index compares the code page's bytes).
  const Rows shown = trimmed(guests->shownRows());
  EXPECT_EQ(column(shown, 1),
            (std::vector<std::string>{"Becker", "Hoffmann", "Huber", "Klein", "Koch", "Meier", "Neumann",
                                      "Richter", "Schmidt", "Schäfer"_w, "Wagner", "Wolf"}));
  EXPECT_EQ(shown[0], (std::vector<std::string>{"5", "Becker", "Paul", "Dresden", "222,00"}))
      << "number right-aligned, turnover in the German form";
  EXPECT_EQ(guests->currentRow(), 1);

  // The arrivals sort by the day of arrival, and back to the order of the table.
  EXPECT_EQ(column(arrivals->shownRows(), 1),
            (std::vector<std::string>{"Koch", "Meier", "Wolf", "Huber", "Klein"}));
  choose(arrivals, 1, "Aufsteigend sortieren nach Anreise");
  ASSERT_TRUE(t::waitUntil([&] { return column(arrivals->shownRows(), 1)[4] == "Wolf"; }));
  const auto byDay = column(arrivals->shownRows(), 1);
  EXPECT_EQ(std::vector<std::string>(byDay.begin() + 2, byDay.end()),
            (std::vector<std::string>{"Huber", "Koch", "Wolf"}))
      << "today twice (Meier, Klein), then in 1, 2 and 5 days";
  choose(arrivals, 3, "Absteigend sortieren nach Zimmer");
  ASSERT_TRUE(t::waitUntil([&] { return column(arrivals->shownRows(), 2)[0] == "21"; }));
  EXPECT_EQ(column(arrivals->shownRows(), 2), (std::vector<std::string>{"21", "12", "9", "4", "3"}));
  choose(arrivals, 2, "Ursprüngliche Sortierung"_w);
  ASSERT_TRUE(t::waitUntil([&] { return column(arrivals->shownRows(), 1)[0] == "Koch"; }));

  // The guests to the clipboard: every row of the table, headings first.
  choose(guests, 2, "Tabelleninhalt in die Zwischenablage");
  ASSERT_TRUE(t::waitUntil([] { return core::startsWith(gui::clipboardText(), "Nr.\tName"); }));
  const std::string copied = gui::clipboardText();
  EXPECT_TRUE(core::startsWith(copied, "Nr.\tName\tVorname\tOrt\tUmsatz\r\n5\tBecker")) << copied;
  EXPECT_NE(copied.find("\r\n4\tWagner"), std::string::npos);
  EXPECT_NE(copied.find("\r\n5\tBecker\tPaul\tDresden\t222,00\r\n"), std::string::npos)
      << "cells without the table's padding blanks";
  EXPECT_TRUE(core::endsWith(core::rtrim(copied), "148,30")) << "Wolf comes last";
  EXPECT_EQ(trimmed(guests->shownRows()), shown) << "the list stays where it was";
  EXPECT_TRUE(t::waitUntil([] {
    return statusLine() == "Die Tabelle wurde in die Windows-Zwischenablage kopiert" && statusKind() == "I";
  })) << "the confirmation in the status line: "
      << statusLine();

  // Marking the third guest and leaving: the main window is back and Huber is the current guest.
  t::markRow(guests, 3);
  ASSERT_TRUE(t::waitUntil([&] { return guests->currentRow() == 3; }));
  t::closeWindow(dialog);
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  EXPECT_TRUE(mainWindow->isCreated());
  ASSERT_TRUE(t::waitUntil([] { return core::globals().getOr("yGast", Value()).isNumber(); }));
  EXPECT_EQ(core::globals().get("yGast").number(), 3) << "Huber's record";

  // On to the guest card: it shows the current guest; Escape leaves it unchanged.
  gui::Control::Ref card = open(mainWindow, "Gast bearbeiten", "Gast bearbeiten");
  ASSERT_NE(card, nullptr);
  gui::Control::Ref name;
  ASSERT_TRUE(t::waitUntil([&] {
    name = gui::asControl(ui::framework::XP_GETOBJECT(Value(card), "GAST->NAME"));
    return name != nullptr && name->hasFocus();
  }));
  EXPECT_EQ(t::shownText(name), "Huber");
  t::pressProgramKey(name, gui::key::kEscape);
  ASSERT_TRUE(t::waitUntil([&] { return !card->isCreated(); }));
  EXPECT_FALSE(t::openBox().has_value()) << "nothing changed, nothing to ask";
  EXPECT_TRUE(mainWindow->isCreated());
  t::closeWindow(mainWindow);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace

namespace {

class SampleGuestListWorkTest : public SampleGuestListTest {
 protected:
  // The guests' names as the list shows them, and the name in its current row.
  static std::vector<std::string> names(const std::shared_ptr<ui::browse::ZBrowse>& guests) {
    return column(guests->shownRows(), 1);
  }
  static std::string currentName(const std::shared_ptr<ui::browse::ZBrowse>& guests) {
    const auto rows = guests->shownRows();
    const int row = guests->currentRow();
    return row >= 1 && row <= static_cast<int>(rows.size()) ? core::rtrim(rows[row - 1][1]) : "";
  }
  // Record n of the guest table as stored: deleted, number and name.
  std::tuple<bool, double, std::string> stored(std::uint32_t n) {
    platform::dbf::Table gast(platform::dbf::hostPath(kDir + "gast", ".dbf"), {.readOnly = true});
    gast.goTo(n);
    return {gast.deleted(), gast.get("GAST_NR").numberOr(-1), core::rtrim(gast.get("NAME").text())};
  }
  std::uint32_t storedCount() {
    platform::dbf::Table gast(platform::dbf::hostPath(kDir + "gast", ".dbf"), {.readOnly = true});
    return gast.recCount();
  }
  void searchFor(const gui::Control::Ref& dialog, const std::string& text) {
    auto edits =
        t::findAll(dialog, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::SingleLineEdit; });
    ASSERT_EQ(edits.size(), 1u);
    auto edit = std::static_pointer_cast<gui::SingleLineEdit>(edits[0]);
    edit->setMarked(1, 100);
    t::typeText(edit, text);
    t::click(t::findByCaption(dialog, "Suchen"));
  }
};

TEST_F(SampleGuestListWorkTest, SearchDeleteANewGuestInTheEmptiedRecordAndPrint) {
  t::MainRun run(runProgram);
  gui::Control::Ref mainWindow = waitForMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  gui::Control::Ref dialog = open(mainWindow, "Gästeliste"_w, "Gästeliste"_w);
  ASSERT_NE(dialog, nullptr);
  const auto guests = firstListWhen(dialog, [&](const ui::browse::ZBrowse& l) {
    return l.shownRows().size() == 12 && t::findByCaption(dialog, "Suchen") != nullptr;
  });
  ASSERT_TRUE(guests);
  const auto byName = names(guests);

  // By the beginning of a name, by number (in the number order), and a name nobody has: the
  // list stays in name order, and a failed search leaves it where it was.
  searchFor(dialog, "hu");
  ASSERT_TRUE(t::waitUntil([&] { return currentName(guests) == "Huber"; })) << statusLine();
  EXPECT_TRUE(t::waitUntil([] { return statusLine() == "Gast gefunden: Huber"; })) << statusLine();
  searchFor(dialog, "7");
  ASSERT_TRUE(t::waitUntil([&] { return currentName(guests) == "Schäfer"_w; })) << statusLine();
  EXPECT_EQ(names(guests), byName) << "the name order is back after the search by number";
  searchFor(dialog, "Zander");
  ASSERT_TRUE(t::waitUntil([] {
    return statusLine() == "Kein Gast gefunden: Zander" && statusKind() == "W";
  })) << statusLine();
  EXPECT_EQ(currentName(guests), "Schäfer"_w);

  // Delete Schäfer (record 7) after the question.
  t::click(t::findByCaption(dialog, "Löschen"_w));
  auto question = t::waitForBox();
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->text, "Gast Schäfer wirklich löschen?"_w);
  ASSERT_TRUE(t::pressBoxButton("Ja"));
  ASSERT_TRUE(t::waitUntil([&] { return guests->shownRows().size() == 11; }));
  const auto left = names(guests);
  EXPECT_EQ(std::count(left.begin(), left.end(), "Schäfer"_w), 0);
  EXPECT_EQ(stored(7), std::make_tuple(true, 0.0, std::string())) << "emptied and deleted";

  // A new guest takes the emptied record back: the table does not grow.
  t::click(t::findByCaption(dialog, "Neu"));
  ASSERT_TRUE(t::waitUntil([&] { return guests->shownRows().size() == 12; }));
  EXPECT_TRUE(t::waitUntil([] {
    return statusLine() == "Gast Nr. 13 angelegt in Satz 7 (Satz eines gelöschten Gastes)"_w;
  })) << statusLine();
  EXPECT_EQ(currentName(guests), "Neuer Gast");
  EXPECT_EQ(stored(7), std::make_tuple(false, 13.0, std::string("Neuer Gast")));
  EXPECT_EQ(storedCount(), 12u);

  // "Drucken": the print function found by name writes the list.
  gui::Control::Ref print = iconButton(dialog, 101);
  ASSERT_NE(print, nullptr);
  t::click(print);
  const std::string file = kDir + sample::kGuestListPrintFile;
  ASSERT_TRUE(t::waitUntil([&] { return platform::fs::fileExists(file); }));
  ASSERT_TRUE(t::waitUntil([] { return core::startsWith(statusLine(), "Gästeliste gedruckt"_w); }));
  const std::string printed = platform::fs::readFile(file);
  const std::string rule = std::string(72, '-') + "\r\n";
  EXPECT_TRUE(core::startsWith(
      printed,
      "Gästeliste Hotel Alpenhof\r\n\r\n"
      "   Nr.  Name                  Vorname         Ort                   Umsatz\r\n"_w +
          rule + "     5  Becker                Paul            Dresden               222,00\r\n"))
      << printed;
  EXPECT_NE(printed.find("    13  Neuer Gast" + std::string(52, ' ') + "0,00\r\n"), std::string::npos);
  EXPECT_EQ(printed.find("Schäfer"_w), std::string::npos);
  EXPECT_TRUE(core::endsWith(printed, rule + core::padRight("12 Gäste"_w, 60) + "    7.059,05\r\n"));

  // "Druckvorschau": the same text in a window of its own.
  t::click(iconButton(dialog, 103));
  gui::Control::Ref preview = t::waitForWindow("Druckvorschau");
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return !pageText(preview).empty(); }));
  EXPECT_EQ(pageText(preview), printed);
  t::click(iconButton(preview, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !preview->isCreated(); }));

  t::click(iconButton(dialog, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  t::closeWindow(mainWindow);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

// "Löschen" asks with "Nein" as the default: Enter keeps the guest, and the table's bytes
// stay as they were.
TEST_F(SampleGuestListWorkTest, EnterInTheDeleteQuestionKeepsTheGuest) {
  t::MainRun run(runProgram);
  gui::Control::Ref mainWindow = waitForMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  gui::Control::Ref dialog = open(mainWindow, "Gästeliste"_w, "Gästeliste"_w);
  ASSERT_NE(dialog, nullptr);
  const auto guests = firstListWhen(dialog, [&](const ui::browse::ZBrowse& l) {
    return l.shownRows().size() == 12 && t::findByCaption(dialog, "Löschen"_w) != nullptr;
  });
  ASSERT_TRUE(guests);
  const std::string table = kDir + "gast.dbf";
  const std::string before = platform::fs::readFile(table);

  t::click(t::findByCaption(dialog, "Löschen"_w));
  auto question = t::waitForBox();
  ASSERT_TRUE(question.has_value());
  EXPECT_EQ(question->text, "Gast Becker wirklich löschen?"_w);
  EXPECT_EQ(question->defaultButton, "Nein");
  ASSERT_TRUE(t::pressBoxKey(gui::key::kEnter));
  ASSERT_TRUE(t::waitUntil([] { return !t::openBox().has_value(); }));
  // The list goes on: a click that needs the program thread comes through once the answer is in.
  t::markRow(guests, 2);
  ASSERT_TRUE(t::waitUntil([&] { return guests->currentRow() == 2; }));
  EXPECT_EQ(names(guests).front(), "Becker");
  EXPECT_EQ(guests->shownRows().size(), 12u);
  EXPECT_TRUE(platform::fs::readFile(table) == before) << "the guest table changed";

  t::click(iconButton(dialog, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  t::closeWindow(mainWindow);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace

namespace {

// A guest renamed by a program that had the name index closed: the index holds a stale key.
void renameBehindTheIndex(const std::string& dir, std::uint32_t rec, const std::string& name) {
  platform::dbf::Table gast(platform::dbf::hostPath(dir + "gast", ".dbf"));
  ASSERT_TRUE(gast.lockRecord(rec));
  gast.goTo(rec);
  gast.put("NAME", Value(name));
  gast.commit();
  gast.unlockRecord(rec);
}

struct DamagedIndexCase {
  const char* what;
  const char* newName;  // of record 1, coming last by name
  bool heldElsewhere;   // another workstation has the table open: no exclusive use for the repair
  std::string status;
  std::string kind;
  bool inNameOrder;
};

// A damaged name index found when the list opens never ends the program: the index is built
// anew, or, where another workstation keeps that from happening, the list shows the guests in
// the table's order and the status line says why.
TEST_F(SampleGuestListTest, ADamagedNameIndexNeverEndsTheProgram) {
  const DamagedIndexCase cases[] = {
      {"built anew", "Zander", false, "Der Index der Gästeliste war beschädigt und wurde neu aufgebaut."_w,
       "W", true},
      {"in use elsewhere", "Zoller", true,
       "Der Index der Gästeliste ist beschädigt; die Gäste stehen ungeordnet. "
       "Bitte die Liste neu öffnen, wenn kein anderer Arbeitsplatz sie offen hat."_w,
       "E", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    t::resetProgram();
    sample::buildGuestIndexes(kDir);
    sample::startRegister(kDir);
    renameBehindTheIndex(kDir, 1, c.newName);
    std::unique_ptr<testing_support::ChildProcess> other;
    if (c.heldElsewhere) {
      other = std::make_unique<testing_support::ChildProcess>(
          ZOV_OTHER_WORKSTATION, std::vector<std::string>{drives.host(kDir).string(), "hold"});
      ASSERT_EQ(other->firstLine(), "open");
    }
    t::MainRun run(runProgram);
    gui::Control::Ref mainWindow = waitForMainWindow();
    ASSERT_NE(mainWindow, nullptr);
    gui::Control::Ref dialog = open(mainWindow, "Gästeliste"_w, "Gästeliste"_w);
    ASSERT_NE(dialog, nullptr);
    const auto guests =
        firstListWhen(dialog, [](const ui::browse::ZBrowse& l) { return l.shownRows().size() == 12; });
    ASSERT_TRUE(guests);
    EXPECT_TRUE(t::waitUntil([&] { return statusLine() == c.status && statusKind() == c.kind; }))
        << statusLine();
    const auto names = column(guests->shownRows(), 1);
    EXPECT_EQ(names.back() == c.newName, c.inNameOrder) << "last by name";
    EXPECT_EQ(names.front() == c.newName, !c.inNameOrder) << "record 1 comes first in the table's order";
    t::click(iconButton(dialog, 106));
    ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
    t::closeWindow(mainWindow);
    EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
    if (other) other->finish();
    if (!c.heldElsewhere) {
      platform::dbf::Table gast(platform::dbf::hostPath(kDir + "gast", ".dbf"), {.readOnly = true});
      EXPECT_NO_THROW(gast.orderListAdd(platform::dbf::hostPath(kDir + "gast", ".ntx")));
    }
  }
}

}  // namespace

namespace {

// More guests than the list shows at once: twenty "Gast nn" between Becker and Hoffmann.
void addGuests(const std::string& dir) {
  platform::dbf::Table gast(platform::dbf::hostPath(dir + "gast", ".dbf"), {.exclusive = true});
  for (int i = 1; i <= 20; ++i) {
    gast.append();
    gast.put("GAST_NR", Value(100 + i));
    gast.put("NAME", Value("Gast " + core::padLeft(std::to_string(i), 2, '0')));
  }
  gast.commit();
}

// Home and End, typed into each list, go to its first and last row: in the guests' table
// list to the first and last guest by name, whatever the window shows; in the arrivals' array
// list to the first and last arrival.
TEST_F(SampleGuestListTest, HomeAndEndGoToTheFirstAndTheLastRow) {
  addGuests(kDir);
  sample::buildGuestIndexes(kDir);
  t::MainRun run(runProgram);
  gui::Control::Ref mainWindow = waitForMainWindow();
  ASSERT_NE(mainWindow, nullptr);
  gui::Control::Ref dialog = open(mainWindow, "Gästeliste"_w, "Gästeliste"_w);
  ASSERT_NE(dialog, nullptr);
  std::vector<std::shared_ptr<ui::browse::ZBrowse>> found;
  ASSERT_TRUE(t::waitUntil([&] {
    found = lists(dialog);
    return found.size() == 2 && !found[0]->shownRows().empty() && found[1]->shownRows().size() == 5;
  }));
  auto guests = found[0], arrivals = found[1];
  std::vector<std::string> byName = {"Becker"};
  for (int i = 1; i <= 20; ++i) byName.push_back("Gast " + core::padLeft(std::to_string(i), 2, '0'));
  byName.insert(byName.end(), {"Hoffmann", "Huber", "Klein", "Koch", "Meier", "Neumann", "Richter", "Schmidt",
                               "Schäfer"_w, "Wagner", "Wolf"});
  const auto window = static_cast<std::ptrdiff_t>(guests->shownRows().size());
  ASSERT_LT(window, 32) << "the list must not show every guest at once";
  auto current = [](const std::shared_ptr<ui::browse::ZBrowse>& list, std::size_t column) {
    const auto rows = list->shownRows();
    const int row = list->currentRow();
    return row >= 1 && row <= static_cast<int>(rows.size()) ? core::rtrim(rows[row - 1][column]) : "";
  };
  t::markRow(guests, 3);
  ASSERT_TRUE(t::waitUntil([&] { return guests->currentRow() == 3; }));

  t::pressProgramKey(guests, gui::key::kEnd);
  EXPECT_TRUE(t::waitUntil([&] { return current(guests, 1) == "Wolf"; })) << current(guests, 1);
  EXPECT_EQ(guests->currentRow(), window) << "the last guest in the window's last row";
  EXPECT_EQ(column(guests->shownRows(), 1), std::vector<std::string>(byName.end() - window, byName.end()));
  t::pressProgramKey(guests, gui::key::kHome);
  EXPECT_TRUE(t::waitUntil([&] { return current(guests, 1) == "Becker"; })) << current(guests, 1);
  EXPECT_EQ(guests->currentRow(), 1);
  EXPECT_EQ(column(guests->shownRows(), 1),
            std::vector<std::string>(byName.begin(), byName.begin() + window));

  t::pressProgramKey(arrivals, gui::key::kEnd);
  EXPECT_TRUE(t::waitUntil([&] { return current(arrivals, 1) == "Klein"; })) << current(arrivals, 1);
  EXPECT_EQ(arrivals->get("Pos").number(), 5);
  t::pressProgramKey(arrivals, gui::key::kHome);
  EXPECT_TRUE(t::waitUntil([&] { return current(arrivals, 1) == "Koch"; })) << current(arrivals, 1);
  EXPECT_EQ(arrivals->get("Pos").number(), 1);

  t::click(iconButton(dialog, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  t::closeWindow(mainWindow);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace
