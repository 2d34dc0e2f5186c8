// The browse with columns over a source walked with navigation callbacks.
#include <gtest/gtest.h>

#include <Qt>

#include "core/text.h"
#include "platform/gui/browse.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"

using namespace core::literals;
namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;

namespace {

// An in-memory source with a current row, as the program's array mode has one.
struct Source {
  // Rows of cell texts; pos is the 1-based current row, and dataCalls counts cell reads.
  std::vector<std::vector<std::string>> rows;
  long pos = 1;
  int dataCalls = 0;

  // Builds the navigation callbacks over rows and pos; each keeps pos between 1 and the row count,
  // and an empty source keeps it at 1.
  gui::Browse::Navigation navigation() {
    gui::Browse::Navigation n;
    auto count = [this] { return static_cast<long>(rows.size()); };
    n.skip = Value(core::Callback([this, count](const std::vector<Value>& a) {
      const long old = pos;
      // Clamps the move: with 3 rows and pos 2, a skip of 5 leaves pos at 3 and returns 1, the
      // number of rows actually moved.
      pos = std::max(1L, std::min(pos + a[0].integer(), std::max(1L, count())));
      return Value(pos - old);
    }));
    n.goTop = Value(core::Callback([this](const std::vector<Value>&) {
      pos = 1;
      return Value();
    }));
    n.goBottom = Value(core::Callback([this, count](const std::vector<Value>&) {
      pos = std::max(1L, count());
      return Value();
    }));
    n.physPos = Value(core::Callback([this](const std::vector<Value>&) { return Value(pos); }));
    // pos and physPos answer with the same callback.
    n.pos = n.physPos;
    n.goPos = Value(core::Callback([this, count](const std::vector<Value>& a) {
      // Rounds the requested position and clamps it, so 2.6 goes to row 3 and 0 goes to row 1.
      pos = std::clamp(std::lround(a[0].number()), 1L, std::max(1L, count()));
      return Value();
    }));
    n.firstPos = Value(core::Callback([](const std::vector<Value>&) { return Value(1); }));
    n.lastPos =
        Value(core::Callback([count](const std::vector<Value>&) { return Value(std::max(1L, count())); }));
    return n;
  }

  Value cell(std::size_t column) {
    return Value(core::Callback([this, column](const std::vector<Value>&) -> Value {
      ++dataCalls;
      // An empty source answers a blank for every cell, which the browse shows as one row.
      if (rows.empty()) return Value(" ");
      return Value(rows[static_cast<std::size_t>(pos - 1)][column]);
    }));
  }
};

class BrowseTest : public ::testing::Test {
 protected:
  // Each test starts with an empty queue and a 580 by 225 browse in a 600 by 400 dialog.
  void SetUp() override {
    gui::threadQueue()->clear();
    dialog = gui::Dialog::make();
    dialog->create({0, 0}, {600, 400});
    browse = gui::Browse::make(dialog);
    browse->setNavigation(source.navigation());
    browse->setHorizontalScroll(false);
    browse->setUserColumnResize(false);
    browse->setCursorMode(3);
    browse->create({20, 70}, {580, 225});
  }
  void TearDown() override { t::resetProgram(); }

  void addColumns() {
    const char* headings[] = {"Verzeichnis", "Vers.", "Hausname"};
    const int widths[] = {250, 50, 200};
    for (std::size_t i = 0; i < 3; ++i) {
      // Three columns with widths 250, 50 and 200; code 117 has no role and is kept as given.
      auto col = gui::BrowseColumn::make({{gui::colset::kHeading, Value(headings[i])},
                                          {117, Value(0)},
                                          {gui::colset::kFont, Value("10.Arial Fett")},
                                          {gui::colset::kWidth, Value(widths[i])}});
      col->setDataCallback(source.cell(i));
      browse->addColumn(col);
    }
  }

  // Reads up to 50 events, waiting 200 ms for each, and returns the first with the given code or
  // kNone; after 50 other events it returns a default Event.
  gui::Event next(int code) {
    for (int i = 0; i < 50; ++i) {
      gui::Event e = gui::nextEvent(200);
      if (e.code == code || e.code == gui::ev::kNone) return e;
    }
    return {};
  }

  Source source;
  std::shared_ptr<gui::Dialog> dialog;
  std::shared_ptr<gui::Browse> browse;
};

// With pos at 2, refreshAll reads all three rows and must leave the source on row 2 again.
TEST_F(BrowseTest, RefreshReadsEveryRowCellByCellAndReturnsToTheCurrentRow) {
  source.rows = {{"C:\\ZOV\\", "4.3F", "Haus Seeblick"},
                 {"D:\\ZOV\\", "4.2A", "Pension Sonne"},
                 {"E:\\ZOV1\\", "4.3B", "Gasthof Linde"}};
  addColumns();
  source.pos = 2;
  browse->refreshAll();
  EXPECT_EQ(browse->shownRows(), source.rows);
  EXPECT_EQ(browse->currentRow(), 2);
  EXPECT_EQ(source.pos, 2);
  EXPECT_EQ(source.dataCalls, 9);  // each row's cells once, first column first
  source.rows[1][2] = "Pension Mond";
  // Only the current row is read again, which picks up the changed cell.
  browse->refreshCurrent();
  EXPECT_EQ(browse->shownRows()[1][2], "Pension Mond");
}

TEST_F(BrowseTest, AnEmptySourceShowsOneRowOfBlanks) {
  addColumns();
  browse->refreshAll();
  EXPECT_EQ(browse->shownRows(), (std::vector<std::vector<std::string>>{{" ", " ", " "}}));
}

TEST_F(BrowseTest, MarkingARowMovesTheSourceThereWhenTheOwnerHandlesIt) {
  source.rows = {{"a", "1", "x"}, {"b", "2", "y"}, {"c", "3", "z"}};
  addColumns();
  browse->refreshAll();
  std::vector<Value> marked;
  browse->setHandler(gui::ev::kItemMarked, Value(core::Callback([&](const std::vector<Value>& a) {
                       marked = a;
                       return Value();
                     })));
  // Marking row 3 only posts kItemMarked; the source moves when the event is handled.
  t::markRow(browse, 3);
  const gui::Event e = next(gui::ev::kItemMarked);
  ASSERT_EQ(e.code, gui::ev::kItemMarked);
  EXPECT_EQ(e.mp1.number(), 3);
  EXPECT_EQ(source.pos, 1);  // nothing moves before the owner handles the event
  gui::handleEvent(e);
  EXPECT_EQ(source.pos, 3);
  EXPECT_EQ(browse->currentRow(), 3);
  ASSERT_EQ(marked.size(), 3u);
  // The handler's third argument is the browse itself.
  EXPECT_EQ(gui::asControl(marked[2]), browse);
}

TEST_F(BrowseTest, DoubleClickAndEnterSelectTheRow) {
  source.rows = {{"a", "1", "x"}, {"b", "2", "y"}};
  addColumns();
  browse->refreshAll();
  std::vector<long> selected;
  browse->setHandler(gui::ev::kItemSelected, Value(core::Callback([&](const std::vector<Value>&) {
                       // Records the source's row as each selection is handled: 2 from the double
                       // click, then 1 from Enter.
                       selected.push_back(source.pos);
                       return Value();
                     })));
  t::doubleClickRow(browse, 2);
  for (gui::Event e = gui::nextEvent(50); e.code != gui::ev::kNone; e = gui::nextEvent(50))
    gui::handleEvent(e);
  t::markRow(browse, 1);
  t::pressKey(browse, Qt::Key_Return);
  for (gui::Event e = gui::nextEvent(50); e.code != gui::ev::kNone; e = gui::nextEvent(50))
    gui::handleEvent(e);
  EXPECT_EQ(selected, (std::vector<long>{2, 1}));
}

TEST_F(BrowseTest, RightClickOnAHeadingTellsTheColumn) {
  source.rows = {{"a", "1", "x"}};
  addColumns();
  browse->refreshAll();
  std::vector<Value> args;
  browse->setHandler(gui::ev::kHeaderRightDown, Value(core::Callback([&](const std::vector<Value>& a) {
                       args = a;
                       return Value();
                     })));
  // Column 2 starts after column 1's 250 pixels and is 50 wide, so x falls between 250 and 300.
  t::rightClickHeading(browse, 2);
  gui::handleEvent(next(gui::ev::kHeaderRightDown));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[1].number(), 2);
  const gui::Point at = gui::toPoint(args[0]);
  EXPECT_GE(at.x, 250);  // within the second column's heading
  EXPECT_LT(at.x, 300);
  EXPECT_GT(at.y, 180);  // near the top of the browse
}

