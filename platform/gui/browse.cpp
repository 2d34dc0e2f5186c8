/*
 * The window side of the browse: a Qt table over a model that holds only the rows the program
 * thread read at its last refresh, with per-cell colour codes and each column's look. BrowseView
 * does not scroll itself. Cursor and page keys, the wheel and its own vertical scroll bar become
 * ev::kBrowseScroll events posted to the owning Control, which moves the data source and
 * refreshes. The detail functions called by the program thread convert text to QString first and
 * then do their work through onGui. showBrowseRows raises the model's quiet flag while it sets the
 * current row, so no ev::kItemMarked is sent back. browseScrollBar and browseShownRows report what
 * the toolkit shows now.
 */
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
#include "platform/gui/detail/backend.h"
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

  // A column's look: a heading, an optional font that is used only when hasFont is set, and an
  // alignment code that qtAlignment turns into Qt flags for both the heading and the cells.
  struct Column {
    QString heading;
    QFont font;
    bool hasFont = false;
    int alignment = align::kLeft;
  };

  // The model is a flat table: any valid parent has no children, so only the top level reports
  // rows and columns.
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
    // A row may hold fewer cells than there are columns, because setRow stores the cells as given;
    // a missing cell shows nothing instead of reading past the row.
    if (r >= rows.size() || c >= rows[r].size()) return {};
    switch (role) {
      case Qt::DisplayRole:
        return rows[r][c];
      case Qt::TextAlignmentRole:
        return QVariant(static_cast<int>(qtAlignment(columns[c].alignment) | Qt::AlignVCenter));
      case Qt::ForegroundRole:
      // Each cell keeps a (foreground, background) pair of colour codes; when the row has no
      // colours, or qcolour yields nothing for the code, the view's default colour is used.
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

  // This is a full model reset, so the view loses its current index; showBrowseRows sets the
  // current row again straight after this call.
  void setContent(std::vector<std::vector<QString>> newRows,
                  std::vector<std::vector<std::pair<int, int>>> newColours) {
    beginResetModel();
    rows = std::move(newRows);
    colours = std::move(newColours);
    endResetModel();
  }

  // When the number of columns changes, the model is reset and every stored row is padded or cut
  // to the new count. With the same count only the headings change, so headerDataChanged keeps the
  // rows and the current index.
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

  // row is 0-based, and a row outside the table is ignored. Colours are replaced only when the
  // colour table has that row. dataChanged covers the whole row, and names column 0 even when
  // there are no columns.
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

// A table whose moves go to the program: each key, wheel or scroll-bar action posts a scroll
// action, and the program answers with a refresh that rebuilds the rows and the scroll bar.
class BrowseView : public QTableView {
 public:
  explicit BrowseView(QWidget* parent) : QTableView(parent), scrollBar(new QScrollBar(Qt::Vertical, this)) {
    // The rows shown are the whole model: the view's own scroll bar would never move. Ours
    // stands where it would and follows the source's logical position.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBar->setObjectName("browseScrollBar");
    // The bar stays empty and disabled until showBrowseScrollBar gives it a range from the
    // source's positions.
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
        // A drag sends the slider's share of the range: position 2500 of maximum 10000 sends 0.25.
        // With maximum 0 it sends 0.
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

  // The event is posted only while the owning Control still exists; share is read only for
  // kToPosition.
  void send(int action, double share = 0) {
    if (auto c = owner.lock()) c->postEvent(ev::kBrowseScroll, action, share);
  }

 protected:
  // Up, Down, PageUp, PageDown and Ctrl+Home/End are handled here and never reach the table, so
  // the table's own current row does not move for them. Ctrl+PageUp and Ctrl+PageDown jump to the
  // first or last row.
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
    // Every other key, plain Home and End included, goes to the table. Enter then sends
    // ev::kItemSelected with the 1-based current row, which is 0 when there is none (-1 + 1).
    QTableView::keyPressEvent(e);
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      if (auto c = owner.lock()) c->postEvent(ev::kItemSelected, currentIndex().row() + 1);
    }
  }
  // One wheel notch or a whole burst sends a single step. A purely horizontal wheel (dy 0) sends
  // nothing, and accepting the event keeps the table from scrolling itself.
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
  // Reserves a top margin the heading's height and a right margin the bar's width, then places the
  // heading above the viewport and the bar right of it. With the viewport at x 0..499, the bar
  // starts at x 500. A hidden heading takes no height.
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

// The model is a child of the view and is destroyed with it. The view reaches the Control only
// through a weak pointer, and the model is stored in the control's impl, where the show functions
// find it.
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
  // Rows have the fixed height kRowHeight, the same value Browse::windowRows divides by, so the
  // rows read at a refresh fill the window.
  view->verticalHeader()->setDefaultSectionSize(Browse::kRowHeight);
  view->verticalHeader()->setMinimumSectionSize(Browse::kRowHeight);
  view->horizontalHeader()->setHighlightSections(false);
  view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  auto& m = browse.impl();
  m.model = model;
  view->setHorizontalScrollBarPolicy(m.hScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  view->horizontalHeader()->setSectionResizeMode(m.userResize ? QHeaderView::Interactive
                                                              : QHeaderView::Fixed);
  // An operator change of row sends ev::kItemMarked with the 1-based row. It is skipped while
  // quiet is set (the program placing the cursor) and when the index becomes invalid, as after a
  // reset.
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
                     // The column is 1-based; a right click past the last column gives 0, because
                     // logicalIndexAt returns -1 there.
                     const int column = header->logicalIndexAt(pos) + 1;
                     // The position comes in the heading's viewport.
                     const QPoint inView = header->viewport()->mapTo(view, pos);
                     // y is counted up from the view's bottom edge: in a view 300 high, a click at
                     // y 40 is sent as 260.
                     c->postEvent(ev::kHeaderRightDown, core::arr(inView.x(), view->height() - inView.y()),
                                  column);
                   });
  return view;
}

}  // namespace detail

