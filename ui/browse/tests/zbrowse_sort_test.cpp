// The heading menu of zBrowse: sorting an array list and copying a list to the clipboard.
#include <gtest/gtest.h>

#include <random>

#include "core/date.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/clipcopy.h"
#include "data/compare.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "tests/support/temp_drives.h"
#include "ui/browse/merge_sort.h"
#include "ui/browse/sort_key.h"
#include "ui/browse/zbrowse.h"

using namespace core::literals;
namespace dbf = platform::dbf;
namespace gui = platform::gui;
namespace gt = platform::gui::testing;
using core::arr;
using core::Value;

namespace {

// Each test gets a fresh dialog, which is also declared as yMDI so the heading menu has a main
// window to open over. It also installs a status-message hook that records each message as
// kind:text, so copy tests can check exactly what was reported.
class SortAndCopy : public ::testing::Test {
 public:
  void SetUp() override {
    // ycr is CR LF, the row separator that the copy expectations below are written with.
    core::globals().declare("yDate0", core::Date());
    core::globals().declare("ycr", "\r\n");
    dialog = gui::Dialog::make();
    dialog->create({100, 100}, {640, 420}, true);
    core::globals().declare("yMDI", Value(std::static_pointer_cast<gui::Control>(dialog)));
    data::setStatusMessage(
        [this](const std::string& text, const std::string& kind) { messages.push_back(kind + ":" + text); });
  }
  void TearDown() override {
    // The hook captures this fixture, so it is removed first. Work areas are closed before the
    // dialog goes and the program state is reset.
    data::setStatusMessage({});
    dbf::closeAll();
    dialog->destroy();
    gt::resetProgram();
  }

  // Rows of class zRow with the members Nr, Datum and Text.
  static Value rows(const std::vector<std::vector<Value>>& cells) {
    // Called on every use of rows, so the class may be defined again within one test with the same
    // members.
    const auto& zRow = core::defineClass("zRow", {"Nr", "Datum", "Text"});
    Value list = Value::array();
    for (const auto& c : cells) {
      Value r = zRow.create();
      core::setMember(r, "Nr", c[0]);
      core::setMember(r, "Datum", c[1]);
      core::setMember(r, "Text", c[2]);
      list.elements().push_back(r);
    }
    return list;
  }
  // Spalten and Array are set before Create, and PosSize lays the rows out afterwards. The
  // sortable flag decides whether the heading menu offers sorting: five entries against one.
  std::shared_ptr<ui::browse::ZBrowse> list(Value array, bool sortable = true) {
    auto b = ui::browse::ZBROWSE().New(dialog->drawingArea());
    b->set("Spalten", arr(arr("Nr", "Nr", 5), arr("Datum", "Datum", 10), arr("Text", "Text", 10)));
    b->set("Array", array);
    b->set("lSort", sortable);
    b->Create();
    b->PosSize(arr(20, 70), arr(580, 225));
    return b;
  }
  static std::vector<std::string> column(const Value& array, const char* member) {
    std::vector<std::string> out;
    // Elements are counted from 1. NIL is written as NIL so a missing value is told apart from an
    // empty text, and non-text values go through their display text.
    for (std::size_t i = 1; i <= array.size(); ++i) {
      Value v = core::memberOf(array[i], member);
      out.push_back(v.isNil() ? "NIL" : v.isText() ? v.text() : core::toDisplayText(v));
    }
    return out;
  }
  // Opens the heading menu of a column and chooses an entry, as the operator does.
  void choose(const std::shared_ptr<ui::browse::ZBrowse>& b, int column, const std::string& entry) {
    // The menu need not be open at once. Events are drained and the helper waits for it to open
    // before choosing, then drains again so the chosen action has run before the caller checks.
    gt::rightClickHeading(b, column);
    gui::drainEvents(20);
    ASSERT_TRUE(b->menu() && gt::waitUntil([&] { return b->menu()->isOpen(); }));
    ASSERT_TRUE(gt::chooseMenuItem(b->menu(), entry)) << entry;
    gui::drainEvents(20);
  }

  testing_support::TempDrives drives;
  std::shared_ptr<gui::Dialog> dialog;
  std::vector<std::string> messages;
};

// A sortable array list offers ascending, descending, the original order, a separator and the
// copy, with the column heading in the captions. A table list offers only the copy.
TEST_F(SortAndCopy, TheMenuOfASortableListAndOfATable) {
  auto b = list(rows({{Value("1"), Value(), Value("a")}}));
  gt::rightClickHeading(b, 2);
  gui::drainEvents(20);
  ASSERT_NE(b->menu(), nullptr);
  const auto menu = b->menu();
  ASSERT_EQ(menu->itemCount(), 5);
  EXPECT_EQ(menu->itemCaption(1), "Aufsteigend sortieren nach Datum");
  EXPECT_EQ(menu->itemCaption(2), "Absteigend sortieren nach Datum");
  EXPECT_EQ(menu->itemCaption(3), "Ursprüngliche Sortierung"_w);
  EXPECT_TRUE(menu->isSeparator(4));
  EXPECT_EQ(menu->itemCaption(5), "Tabelleninhalt in die Zwischenablage");
  // A table list never sorts, whatever lSort says.
  dbf::createTable("C:\\t", {{"NAME", 'C', 5, 0}});
  auto t = ui::browse::ZBROWSE().New(dialog->drawingArea());
  t->set("Spalten", arr(arr("Name", "NAME", 5)));
  t->set("File", "C:\\t");
  t->set("lSort", true);
  t->Create();
  t->PosSize(arr(20, 70), arr(300, 120));
  gt::rightClickHeading(t, 1);
  gui::drainEvents(20);
  ASSERT_NE(t->menu(), nullptr);
  EXPECT_EQ(t->menu()->itemCount(), 1);
}

TEST_F(SortAndCopy, SortingTwiceThenTheOriginalOrder) {
  const core::Date d1 = core::Date::fromYmd(2018, 3, 12), d2 = core::Date::fromYmd(2018, 4, 1),
                   d3 = core::Date::fromYmd(2017, 12, 31);
  Value array = rows({{Value("9"), Value(d1), Value("12.03.2018")},
                      {Value("10"), Value(d2), Value("01.04.2018")},
                      {Value("2"), Value(d3), Value("31.12.2017")}});
  // Checked after sorting, this handle shows that the list reorders the array the caller passed,
  // not a copy of it.
  const Value callersArray = array;
  auto b = list(array);
  b->set("Pos", 2);
  // Nr holds the texts 9, 10 and 2. As text they would order 10, 2, 9; because they hold numbers
  // they order 2, 9, 10.
  choose(b, 1, "Aufsteigend sortieren nach Nr");
  EXPECT_EQ(column(callersArray, "Nr"), (std::vector<std::string>{"2", "9", "10"})) << "numbers in texts";
  // Pos stays 2 although a different element now stands there: the cursor keeps an index, not a
  // row.
  EXPECT_EQ(b->get("Pos").number(), 2) << "the cursor keeps its index";
  auto shown = b->shownRows();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0][0], "2");
  EXPECT_EQ(shown[2][0], "10");

  // Descending by date: d2 (2018-04-01), then d1 (2018-03-12), then d3 (2017-12-31), as their Text
  // members show.
  choose(b, 2, "Absteigend sortieren nach Datum");
  EXPECT_EQ(column(callersArray, "Text"),
            (std::vector<std::string>{"01.04.2018", "12.03.2018", "31.12.2017"}));
  // As plain text the order would be 01.04.2018, 12.03.2018, 31.12.2017. Compared as dates, the
  // 2017 one comes first.
  b->SortAuf(true, 3);  // texts that hold dates compare as dates
  EXPECT_EQ(column(b->get("Array"), "Text"),
            (std::vector<std::string>{"31.12.2017", "12.03.2018", "01.04.2018"}));

  // The original order is the one before the first sort (9, 10, 2), not the one before the latest
  // sort.
  choose(b, 1, "Ursprüngliche Sortierung"_w);
  EXPECT_EQ(column(b->get("Array"), "Nr"), (std::vector<std::string>{"9", "10", "2"}))
      << "before the first sort";
  EXPECT_EQ(b->shownRows()[0][0], "9");
  // A further sort and restore gives that order again, so later sorts do not replace the saved
  // order.
  b->SortAuf(false, 1);
  b->Sort0();
  EXPECT_EQ(column(b->get("Array"), "Nr"), (std::vector<std::string>{"9", "10", "2"}))
      << "each restore the same";
}

TEST_F(SortAndCopy, MixedCellsSortWithoutFault) {
  // Cells of every type side by side: the comparison over them is neither strict nor
  // transitive, and the sort must still give back every row once.
  std::mt19937 random(17);
  // One cell of each kind sits side by side: texts holding numbers, a date text, a percentage,
  // blanks, booleans, a real date and NIL. Pairs of them are therefore compared under every form.
  const std::vector<Value> kinds = {Value(),
                                    Value("10"),
                                    Value("9"),
                                    Value("abc"),
                                    Value(""),
                                    Value(3.5),
                                    Value(-2),
                                    Value(core::Date::fromYmd(2020, 1, 1)),
                                    Value("01.01.2019"),
                                    Value(true),
                                    Value("12%"),
                                    Value(" ")};
  for (int round = 0; round < 200; ++round) {
    std::vector<std::vector<Value>> cells;
    // Between 1 and 40 rows. The Text member numbers the rows so the result can be checked as a
    // permutation.
    const int n = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < n; ++i)
      cells.push_back({kinds[random() % kinds.size()], Value(), Value(std::to_string(i))});
    Value array = rows(cells);
    auto b = list(array);
    // The direction alternates from round to round.
    b->SortAuf(round % 2 == 0, 1);
    auto ids = column(b->get("Array"), "Text");
    // Sorting the row numbers back and comparing them with 0 to n−1 proves that each row appears
    // exactly once, whatever order the sort produced.
    std::sort(ids.begin(), ids.end(),
              [](const std::string& a, const std::string& c) { return std::stoi(a) < std::stoi(c); });
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(ids[static_cast<std::size_t>(i)], std::to_string(i)) << "round " << round;
    b->Destroy();
  }
  // The merge itself never reads outside the range whatever the comparison answers.
  for (int round = 0; round < 200; ++round) {
    // Between 0 and 99 items, so the empty range is included. The comparison answers at random,
    // and may even answer differently for the same pair.
    std::vector<int> items(static_cast<std::size_t>(random() % 100));
    for (std::size_t i = 0; i < items.size(); ++i) items[i] = static_cast<int>(i);
    ui::browse::mergeSort(items, [&](int, int) { return random() % 2 == 0; });
    std::sort(items.begin(), items.end());
    for (std::size_t i = 0; i < items.size(); ++i) ASSERT_EQ(items[i], static_cast<int>(i));
  }
}

TEST_F(SortAndCopy, CellsPreparedOnceCompareAsTheValueComparisonDoes) {
  const std::vector<Value> cells = {Value(),
                                    Value("10"),
                                    Value("9"),
                                    Value("abc"),
                                    Value("ABC"),
                                    Value(""),
                                    Value("   "),
                                    Value(3.5),
                                    Value(10),
                                    Value(-2),
                                    Value(core::Date::fromYmd(2020, 1, 1)),
                                    Value(core::Date()),
                                    Value("01.01.2019"),
                                    Value("31.12.2019"),
                                    Value("12.03.18"),
                                    Value(true),
                                    Value(false),
                                    Value("12%"),
                                    Value("0,00"),
                                    Value("1.234,5"),
                                    Value(core::Memo{"Notiz"}),
                                    Value(core::Memo{"42"}),
                                    arr(1, 2),
                                    Value("M\xFCller"),
                                    Value("Meier")};
  // Every ordered pair of the 25 cells is checked, 625 comparisons including each cell against
  // itself. Each comparison uses freshly prepared keys.
  for (const Value& a : cells)
    for (const Value& b : cells)
      EXPECT_EQ(ui::browse::keyGE(ui::browse::prepareSortKey(a), ui::browse::prepareSortKey(b)),
                data::XGE(a, b))
          << core::toDisplayText(a) << " / " << core::toDisplayText(b);
}

// Compares the list's sort with mergeSort run directly on XGE over the raw cells. Matching row
// numbers mean equal cells also end up in the same relative order, which the columns with repeated
// cells exercise.
TEST_F(SortAndCopy, SortingGivesTheOrderOfTheValueComparison) {
  std::mt19937 random(5);
  const std::vector<Value> kinds = {
      Value(),      Value("10"), Value("9"),    Value("Meier"),
      Value(""),    Value(3.5),  Value(7),      Value("01.01.2019"),
      Value(false), Value("5%"), Value("Abel"), Value(core::Date::fromYmd(2019, 6, 1))};
  using core::Memo;
  // Columns of one kind each (NIL cells among them, equal cells that must keep their order),
  // and columns of mixed kinds.
  const std::vector<std::vector<Value>> columns = {
      {Value("Meier"), Value("Abel"), Value("M\xFCller"), Value("meier"), Value()},
      {Value("M\xFCller"), Value("Mueller"), Value("\xC4rger"), Value("Zander"), Value("M\xFCller ")},
      {Value(3.5), Value(7), Value(-1), Value(7), Value()},
      {Value("10"), Value("9"), Value("1.000,5"), Value("5%"), Value("0,00")},
      {Value("01.01.2019"), Value("31.12.2018"), Value("01.01.2019"), Value(), Value("15.06.19")},
      {Value("01.01.2019"), Value(""), Value("31.12.2018"), Value("   ")},  // blanks: the empty date
      {Value(core::Date::fromYmd(2019, 6, 1)), Value(core::Date::fromYmd(2018, 1, 1)), Value(core::Date())},
      {Value(true), Value(false), Value()},
      {Value(Memo{"Zimmer"}), Value(Memo{"Abel"}), Value(Memo{"zimmer"}), Value()},  // by their text
      {Value(Memo{"42"}), Value(Memo{"7"}), Value(Memo{"1.000,5"})},  // by the numbers' text form
      {Value(Memo{"01.02.2019"}), Value(Memo{"31.01.2019"}), Value(Memo{"01.02.2019"})},
      {Value(), Value()},
      {Value("Meier"), Value(""), Value("Abel"), Value("   "), Value()},  // blank names hold a date
      kinds,
  };
  // The rounds cycle through the columns, so each of the 14 pools is used ten times.
  for (int round = 0; round < 10 * static_cast<int>(columns.size()); ++round) {
    const std::vector<Value>& pool = columns[static_cast<std::size_t>(round) % columns.size()];
    std::vector<std::vector<Value>> cells;
    const int n = 1 + static_cast<int>(random() % 60);
    for (int i = 0; i < n; ++i)
      cells.push_back({pool[random() % pool.size()], Value(), Value(std::to_string(i))});
    // Rounds 0, 3, 6 and so on sort descending, the others ascending.
    const bool ascending = round % 3 != 0;
    // The order the value comparison itself gives, each comparison converting both cells.
    std::vector<std::vector<Value>> expected = cells;
    ui::browse::mergeSort(expected, [ascending](const std::vector<Value>& x, const std::vector<Value>& y) {
      // Ascending, x goes first when x is not >= y, that is x < y. Descending swaps the arguments,
      // so x goes first when y < x. Equal cells answer false either way.
      return ascending ? !data::XGE(x[0], y[0]) : !data::XGE(y[0], x[0]);
    });
    std::vector<std::string> wanted;
    for (const auto& c : expected) wanted.push_back(c[2].text());
    auto b = list(rows(cells));
    b->SortAuf(ascending, 1);
    EXPECT_EQ(column(b->get("Array"), "Text"), wanted) << "round " << round;
    b->Destroy();
  }
}

TEST_F(SortAndCopy, CopyOfAnArrayList) {
  Value array = rows({{Value("C:\\ZOV\\"), Value(core::Date::fromYmd(2026, 1, 2)), Value("Haus Sonne"_w)},
                      {Value("D:\\ZOV\\"), Value(), Value("Pension Müller"_w)}});
  // Not sortable, yet the menu still offers the copy.
  auto b = list(array, false);
  b->set("Pos", 2);
  choose(b, 1, "Tabelleninhalt in die Zwischenablage");
  // The Nr cells are copied as they stand, backslashes included. The date appears in its display
  // text.
  const std::string expected = "Nr\tDatum\tText\r\nC:\\ZOV\\\t" +
                               core::toDisplayText(Value(core::Date::fromYmd(2026, 1, 2))) +
                               "\tHaus Sonne\r\nD:\\ZOV\\\t\tPension M\xFCller";
  EXPECT_EQ(gui::clipboardText(), expected) << "headings, TAB, CR LF, NIL empty, no line break at the end";
  // Copying does not move the cursor.
  EXPECT_EQ(b->get("Pos").number(), 2);
  // Exactly one message, of kind I.
  EXPECT_EQ(messages,
            (std::vector<std::string>{"I:Die Tabelle wurde in die Windows-Zwischenablage kopiert"}));

  auto empty = list(Value::array());
  // Called directly, without the menu.
  empty->Clip();
  EXPECT_EQ(gui::clipboardText(), "Nr\tDatum\tText") << "an empty list: the headings alone";
}

}  // namespace