TEST_F(BrowseTest, ColumnSettingsGiveHeadingWidthAndAlignment) {
  addColumns();
  ASSERT_EQ(browse->columnCount(), 3);
  auto col = browse->column(2);
  EXPECT_EQ(col->heading(), "Vers.");
  // The size is the column's width by the browse's row height.
  EXPECT_EQ(col->size(), (gui::Size{50, gui::Browse::kRowHeight}));
  EXPECT_EQ(col->setting(117).number(), 0);  // codes without a role are kept as given
  col->configure({{gui::colset::kHeading, Value("V")},
                  {gui::colset::kWidth, Value(43.359375)},
                  {gui::colset::kAlignment, Value(2)}});
  EXPECT_EQ(col->heading(), "V");
  // A width of 43.359375 is cut to 43, and alignment 2 reads back as kRight.
  EXPECT_EQ(col->size().width, 43);
  EXPECT_EQ(col->alignment(), gui::align::kRight);
  // Heading and width replace their settings, while alignment is new, so the four settings become
  // five.
  EXPECT_EQ(col->settings().size(), 5u);
  EXPECT_EQ(col->parent(), browse);
  // Columns count from 1, and there are only three.
  EXPECT_EQ(browse->column(4), nullptr);
}

// Runs the events the window thread sent until none comes for a while.
void handlePending() {
  // Stops once 100 ms pass with no event.
  for (gui::Event e = gui::nextEvent(100); e.code != gui::ev::kNone; e = gui::nextEvent(100))
    gui::handleEvent(e);
}

std::vector<std::string> firstCells(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r[0]);
  return out;
}

TEST_F(BrowseTest, AMillionRowsAreReadOnlyWhereTheWindowShowsThem) {
  const long n = 1000000;
  source.rows.reserve(n);
  for (long i = 1; i <= n; ++i) source.rows.push_back({std::to_string(i), "", ""});
  addColumns();
  const int window = browse->windowRows();
  // The rows that fit the browse's height; the step table below requires eight.
  ASSERT_EQ(window, (225 - gui::Browse::kFrameHeight) / gui::Browse::kRowHeight);
  browse->refreshAll();
  EXPECT_EQ(browse->shownRows().size(), static_cast<std::size_t>(window));
  // 24 reads: three columns of the eight shown rows, and none of the million others.
  EXPECT_EQ(source.dataCalls, 3 * window) << "only the rows the window shows are read";
  EXPECT_EQ(browse->scrollBar().value, 0);
  EXPECT_TRUE(browse->scrollBar().enabled);

  struct Step {
    int key, modifiers;
    long pos;           // the source's current row afterwards
    const char* first;  // the first row shown
    int row;            // the cursor's row in the window
  };
  // With eight rows, PageDown from row 2 goes to row 10 and shows rows 9 to 16, with the cursor
  // still in window row 2. Ctrl+End shows from n-7 = 999993. PageUp from n goes to 999992 and
  // shows from 999985 in window row 8. Down at the end and Up at the top do not move.
  const Step steps[] = {
      {Qt::Key_Down, 0, 2, "1", 2},
      {Qt::Key_PageDown, 0, 2 + window, "9", 2},
      {Qt::Key_End, Qt::ControlModifier, n, "999993", window},
      {Qt::Key_Down, 0, n, "999993", window},
      {Qt::Key_PageUp, 0, n - window, "999985", window},
      {Qt::Key_Home, Qt::ControlModifier, 1, "1", 1},
      {Qt::Key_Up, 0, 1, "1", 1},
  };
  ASSERT_EQ(window, 8) << "the table of steps assumes eight rows";
  for (const Step& s : steps) {
    source.dataCalls = 0;
    t::pressKey(browse, s.key, s.modifiers);
    handlePending();
    EXPECT_EQ(source.pos, s.pos) << s.key;
    EXPECT_EQ(browse->shownRows()[0][0], s.first) << s.key;
    EXPECT_EQ(browse->currentRow(), s.row) << s.key;
    // Each step reads exactly the window's 24 cells again.
    EXPECT_EQ(source.dataCalls, 3 * window) << s.key;
  }
  // The scroll bar follows the logical position; dragging it goes there.
  t::pressKey(browse, Qt::Key_End, Qt::ControlModifier);
  handlePending();
  // At the last row the scroll bar stands at its maximum, kScrollSteps.
  EXPECT_EQ(browse->scrollBar().value, gui::Browse::kScrollSteps);
  // Dragging to the middle moves the source to about row 500000, within one row.
  t::dragBrowseScrollBar(browse, 0.5);
  handlePending();
  EXPECT_NEAR(static_cast<double>(source.pos), n / 2.0, 1.0);
  EXPECT_EQ(browse->shownRows()[0][0], std::to_string(source.pos));
  EXPECT_NEAR(browse->scrollBar().value, gui::Browse::kScrollSteps / 2, 1);
}

