// The desktop and the dialog window with its drawing area.
#include "platform/gui/control.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <algorithm>
#include <atomic>

#include "core/failure.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"
#include "platform/gui/events.h"

namespace platform::gui {

using detail::onGui;

// Application-modal windows keep the input by the window layer's own rule, not the toolkit's:
// the toolkit's modality would also shut out the message boxes that the program opens while
// such a window is shown (a failure during a progress window must still be readable and
// answerable), and the close buttons that the boxes let through.
namespace detail {
namespace {
QList<QPointer<QWidget>>& modalWindows() {
  static QList<QPointer<QWidget>> windows;
  return windows;
}
}  // namespace

void setApplicationModal(QWidget* window, bool on) {
  auto& windows = modalWindows();
  windows.removeAll(QPointer<QWidget>(window));
  windows.removeAll(QPointer<QWidget>());
  if (on) windows.append(window);
}

QWidget* newestModalWindow() {
  auto& windows = modalWindows();
  for (auto it = windows.crbegin(); it != windows.crend(); ++it)
    if (*it && (*it)->isVisible()) return *it;
  return nullptr;
}

bool inputBlockedByModal(QWidget* target) {
  QWidget* modal = newestModalWindow();
  if (modal == nullptr || target == nullptr) return false;
  QWidget* window = target->window();
  if (window->windowType() == Qt::Popup || isBox(window)) return false;
  // The modal window and the windows opened over it (its children) keep their input.
  for (QWidget* w = window; w != nullptr; w = w->parentWidget())
    if (w == modal) return false;
  return true;
}

void bringModalToFront() {
  if (QWidget* modal = newestModalWindow()) {
    modal->raise();
    modal->activateWindow();
  }
}
}  // namespace detail

bool inputShutOut(const Control::Ref& control) {
  if (!control || !detail::haveGui()) return false;
  return detail::onGui([&] {
    QWidget* w = control->impl().widget;
    return w != nullptr && (detail::inputBlockedByBox(w) || detail::inputBlockedByModal(w));
  });
}

// --- Desktop ------------------------------------------------------------------------------------

Desktop::Desktop() : Control(Kind::Desktop, nullptr, nullptr) {
  impl().status = kStatusCreated;
}

std::shared_ptr<Desktop> Desktop::instance() {
  static std::shared_ptr<Desktop> d(new Desktop());
  return d;
}

std::shared_ptr<Desktop> desktop() {
  return Desktop::instance();
}

Size desktopSize() {
  return onGui([] {
    QScreen* s = QGuiApplication::primaryScreen();
    if (s == nullptr) return Size{};
    return Size{s->geometry().width(), s->geometry().height()};
  });
}

// --- Dialog -------------------------------------------------------------------------------------

DrawingArea::DrawingArea(const Ref& dialog) : Control(Kind::DrawingArea, dialog, nullptr) {}

Dialog::Dialog(const Ref& parent, const Ref& owner) : Control(Kind::Dialog, parent, owner) {}

std::shared_ptr<Dialog> Dialog::make(const Ref& parent, const Ref& owner) {
  auto d = std::shared_ptr<Dialog>(new Dialog(parent, owner));
  return d;
}

Control::Ref Dialog::drawingArea() const {
  std::call_once(drawingAreaOnce_, [this] {
    auto me = std::const_pointer_cast<Control>(std::static_pointer_cast<const Control>(shared_from_this()));
    drawingArea_ = std::shared_ptr<DrawingArea>(new DrawingArea(me));
  });
  return drawingArea_;
}

void Dialog::setMinimumSize(Size size) {
  onGui([&] {
    impl().minSize = size;
    if (impl().widget) impl().widget->setMinimumSize(size.width, size.height);
  });
}

void Dialog::setMaximiseButton(bool on) {
  onGui([&] {
    impl().maxButton = on;
    QWidget* w = impl().widget;
    if (w == nullptr || w->windowFlags() == detail::dialogWindowFlags(on)) return;
    // New flags take the window off the screen; it comes back where it was.
    const bool shown = w->isVisible();
    w->setWindowFlags(detail::dialogWindowFlags(on));
    if (shown) w->show();
  });
}

void Dialog::setTaskList(bool on) {
  onGui([&] { impl().taskList = on; });
}

void Dialog::setIcon(int iconNumber) {
  onGui([&] {
    impl().icon = iconNumber;
    if (impl().widget && iconNumber > 0) impl().widget->setWindowIcon(detail::iconOf(iconNumber));
  });
}

void Dialog::setModal(bool on) {
  onGui([&] {
    impl().modal = on;
    if (impl().widget) detail::setApplicationModal(impl().widget, on);
  });
}

bool Dialog::isModal() const {
  return onGui([&] { return impl().modal; });
}

}  // namespace platform::gui
