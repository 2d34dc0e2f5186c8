// The browse's toolkit-free part: its columns, the walk over the program's data source at a
// refresh, and the operator's moves carried out on the source (browse.h). What the window
// shows is the window layer's (detail/backend.h).
#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "platform/gui/browse.h"
#include "platform/gui/codes.h"
#include "platform/gui/detail/backend.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/events.h"
#include PLATFORM_GUI_IMPL_HEADER

namespace platform::gui {

using detail::onGui;

namespace {

// Text is shown as it is, NIL becomes an empty cell, and any other value goes through
// core::toDisplayText.
std::string cellText(const core::Value& v) {
  if (v.isText()) return v.text();
  if (v.isNil()) return "";
  return core::toDisplayText(v);
}

}  // namespace

// --- BrowseColumn -------------------------------------------------------------------------------

BrowseColumn::BrowseColumn(const Settings& settings) : Control(Kind::BrowseColumn, nullptr, nullptr) {
  configure(settings);
}

std::shared_ptr<BrowseColumn> BrowseColumn::make(const Settings& settings) {
  return std::shared_ptr<BrowseColumn>(new BrowseColumn(settings));
}

// A given code overwrites every present entry with that code, and a new code is appended in the
// order given. The lock is released before applyColumns, which reads the settings back through
// this same mutex.
void BrowseColumn::configure(const Settings& settings) {
  {
    std::lock_guard lock(mutex_);
    for (const auto& [code, value] : settings) {
      bool replaced = false;
      for (auto& present : settings_) {
        if (present.first == code) {
          present.second = value;
          replaced = true;
        }
      }
      if (!replaced) settings_.emplace_back(code, value);
    }
  }
  if (auto browse = std::dynamic_pointer_cast<Browse>(parent())) browse->applyColumns();
}

BrowseColumn::Settings BrowseColumn::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

core::Value BrowseColumn::setting(int code) const {
  std::lock_guard lock(mutex_);
  for (const auto& [c, v] : settings_)
    if (c == code) return v;
  return {};
}

std::string BrowseColumn::heading() const {
  return setting(colset::kHeading).textOr("");
}

int BrowseColumn::width() const {
  core::Value w = setting(colset::kWidth);
  // A width that is not a number, or not set, gives 100.
  return w.isNumber() ? static_cast<int>(w.number()) : 100;
}

int BrowseColumn::alignment() const {
  return static_cast<int>(setting(colset::kAlignment).numberOr(align::kLeft));
}

void BrowseColumn::setDataCallback(core::Value callback) {
  std::lock_guard lock(mutex_);
  data_ = std::move(callback);
}

core::Value BrowseColumn::dataCallback() const {
  std::lock_guard lock(mutex_);
  return data_;
}

void BrowseColumn::setColourCallback(core::Value callback) {
  std::lock_guard lock(mutex_);
  colour_ = std::move(callback);
}

core::Value BrowseColumn::colourCallback() const {
  std::lock_guard lock(mutex_);
  return colour_;
}

// --- Browse -------------------------------------------------------------------------------------

Browse::Browse(const Ref& parent, const Ref& owner) : Control(Kind::Browse, parent, owner) {
  // The browse is reached with Tab.
  impl().tabStop = true;
}

std::shared_ptr<Browse> Browse::make(const Ref& parent, const Ref& owner) {
  return std::shared_ptr<Browse>(new Browse(parent, owner));
}

void Browse::setNavigation(Navigation navigation) {
  std::lock_guard lock(mutex_);
  nav_ = std::move(navigation);
}

Browse::Navigation Browse::navigation() const {
  std::lock_guard lock(mutex_);
  return nav_;
}

void Browse::setHorizontalScroll(bool on) {
  // The flag is written through onGui; applyBrowseOptions then applies all three flags to the
  // view.
  onGui([&] { impl().hScrollBar = on; });
  detail::applyBrowseOptions(*this);
}

void Browse::setUserColumnResize(bool on) {
  onGui([&] { impl().userResize = on; });
  detail::applyBrowseOptions(*this);
}

void Browse::setCursorMode(int mode) {
  onGui([&] { impl().cursorMode = mode; });
  detail::applyBrowseOptions(*this);
}

// Making the browse the column's parent lets later configure calls on the column redo the browse's
// columns. The new column shows at once, with its heading and width.
void Browse::addColumn(const std::shared_ptr<BrowseColumn>& column) {
  column->impl().parent = self();
  onGui([&] { column->impl().status = kStatusCreated; });
  {
    std::lock_guard lock(mutex_);
    columns_.push_back(column);
  }
  applyColumns();
}

int Browse::columnCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(columns_.size());
}

std::shared_ptr<BrowseColumn> Browse::column(int index1) const {
  std::lock_guard lock(mutex_);
  if (index1 < 1 || index1 > static_cast<int>(columns_.size())) return nullptr;
  return columns_[static_cast<std::size_t>(index1 - 1)];
}

// The list is copied under the lock, and the settings are read outside it. Each column's size
// becomes its width × kRowHeight before the view is updated.
void Browse::applyColumns() {
  std::vector<std::shared_ptr<BrowseColumn>> columns;
  {
    std::lock_guard lock(mutex_);
    columns = columns_;
  }
  std::vector<int> widths;
  for (const auto& col : columns) widths.push_back(col->width());
  onGui([&] {
    for (std::size_t i = 0; i < columns.size(); ++i) columns[i]->impl().size = {widths[i], kRowHeight};
  });
  detail::showBrowseColumns(*this, columns);
}

// Anything that is not a callback (NIL included) gives NIL, so a missing navigation callback does
// nothing.
core::Value Browse::call(const core::Value& cb, std::vector<core::Value> args) const {
  if (!cb.isCallback()) return {};
  return cb.call(args);
}

// The data callback runs once per column, in column order. The colour callback gets that cell's
// value; an array of at least two entries gives the foreground and background, and a non-number
// entry falls back to colour::kDefault.
std::vector<std::string> Browse::readRow(const std::vector<std::shared_ptr<BrowseColumn>>& columns,
                                         std::vector<std::pair<int, int>>* colours) const {
  std::vector<std::string> cells;
  for (const auto& col : columns) {
    core::Value v = call(col->dataCallback());
    cells.push_back(cellText(v));
    std::pair<int, int> c{colour::kDefault, colour::kDefault};
    core::Value cc = col->colourCallback();
    if (cc.isCallback()) {
      core::Value r = cc.call({v});
      if (r.isArray() && r.size() >= 2)
        c = {static_cast<int>(r[1].numberOr(colour::kDefault)),
             static_cast<int>(r[2].numberOr(colour::kDefault))};
    }
    if (colours != nullptr) colours->push_back(c);
  }
  return cells;
}

// skip(0) never calls the source. The result is the number of rows actually moved, negative for
// upward moves.
long Browse::skip(long n) const {
  if (n == 0) return 0;
  return call(navigation().skip, {core::Value(n)}).integer();
}

// With a height of 250, (250 − 29) / 22 gives 10 rows; the result is never below 1.
int Browse::windowRows() const {
  return std::max(1, (size().height - kFrameHeight) / kRowHeight);
}

void Browse::refreshAll() {
  const Navigation nav = navigation();
  std::vector<std::shared_ptr<BrowseColumn>> columns;
  int rowPos = 1;
  {
    std::lock_guard lock(mutex_);
    columns = columns_;
    rowPos = current_;
  }
  std::vector<std::vector<std::string>> rows;
  std::vector<detail::CellColours> colours;
  int current = 1;
  // Without columns or a skip callback nothing is read: the browse shows no rows and the current
  // row becomes 1.
  if (!columns.empty() && nav.skip.isCallback()) {
    const int window = windowRows();
    // Keeps the cursor's place inside a window that may have shrunk since the last refresh.
    rowPos = std::clamp(rowPos, 1, window);
    // The window's first row: as far above the current row as the cursor stood, if the source
    // has that many rows above it.
    const long above = -skip(-(rowPos - 1));
    const long below = skip(window - 1);  // from the first row to the window's last row
    long count = below + 1;
    current = static_cast<int>(above) + 1;
    // For example: window 10, cursor place 4, 20 rows above the current row and 3 below. Then
    // above = 3 and below = 6, so count 7 is less than 10. back = 9, current = 9 − (6 − 3) + 1 = 7
    // and count = 10, which puts the current row 3 rows above the window's end.
    if (count < window) {
      // The source ends inside the window: let the window end at its last row.
      const long back = -skip(-(window - 1));
      current = static_cast<int>(back - (below - above)) + 1;
      count = back + 1;
    } else {
      // The window is full: return from its last row to its first row before reading.
      skip(-below);
    }
    for (long row = 1; row <= count; ++row) {
      detail::CellColours rowColours;
      rows.push_back(readRow(columns, &rowColours));
      colours.push_back(std::move(rowColours));
      // Reading stops early when a step moves no row, which happens if the source shrank after
      // counting. No step is taken after the last row is read.
      if (row < count && skip(1) == 0) break;
    }
    // Back to the current row.
    skip(current - static_cast<long>(rows.size()));
  }
  {
    std::lock_guard lock(mutex_);
    current_ = current;
  }
  detail::showBrowseRows(*this, std::move(rows), std::move(colours), current);
  // The scroll bar is set after the rows, from the source's position at the current row.
  updateScrollBar(nav);
}

