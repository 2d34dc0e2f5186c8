// The arrivals window of the sample program, driven from the main window through its real
// widgets: the rows of its ranged, reversed and filtered lists, a stay cancelled and a new one
// written into its record (the table does not grow), and its layout after a new size.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/globals.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/codes.h"
#include "platform/gui/testing/gui_testing.h"
#include "sample/arrivals_window.h"
#include "sample/tests/sample_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace dbf = platform::dbf;
using core::Value;
using sample_testing::Rows;
using namespace core::literals;
using namespace std::chrono_literals;

namespace {

class SampleArrivalsTest : public sample_testing::SampleProgramTest {
 protected:
  void SetUp() override {
    SampleProgramTest::SetUp();
    // The program runs on its own MainRun, started only after the base fixture's SetUp. The ASSERT
    // below ends SetUp early when no main window comes up, so the test body never runs against a
    // null window.
    run = std::make_unique<t::MainRun>(runProgram);
    main = waitForMainWindow();
    ASSERT_NE(main, nullptr);
  }
  void TearDown() override {
    // A test that has already closed the main window leaves it uncreated, so it is closed here
    // only when it still stands.
    if (main && main->isCreated()) t::closeWindow(main);
    if (run) {
      // Closing the main window must let the program return within 20 seconds; any other outcome,
      // such as a timeout, fails the test here.
      EXPECT_EQ(run->wait(20s).how, t::Outcome::How::Returned);
    }
    // The run is reset before the base fixture's TearDown, so the program is finished before the
    // base TearDown runs.
    run.reset();
    SampleProgramTest::TearDown();
  }
  // The window from the main window's button, once its three lists show rows.
  gui::Control::Ref openWindow() {
    // open yields null when the button or window cannot be found, and this helper passes that on
    // as null.
    gui::Control::Ref w = open(main, "Anreisen", sample::kArrivalsTitle);
    if (!w) return nullptr;
    // Only the arrivals list (0) and the regular guests (2) are waited for; the departures list
    // (1) is not checked here.
    const bool ready = t::waitUntil([&] {
      auto found = lists(w);
      return found.size() == 3 && !found[0]->shownRows().empty() && !found[2]->shownRows().empty();
    });
    // On a timeout the caller gets null, and each test ASSERTs on that before using the window.
    return ready ? w : nullptr;
  }
  // The offset is added to today's date before it is turned to text, so day(0) is today and day(1)
  // is tomorrow, in the same form the lists show.
  static std::string day(int fromToday) { return (platform::clock::today() + fromToday).toText(); }
  static Rows shown(const std::shared_ptr<ui::browse::ZBrowse>& list) { return trimmed(list->shownRows()); }
  // A field bound to a variable.
  static gui::Control::Ref field(const gui::Control::Ref& window, const std::string& name) {
    // Only controls whose cargo is an object with a "Name" member are candidates. When several
    // share the name, the first one found wins; when none does, the result is null.
    auto found = t::findAll(window, [&](const gui::Control::Ref& c) {
      const Value cargo = c->cargo();
      return cargo.isObject() && cargo.object()->hasMember("Name") &&
             core::memberOf(cargo, "Name").textOr("") == name;
    });
    return found.empty() ? nullptr : found.front();
  }
  // The operator types into the field once it has the focus, over what it shows, and leaves it
  // with Tab when the text stands there.
  static void typeAndTab(const gui::Control::Ref& edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(t::waitUntil([&] { return edit->hasFocus(); })) << text;
    // Marking positions 1 to 1000 selects all that the field holds, so the typed text replaces it
    // rather than being inserted into it.
    std::static_pointer_cast<gui::SingleLineEdit>(edit)->setMarked(1, 1000);
    t::typeText(edit, text);
    // The shown text is compared after alltrim, since the field may pad what it shows.
    ASSERT_TRUE(t::waitUntil([&] { return core::alltrim(t::shownText(edit)) == text; }))
        << t::shownText(edit) << " instead of " << text;
    t::pressTab(edit);
    // Waiting for the focus to leave proves the Tab was taken, and with it the field's value.
    ASSERT_TRUE(t::waitUntil([&] { return !edit->hasFocus(); }));
  }
  // The arrivals table as stored: one row per record, deleted ones marked "*".
  std::vector<std::string> storedStays() const {
    // The table is opened read-only on each call, so every call sees what the program has written
    // to disk by then.
    dbf::Table anmeld(dbf::hostPath(kDir + "anmeld", ".dbf"), {.readOnly = true});
    std::vector<std::string> rows;
    for (std::uint32_t rec = 1; rec <= anmeld.recCount(); ++rec) {
      anmeld.goTo(rec);
      // A live record reads, for example, "Meier|<arrival>|<departure>|" with an empty firm; a
      // deleted one has "*" in front.
      rows.push_back((anmeld.deleted() ? "*" : "") + core::rtrim(anmeld.get("NAME").text()) + "|" +
                     anmeld.get("ANREISE").date().toText() + "|" + anmeld.get("ABREISE").date().toText() +
                     "|" + core::rtrim(anmeld.get("FIRMA").text()));
    }
    return rows;
  }
  // The file size lets a test see whether writing a stay appended to the table.
  std::uintmax_t tableBytes() const { return std::filesystem::file_size(drives.host(kDir + "anmeld.dbf")); }

  std::unique_ptr<t::MainRun> run;
  gui::Control::Ref main;
};

TEST_F(SampleArrivalsTest, ArrivalsOfARangeDeparturesLatestFirstAndTheRegularGuests) {
  gui::Control::Ref w = openWindow();
  ASSERT_NE(w, nullptr);
  auto found = lists(w);
  // The lists come in window order: arrivals, departures latest first, regular guests.
  const auto arrivals = found[0], departures = found[1], regulars = found[2];
  // The default range is today to three days ahead, in arrival order; Klein follows Meier on the
  // same day.
  EXPECT_EQ(
      shown(arrivals),
      (Rows{{day(0), "Meier", "4"}, {day(0), "Klein", "3"}, {day(1), "Huber", "21"}, {day(2), "Koch", "12"}}))
      << "today to three days ahead: Wolf, in five days, is not among them";
  EXPECT_EQ(shown(departures), (Rows{{day(11), "Huber", "21"},
                                     {day(7), "Wolf", "9"},
                                     {day(7), "Meier", "4"},
                                     {day(5), "Koch", "12"},
                                     {day(1), "Klein", "3"}}));
  EXPECT_EQ(column(regulars->shownRows(), 0), (std::vector<std::string>{"Becker", "Huber", "Meier", "Richter",
                                                                        "Sch\xE4"
                                                                        "fer",
                                                                        "Wolf"}))
      << "the regular guests alone, in name order";

  // Another range typed in and shown; "vom" typed fast, its Tab before the program took the
  // day (the keys after the focus comes back to it later are its own again).
  gui::Control::Ref from = field(w, "ANM_VON");
  ASSERT_TRUE(t::waitUntil([&] { return from->hasFocus(); }));
  std::static_pointer_cast<gui::SingleLineEdit>(from)->setMarked(1, 1000);
  // Typing and Tab in one turn puts the Tab ahead of the program's handling of the typed day,
  // which is the case this step exercises.
  t::inOneTurn([&] {
    t::typeText(from, day(1));
    t::pressTab(from);
  });
  // Unlike typeAndTab, this compares the untrimmed text, so the field must show exactly the typed
  // day.
  ASSERT_TRUE(t::waitUntil([&] { return t::shownText(from) == day(1) && !from->hasFocus(); }))
      << t::shownText(from);
  typeAndTab(field(w, "ANM_BIS"), day(5));
  t::click(t::findByCaption(w, "Anzeigen"));
  ASSERT_TRUE(t::waitUntil([&] {
    found = lists(w);
    // column(…, 1) has one entry per shown row, so a size of 3 means the new range has been
    // applied.
    return found.size() == 3 && column(found[0]->shownRows(), 1).size() == 3;
  }));
  EXPECT_EQ(shown(found[0]), (Rows{{day(1), "Huber", "21"}, {day(2), "Koch", "12"}, {day(5), "Wolf", "9"}}));
  EXPECT_TRUE(t::waitUntil([&] { return statusLine() == "Anreisen vom " + day(1) + " bis " + day(5); }))
      << statusLine();

  // A range without a stay: the list stands on no stay and shows one blank row, and the status
  // line says why.
  typeAndTab(field(w, "ANM_VON"), day(30));
  typeAndTab(field(w, "ANM_BIS"), day(40));
  t::click(t::findByCaption(w, "Anzeigen"));
  ASSERT_TRUE(t::waitUntil([&] {
    return statusLine() == "Keine Anreisen vom " + day(30) + " bis " + day(40);
  })) << statusLine();
  ASSERT_TRUE(t::waitUntil([&] { return (found = lists(w)).size() == 3; }));
  // An empty range still shows one row, with every column blank.
  EXPECT_EQ(shown(found[0]), (Rows{{"", "", ""}}));
  // Escape, sent as a program key, closes the arrivals window.
  t::pressProgramKey(w, gui::key::kEscape);
  EXPECT_TRUE(t::waitUntil([&] { return !w->isCreated(); }));
}

TEST_F(SampleArrivalsTest, ACancelledStaysRecordTakesTheNextBookingAndTheTableDoesNotGrow) {
  // The size is taken before any change, to check at the end that the table has not grown.
  const auto bytes = tableBytes();
  gui::Control::Ref w = openWindow();
  ASSERT_NE(w, nullptr);
  auto arrivals = lists(w)[0];
  // Klein, arriving today, cancelled.
  t::markRow(arrivals, 2);
  ASSERT_TRUE(t::waitUntil([&] { return arrivals->currentRow() == 2; }));
  t::click(t::findByCaption(w, "Stornieren"));
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Die Anreise von Klein stornieren?");
  ASSERT_TRUE(t::pressBoxButton("Ja"));
  std::vector<std::shared_ptr<ui::browse::ZBrowse>> found;
  // Klein's stay has left both lists: arrivals go from 4 to 3 rows and departures from 5 to 4.
  ASSERT_TRUE(t::waitUntil([&] {
    found = lists(w);
    return found.size() == 3 && found[0]->shownRows().size() == 3 && found[1]->shownRows().size() == 4;
  })) << "the window shows the arrivals anew after the change";
  EXPECT_EQ(column(found[0]->shownRows(), 1), (std::vector<std::string>{"Meier", "Huber", "Koch"}));
  EXPECT_EQ(column(found[1]->shownRows(), 1), (std::vector<std::string>{"Huber", "Wolf", "Meier", "Koch"}));
  const std::string noDay = core::Date().toText();
  // Index 4 is the fifth record, which held Klein's stay. It now has no name, empty dates and no
  // firm, and is marked deleted.
  EXPECT_EQ(storedStays()[4], "*|" + noDay + "|" + noDay + "|") << "emptied and deleted";

  // A new stay: the dialog opens over the arrivals list; the firm shows for a firm's guest only.
  t::click(t::findByCaption(w, "Neu"));
  gui::Control::Ref dialog = t::waitForWindow("Neue Anmeldung");
  ASSERT_NE(dialog, nullptr);
  // Waiting for button 105 and for visibility keeps the typing from starting before the dialog is
  // built.
  ASSERT_TRUE(t::waitUntil([&] { return iconButton(dialog, 105) != nullptr && dialog->isVisible(); }));
  // The new dialog opens with its corner on the arrivals list's absolute position.
  EXPECT_EQ(dialog->absolutePosition(), found[0]->absolutePosition());
  gui::Control::Ref firm = field(dialog, "ANM_FIRMA");
  ASSERT_NE(firm, nullptr);
  gui::Control::Ref firmLabel = gui::asControl(core::memberOf(firm->cargo(), "Bezeich"));
  // The firm field and its label, reached through the field's "Bezeich" cargo, stay hidden until
  // the box is ticked.
  EXPECT_FALSE(firm->isVisible());
  EXPECT_FALSE(firmLabel->isVisible());
  typeAndTab(field(dialog, "ANM_NAME"), "Berger");
  typeAndTab(field(dialog, "ANM_ANREISE"), day(1));
  typeAndTab(field(dialog, "ANM_NAECHTE"), "2");
  typeAndTab(field(dialog, "ANM_ZIMMER"), "7");
  gui::Control::Ref firmGuest = t::findByCaption(dialog, "Firmengast");
  // Tab from the room field must land on the Firmengast box; this checks the tab order.
  ASSERT_TRUE(t::waitUntil([&] { return firmGuest->hasFocus(); })) << "the box is next";
  t::click(firmGuest);
  ASSERT_TRUE(t::waitUntil([&] { return firm->isVisible() && firmLabel->isVisible(); }));
  // Tab from the box into the now visible firm field, whose focus typeAndTab waits for.
  t::pressTab(firmGuest);
  typeAndTab(firm, "Alpenland Reisen GmbH");
  t::click(iconButton(dialog, 105));
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  ASSERT_TRUE(t::waitUntil([&] {
    found = lists(w);
    return found.size() == 3 && found[0]->shownRows().size() == 4 && found[1]->shownRows().size() == 5;
  }));
  // Berger arrives on the same day as Huber and is listed after him.
  EXPECT_EQ(
      shown(found[0]),
      (Rows{
          {day(0), "Meier", "4"}, {day(1), "Huber", "21"}, {day(1), "Berger", "7"}, {day(2), "Koch", "12"}}));
  EXPECT_EQ(column(found[1]->shownRows(), 1),
            (std::vector<std::string>{"Huber", "Wolf", "Meier", "Koch", "Berger"}));
  EXPECT_TRUE(t::waitUntil([&] {
    // The status names record 5, the deleted record that was taken back.
    return statusLine() == "Anreise von Berger am " + day(1) + " angemeldet (Satz 5)";
  })) << statusLine();
  const auto stays = storedStays();
  // Still five records: the new stay went into Klein's old record instead of being appended.
  ASSERT_EQ(stays.size(), 5u) << "the cancelled stay's record taken back";
  // The departure day(3) comes from the arrival day(1) plus the two nights typed in.
  EXPECT_EQ(stays[4], "Berger|" + day(1) + "|" + day(3) + "|Alpenland Reisen GmbH");
  EXPECT_EQ(tableBytes(), bytes);

  // Cancelling the new dialog writes nothing.
  t::click(t::findByCaption(w, "Neu"));
  dialog = t::waitForWindow("Neue Anmeldung");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return iconButton(dialog, 106) != nullptr && dialog->isVisible(); }));
  typeAndTab(field(dialog, "ANM_NAME"), "Niemand");
  // Button 106 cancels the dialog, even after a name has been typed.
  t::click(iconButton(dialog, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  // The stored rows equal those after Berger's booking, so nothing was written.
  EXPECT_EQ(storedStays(), stays);
  t::pressProgramKey(w, gui::key::kEscape);
  EXPECT_TRUE(t::waitUntil([&] { return !w->isCreated(); }));
}

TEST_F(SampleArrivalsTest, ResizedTheWindowLaysItselfOutAndIsBuiltAgainInItsNewSize) {
  gui::Control::Ref w = openWindow();
  ASSERT_NE(w, nullptr);
  // Moved to the main window's lower left corner first, so that it may grow there.
  w->setPosition({0, 0});
  const gui::Size before = w->size();
  gui::Control::Ref from = field(w, "ANM_VON");
  gui::Control::Ref heading = t::findByCaption(w, "Anreisen");
  gui::Control::Ref close = iconButton(w, 106);
  auto arrivals = lists(w)[0];
  const gui::Point fromAt = from->position(), headingAt = heading->position(), closeAt = close->position();
  const int rows = arrivals->windowRows();

  // The window grows by 50 in width and 88 in height.
  w->setSize({before.width + 50, before.height + 88});
  // With y counted from the bottom, a row that keeps its distance to the top edge rises by the
  // whole 88.
  ASSERT_TRUE(t::waitUntil([&] { return from->position().y == fromAt.y + 88; }))
      << "the range row keeps to the top edge";
  EXPECT_EQ(from->position().x, fromAt.x);
  EXPECT_TRUE(t::waitUntil([&] {
    return heading->position() == gui::Point{headingAt.x, headingAt.y + 88};
  })) << "the lists' headings with it";
  EXPECT_TRUE(t::waitUntil([&] {
    // The close button moves right by the full 50 and keeps its y, so it stays at the same height
    // above the bottom.
    return close->position() == gui::Point{closeAt.x + 50, closeAt.y};
  })) << "the close button keeps to the right edge";
  // The lists take the extra height as four more window rows.
  EXPECT_TRUE(t::waitUntil([&] { return arrivals->windowRows() == rows + 4; })) << "the lists take the rest";
  // Each list's caption stands above it, however the width was shared out anew.
  const char* const headings[] = {"Anreisen", "Abreisen, die sp\xE4testen zuerst", "Stammg\xE4ste"};
  // Each heading must stand at its own list's x, since the new width may be shared out differently
  // among the lists.
  for (int i = 0; i < 3; ++i) {
    gui::Control::Ref c = t::findByCaption(w, headings[i]);
    ASSERT_NE(c, nullptr) << headings[i];
    EXPECT_TRUE(t::waitUntil([&] { return c->position().x == lists(w)[i]->position().x; }))
        << headings[i] << " at " << c->position().x << ", its list at " << lists(w)[i]->position().x;
  }
  const gui::Size resized = w->size();
  // Growing does not move the window's own position, which stays at {0, 0}.
  EXPECT_EQ(w->position(), (gui::Point{0, 0}));

  t::pressProgramKey(w, gui::key::kEscape);
  ASSERT_TRUE(t::waitUntil([&] { return !w->isCreated(); }));
  // Reopened, the window must come back in the resized size and position, with the same field
  // position and list rows as after the resize.
  w = openWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->size(), resized);
  EXPECT_EQ(w->position(), (gui::Point{0, 0}));
  EXPECT_EQ(field(w, "ANM_VON")->position(), (gui::Point{fromAt.x, fromAt.y + 88}));
  EXPECT_EQ(lists(w)[0]->windowRows(), rows + 4);
  t::pressProgramKey(w, gui::key::kEscape);
  EXPECT_TRUE(t::waitUntil([&] { return !w->isCreated(); }));
}

}  // namespace