namespace {

// nullptr when the control has no widget yet or its widget is not a BrowseView.
detail::BrowseView* viewOf(const Control& c) {
  return dynamic_cast<detail::BrowseView*>(c.impl().widget.data());
}

}  // namespace

// --- the browse's Qt window ------------------------------------------------------------------------

namespace detail {

// Reapplies the flags stored in impl to an existing view. cursorMode 1 selects single cells, 2
// allows no selection, and any other value selects whole rows, one at a time. With no view yet it
// does nothing.
void applyBrowseOptions(Browse& browse) {
  onGui([&] {
    auto* v = viewOf(browse);
    if (v == nullptr) return;
    const auto& m = browse.impl();
    v->setHorizontalScrollBarPolicy(m.hScrollBar ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    v->horizontalHeader()->setSectionResizeMode(m.userResize ? QHeaderView::Interactive : QHeaderView::Fixed);
    v->setSelectionBehavior(m.cursorMode == 1 ? QAbstractItemView::SelectItems
                                              : QAbstractItemView::SelectRows);
    v->setSelectionMode(m.cursorMode == 2 ? QAbstractItemView::NoSelection
                                          : QAbstractItemView::SingleSelection);
  });
}

// The columns' settings are read on the calling thread; only the finished looks and widths are
// handed to onGui. A font is used only when it is non-empty text, and a negative width becomes 0.
void showBrowseColumns(Browse& browse, const std::vector<std::shared_ptr<BrowseColumn>>& columns) {
  std::vector<BrowseModel::Column> look;
  std::vector<int> widths;
  for (const auto& col : columns) {
    BrowseModel::Column c;
    c.heading = qs(col->heading());
    c.alignment = col->alignment();
    core::Value font = col->setting(colset::kFont);
    if (font.isText() && !font.text().empty()) {
      c.font = toQFont(font.text());
      c.hasFont = true;
    }
    look.push_back(c);
    widths.push_back(col->width());
  }
  onGui([&] {
    auto* model = browse.impl().model;
    auto* view = viewOf(browse);
    if (model == nullptr || view == nullptr) return;
    model->setColumns(look);
    for (std::size_t i = 0; i < widths.size(); ++i)
      view->setColumnWidth(static_cast<int>(i), std::max(0, widths[i]));
  });
}

// current is 1-based among the rows, so current 3 becomes model row 2. quiet covers both the reset
// and setCurrentIndex, so neither one sends ev::kItemMarked back. With no rows, no current index
// is set.
void showBrowseRows(Browse& browse, std::vector<std::vector<std::string>> rows,
                    std::vector<CellColours> colours, int current) {
  std::vector<std::vector<QString>> shown;
  for (const auto& row : rows) {
    std::vector<QString> cells;
    for (const auto& text : row) cells.push_back(qs(text));
    shown.push_back(std::move(cells));
  }
  onGui([&] {
    auto* model = browse.impl().model;
    auto* view = viewOf(browse);
    if (model == nullptr || view == nullptr) return;
    model->quiet = true;
    model->setContent(std::move(shown), std::move(colours));
    if (model->rowCount(QModelIndex()) > 0) view->setCurrentIndex(model->index(current - 1, 0));
    model->quiet = false;
  });
}

// row is 1-based; setRow ignores a row outside what the last refresh showed.
void showBrowseRow(Browse& browse, int row, std::vector<std::string> cells, CellColours colours) {
  std::vector<QString> shown;
  for (const auto& text : cells) shown.push_back(qs(text));
  onGui([&] {
    if (auto* model = browse.impl().model) model->setRow(row - 1, std::move(shown), std::move(colours));
  });
}

// Signals are blocked, so setting the range and value sends no scroll action back. The bar is
// enabled only for maximum > 0, which means the source has distinct first and last positions.
void showBrowseScrollBar(Browse& browse, int value, int maximum, int page) {
  onGui([&] {
    auto* view = viewOf(browse);
    if (view == nullptr) return;
    QSignalBlocker quiet(view->scrollBar);
    view->scrollBar->setRange(0, maximum);
    view->scrollBar->setPageStep(page);
    view->scrollBar->setValue(value);
    view->scrollBar->setEnabled(maximum > 0);
  });
}

// Without a view this reports value 0, maximum 0 and disabled.
Browse::ScrollBarState browseScrollBar(const Browse& browse) {
  return onGui([&] {
    Browse::ScrollBarState state;
    if (auto* view = viewOf(browse)) {
      state.value = view->scrollBar->value();
      state.maximum = view->scrollBar->maximum();
      state.enabled = view->scrollBar->isEnabled();
    }
    return state;
  });
}

// Turns the model's stored cells back into program text with cp, row by row, exactly as the last
// refresh stored them.
std::vector<std::vector<std::string>> browseShownRows(const Browse& browse) {
  return onGui([&] {
    std::vector<std::vector<std::string>> out;
    if (auto* model = browse.impl().model)
      for (const auto& row : model->rows) {
        std::vector<std::string> cells;
        for (const auto& cell : row) cells.push_back(cp(cell));
        out.push_back(std::move(cells));
      }
    return out;
  });
}

}  // namespace detail
}  // namespace platform::gui
