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
    if (impl().widget) impl().widget->setWindowFlag(Qt::WindowMaximizeButtonHint, on);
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
    if (!impl().widget) return;
    const bool shown = impl().widget->isVisible();
    if (shown) impl().widget->hide();
    impl().widget->setWindowModality(on ? Qt::ApplicationModal : Qt::NonModal);
    if (shown) impl().widget->show();
  });
}

bool Dialog::isModal() const {
  return onGui([&] { return impl().modal; });
}

}  // namespace platform::gui