TEST_F(BrowseTest, TheWindowEndsAtTheSourcesLastRow) {
  for (int i = 1; i <= 20; ++i) source.rows.push_back({std::to_string(i), "", ""});
  addColumns();
  source.pos = 18;
  browse->refreshAll();  // the cursor stands in the first row: the window would run past the end
  // Eight rows from row 18 would run past row 20, so the window shows rows 13 to 20, and the
  // cursor sits in window row 6 (18 - 13 + 1). Marking window row 2 then means source row 14.
  EXPECT_EQ(firstCells(browse->shownRows()),
            (std::vector<std::string>{"13", "14", "15", "16", "17", "18", "19", "20"}));
  EXPECT_EQ(browse->currentRow(), 6);
  EXPECT_EQ(source.pos, 18);
  t::markRow(browse, 2);
  handlePending();
  EXPECT_EQ(source.pos, 14);
}

TEST_F(BrowseTest, AColourCallbackColoursItsCells) {
  source.rows = {{"rot", "1", "x"}, {"blau", "2", "y"}};
  addColumns();
  browse->column(1)->setColourCallback(Value(core::Callback([](const std::vector<Value>& a) {
    // Cells reading "rot" get the colour pair white and 2, and the sampled cell pixel must show
    // colour 2.
    return a[0].text() == "rot" ? core::arr(gui::colour::kWhite, 2) : Value();
  })));
  source.pos = 2;  // the first row is not the marked one
  browse->refreshAll();
  // Row 1 holds "rot" and shows colour 2; row 2 holds "blau" and does not.
  EXPECT_EQ(t::cellPixel(browse, 1, 1), *gui::colourRgb(2));
  EXPECT_NE(t::cellPixel(browse, 1, 2), *gui::colourRgb(2));
}

TEST_F(BrowseTest, TheHeadingStandsAboveTheFirstRow) {
  source.rows = {{"a", "1", "x"}, {"b", "2", "y"}};
  addColumns();
  // Every cell of column 1 is coloured 2, so a pixel of that colour near the top would mean the
  // rows cover the heading.
  browse->column(1)->setColourCallback(
      Value(core::Callback([](const std::vector<Value>&) { return core::arr(gui::colour::kWhite, 2); })));
  source.pos = 2;
  browse->refreshAll();
  ASSERT_EQ(t::cellPixel(browse, 1, 1), *gui::colourRgb(2));
  // Just below the upper edge: the heading, which the rows' scroll bar must not push away.
  const int upperEdge = browse->size().height - 1;
  // The pixel six below the upper edge and four from the left must not be colour 2.
  EXPECT_NE(t::pixelAt(browse, {4, upperEdge - 6}), *gui::colourRgb(2));
}

}  // namespace
