/*
 * Carries out the test driver's requests on the window thread: each public function wraps its
 * toolkit work in onGui and returns what the lambda returns. Message boxes and file dialogs are
 * found among the toolkit's top-level widgets through newestShown, while program controls are
 * reached through Control::Ref and their impl().widget, with widgetOf throwing when there is none.
 * Input is simulated with QTest clicks and keys or with events sent straight to a widget, and text
 * read back goes through detail::cp. Program points count from the lower left and are flipped to
 * the toolkit's top-down rows before use. RepaintCounter counts paints with an event filter that
 * it installs and removes on the window thread.
 */
#include "platform/gui/testing/gui_testing.h"
#include "platform/gui/testing/run_waits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/browse.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"
#include "platform/gui/events.h"
#include "platform/thread/program.h"
#include "platform/thread/thread.h"

namespace platform::gui::testing {

using detail::onGui;
using waits::waitForShown;

namespace {

// Throws core::RuntimeFailure for a null ref or an empty widget, so callers need no null checks of
// their own.
QWidget* widgetOf(const Control::Ref& c) {
  if (!c || !c->impl().widget) throw core::RuntimeFailure("Das Steuerelement hat kein Fenster");
  return c->impl().widget;
}

// Among the visible top-level widgets of type T, the first in topLevelWidgets() order is kept,
// unless the active window is one of them, which then wins; null when none is visible.
template <class T>
T* newestShown() {
  T* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* t = qobject_cast<T*>(w);
    if (t == nullptr || !t->isVisible()) continue;
    if (found == nullptr || w == QApplication::activeWindow()) found = t;
  }
  return found;
}

// The browse's widget must be a QTableView; anything else throws.
QTableView* tableOf(const Control::Ref& browse) {
  auto* view = qobject_cast<QTableView*>(widgetOf(browse));
  if (view == nullptr) throw core::RuntimeFailure("Keine Browse");
  return view;
}

// Flips y for a top-down widget: with height 100, program y 0 (the bottom row) becomes 99 and y 99
// becomes 0.
QPoint hostPoint(QWidget* w, Point p) {
  return {p.x, w->height() - 1 - p.y};
}

}  // namespace

// Stops the program threads before any window is torn down, and replaces the end handler with a
// no-op, so a program end reported from here on does nothing.
void resetProgram() {
  platform::thread::stopAll();
  platform::setEndHandler([](const core::ProgramEnd&) {});
  // Message boxes and file dialogs are only scheduled for deletion here; the flush below makes
  // them go.
  onGui([] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QMessageBox*>(w) != nullptr || qobject_cast<QFileDialog*>(w) != nullptr)
        w->deleteLater();
  });
  // Each top window of the desktop destroys itself along with its controls.
  for (const auto& window : desktop()->children()) window->destroy();
  setAppWindow(nullptr);
  // Delivers the pending deferred deletes now, so the boxes and dialogs scheduled above are gone
  // before the next test starts.
  onGui([] { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); });
  threadQueue()->clear();
  core::globals().clear();
}

// --- boxes ----------------------------------------------------------------------------------

std::optional<BoxView> openBox() {
  // A snapshot taken on the window thread; nullopt when no message box is visible.
  return onGui([]() -> std::optional<BoxView> {
    QMessageBox* box = newestShown<QMessageBox>();
    if (box == nullptr) return std::nullopt;
    BoxView view;
    view.title = detail::cp(box->windowTitle());
    if (core::isBlank(view.title)) view.title.clear();  // a title that shows nothing
    view.text = core::replaceAll(detail::cp(box->text()), "\n", "\r\n");
    // Captions in the box's own button order, taken exactly as set, including any '&'.
    for (QAbstractButton* b : box->buttons()) view.buttons.push_back(detail::cp(b->text()));
    view.question = box->icon() == QMessageBox::Question;
    // Left empty for a box that has no parent widget.
    if (QWidget* over = box->parentWidget()) view.ownerTitle = detail::cp(over->window()->windowTitle());
    // The default as it stands now: a button that took the focus is the one Enter presses.
    for (QAbstractButton* b : box->buttons())
      if (auto* push = qobject_cast<QPushButton*>(b); push != nullptr && push->isDefault())
        view.defaultButton = detail::cp(push->text());
    // When several push buttons are default, the last one in button order is reported.
    return view;
  });
}

