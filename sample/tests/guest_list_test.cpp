// The guest list of the sample program, driven from the main window through its real widgets:
// the rows it shows, the heading menu's sort and copy, and the way back to the main window.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/testing/gui_testing.h"
#include "sample/guest_list.h"
#include "sample/tests/sample_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using sample_testing::Rows;
using namespace core::literals;
using namespace std::chrono_literals;

// The leak check is off for this test program (settings_test.cpp says why).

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
  EXPECT_TRUE(core::endsWith(core::rtrim(copied), "148,30")) << "Wolf comes last";
  EXPECT_EQ(trimmed(guests->shownRows()), shown) << "the list stays where it was";
  EXPECT_EQ(
      t::shownText(t::findByCaption(mainWindow, " Die Tabelle wurde in die Windows-Zwischenablage kopiert")),
      " Die Tabelle wurde in die Windows-Zwischenablage kopiert")
      << "the confirmation in the status line";

  // Marking the third guest and leaving: the main window is back and Huber is the current guest.
  t::markRow(guests, 3);
  ASSERT_TRUE(t::waitUntil([&] { return guests->currentRow() == 3; }));
  t::closeWindow(dialog);
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  EXPECT_TRUE(mainWindow->isCreated());
  ASSERT_TRUE(t::waitUntil([] { return core::globals().getOr("yGast", Value()).isNumber(); }));
  EXPECT_EQ(core::globals().get("yGast").number(), 3) << "Huber's record";
  t::closeWindow(mainWindow);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace
