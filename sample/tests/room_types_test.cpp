// The room types of the sample program, driven from the main window: a deleted room type's
// record, wherever it stands in the table, takes the next new room type, and the table file
// keeps its size.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/codes.h"
#include "platform/gui/testing/gui_testing.h"
#include "sample/room_types.h"
#include "sample/tests/sample_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace dbf = platform::dbf;
using core::Value;
using sample_testing::Rows;
using namespace core::literals;
using namespace std::chrono_literals;

namespace {

// The tests open the room types dialog from the main window; stored() and fileBytes() read the
// table file directly to check what the program wrote.
class SampleRoomTypesTest : public sample_testing::SampleProgramTest {
 protected:
  // The table as stored: one row per record, deleted ones marked "*".
  std::vector<std::string> stored() const {
    // The table is opened read-only on each call, so it shows the file as it stands then,
    // including records marked deleted that the list hides.
    dbf::Table kat(dbf::hostPath(kDir + "kat", ".dbf"), {.readOnly = true});
    std::vector<std::string> rows;
    // Records are visited in physical order from record 1, not in any index order, so result
    // position i is record i+1; stored()[1] is record 2.
    for (std::uint32_t rec = 1; rec <= kat.recCount(); ++rec) {
      kat.goTo(rec);
      // A deleted record with blank fields becomes "*||0.00": the trimmed key and name are empty,
      // and the price of 0 is formatted at width 7 with 2 decimals and then trimmed.
      rows.push_back((kat.deleted() ? "*" : "") + core::rtrim(kat.get("KUERZEL").text()) + "|" +
                     core::rtrim(kat.get("BEZEICH").text()) + "|" +
                     core::alltrim(core::str(kat.get("PREIS").numberOr(0), 7, 2)));
    }
    return rows;
  }
  std::string fileBytes() const { return platform::fs::readFile(kDir + "kat.dbf"); }
  // The operator types into the field once it has the focus and leaves it with Tab.
  static void typeAndTab(const gui::Control::Ref& edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(t::waitUntil([&] { return edit->hasFocus(); })) << text;
    // Marking from position 1 lets the typed text replace what the field held; the trimmed
    // comparison below requires exactly the typed text.
    std::static_pointer_cast<gui::SingleLineEdit>(edit)->setMarked(1, 1000);
    t::typeText(edit, text);
    ASSERT_TRUE(t::waitUntil([&] { return core::alltrim(t::shownText(edit)) == text; }))
        << t::shownText(edit) << " instead of " << text;
    // Leaving with Tab, and waiting until the focus has moved, lets the dialog take the value
    // before the next field is typed into.
    t::pressTab(edit);
    ASSERT_TRUE(t::waitUntil([&] { return !edit->hasFocus(); }));
  }
};

TEST_F(SampleRoomTypesTest, ANewRoomTypeTakesTheRecordOfADeletedOneAndTheTableKeepsItsSize) {
  // The bytes are taken before the program starts, so the final size check covers both the
  // deletion and the new record.
  const std::string before = fileBytes();
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  gui::Control::Ref dialog = open(main, "Zimmerarten", sample::kRoomTypesTitle);
  ASSERT_NE(dialog, nullptr);
  // The list is read only once it shows all four demo room types, so a read cannot catch it while
  // it is still filling.
  auto list = firstListWhen(dialog, [](const ui::browse::ZBrowse& l) { return l.shownRows().size() == 4; });
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(trimmed(list->shownRows()), (Rows{{"D", "Doppelzimmer", "98,00 EUR"},
                                              {"E", "Einzelzimmer", "68,00 EUR"},
                                              {"F", "Familienzimmer", "140,00 EUR"},
                                              {"S", "Suite", "180,00 EUR"}}));

  // "Doppelzimmer", the table's second record, deleted.
  t::markRow(list, 1);
  t::click(t::findByCaption(dialog, "L\xF6schen"));
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Die Zimmerart Doppelzimmer l\xF6schen?");
  ASSERT_TRUE(t::pressBoxButton("Ja"));
  ASSERT_TRUE(t::waitUntil([&] {
    // The list is looked up again on each poll instead of reusing the earlier pointer, so a list
    // that is rebuilt after the deletion is still found.
    list = firstListWhen(dialog, [](const ui::browse::ZBrowse&) { return true; });
    return list && list->shownRows().size() == 3;
  }));
  EXPECT_EQ(column(list->shownRows(), 1),
            (std::vector<std::string>{"Einzelzimmer", "Familienzimmer", "Suite"}));
  // Record 2 is still in the file, marked deleted and with its fields blank; the list of three
  // does not show it.
  EXPECT_EQ(stored()[1], "*||0.00");

  // A new room type, typed into "Neue Zimmerart" and confirmed.
  t::click(t::findByCaption(dialog, "Neu"));
  gui::Control::Ref ask = t::waitForWindow("Neue Zimmerart");
  ASSERT_NE(ask, nullptr);
  std::vector<gui::Control::Ref> edits;
  ASSERT_TRUE(t::waitUntil([&] {
    edits =
        t::findAll(ask, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::SingleLineEdit; });
    // Button 105 and the three edits can appear after the window does; typing before they exist
    // would be lost.
    return iconButton(ask, 105) != nullptr && edits.size() == 3;
  }));
  typeAndTab(edits[0], "A");
  typeAndTab(edits[1], "Appartement");
  // The price is typed with a decimal comma, as the list shows prices; stored() reads it back as
  // 120.00 because it formats the number itself.
  typeAndTab(edits[2], "120,00");
  t::click(iconButton(ask, 105));
  ASSERT_TRUE(t::waitUntil([&] {
    list = firstListWhen(dialog, [](const ui::browse::ZBrowse&) { return true; });
    return list && list->shownRows().size() == 4;
  }));
  // The list is sorted by key, so A comes before E and the new room type is shown first, although
  // the file holds it in second place.
  EXPECT_EQ(trimmed(list->shownRows())[0], (std::vector<std::string>{"A", "Appartement", "120,00 EUR"}));
  EXPECT_TRUE(t::waitUntil([] { return statusLine() == "Zimmerart Appartement angelegt in Satz 2"; }))
      << statusLine();
  // In the file, record 2, where D stood, now holds A, and records 1, 3 and 4 are unchanged.
  EXPECT_EQ(stored(), (std::vector<std::string>{"E|Einzelzimmer|68.00", "A|Appartement|120.00",
                                                "F|Familienzimmer|140.00", "S|Suite|180.00"}))
      << "the deleted room type's record taken back, not one appended";
  // An equal size shows that no record was appended to the file.
  EXPECT_EQ(fileBytes().size(), before.size());
  t::pressProgramKey(dialog, gui::key::kEscape);
  ASSERT_TRUE(t::waitUntil([&] { return !dialog->isCreated(); }));
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace
