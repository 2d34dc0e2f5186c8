// zBrowse over an array of records and over a table with an index, in a real dialog offscreen.
#include "ui/browse/zbrowse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/clipcopy.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/codes.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "tests/support/temp_drives.h"
#include "ui/browse/tests/numbered_table.h"

namespace dbf = platform::dbf;
namespace gui = platform::gui;
namespace gt = platform::gui::testing;
using core::arr;
using core::Value;

namespace {

// The toolkit's numbers of the keys and the Ctrl modifier (gt::pressKey takes them).
constexpr int kToolkitHome = 0x01000010, kToolkitEnd = 0x01000011, kToolkitPageDown = 0x01000017,
              kToolkitCtrl = 0x04000000;

// Each test gets a fresh 640 by 420 dialog. TearDown closes every work area before destroying the
// dialog and resetting the program, so tables opened by a list do not outlive the test.
class ZBrowseTest : public ::testing::Test {
 public:
  void SetUp() override {
    dialog = gui::Dialog::make();
    dialog->create({100, 100}, {640, 420}, true);
  }
  void TearDown() override {
    dbf::closeAll();
    dialog->destroy();
    gt::resetProgram();
  }
  // New only constructs the list in the drawing area. Callers set Spalten and a data source before
  // Create and size it with PosSize afterwards.
  std::shared_ptr<ui::browse::ZBrowse> make() { return ui::browse::ZBROWSE().New(dialog->drawingArea()); }

  testing_support::TempDrives drives;
  std::shared_ptr<gui::Dialog> dialog;
};

// Vers and lAnd are fixed, and Name is "Haus " followed by the Dir text, so every cell of a row
// can be predicted from its Dir.
Value records(std::initializer_list<const char*> dirs) {
  const auto& zDir = core::defineClass("zDir", {"Dir", "Vers", "Name", "lAnd"});
  Value list = Value::array();
  for (const char* d : dirs) {
    Value r = zDir.create();
    core::setMember(r, "Dir", d);
    core::setMember(r, "Vers", "4.3F");
    core::setMember(r, "Name", std::string("Haus ") + d);
    core::setMember(r, "lAnd", "01.01.2026");
    list.elements().push_back(r);
  }
  return list;
}

// Each column gives a heading, a member, a width and an alignment. The fourth names Land while the
// member is lAnd, which shows that members are found without regard to case.
Value directoryColumns() {
  return arr(arr("Verzeichnis", "Dir", 25), arr("Vers.", "Vers", 5, Value()),
             arr("Hausname", "Name", 25, Value()), arr("letzte Akt.", "Land", 9, Value()));
}

TEST_F(ZBrowseTest, ArrayModeShowsMembersByNameWithoutRegardToCase) {
  auto b = make();
  b->set("Spalten", directoryColumns());
  b->set("Array", records({"C:\\ZOV\\", "D:\\ZOV\\"}));
  b->Create();
  b->PosSize(arr(20, 70), arr(580, 225));
  auto rows = b->shownRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"D:\\ZOV\\", "4.3F", "Haus D:\\ZOV\\", "01.01.2026"}));
  // Marking the second row makes it the current element.
  gt::markRow(b, 2);
  gui::drainEvents(20);
  EXPECT_EQ(b->get("Pos").number(), 2);
}

TEST_F(ZBrowseTest, ArraySkipsStayWithinTheArray) {
  struct Case {
    int elements;
    long pos, skip;
    long newPos, moved;
    bool skipOk;
  };
  // Each case lists: element count, starting Pos, requested skip, then the Pos reached, the steps
  // actually moved and SkipOk. SkipOk is false whenever the skip was cut short. Example: 4
  // elements at 3 with skip 5 can move only one step, to 4, so the result is 1 and SkipOk is
  // false. An empty array stays at 1 and moves 0.
  const Case cases[] = {
      {0, 1, 1, 1, 0, false}, {4, 3, 5, 4, 1, false}, {4, 3, -10, 1, -2, false},
      {4, 2, 1, 3, 1, true},  {4, 2, 0, 2, 0, true},  {4, 4, -3, 1, -3, true},
  };
  for (const auto& c : cases) {
    auto b = make();
    Value array = Value::array();
    for (int i = 0; i < c.elements; ++i) array.elements().push_back(records({"X"})[1]);
    b->set("Spalten", directoryColumns());
    b->set("Array", array);
    b->Create();
    b->set("Pos", c.pos);
    EXPECT_EQ(b->ArrSkip(c.skip), c.moved) << c.elements << "/" << c.pos << "/" << c.skip;
    EXPECT_EQ(b->get("Pos").number(), c.newPos);
    EXPECT_EQ(b->get("SkipOk").logical(), c.skipOk);
    b->Destroy();
  }
}

TEST_F(ZBrowseTest, AnEmptyArrayShowsOneBlankRow) {
  auto b = make();
  b->set("Spalten", directoryColumns());
  b->set("Array", Value::array());
  b->Create();
  b->PosSize(arr(20, 70), arr(580, 225));
  auto rows = b->shownRows();
  ASSERT_EQ(rows.size(), 1u);
  for (const auto& cell : rows[0]) EXPECT_EQ(cell, " ");
  // With no element, the first and the last position are both 1.
  EXPECT_EQ(b->navigation().lastPos.call().number(), 1);
  EXPECT_EQ(b->navigation().firstPos.call().number(), 1);
}

TEST_F(ZBrowseTest, WidthSharesAndPlacement) {
  auto b = make();
  Value spalten = directoryColumns();
  b->set("Spalten", spalten);
  b->set("Array", records({"C:\\ZOV\\"}));
  b->Create();
  // Create writes each column's share back into element 3 of the caller's Spalten, replacing the
  // width. The widths 25, 5, 25 and 9, each times 15.625, give 390.625, 78.125, 390.625 and
  // 140.625.
  const double shares[] = {390.625, 78.125, 390.625, 140.625};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(spalten[i + 1][3].number(), shares[i]);

  struct Case {
    int height, snapped;
  };
  // Whole rows of 22 above 29, by the integer part: below 29 the height stays 29 (down to 7).
  for (const Case& c :
       {Case{225, 205}, Case{50, 29}, Case{250, 249}, Case{28, 29}, Case{20, 29}, Case{10, 29}, Case{5, 7}}) {
    // For 225: 225 − 29 = 196 holds 8 whole rows of 22, giving 29 + 176 = 205. For 250: 221 holds
    // 10 rows, giving 249.
    Value size = arr(580, c.height);
    b->PosSize(arr(20, 70), size);
    // PosSize writes the snapped height back into the caller's size array, as well as resizing the
    // widget.
    EXPECT_EQ(size[2].number(), c.snapped) << c.height;
    EXPECT_EQ(b->size().height, c.snapped);
    // The width: the columns' widths in whole pixels (216 + 43 + 216 + 78) and 17.
    EXPECT_EQ(size[1].number(), 570) << c.height;
  }
  // Setting 116 is each width times 8.671875, so 25 gives 216.796875. Their integer parts sum to
  // 553, which with 17 gives the width of 570.
  const double widths[] = {216.796875, 43.359375, 216.796875, 78.046875};
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(b->column(i)->setting(116).number(), widths[i - 1]);
  EXPECT_EQ(b->position().x, 20);
  EXPECT_EQ(b->position().y, 70);
  EXPECT_TRUE(b->isVisible());
  // Headings are cut to 1.6 characters per unit of width.
  EXPECT_EQ(b->column(2)->setting(123).text(), "Vers.");
}

TEST_F(ZBrowseTest, ColumnDescriptionsGetDefaults) {
  auto b = make();
  Value spalten = arr(arr("Kurz", "Dir"), arr("Mit NIL", "Vers", 5, Value()), arr("Drei", "Name", 10),
                      arr("Rechts", "lAnd", 10, "R"), arr("Mitte", "lAnd", 10, "C"));
  b->set("Spalten", spalten);
  b->set("Array", records({"C:\\ZOV\\"}));
  b->Create();
  // The two-element description is padded in the caller's array to three elements, the third a
  // width of 5.
  EXPECT_EQ(spalten[1].size(), 3u);
  EXPECT_EQ(b->column(1)->setting(116).number(), 5) << "no width: 5";
  EXPECT_EQ(b->column(2)->setting(110).number(), 0) << "NIL alignment: left";
  EXPECT_TRUE(b->column(3)->setting(110).isNil()) << "three elements: no alignment setting";
  EXPECT_EQ(b->column(4)->setting(110).number(), 2);
  EXPECT_EQ(b->column(5)->setting(110).number(), 1);
  // Column 1, which named no font, gets this font setting.
  EXPECT_EQ(b->column(1)->setting(119).text(), "10.Arial Fett");
}

TEST_F(ZBrowseTest, TheHeadingsRightButtonOpensTheMenuOverTheMainWindow) {
  auto b = make();
  b->set("Spalten", directoryColumns());
  b->set("Array", records({"C:\\ZOV\\", "D:\\ZOV\\"}));
  b->Create();
  b->PosSize(arr(20, 70), arr(580, 225));
  // yMDI is set before the click so the menu has the dialog to open over. The check accepts either
  // the dialog or its drawing area as parent.
  core::globals().set("yMDI", Value(std::static_pointer_cast<gui::Control>(dialog)));
  gt::rightClickHeading(b, 3);
  gui::drainEvents(20);
  ASSERT_NE(b->menu(), nullptr);
  const auto parent = b->menu()->parent();
  EXPECT_TRUE(parent == dialog || parent == dialog->drawingArea()) << "parented to the main window";
  EXPECT_TRUE(b->menu()->isOpen());
  // The directory list (lSort false) offers only the copy, without separator.
  ASSERT_EQ(b->menu()->itemCount(), 1);
  EXPECT_EQ(b->menu()->itemCaption(1), "Tabelleninhalt in die Zwischenablage");
}

// --- table mode ------------------------------------------------------------------------------

class ZBrowseTable : public ZBrowseTest {
 public:
  void SetUp() override {
    ZBrowseTest::SetUp();
    writeNames();
  }
  // Creates the seven-row names table with two indexes. The names index is on UPPER(NAME), so ABC,
  // ABCX, abcy and ABCZ sort together regardless of case; the numbers index is on NR. The area is
  // then closed, so each list opens the table itself.
  static void writeNames() {
    dbf::createTable("C:\\names", {{"NAME", 'C', 10, 0}, {"NR", 'N', 6, 1}});
    dbf::UseOptions exclusive;
    exclusive.exclusive = true;
    dbf::use("C:\\names", 0, exclusive);
    struct Row {
      const char* name;
      double nr;
    };
    // Appended in this order, the records are numbered 1 ABA, 2 ABCX, 3 ABC, 4 XYZ, 5 ABD, 6 ABCZ,
    // 7 abcy. The record numbers checked below follow from this.
    for (const Row& r : {Row{"ABA", 5}, Row{"ABCX", 20.5}, Row{"ABC", 10}, Row{"XYZ", 30}, Row{"ABD", 21},
                         Row{"ABCZ", 20}, Row{"abcy", 15}}) {
      dbf::current().append();
      dbf::current().put("NAME", r.name);
      dbf::current().put("NR", r.nr);
    }
    dbf::current().createIndex(dbf::hostPath("C:\\names", ".ntx"), "UPPER(NAME)");
    dbf::current().createIndex(dbf::hostPath("C:\\numbers", ".ntx"), "NR");
    dbf::closeArea();
  }
  // Index names one of the two index files. Bereich is either a key prefix text or a pair of
  // numbers, and Invers runs the range backwards. After Create the list's area is current,
  // standing on the range's first row.
  std::shared_ptr<ui::browse::ZBrowse> table(const char* index, Value bereich, bool invers = false) {
    auto b = make();
    b->set("Spalten", arr(arr("Name", "NAME", 10), arr("Nr", "NR", 6)));
    b->set("File", "C:\\names");
    b->set("Index", index);
    b->set("Bereich", bereich);
    b->set("Invers", invers);
    b->Create();
    return b;
  }
  // NAME is a padded field of 10 characters, hence the trim.
  static std::string name() { return core::rtrim(dbf::current().get("NAME").text()); }
};

TEST_F(ZBrowseTable, ACharacterRangeHoldsTheKeysThatBeginWithIt) {
  auto b = table("C:\\names", "ABC");
  EXPECT_EQ(name(), "ABC") << "the first row";
  std::vector<std::string> shown;
  do {
    shown.push_back(name());
  } while (b->DBSkip(1) == 1);
  EXPECT_EQ(shown, (std::vector<std::string>{"ABC", "ABCX", "abcy", "ABCZ"}));
  EXPECT_FALSE(b->get("SkipOk").logical());
  // Record 6 is ABCZ.
  EXPECT_EQ(b->get("RecL").number(), 6) << "the last key below the upper seek value ABD";
}

TEST_F(ZBrowseTable, ANumericRangeEndsBeforeItsBoundPlusOne) {
  auto b = table("C:\\numbers", arr(10, 20));
  EXPECT_EQ(dbf::current().get("NR").number(), 10);
  // The upper seek value is 21: the last record of the range is 20.5, the one before 21.
  EXPECT_EQ(b->get("RecL").number(), 2);
  std::vector<double> shown;
  do {
    shown.push_back(dbf::current().get("NR").number());
  } while (b->DBSkip(1) == 1);
  EXPECT_EQ(shown, (std::vector<double>{10, 15, 20})) << "20.5 lies outside the range itself";
}

TEST_F(ZBrowseTable, SkipsStopAtTheRangeEnds) {
  auto b = table("C:\\names", "ABC");
  // A skip of 0 moves nothing and counts as complete. A step back from the range's first record is
  // refused, returns 0 and clears SkipOk.
  EXPECT_EQ(b->DBSkip(0), 0);
  EXPECT_TRUE(b->get("SkipOk").logical());
  EXPECT_EQ(b->DBSkip(-1), 0) << "at the first record of the range";
  EXPECT_FALSE(b->get("SkipOk").logical());
  b->DBSkip(1);  // ABCX: two records before the last one (ABCZ)
  // From ABCX only abcy and ABCZ remain, so a skip of 3 returns 2. The skip of −2 back is then
  // fully possible and sets SkipOk again.
  EXPECT_EQ(b->DBSkip(3), 2);
  EXPECT_FALSE(b->get("SkipOk").logical());
  EXPECT_EQ(name(), "ABCZ");
  EXPECT_EQ(b->DBSkip(-2), -2);
  EXPECT_TRUE(b->get("SkipOk").logical());
}

TEST_F(ZBrowseTable, InverseOrderStartsAtTheLastRecordOfTheRange) {
  auto b = table("C:\\names", "ABC", true);
  EXPECT_EQ(name(), "ABCZ");
  std::vector<std::string> shown{name()};
  while (b->DBSkip(1) == 1) shown.push_back(name());
  EXPECT_EQ(shown, (std::vector<std::string>{"ABCZ", "abcy", "ABCX", "ABC"}));
  // Reversed, the range runs ABCZ, abcy, ABCX, ABC. From ABC a skip of −5 can go back only 3
  // records, to ABCZ.
  EXPECT_EQ(b->DBSkip(-5), -3);
  EXPECT_EQ(name(), "ABCZ");
}

TEST_F(ZBrowseTable, ARangeWithoutKeysStandsPastTheEnd) {
  // No key starts with QQQ, so the first record number stays 0 and the table stands past its last
  // record.
  auto b = table("C:\\names", "QQQ");
  EXPECT_EQ(b->get("Rec1").number(), 0);
  EXPECT_TRUE(dbf::current().eof());
}

TEST_F(ZBrowseTable, WholeTableAndDestroy) {
  auto b = table("C:\\names", "");
  EXPECT_EQ(name(), "ABA");
  // An empty Bereich means the whole table. GoPos(100) goes to the last index key, XYZ, and dbPos
  // reads back 100.
  b->GoPos(100);
  EXPECT_EQ(name(), "XYZ");
  EXPECT_DOUBLE_EQ(b->dbPos(), 100);
  const double recNo = dbf::current().recNo();
  const std::string alias = b->get("Alias").text();
  // Destroy keeps the record number in RecNo, closes the list's own work area and leaves area 1
  // selected.
  b->Destroy();
  EXPECT_EQ(b->get("RecNo").number(), recNo);
  EXPECT_EQ(dbf::areaOf(alias), 0) << "the work area is closed";
  EXPECT_EQ(dbf::selected(), 1);
}

TEST_F(ZBrowseTable, ARecordListShowsItsRecords) {
  auto b = make();
  b->set("Spalten", arr(arr("Name", "NAME", 10)));
  b->set("File", "C:\\names");
  // Liste gives the rows in its own order: records 4, 1, 7, that is XYZ, ABA, abcy. Rec1 and RecL
  // are the list's first and last entries, not the lowest and highest numbers.
  b->set("Liste", arr(4, 1, 7));
  b->Create();
  EXPECT_EQ(b->get("Rec1").number(), 4);
  EXPECT_EQ(b->get("RecL").number(), 7);
  b->navigation().goTop.call();
  EXPECT_EQ(name(), "XYZ");
  // From XYZ a skip of 5 can move only 2 entries, to abcy, which is 100 % of the way. GoPos(50)
  // then lands on the middle entry, ABA.
  EXPECT_EQ(b->DBSkip(5), 2);
  EXPECT_EQ(name(), "abcy");
  EXPECT_DOUBLE_EQ(b->dbPos(), 100);
  b->GoPos(50);
  EXPECT_EQ(name(), "ABA");
  // The copy walks the list on its own area and leaves the list where it stands.
  core::globals().declare("ycr", "\r\n");
  data::setStatusMessage([](const std::string&, const std::string&) {});
  // Clip needs ycr and a status hook, both set just above.
  b->Clip();
  data::setStatusMessage({});
  EXPECT_EQ(gui::clipboardText(), "Name\r\nXYZ       \r\nABA       \r\nabcy      ");
  EXPECT_EQ(name(), "ABA");
  // LstPos 2 is ABA's place in the list.
  EXPECT_EQ(b->get("LstPos").number(), 2);
}

std::vector<std::string> shownNames(ui::browse::ZBrowse& b) {
  std::vector<std::string> out;
  for (const auto& row : b.shownRows()) out.push_back(core::rtrim(row[0]));
  return out;
}

TEST_F(ZBrowseTable, TheWidgetShowsTheRangeInItsDirection) {
  struct Case {
    const char* bereich;
    bool invers;
    std::vector<std::string> rows;
  };
  // Each case gives a range, a direction and the names expected from the top row down. Ctrl+End
  // and Ctrl+Home must reach the last and first of those, and the shown rows must stay the same.
  const Case cases[] = {
      {"ABC", false, {"ABC", "ABCX", "abcy", "ABCZ"}},
      {"ABC", true, {"ABCZ", "abcy", "ABCX", "ABC"}},
      {"X", false, {"XYZ"}},
      {"", true, {"XYZ", "ABD", "ABCZ", "abcy", "ABCX", "ABC", "ABA"}},
  };
  for (const Case& c : cases) {
    auto b = table("C:\\names", c.bereich, c.invers);
    b->PosSize(arr(20, 70), arr(580, 225));
    EXPECT_EQ(shownNames(*b), c.rows) << c.bereich << (c.invers ? " reversed" : "");
    EXPECT_EQ(b->currentRow(), 1);
    EXPECT_EQ(name(), c.rows.front()) << "the record stays on the first row";
    // The end keys go to the range's ends, not the table's.
    gt::pressKey(b, kToolkitEnd, kToolkitCtrl);
    gui::drainEvents(20);
    EXPECT_EQ(name(), c.rows.back()) << c.bereich;
    EXPECT_EQ(shownNames(*b), c.rows);
    gt::pressKey(b, kToolkitHome, kToolkitCtrl);
    gui::drainEvents(20);
    EXPECT_EQ(name(), c.rows.front()) << c.bereich;
    b->Destroy();
  }
}

TEST_F(ZBrowseTable, TheScrollBarAndGoingToAPositionFollowTheRangeInItsDirection) {
  // The names index orders ABA, ABC, ABCX, abcy, ABCZ, ABD, XYZ; the range ABC holds the four
  // from ABC to ABCZ, a third of the way apart.
  const double third = 100.0 / 3;
  struct Case {
    const char* bereich;
    bool invers;
    const char* at;       // the record the list stands on
    double position;      // dbPos there: the share of the way from the first row to the last
    double goPos;         // GoPos(goPos) …
    const char* reached;  // … goes to this record
  };
  // Example: reversed, the range ABC runs ABCZ, abcy, ABCX, ABC, so abcy lies one third of the way
  // and 2 × third reaches ABCX. Over the whole table reversed, abcy is the fourth of seven
  // records, 3/6 of the way, which is 50.
  const Case cases[] = {
      {"ABC", false, "ABC", 0, 0, "ABC"},         {"ABC", false, "ABCX", third, 2 * third, "abcy"},
      {"ABC", false, "ABCZ", 100, third, "ABCX"}, {"ABC", true, "ABCZ", 0, 0, "ABCZ"},
      {"ABC", true, "abcy", third, 100, "ABC"},   {"ABC", true, "ABC", 100, 2 * third, "ABCX"},
      {"", false, "ABA", 0, 50, "abcy"},          {"", true, "XYZ", 0, 100, "ABA"},
      {"", true, "abcy", 50, 0, "XYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.bereich) + (c.invers ? " reversed, at " : ", at ") + c.at);
    auto b = table("C:\\names", c.bereich, c.invers);
    b->PosSize(arr(20, 70), arr(580, 225));
    dbf::Table& t = dbf::current();
    // locate moves the table's record without going through the list, so dbPos has to be worked
    // out from the record alone.
    t.locate([&] { return name() == c.at; });
    EXPECT_NEAR(b->dbPos(), c.position, 1e-9);
    // Refresh comes before the check, so the scroll bar is set from the record that was moved to.
    b->Refresh();
    // The scroll bar value is the position's share of kScrollSteps, rounded: at one third, a third
    // of the steps.
    EXPECT_EQ(b->scrollBar().value, std::lround(c.position / 100 * gui::Browse::kScrollSteps))
        << "the scroll bar the operator sees";
    b->GoPos(c.goPos);
    EXPECT_EQ(name(), c.reached);
    b->Destroy();
  }
}

TEST_F(ZBrowseTable, TheFilterHidesRecordsInTheListAndInTheCopy) {
  core::globals().declare("ycr", "\r\n");
  data::setStatusMessage([](const std::string&, const std::string&) {});
  auto nr = [] { return dbf::current().get("NR").number(); };
  struct Case {
    const char* name;
    std::function<bool()> filter;
    Value bereich;
    bool invers;
    std::vector<std::string> rows;
  };
  // The filter reads NR of the current record. Hiding ABC (NR 10) moves the range's start to ABCX,
  // and hiding ABCZ (NR 20) in the reversed range moves its start to abcy. "Whole numbers only"
  // hides ABCX (20.5).
  const Case cases[] = {
      {"all", [] { return true; }, Value(""), false, {"ABA", "ABC", "ABCX", "abcy", "ABCZ", "ABD", "XYZ"}},
      {"from 20 on", [&] { return nr() >= 20; }, Value(""), false, {"ABCX", "ABCZ", "ABD", "XYZ"}},
      {"from 20 on, reversed", [&] { return nr() >= 20; }, Value(""), true, {"XYZ", "ABD", "ABCZ", "ABCX"}},
      {"the range's first key hidden",
       [&] { return nr() > 12; },
       Value("ABC"),
       false,
       {"ABCX", "abcy", "ABCZ"}},
      {"the range's last key hidden",
       [&] { return nr() != 20; },
       Value("ABC"),
       true,
       {"abcy", "ABCX", "ABC"}},
      {"whole numbers only",
       [&] { return nr() == std::floor(nr()); },
       Value("AB"),
       false,
       {"ABA", "ABC", "abcy", "ABCZ", "ABD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto b = make();
    b->set("Spalten", arr(arr("Name", "NAME", 10)));
    b->set("File", "C:\\names");
    b->set("Index", "C:\\names");
    b->set("Bereich", c.bereich);
    b->set("Invers", c.invers);
    // The callback ignores its arguments and returns the filter's answer as a Value.
    b->set("Filter", Value(core::Callback([f = c.filter](const std::vector<Value>&) { return Value(f()); })));
    b->Create();
    b->PosSize(arr(20, 70), arr(580, 225));
    EXPECT_EQ(shownNames(*b), c.rows);
    b->Clip();
    std::string copied = "Name";
    // The copy's rows are the names padded to the field width of 10, after the heading and
    // separated by CR LF.
    for (const auto& row : c.rows) copied += "\r\n" + core::padRight(row, 10);
    EXPECT_EQ(gui::clipboardText(), copied);
    b->Destroy();
  }
  data::setStatusMessage({});
}

TEST_F(ZBrowseTable, TheColourCallbackColoursTheCellsItIsAskedFor) {
  const std::uint32_t red = *gui::colourRgb(2), green = *gui::colourRgb(4);
  struct Case {
    const char* name;
    int column;  // the column that has the callback
    std::function<Value(const Value&)> colours;
    std::vector<std::uint32_t> names, numbers;  // background per row; 0: none asked for
  };
  // Pairs kWhite with the given background index.
  auto colour = [](int background) { return arr(gui::colour::kWhite, background); };
  // Rows follow the names index: ABA, ABC, ABCX, abcy, ABCZ, ABD, XYZ. Rows 2 to 5 start with ABC.
  // Rows 3, 6 and 7 hold NR 20.5, 21 and 30, the only ones above 20.
  const Case cases[] = {
      {"names of the ABC range in red",
       1,
       [&](const Value& v) { return core::startsWith(core::upper(v.text()), "ABC") ? colour(2) : Value(); },
       {0, red, red, red, red, 0, 0},
       {0, 0, 0, 0, 0, 0, 0}},
      {"numbers above 20 in green",
       2,
       [&](const Value& v) { return v.number() > 20 ? colour(4) : Value(); },
       {0, 0, 0, 0, 0, 0, 0},
       {0, 0, green, 0, 0, green, green}},
      {"no colours asked for",
       1,
       [](const Value&) { return Value(); },
       {0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Value columns = arr(arr("Name", "NAME", 10), arr("Nr", "NR", 6));
    // The column description is padded with NIL to four elements, so the callback becomes its
    // fifth element.
    columns[static_cast<std::size_t>(c.column)].elements().resize(4);
    columns[static_cast<std::size_t>(c.column)].elements().push_back(Value(core::Callback(
        [f = c.colours](const std::vector<Value>& a) { return f(a.empty() ? Value() : a[0]); })));
    auto b = make();
    b->set("Spalten", columns);
    b->set("File", "C:\\names");
    b->set("Index", "C:\\names");
    b->Create();
    b->PosSize(arr(20, 70), arr(580, 225));
    ASSERT_EQ(shownNames(*b).size(), 7u);
    gt::markRow(b, 7);  // the marked row is painted in the marking colour: away from the rows looked at
    gui::drainEvents(20);
    for (int row = 1; row <= 6; ++row) {
      const auto at = static_cast<std::size_t>(row - 1);
      for (const auto& [column, wanted] : {std::pair{1, c.names[at]}, std::pair{2, c.numbers[at]}}) {
        const std::uint32_t shown = gt::cellPixel(b, row, column);
        if (wanted != 0) {
          EXPECT_EQ(shown, wanted) << "row " << row << ", column " << column;
        } else {
          // Where no colour was asked for, only the absence of the two colours is checked, so the
          // check does not depend on the default background.
          EXPECT_TRUE(shown != red && shown != green) << "row " << row << ", column " << column;
        }
      }
    }
    b->Destroy();
  }
}

TEST_F(ZBrowseTable, OverTheWholeTableTheEndKeysReachARecordAddedAfterCreate) {
  core::globals().declare("ycr", "\r\n");
  data::setStatusMessage([](const std::string&, const std::string&) {});
  struct Case {
    bool invers;
    int endKey;  // the key that goes to the new record
  };
  for (const Case& c : {Case{false, kToolkitEnd}, Case{true, kToolkitHome}}) {
    SCOPED_TRACE(c.invers ? "reversed" : "in index order");
    // Each round writes the names table again before the list is made.
    writeNames();
    auto b = table("C:\\names", "", c.invers);
    b->PosSize(arr(20, 70), arr(130, 160));  // five rows
    const int listArea = dbf::selected();
    // Another part of the program adds a guest, in a work area of its own.
    const int other = dbf::use("C:\\names", 0);
    dbf::orderListAdd("C:\\names");
    dbf::current().append();
    dbf::current().put("NAME", "ZANDER");
    dbf::current().put("NR", 40);
    dbf::current().unlockAll();
    dbf::closeArea(other);
    dbf::select(listArea);

    // Reversed, Home is the key that goes towards the end of the index, where ZANDER sorts after
    // XYZ.
    gt::pressKey(b, c.endKey, kToolkitCtrl);
    gui::drainEvents(20);
    EXPECT_EQ(name(), "ZANDER");
    const auto shown = shownNames(*b);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(c.invers ? shown.front() : shown.back(), "ZANDER");
    b->Clip();
    EXPECT_NE(gui::clipboardText().find("ZANDER"), std::string::npos) << "the copy has it too";
    b->Destroy();
  }
  data::setStatusMessage({});
}

TEST_F(ZBrowseTable, CopyingATableListLeavesTheListAsItIs) {
  core::globals().declare("ycr", "\r\n");
  data::setStatusMessage([](const std::string&, const std::string&) {});
  auto b = table("C:\\names", "ABC", true);
  b->PosSize(arr(20, 70), arr(580, 225));
  gt::markRow(b, 3);
  gui::drainEvents(20);
  EXPECT_EQ(name(), "ABCX");
  const std::uint32_t record = dbf::current().recNo();
  const int listArea = dbf::selected();
  // Another table is made current before Clip, so the copy must return to that area and close its
  // own.
  dbf::createTable("C:\\other", {{"X", 'C', 1, 0}});
  const int otherArea = dbf::use("C:\\other", 0);
  const auto areasBefore = dbf::usedAreas();

  b->Clip();
  // NR is shown as 20 and as 20.5, without padding to the field's decimals.
  EXPECT_EQ(gui::clipboardText(),
            "Name\tNr\r\nABCZ      \t20\r\nabcy      \t15\r\nABCX      \t20.5\r\nABC       \t10")
      << "every row of the range, reversed";
  EXPECT_EQ(dbf::selected(), otherArea) << "the area that was current";
  EXPECT_EQ(dbf::usedAreas(), areasBefore) << "the copy's own area is closed";
  EXPECT_EQ(dbf::tableIn(listArea)->recNo(), record) << "the list's record";
  EXPECT_EQ(b->currentRow(), 3) << "the list's selection";

  // A range without keys still writes the row the copy's area stands on.
  auto none = table("C:\\names", "QQQ");
  none->Clip();
  EXPECT_EQ(gui::clipboardText(), "Name\tNr\r\n          \t0");
  data::setStatusMessage({});
}

TEST_F(ZBrowseTest, AMillionRowTableOpensPagesAndJumpsToTheEnd) {
  // The table is built on the first call and shared by every later call in the program.
  const std::string file = ui::browse::testing::numberedTables().table(1000000);
  auto b = make();
  b->set("Spalten", arr(arr("Nr", "NR", 8), arr("Name", "NAME", 20)));
  b->set("File", file);
  b->set("Index", file);
  b->Create();
  b->PosSize(arr(20, 70), arr(580, 225));
  auto firstCells = [&] {
    std::vector<std::string> out;
    for (const auto& row : b->shownRows()) out.push_back(core::alltrim(row[0]));
    return out;
  };
  EXPECT_EQ(firstCells(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
  // Page Down moves by the eight shown rows, so the top row becomes record 9.
  gt::pressKey(b, kToolkitPageDown);
  gui::drainEvents(20);
  EXPECT_EQ(firstCells().front(), "9");
  EXPECT_EQ(dbf::current().get("NR").number(), 9);
  gt::pressKey(b, kToolkitEnd, kToolkitCtrl);
  gui::drainEvents(20);
  EXPECT_EQ(firstCells(), (std::vector<std::string>{"999993", "999994", "999995", "999996", "999997",
                                                    "999998", "999999", "1000000"}));
  EXPECT_EQ(b->currentRow(), 8);
  EXPECT_EQ(b->scrollBar().value, gui::Browse::kScrollSteps) << "the scroll bar at its end";
  gt::dragBrowseScrollBar(b, 0.25);
  gui::drainEvents(20);
  const double nr = dbf::current().get("NR").number();
  // A quarter of the drag lands within 2 records of 250000, a quarter of the million rows.
  EXPECT_NEAR(nr, 250000, 2);
  EXPECT_EQ(firstCells().front(), std::to_string(static_cast<long>(nr))) << "the window starts at the record";
}

}  // namespace
