// The browse: a list with columns over a data source that the program walks with callbacks.
//
// The browse is virtual: it reads only the rows it shows, and only when the program refreshes
// it (refreshAll, refreshCurrent), on the thread that calls the refresh. The source's current
// row is the browse's current row; the browse knows only where that row stands in its window.
// A refresh steps back from the current row to the window's first row, reads as many rows as
// the window holds (each row's cells in column order: every column's data callback once per
// row, first column first), and steps back to the current row, all with the skip callback;
// when the source ends before the window is full, the window ends at the source's last row.
// So a refresh costs the same over ten rows as over a million.
//
// The operator's moves come to the owner thread as events, which handleEvent carries out on
// the source: marking a row (ev::kItemMarked) skips there; the cursor and page keys, the
// mouse wheel and the vertical scroll bar send ev::kBrowseScroll and move by skip, go to the
// first or last row, or (dragging the scroll bar) go to a logical position. The scroll bar
// shows the logical position (pos) between the first and the last one (firstPos, lastPos),
// read after every refresh. A double click or Enter sends ev::kItemSelected, a right click on
// a heading ev::kHeaderRightDown with (mouse position, column number).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/control.h"

namespace platform::gui {

class Browse;

class BrowseColumn : public Control {
 public:
  using Settings = std::vector<std::pair<int, core::Value>>;
  // A column with settings as (code, value) pairs (codes.h colset: heading 123, width 116,
  // heading font 119, alignment 110; other codes are kept as given).
  static std::shared_ptr<BrowseColumn> make(const Settings& settings = {});
  // Applies the given settings over the present ones.
  void configure(const Settings& settings);
  Settings settings() const;
  core::Value setting(int code) const;  // NIL when not set
  std::string heading() const;
  int width() const;
  int alignment() const;
  // The cell value of the current row: called with no arguments.
  void setDataCallback(core::Value callback);
  core::Value dataCallback() const;
  // Optional: called with the cell's value; an array {foreground, background} of colour numbers
  // colours the cell.
  void setColourCallback(core::Value callback);
  core::Value colourCallback() const;

 protected:
  explicit BrowseColumn(const Settings& settings);

 private:
  friend class Browse;
  mutable std::mutex mutex_;
  Settings settings_;
  core::Value data_;
  core::Value colour_;
};

class Browse : public Control {
 public:
  static constexpr int kRowHeight = 22;
  // Heading and frame above and below the rows.
  static constexpr int kFrameHeight = 29;
  // The scroll bar's resolution: its slider moves in this many steps from first to last.
  static constexpr int kScrollSteps = 10000;

  // What ev::kBrowseScroll asks for (mp1); kToPosition carries the slider's share (0 to 1) in mp2.
  enum ScrollAction {
    kLineUp = 1,
    kLineDown,
    kPageUp,
    kPageDown,
    kToFirst,
    kToLast,
    kToPosition,
    kWheelUp,
    kWheelDown
  };

  // The navigation callbacks: skip(n) returns the rows moved; goTop, goBottom; physPos returns
  // an identifier of the current row; pos, goPos(n), firstPos, lastPos serve the scroll bar.
  struct Navigation {
    core::Value skip, goTop, goBottom, physPos, pos, goPos, firstPos, lastPos;
  };

  static std::shared_ptr<Browse> make(const Ref& parent, const Ref& owner = nullptr);
  void setNavigation(Navigation navigation);
  Navigation navigation() const;

  void setHorizontalScroll(bool on);
  void setUserColumnResize(bool on);
  // 1: cell cursor, 2: no cursor, 3: row cursor (a whole row is marked).
  void setCursorMode(int mode);

  void addColumn(const std::shared_ptr<BrowseColumn>& column);
  int columnCount() const;
  std::shared_ptr<BrowseColumn> column(int index1) const;

  void refreshAll();
  void refreshCurrent();
  // Finishes pending drawing (the window thread has drawn when it returns).
  void stabilize();

  // What the browse shows: the rows read at the last refresh and the current row (1-based).
  std::vector<std::vector<std::string>> shownRows() const;
  int currentRow() const;
  // How many rows the window holds at its present height (at least one).
  int windowRows() const;
  // The vertical scroll bar as the toolkit shows it: slider position from 0 to kScrollSteps.
  struct ScrollBarState {
    int value = 0, maximum = 0;
    bool enabled = false;
  };
  ScrollBarState scrollBar() const;

  void handleEvent(const Event& e) override;

  // The columns' settings changed: headings, widths, alignment, fonts again.
  void applyColumns();

 protected:
  Browse(const Ref& parent, const Ref& owner);

 private:
  core::Value call(const core::Value& cb, std::vector<core::Value> args = {}) const;
  std::vector<std::string> readRow(const std::vector<std::shared_ptr<BrowseColumn>>& columns,
                                   std::vector<std::pair<int, int>>* colours) const;
  void moveTo(int row);  // row 1-based among the shown rows
  void scroll(int action, double share);
  long skip(long n) const;
  void updateScrollBar(const Navigation& nav);

  mutable std::mutex mutex_;
  Navigation nav_;
  std::vector<std::shared_ptr<BrowseColumn>> columns_;
  int current_ = 1;
};

}  // namespace platform::gui