// Polls openBox through waitForShown, keeping the latest result; stays nullopt when the timeout
// passes without a box.
std::optional<BoxView> waitForBox(Millis timeout) {
  std::optional<BoxView> box;
  waitForShown([&] { return (box = openBox()).has_value(); }, timeout);
  return box;
}

// Exact caption match with no mnemonic stripping; only the first match is clicked. click() fires
// the button directly, without mouse events.
bool pressBoxButton(const std::string& caption) {
  return onGui([&] {
    QMessageBox* box = newestShown<QMessageBox>();
    if (box == nullptr) return false;
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == detail::qs(caption)) {
        b->click();
        return true;
      }
    }
    return false;
  });
}

// Sends a real press and release at the button's centre, so the button's mouse handling decides
// what happens.
bool clickBoxButton(const std::string& caption) {
  return onGui([&] {
    QMessageBox* box = newestShown<QMessageBox>();
    if (box == nullptr) return false;
    for (QAbstractButton* b : box->buttons()) {
      if (b->text() == detail::qs(caption)) {
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        return true;
      }
    }
    return false;
  });
}

// close() sends the box a close event, as its title-bar close button does.
bool closeBox() {
  return onGui([] {
    QMessageBox* box = newestShown<QMessageBox>();
    if (box == nullptr) return false;
    box->close();
    return true;
  });
}

// The key code is translated on the calling thread; 0 means no mapping, which throws before the
// window thread is involved.
bool pressBoxKey(int keyCode) {
  const int toolkitKey = detail::toolkitKeyOf(keyCode);
  if (toolkitKey == 0) throw core::RuntimeFailure("no toolkit key for key code " + std::to_string(keyCode));
  return onGui([&] {
    QMessageBox* box = newestShown<QMessageBox>();
    if (box == nullptr) return false;
    QWidget* focus = QApplication::focusWidget();
    // The key goes to the focused widget only if it lies inside the box; otherwise the box itself
    // receives it.
    QTest::keyClick(focus != nullptr && box->isAncestorOf(focus) ? focus : box,
                    static_cast<Qt::Key>(toolkitKey));
    return true;
  });
}

int boxesShown() {
  return detail::boxesShown();
}

// --- file dialog ------------------------------------------------------------------------------

std::optional<std::string> waitForFileDialog(Millis timeout) {
  // Each poll reads only the newest visible file dialog's title; nullopt after the timeout.
  std::optional<std::string> title;
  waitForShown(
      [&] {
        title = onGui([]() -> std::optional<std::string> {
          QFileDialog* dlg = newestShown<QFileDialog>();
          if (dlg == nullptr) return std::nullopt;
          return detail::cp(dlg->windowTitle());
        });
        return title.has_value();
      },
      timeout);
  return title;
}

// Returns false, without accepting, when no dialog is open or when the dialog ends up with no
// selected file.
bool chooseInFileDialog(const std::string& hostPath) {
  return onGui([&] {
    QFileDialog* dlg = newestShown<QFileDialog>();
    if (dlg == nullptr) return false;
    const QFileInfo file(QString::fromStdString(hostPath));
    // Points the dialog at the file's folder first, so selectFile below finds the bare name there.
    dlg->setDirectory(file.absolutePath());
    // The dialog does not change the name field while it is typed into.
    if (QWidget* typing = dlg->focusWidget()) typing->clearFocus();
    dlg->selectFile(file.fileName());
    if (dlg->selectedFiles().isEmpty()) return false;
    // Invokes accept by name, synchronously within this same onGui call.
    QMetaObject::invokeMethod(dlg, "accept", Qt::DirectConnection);
    return true;
  });
}

// False when there is no dialog or it has no child named fileNameEdit. selectAll makes the typed
// keys replace the present name.
bool typeFileName(const std::string& name) {
  return onGui([&] {
    QFileDialog* dlg = newestShown<QFileDialog>();
    auto* edit = dlg != nullptr ? dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (edit == nullptr) return false;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, detail::qs(name));
    return true;
  });
}

// Only visible buttons count, and their '&' marks are removed before comparing, so "&Open" matches
// "Open".
bool pressFileDialogButton(const std::string& caption) {
  return onGui([&] {
    QFileDialog* dlg = newestShown<QFileDialog>();
    if (dlg == nullptr) return false;
    for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
      if (b->isVisible() && b->text().remove(QLatin1Char('&')) == detail::qs(caption)) {
        b->click();
        return true;
      }
    }
    return false;
  });
}

// Each field stays empty when its child (name edit, type combo, tree view) is not found by its
// object name.
std::optional<FileDialogView> openFileDialog() {
  return onGui([]() -> std::optional<FileDialogView> {
    QFileDialog* dlg = newestShown<QFileDialog>();
    if (dlg == nullptr) return std::nullopt;
    FileDialogView view;
    view.title = detail::cp(dlg->windowTitle());
    for (QLabel* l : dlg->findChildren<QLabel*>())
      if (l->isVisible() && !l->text().isEmpty())
        view.labels.push_back(detail::cp(l->text().remove(QLatin1Char('&'))));
    for (QPushButton* b : dlg->findChildren<QPushButton*>())
      if (b->isVisible() && !b->text().isEmpty())
        view.buttons.push_back(detail::cp(b->text().remove(QLatin1Char('&'))));
    if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
      view.fileName = detail::cp(name->text());
    if (auto* types = dlg->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      view.filter = detail::cp(types->currentText());
    // Reads every row and column under the view's root index in display role, so it gives the
    // current folder's listing as the model holds it.
    if (auto* list = dlg->findChild<QTreeView*>(QStringLiteral("treeView"))) {
      const QAbstractItemModel* model = list->model();
      const QModelIndex root = list->rootIndex();
      for (int r = 0; r < model->rowCount(root); ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < model->columnCount(root); ++c)
          row.push_back(detail::cp(model->data(model->index(r, c, root), Qt::DisplayRole).toString()));
        view.rows.push_back(std::move(row));
      }
    }
    return view;
  });
}

// reject() closes the dialog as cancelled; false when none is open.
bool cancelFileDialog() {
  return onGui([] {
    QFileDialog* dlg = newestShown<QFileDialog>();
    if (dlg == nullptr) return false;
    dlg->reject();
    return true;
  });
}

// --- windows ----------------------------------------------------------------------------------

Control::Ref waitForWindow(const std::string& title, Millis timeout) {
  // Searches depth first below the desktop, so dialogs nested inside other windows count too; the
  // last match in that order is returned, or null after the timeout.
  Control::Ref found;
  waitForShown(
      [&] {
        // Dialogs on the desktop and dialogs inside a main window's drawing area.
        const auto windows = findAll(desktop(), [&](const Control::Ref& w) {
          return w->kind() == Kind::Dialog && w->caption() == title && w->isVisible();
        });
        if (!windows.empty()) found = windows.back();
        return found != nullptr;
      },
      timeout);
  return found;
}

// The root itself is never tested. Children are visited in pre-order: a match is added before its
// own children are walked. A null root gives an empty vector.
std::vector<Control::Ref> findAll(const Control::Ref& root,
                                  const std::function<bool(const Control::Ref&)>& match) {
  std::vector<Control::Ref> out;
  std::function<void(const Control::Ref&)> walk = [&](const Control::Ref& c) {
    for (const auto& child : c->children()) {
      if (match(child)) out.push_back(child);
      walk(child);
    }
  };
  if (root) walk(root);
  return out;
}

std::string shownText(const Control::Ref& control) {
  // Unlike widgetOf, a null control or a missing widget yields "" instead of throwing.
  return onGui([&]() -> std::string {
    QWidget* w = control ? control->impl().widget.data() : nullptr;
    if (w == nullptr) return "";
    // The order of checks matters: drawn static text first, then a dialog's title, then button,
    // group box and edit text; a tab page falls back to its first direct push-button child.
    if (auto drawn = detail::drawnStaticText(w)) return detail::cp(*drawn);
    if (w->isWindow() && control->kind() == Kind::Dialog) return detail::cp(w->windowTitle());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return detail::cp(b->text());
    if (auto* g = qobject_cast<QGroupBox*>(w)) return detail::cp(g->title());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return detail::cp(e->text());
    if (control->kind() == Kind::TabPage)
      if (auto* tab = w->findChild<QPushButton*>(QString(), Qt::FindDirectChildrenOnly))
        return detail::cp(tab->text());
    return "";
  });
}

