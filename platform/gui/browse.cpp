#include "platform/gui/browse.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <cmath>

#include "core/failure.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"
#include "platform/gui/events.h"

namespace platform::gui {

using detail::onGui;

namespace detail {

// What the browse shows: rows read by the program thread at its last refresh.
class BrowseModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  struct Column {
    QString heading;
    QFont font;
    bool hasFont = false;
    int alignment = align::kLeft;
  };

  int rowCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows.size());
  }
  int columnCount(const QModelIndex& parent) const override {
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto r = static_cast<std::size_t>(index.row());
    const auto c = static_cast<std::size_t>(index.column());
    if (r >= rows.size() || c >= rows[r].size()) return {};
    switch (role) {
      case Qt::DisplayRole:
        return rows[r][c];
      case Qt::TextAlignmentRole:
        return QVariant(static_cast<int>(qtAlignment(columns[c].alignment) | Qt::AlignVCenter));
      case Qt::ForegroundRole:
      case Qt::BackgroundRole: {
        if (r >= colours.size() || c >= colours[r].size()) return {};
        const int code = role == Qt::ForegroundRole ? colours[r][c].first : colours[r][c].second;
        if (auto q = qcolour(code)) return *q;
        return {};
      }
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
      return {};
    const auto& col = columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return col.heading;
    if (role == Qt::FontRole && col.hasFont) return col.font;
    if (role == Qt::TextAlignmentRole)
      return QVariant(static_cast<int>(qtAlignment(col.alignment) | Qt::AlignVCenter));
    return {};
  }

  void setContent(std::vector<std::vector<QString>> newRows,
                  std::vector<std::vector<std::pair<int, int>>> newColours) {
    beginResetModel();
    rows = std::move(newRows);
    colours = std::move(newColours);
    endResetModel();
  }

  void setColumns(std::vector<Column> newColumns) {
    if (newColumns.size() != columns.size()) {
      beginResetModel();
      columns = std::move(newColumns);
      for (auto& row : rows) row.resize(columns.size());
      endResetModel();
      return;
    }
    columns = std::move(newColumns);
    if (!columns.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns.size()) - 1);
  }

  void setRow(int row, std::vector<QString> cells, std::vector<std::pair<int, int>> cellColours) {
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    rows[static_cast<std::size_t>(row)] = std::move(cells);
    if (static_cast<std::size_t>(row) < colours.size())
      colours[static_cast<std::size_t>(row)] = std::move(cellColours);
    emit dataChanged(index(row, 0), index(row, std::max(0, static_cast<int>(columns.size()) - 1)));
  }

  std::vector<Column> columns;
  std::vector<std::vector<QString>> rows;
  std::vector<std::vector<std::pair<int, int>>> colours;
  bool quiet = false;  // the program moves the cursor: no event for it
};

namespace {

class BrowseView : public QTableView {
 public:
  explicit BrowseView(QWidget* parent) : QTableView(parent), scrollBar(new QScrollBar(Qt::Vertical, this)) {
    // The rows shown are the whole model: the view's own scroll bar would never move. Ours
    // stands where it would and follows the source's logical position.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBar->setObjectName("browseScrollBar");
    scrollBar->setRange(0, 0);
    scrollBar->setEnabled(false);
    QObject::connect(scrollBar, &QScrollBar::actionTriggered, this, [this](int action) {
      switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
          return send(Browse::kLineDown);
        case QAbstractSlider::SliderSingleStepSub:
          return send(Browse::kLineUp);
        case QAbstractSlider::SliderPageStepAdd:
          return send(Browse::kPageDown);
        case QAbstractSlider::SliderPageStepSub:
          return send(Browse::kPageUp);
        case QAbstractSlider::SliderToMinimum:
          return send(Browse::kToFirst);
        case QAbstractSlider::SliderToMaximum:
          return send(Browse::kToLast);
        case QAbstractSlider::SliderMove:
          return send(Browse::kToPosition, scrollBar->maximum() > 0
                                               ? double(scrollBar->sliderPosition()) / scrollBar->maximum()
                                               : 0.0);
        default:
          return;
      }
    });
    placeScrollBar();
  }

  std::weak_ptr<Control> owner;
  QScrollBar* scrollBar;

  void send(int action, double share = 0) {
    if (auto c = owner.lock()) c->postEvent(ev::kBrowseScroll, action, share);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const bool ctrl = (e->modifiers() & Qt::ControlModifier) != 0;
    switch (e->key()) {
      case Qt::Key_Up:
        return send(Browse::kLineUp);
      case Qt::Key_Down:
        return send(Browse::kLineDown);
      case Qt::Key_PageUp:
        return send(ctrl ? Browse::kToFirst : Browse::kPageUp);
      case Qt::Key_PageDown:
        return send(ctrl ? Browse::kToLast : Browse::kPageDown);
      case Qt::Key_Home:
        if (ctrl) return send(Browse::kToFirst);
        break;
      case Qt::Key_End:
        if (ctrl) return send(Browse::kToLast);
        break;
      default:
        break;
    }
    QTableView::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      if (auto c = owner.lock()) c->postEvent(ev::kItemSelected, currentIndex().row() + 1);
    }
  }
  void wheelEvent(QWheelEvent* e) override {
    const int dy = e->angleDelta().y();
    if (dy != 0) send(dy > 0 ? Browse::kWheelUp : Browse::kWheelDown);
    e->accept();
  }
  void resizeEvent(QResizeEvent* e) override {
    QTableView::resizeEvent(e);
    placeScrollBar();
  }
  // The table places its heading above the rows by the viewport's top margin; our scroll bar
  // takes a right margin beside them, without giving the heading's place away.
  void updateGeometries() override {
    QTableView::updateGeometries();
    placeScrollBar();
  }

 private:
  void placeScrollBar() {
    const int w = scrollBar->sizeHint().width();
    QHeaderView* heading = horizontalHeader();
    const int top = heading->isHidden() ? 0 : heading->sizeHint().height();
    setViewportMargins(0, top, w, 0);
    const QRect rows = viewport()->geometry();
    if (!heading->isHidden()) heading->setGeometry(rows.left(), rows.top() - top, rows.width(), top);
    scrollBar->setGeometry(rows.right() + 1, rows.top(), w, rows.height());
  }
};

}  // namespace

QWidget* buildBrowse(Control& browse, QWidget* parent) {
  auto* view = new BrowseView(parent);
  auto* model = new BrowseModel(view);
  std::weak_ptr<Control> weak = browse.self();
  view->owner = weak;
  view->setModel(model);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Rows are chosen, not cells: Tab and Shift+Tab leave the list for the dialog's next control.
  view->setTabKeyNavigation(false);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(Browse::kRowHeight);
  view->verticalHeader()->setMinimumSectionSize(Browse::kRowHeight);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  auto& m = browse.impl();
  m.model = model;
  view->setHorizontalScrollBarPolicy(m.hScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  view->horizontalHeader()->setSectionResizeMode(m.userResize ? QHeaderView::Interactive
                                                              : QHeaderView::Fixed);
  QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                   [weak, model](const QModelIndex& current, const QModelIndex&) {
                     if (model->quiet || !current.isValid()) return;
                     if (auto c = weak.lock()) c->postEvent(ev::kItemMarked, current.row() + 1);
                   });
  QObject::connect(view, &QTableView::doubleClicked, view, [weak](const QModelIndex& index) {
    if (auto c = weak.lock()) c->postEvent(ev::kItemSelected, index.row() + 1);
  });
  QObject::connect(view->horizontalHeader(), &QHeaderView::customContextMenuRequested, view,
                   [weak, view](const QPoint& pos) {
                     auto c = weak.lock();
                     if (!c) return;
                     QHeaderView* header = view->horizontalHeader();
                     const int column = header->logicalIndexAt(pos) + 1;
                     // The position comes in the heading's viewport.
                     const QPoint inView = header->viewport()->mapTo(view, pos);
                     c->postEvent(ev::kHeaderRightDown, core::arr(inView.x(), view->height() - inView.y()),
                                  column);
                   });
  return view;
}

}  // namespace detail

namespace {

detail::BrowseView* viewOf(const Control& c) {
  return dynamic_cast<detail::BrowseView*>(c.impl().widget.data());
}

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
  onGui([&] {
    impl().hScrollBar = on;
    if (auto* v = viewOf(*this))
      v->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  });
}

void Browse::setUserColumnResize(bool on) {
  onGui([&] {
    impl().userResize = on;
    if (auto* v = viewOf(*this))
      v->horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
  });
}

void Browse::setCursorMode(int mode) {
  onGui([&] {
    impl().cursorMode = mode;
    if (auto* v = viewOf(*this)) {
      v->setSelectionBehavior(mode == 1 ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
      v->setSelectionMode(mode == 2 ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
    }
  });
}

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

void Browse::applyColumns() {
  std::vector<std::shared_ptr<BrowseColumn>> columns;
  {
    std::lock_guard lock(mutex_);
    columns = columns_;
  }
  std::vector<detail::BrowseModel::Column> look;
  std::vector<int> widths;
  for (const auto& col : columns) {
    detail::BrowseModel::Column c;
    c.heading = detail::qs(col->heading());
    c.alignment = col->alignment();
    core::Value font = col->setting(colset::kFont);
    if (font.isText() && !font.text().empty()) {
      c.font = detail::toQFont(font.text());
      c.hasFont = true;
    }
    look.push_back(c);
    widths.push_back(col->width());
  }
  onGui([&] {
    for (std::size_t i = 0; i < columns.size(); ++i) columns[i]->impl().size = {widths[i], kRowHeight};
    auto* model = impl().model;
    auto* view = viewOf(*this);
    if (model == nullptr || view == nullptr) return;
    model->setColumns(look);
    for (std::size_t i = 0; i < widths.size(); ++i)
      view->setColumnWidth(static_cast<int>(i), std::max(0, widths[i]));
  });
}

core::Value Browse::call(const core::Value& cb, std::vector<core::Value> args) const {
  if (!cb.isCallback()) return {};
  return cb.call(args);
}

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

long Browse::skip(long n) const {
  if (n == 0) return 0;
  return call(navigation().skip, {core::Value(n)}).integer();
}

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
  std::vector<std::vector<QString>> rows;
  std::vector<std::vector<std::pair<int, int>>> colours;
  int current = 1;
  if (!columns.empty() && nav.skip.isCallback()) {
    const int window = windowRows();
    rowPos = std::clamp(rowPos, 1, window);
    // The window's first row: as far above the current row as the cursor stood, if the source
    // has that many rows above it.
    const long above = -skip(-(rowPos - 1));
    const long below = skip(window - 1);  // from the first row to the window's last row
    long count = below + 1;
    current = static_cast<int>(above) + 1;
    if (count < window) {
      // The source ends inside the window: let the window end at its last row.
      const long back = -skip(-(window - 1));
      current = static_cast<int>(back - (below - above)) + 1;
      count = back + 1;
    } else {
      skip(-below);
    }
    for (long row = 1; row <= count; ++row) {
      std::vector<std::pair<int, int>> rowColours;
      std::vector<QString> cells;
      for (const auto& text : readRow(columns, &rowColours)) cells.push_back(detail::qs(text));
      rows.push_back(std::move(cells));
      colours.push_back(std::move(rowColours));
      if (row < count && skip(1) == 0) break;
    }
    // Back to the current row.
    skip(current - static_cast<long>(rows.size()));
  }
  {
    std::lock_guard lock(mutex_);
    current_ = current;
  }
  onGui([&] {
    auto* model = impl().model;
    auto* view = viewOf(*this);
    if (model == nullptr || view == nullptr) return;
    model->quiet = true;
    model->setContent(std::move(rows), std::move(colours));
    if (model->rowCount(QModelIndex()) > 0) view->setCurrentIndex(model->index(current - 1, 0));
    model->quiet = false;
  });
  updateScrollBar(nav);
}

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
  const int page = std::max(1, kScrollSteps / 10);
  onGui([&] {
    auto* view = viewOf(*this);
    if (view == nullptr) return;
    QSignalBlocker quiet(view->scrollBar);
    view->scrollBar->setRange(0, maximum);
    view->scrollBar->setPageStep(page);
    view->scrollBar->setValue(value);
    view->scrollBar->setEnabled(maximum > 0);
  });
}

Browse::ScrollBarState Browse::scrollBar() const {
  return onGui([&] {
    ScrollBarState state;
    if (auto* view = viewOf(*this)) {
      state.value = view->scrollBar->value();
      state.maximum = view->scrollBar->maximum();
      state.enabled = view->scrollBar->isEnabled();
    }
    return state;
  });
}

void Browse::refreshCurrent() {
  std::vector<std::shared_ptr<BrowseColumn>> columns;
  int current = 1;
  {
    std::lock_guard lock(mutex_);
    columns = columns_;
    current = current_;
  }
  std::vector<std::pair<int, int>> colours;
  std::vector<QString> cells;
  for (const auto& text : readRow(columns, &colours)) cells.push_back(detail::qs(text));
  onGui([&] {
    if (auto* model = impl().model) model->setRow(current - 1, std::move(cells), std::move(colours));
  });
}

void Browse::stabilize() {
  onGui([&] {
    if (impl().widget) impl().widget->repaint();
  });
}

std::vector<std::vector<std::string>> Browse::shownRows() const {
  return onGui([&] {
    std::vector<std::vector<std::string>> out;
    if (auto* model = impl().model)
      for (const auto& row : model->rows) {
        std::vector<std::string> cells;
        for (const auto& cell : row) cells.push_back(detail::cp(cell));
        out.push_back(std::move(cells));
      }
    return out;
  });
}

int Browse::currentRow() const {
  std::lock_guard lock(mutex_);
  return current_;
}

void Browse::moveTo(int row) {
  if (!navigation().skip.isCallback() || row < 1) return;
  const long moved = skip(row - currentRow());
  std::lock_guard lock(mutex_);
  current_ += static_cast<int>(moved);
}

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