// With first 1, last 101 and pos 26, the share is 0.25 and the value 2500. When last ≤ first, the
// maximum stays 0 and the bar is disabled. pos falls back to first when it is not a number, and
// the page step is 1000.
void Browse::updateScrollBar(const Navigation& nav) {
  int value = 0, maximum = 0;
  if (nav.pos.isCallback() && nav.firstPos.isCallback() && nav.lastPos.isCallback()) {
    const double first = call(nav.firstPos).numberOr(0), last = call(nav.lastPos).numberOr(0);
    const double pos = call(nav.pos).numberOr(first);
    if (last > first) {
      maximum = kScrollSteps;
      value =
          static_cast<int>(std::lround(std::clamp((pos - first) / (last - first), 0.0, 1.0) * kScrollSteps));
    }
  }
  detail::showBrowseScrollBar(*this, value, maximum, std::max(1, kScrollSteps / 10));
}

Browse::ScrollBarState Browse::scrollBar() const {
  return detail::browseScrollBar(*this);
}

// Rereads only the row the source stands on now, without moving it, and replaces the shown row at
// current_.
void Browse::refreshCurrent() {
  std::vector<std::shared_ptr<BrowseColumn>> columns;
  int current = 1;
  {
    std::lock_guard lock(mutex_);
    columns = columns_;
    current = current_;
  }
  detail::CellColours colours;
  std::vector<std::string> cells = readRow(columns, &colours);
  detail::showBrowseRow(*this, current, std::move(cells), std::move(colours));
}

void Browse::stabilize() {
  invalidate();
}

std::vector<std::vector<std::string>> Browse::shownRows() const {
  return detail::browseShownRows(*this);
}

int Browse::currentRow() const {
  std::lock_guard lock(mutex_);
  return current_;
}

// The source moves by the difference from the current row, and current_ moves only by the rows the
// source actually moved. No refresh follows, because the view already shows the new row as
// current.
void Browse::moveTo(int row) {
  if (!navigation().skip.isCallback() || row < 1) return;
  const long moved = skip(row - currentRow());
  std::lock_guard lock(mutex_);
  current_ += static_cast<int>(moved);
}

// rowPos is the place the current row takes in the window at the following refresh, and refreshAll
// builds the window around it. A line move past an edge is clamped: line down at place 10 of 10
// stays at 10, so the window scrolls one row. Page and wheel moves keep the cursor's place, and
// kToPosition puts it at the top unless share is 1.
void Browse::scroll(int action, double share) {
  const Navigation nav = navigation();
  if (!nav.skip.isCallback()) return;
  const int window = windowRows();
  int rowPos = currentRow();
  switch (action) {
    case kLineUp:
    case kLineDown:
      // The cursor moves; the window follows only at its edges.
      rowPos = std::clamp(rowPos + static_cast<int>(skip(action == kLineUp ? -1 : 1)), 1, window);
      break;
    case kPageUp:
    case kPageDown:
      skip(action == kPageUp ? -window : window);
      break;
    case kWheelUp:
    case kWheelDown:
      skip(action == kWheelUp ? -3 : 3);
      break;
    case kToFirst:
      call(nav.goTop);
      rowPos = 1;
      break;
    case kToLast:
      call(nav.goBottom);
      rowPos = window;
      break;
    case kToPosition: {
      const double first = call(nav.firstPos).numberOr(0), last = call(nav.lastPos).numberOr(0);
      call(nav.goPos, {core::Value(first + (last - first) * std::clamp(share, 0.0, 1.0))});
      rowPos = share >= 1.0 ? window : 1;
      break;
    }
    default:
      return;
  }
  {
    std::lock_guard lock(mutex_);
    current_ = rowPos;
  }
  refreshAll();
}

// mp1 is the 1-based shown row. A marked row always moves the source, while a selected row moves
// it only when it differs from the current row. The base handler runs afterwards for every event.
void Browse::handleEvent(const Event& e) {
  if ((e.code == ev::kItemMarked || e.code == ev::kItemSelected) && e.mp1.isNumber()) {
    const int row = static_cast<int>(e.mp1.integer());
    if (row != currentRow() || e.code == ev::kItemMarked) moveTo(row);
  }
  if (e.code == ev::kBrowseScroll && e.mp1.isNumber())
    scroll(static_cast<int>(e.mp1.integer()), e.mp2.numberOr(0));
  Control::handleEvent(e);
}

}  // namespace platform::gui