// shownText is called once per control below root, each call its own onGui round trip; the first
// match in depth-first order is returned, null when none.
Control::Ref findByCaption(const Control::Ref& root, const std::string& caption) {
  auto all = findAll(root, [&](const Control::Ref& c) { return shownText(c) == caption; });
  return all.empty() ? nullptr : all.front();
}

void click(const Control::Ref& control) {
  onGui([&] {
    QWidget* w = widgetOf(control);
    // A check box takes clicks on its box and text only: click the box.
    const QPoint at =
        qobject_cast<QCheckBox*>(w) != nullptr ? QPoint(7, w->height() / 2) : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
  });
}

// The same press, double-click and release sequence as doubleClickRow, at the widget's centre.
void doubleClick(const Control::Ref& control) {
  onGui([&] {
    QWidget* w = widgetOf(control);
    const QPoint at = w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
  });
}

void closeWindow(const Control::Ref& dialog) {
  onGui([&] {
    QWidget* w = widgetOf(dialog)->window();
    // As the window system's close button: the toolkit refuses it for a window that one of its
    // modal windows blocks.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != w) {
      if (modal->windowModality() == Qt::ApplicationModal) return;
      for (QWidget* p = modal->parentWidget(); p != nullptr; p = p->parentWidget())
        if (p->window() == w) return;
    }
    w->close();
  });
}

void typeText(const Control::Ref& control, const std::string& text) {
  // Each character goes in as its own key click to the control's widget.
  onGui([&] { QTest::keyClicks(widgetOf(control), detail::qs(text)); });
}

void pressKey(const Control::Ref& control, int toolkitKey, int toolkitModifiers, const std::string& text) {
  onGui([&] {
    QWidget* w = widgetOf(control);
    // Without text QTest makes the press and release; with text, both events are built by hand so
    // they carry exactly that text, and are sent straight to the widget.
    if (text.empty()) {
      QTest::keyClick(w, static_cast<Qt::Key>(toolkitKey), Qt::KeyboardModifiers(toolkitModifiers));
    } else {
      QKeyEvent press(QEvent::KeyPress, toolkitKey, Qt::KeyboardModifiers(toolkitModifiers),
                      detail::qs(text));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, toolkitKey, Qt::KeyboardModifiers(toolkitModifiers),
                        detail::qs(text));
      QApplication::sendEvent(w, &release);
    }
  });
}

void inOneTurn(const std::function<void()>& actions) {
  // All actions run inside a single onGui call rather than one call each.
  onGui([&] { actions(); });
}

int inputHeldBack() {
  int n = 0;
  // The count is read on the window thread.
  onGui([&] { n = detail::heldInputCount(); });
  return n;
}

// Same translation as pressBoxKey: an unmapped code throws on the calling thread.
void pressProgramKey(const Control::Ref& control, int keyCode) {
  const int toolkitKey = detail::toolkitKeyOf(keyCode);
  if (toolkitKey == 0) throw core::RuntimeFailure("no toolkit key for key code " + std::to_string(keyCode));
  onGui([&] { QTest::keyClick(widgetOf(control), static_cast<Qt::Key>(toolkitKey)); });
}

void pressTab(const Control::Ref& control, bool backwards) {
  onGui([&] {
    QWidget* w = widgetOf(control);
    // Shift+Tab is sent as Key_Backtab together with the Shift modifier.
    if (backwards)
      QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
    else
      QTest::keyClick(w, Qt::Key_Tab);
  });
}

void moveMouse(const Control::Ref& control, Point lowerLeftPos) {
  onGui([&] {
    QWidget* w = widgetOf(control);
    // Flips y as height minus y, without the minus one of hostPoint: height 100 and y 10 give row
    // 90.
    const QPoint local(lowerLeftPos.x, w->height() - lowerLeftPos.y);
    // A move with no button held, carrying both the local and the global position, sent straight
    // to the widget.
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
  });
}

void rightClickHeading(const Control::Ref& browse, int column) {
  onGui([&] {
    QHeaderView* header = tableOf(browse)->horizontalHeader();
    QWidget* target = header->viewport();
    // column is 1-based; the point lies 3 pixels inside the left edge of section column − 1, at
    // mid-height of the header's viewport, where the context menu event is delivered.
    const QPoint pos(header->sectionViewportPosition(column - 1) + 3, target->height() / 2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, pos, target->mapToGlobal(pos));
    QApplication::sendEvent(target, &menu);
  });
}

void markRow(const Control::Ref& browse, int row) {
  onGui([&] {
    QTableView* view = tableOf(browse);
    // row is 1-based; the first column's cell is scrolled into view first, so visualRect gives a
    // point inside the viewport.
    const QModelIndex index = view->model()->index(row - 1, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
  });
}

void dragBrowseScrollBar(const Control::Ref& browse, double share) {
  onGui([&] {
    // Throws when the table has no child scroll bar named browseScrollBar.
    auto* bar = tableOf(browse)->findChild<QScrollBar*>("browseScrollBar");
    if (bar == nullptr) throw core::RuntimeFailure("Keine Bildlaufleiste");
    // Holding the slider down while moving it makes the change behave as a drag. Example: share
    // 0.5 with maximum 99 gives lround(49.5) = 50. share is not clamped.
    bar->setSliderDown(true);
    bar->setSliderPosition(static_cast<int>(std::lround(share * bar->maximum())));
    bar->setSliderDown(false);
  });
}

bool chooseMenuItem(const Control::Ref& menu, const std::string& caption) {
  return onGui([&] {
    // False when the widget is not a QMenu or is hidden; captions must match exactly, '&'
    // included, and only the first match is triggered before the menu is hidden.
    auto* m = qobject_cast<QMenu*>(widgetOf(menu));
    if (m == nullptr || !m->isVisible()) return false;
    for (QAction* a : m->actions()) {
      if (a->text() == detail::qs(caption)) {
        a->trigger();
        m->hide();
        return true;
      }
    }
    return false;
  });
}

void doubleClickRow(const Control::Ref& browse, int row) {
  onGui([&] {
    QTableView* view = tableOf(browse);
    // Same 1-based row and scrolling as markRow.
    const QModelIndex index = view->model()->index(row - 1, 0);
    view->scrollTo(index);
    // A double click: press and release, then the second press as a double click and release.
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  });
}

namespace {
// Row-major from the top row, each value 0xAARRGGBB. The count is the width times the height of
// the pixmap the icon actually gives, which may be less than side × side; an empty icon gives no
// pixels.
std::vector<std::uint32_t> pixelsOf(const QIcon& icon, int side) {
  const QImage image = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) pixels.push_back(static_cast<std::uint32_t>(image.pixel(x, y)));
  return pixels;
}
}  // namespace

std::vector<std::uint32_t> windowIconPixels(const Control::Ref& window, int side) {
  return onGui([&] { return pixelsOf(widgetOf(window)->window()->windowIcon(), side); });
}

// Falls back to the newest file dialog when no box is shown; empty when neither is.
std::vector<std::uint32_t> openBoxIconPixels(int side) {
  return onGui([&]() -> std::vector<std::uint32_t> {
    QWidget* box = newestShown<QMessageBox>();
    if (box == nullptr) box = newestShown<QFileDialog>();
    if (box == nullptr) return {};
    return pixelsOf(box->windowIcon(), side);
  });
}

HostRect hostGeometry(const Control::Ref& control) {
  return onGui([&] {
    // geometry() is relative to the parent widget; for a top window it is the frame-less position
    // on the screen.
    const QRect g = widgetOf(control)->geometry();
    return HostRect{g.x(), g.y(), g.width(), g.height()};
  });
}

HostFont hostFont(const Control::Ref& control) {
  return onGui([&] {
    const QFont f = widgetOf(control)->font();
    // QFontInfo reports the font the toolkit actually matched, which can differ from the one
    // requested.
    const QFontInfo info(f);
    return HostFont{info.family().toStdString(), info.pixelSize(), info.bold()};
  });
}

std::uint32_t pixelAt(const Control::Ref& control, Point lowerLeftPos) {
  return onGui([&] {
    QWidget* w = widgetOf(control);
    const QImage image = w->grab().toImage();
    const QPoint p = hostPoint(w, lowerLeftPos);
    // grab() can be in device pixels, so the point is scaled by the image's width over the
    // widget's: a widget 100 wide with a 200-wide image and height 50 turns (10, 0) into (10, 49),
    // read at (20, 98). Zero width keeps the scale at 1.
    const double scale = w->width() > 0 ? static_cast<double>(image.width()) / w->width() : 1.0;
    return static_cast<std::uint32_t>(
        image.pixel(static_cast<int>(p.x() * scale), static_cast<int>(p.y() * scale)) & 0xFFFFFF);
  });
}

std::uint32_t cellPixel(const Control::Ref& browse, int row, int column) {
  return onGui([&] {
    QTableView* view = tableOf(browse);
    // row and column are 1-based; the pixel is read 2 pixels inside the cell's upper left corner
    // of the grabbed viewport, and no scrolling is done first.
    const QRect cell = view->visualRect(view->model()->index(row - 1, column - 1));
    const QImage image = view->viewport()->grab().toImage();
    return static_cast<std::uint32_t>(image.pixel(cell.left() + 2, cell.top() + 2) & 0xFFFFFF);
  });
}

std::string hostTooltip(const Control::Ref& control) {
  return onGui([&] { return detail::cp(widgetOf(control)->toolTip()); });
}

// Flips y with the desktop's height, finds the top window under that point, and moves the mouse on
// its QWindow in window coordinates; throws when no window with a handle lies there.
void moveMouseOnDesktop(Point desktopPos) {
  onGui([&] {
    const int desktopHeight = desktopSize().height;
    const QPoint global(desktopPos.x, desktopHeight - desktopPos.y);
    QWidget* top = QApplication::topLevelAt(global);
    if (top == nullptr || top->windowHandle() == nullptr)
      throw core::RuntimeFailure("Kein Fenster unter dem Mauszeiger");
    QTest::mouseMove(top->windowHandle(), top->mapFromGlobal(global));
  });
}

void mouseLeavesWindow(const Control::Ref& window) {
  onGui([&] {
    // The leave event goes to the top window's QWindow, not to the widget; a window with no handle
    // throws.
    QWidget* w = widgetOf(window)->window();
    if (w->windowHandle() == nullptr)
      throw core::RuntimeFailure("Fenster ohne eigenes Fenster im Fenstersystem");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->windowHandle(), &leave);
  });
}

void programDeactivated() {
  onGui([] {
    // Sends the application the state change to inactive, as the toolkit reports it when another
    // program is activated.
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    QApplication::sendEvent(qApp, &inactive);
  });
}

bool showsWaitPointer(const Control::Ref& control) {
  return onGui([&] {
    QWidget* w = widgetOf(control);
    // WA_SetCursor must be set, so a wait cursor only inherited from a parent does not count.
    return w->testAttribute(Qt::WA_SetCursor) && w->cursor().shape() == Qt::WaitCursor;
  });
}

bool savePng(const Control::Ref& control, const std::string& hostPath) {
  return onGui([&] {
    QWidget* w = widgetOf(control);
    // False when the image cannot be written to hostPath.
    return w->grab().save(QString::fromStdString(hostPath), "PNG");
  });
}

namespace {
// The window and a pop-up over it (a tip, a box) drawn together as the operator sees them.
bool saveComposite(QWidget* w, QWidget* p, const std::string& hostPath) {
  // False when either widget is null, such as when no box is open for saveOpenBoxOverPng.
  if (w == nullptr || p == nullptr) return false;
  const QRect wr(w->mapToGlobal(QPoint(0, 0)), w->size());
  const QRect pr(p->mapToGlobal(QPoint(0, 0)), p->size());
  // Both rectangles are in global coordinates and the canvas covers their union. Example: a
  // 200×100 window at (100,100) and an 80×40 pop-up at (250,180) give a 230×120 canvas, with the
  // window drawn at (0,0) and the pop-up at (150,80).
  const QRect all = wr.united(pr);
  QPixmap canvas(all.size());
  // White shows wherever neither widget covers the canvas; the pop-up is painted second, so it
  // lies on top.
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  painter.drawPixmap(wr.topLeft() - all.topLeft(), w->grab());
  painter.drawPixmap(pr.topLeft() - all.topLeft(), p->grab());
  painter.end();
  return canvas.save(QString::fromStdString(hostPath), "PNG");
}
}  // namespace

bool savePngWithPopup(const Control::Ref& window, const Control::Ref& popup, const std::string& hostPath) {
  // The window's top window is composed with the pop-up widget itself.
  return onGui([&] { return saveComposite(widgetOf(window)->window(), widgetOf(popup), hostPath); });
}

bool saveOpenBoxOverPng(const Control::Ref& window, const std::string& hostPath) {
  return onGui(
      [&] { return saveComposite(widgetOf(window)->window(), newestShown<QMessageBox>(), hostPath); });
}

bool saveOpenBoxPng(const std::string& hostPath) {
  return onGui([&] {
    QWidget* box = newestShown<QMessageBox>();
    if (box == nullptr) box = newestShown<QFileDialog>();
    // The file dialog is used only when no message box is shown; false when neither is, or when
    // saving fails.
    return box != nullptr && box->grab().save(QString::fromStdString(hostPath), "PNG");
  });
}

bool saveIconPng(const Control::Ref& window, int side, const std::string& hostPath) {
  return onGui([&] {
    // Uses the top window's icon at side × side; false when the pixmap cannot be saved.
    return widgetOf(window)
        ->window()
        ->windowIcon()
        .pixmap(QSize(side, side))
        .save(QString::fromStdString(hostPath), "PNG");
  });
}

Size pngSize(const std::string& hostPath) {
  // Loaded on the calling thread, without onGui; an unreadable file gives a null image of 0 × 0.
  const QImage image(QString::fromStdString(hostPath));
  return {image.width(), image.height()};
}

// --- redraws ----------------------------------------------------------------------------------

namespace {
// Counts each paint event reaching the filtered object and returns false, so the widget still
// paints; the counter it refers to must outlive it.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(std::atomic<int>& n) : n_(n) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++n_;
    return false;
  }

 private:
  std::atomic<int>& n_;
};
}  // namespace

// count is atomic because the window thread raises it while the test thread reads it; widget is a
// QPointer, so the destructor can tell whether the widget is already gone.
struct RepaintCounter::Impl {
  std::atomic<int> count{0};
  QPointer<QWidget> widget;
  PaintCounter* filter = nullptr;
};

// The filter has no parent; Impl owns it, and the destructor deletes it.
RepaintCounter::RepaintCounter(const Control::Ref& control) : impl_(std::make_unique<Impl>()) {
  onGui([&] {
    impl_->widget = widgetOf(control);
    impl_->filter = new PaintCounter(impl_->count);
    impl_->widget->installEventFilter(impl_->filter);
  });
}

RepaintCounter::~RepaintCounter() {
  onGui([&] {
    // Removes the filter only while the widget still exists, then deletes the filter on the window
    // thread.
    if (impl_->widget) impl_->widget->removeEventFilter(impl_->filter);
    delete impl_->filter;
  });
}

int RepaintCounter::count() const {
  return impl_->count.load();
}

bool RepaintCounter::waitFor(int n, Millis timeout) const {
  // Polls count() through waitUntil, so any count of n or more ends the wait.
  return waitUntil([&] { return count() >= n; }, timeout);
}

void clickRadioRow(const Control::Ref& group, int row) {
  onGui([&] {
    // Only the group's direct child radio buttons count, in child order; row is 1-based and must
    // lie within 1 to their number, or the call throws.
    const auto buttons = widgetOf(group)->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (row < 1 || row > buttons.size())
      throw core::RuntimeFailure("Die Gruppe hat keine Zeile " + std::to_string(row));
    QRadioButton* b = buttons[row - 1];
    // Clicks 7 pixels from the left at mid-height, the same point click uses for a check box.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(7, b->height() / 2));
  });
}

}  // namespace platform::gui::testing
