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
#include "platform/gui/detail/backend.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"
#include "platform/gui/events.h"

namespace platform::gui {

using detail::onGui;

namespace {

// Kinds that have no window of their own: created is all they need.
bool windowless(Kind k) {
  return k == Kind::HelpLabel || k == Kind::BrowseColumn || k == Kind::FileDialog || k == Kind::Desktop;
}

void markDestroyed(Control& c) {
  auto& m = c.impl();
  for (auto& child : m.children) markDestroyed(*child);
  m.children.clear();
  m.status = kStatusInit;
  m.widget = nullptr;
  m.client = nullptr;
  m.model = nullptr;
}

}  // namespace

// --- Control ------------------------------------------------------------------------------------

Control::~Control() {
  QPointer<QWidget> w = impl_->widget;
  if (!w.isNull()) detail::postToGui([w] { delete w.data(); });
}

void Control::create() {
  onGui([&] {
    if (impl_->status == kStatusCreated) return;
    Ref p = impl_->parent.lock();
    if (!windowless(kind_) && kind_ != Kind::Menu && p && p->kind() != Kind::Desktop &&
        p->impl().status != kStatusCreated)
      throw core::RuntimeFailure("Das Elternfenster von " + className() + " ist nicht erzeugt");
    if (!windowless(kind_)) detail::build(*this);
    impl_->status = kStatusCreated;
    if (p && kind_ != Kind::HelpLabel && kind_ != Kind::BrowseColumn && kind_ != Kind::FileDialog &&
        kind_ != Kind::Menu) {
      std::lock_guard lock(detail::treeMutex());
      p->impl().children.push_back(self());
    }
  });
}

void Control::destroy() {
  // Callbacks and cargo often hold the control they belong to (a field's cargo names the field,
  // a button's action the dialog): the removed controls let go of them, or a closed dialog
  // would keep itself and its fields alive. A dialog keeps its cargo: the caller reads its
  // result there after the close. What is let go is released here, after the window thread is
  // done, so that nothing a callback held is torn down inside the toolkit's work.
  std::vector<Ref> removed;
  std::vector<core::Value> released;
  onGui([&] {
    if (impl_->status != kStatusCreated) return;
    Ref keep = self();
    removed.push_back(keep);
    for (std::size_t i = 0; i < removed.size(); ++i)
      for (const Ref& child : removed[i]->impl().children) removed.push_back(child);
    for (const Ref& c : removed) c->releaseHeld(released);
    QPointer<QWidget> w = impl_->widget;
    detail::unbuild(*this);
    {
      std::lock_guard lock(detail::treeMutex());
      markDestroyed(*this);
      if (Ref p = impl_->parent.lock()) {
        auto& siblings = p->impl().children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
      }
    }
    if (w) {
      w->hide();
      w->deleteLater();
    }
  });
}

void Control::setSize(Size size) {
  onGui([&] {
    Point p = detail::positionOf(*this);
    impl_->pos = p;
    impl_->size = size;
    detail::place(*this);
    if (impl_->widget) impl_->widget->update();
  });
}

void Control::setVisible(bool visible) {
  onGui([&] {
    impl_->visible = visible;
    if (!impl_->widget) return;
    impl_->widget->setVisible(visible);
    if (visible && impl_->widget->isWindow()) impl_->widget->raise();
  });
}

bool Control::isVisible() const {
  return onGui([&] { return impl_->widget ? !impl_->widget->isHidden() : impl_->visible; });
}

void Control::toFront() {
  onGui([&] {
    if (!impl_->widget) return;
    impl_->widget->raise();
    if (impl_->widget->isWindow()) impl_->widget->activateWindow();
  });
}

void Control::setEnabled(bool enabled) {
  onGui([&] {
    impl_->enabled = enabled;
    if (impl_->widget) impl_->widget->setEnabled(enabled);
  });
}

void Control::invalidate() {
  onGui([&] {
    if (impl_->widget) impl_->widget->repaint();
  });
}

void Control::setFocus() {
  onGui([&] {
    QWidget* w = impl_->widget;
    if (!w) return;
    if (w->window() && w->window()->isVisible()) w->window()->activateWindow();
    w->setFocus(Qt::OtherFocusReason);
  });
}

bool Control::hasFocus() const {
  return onGui([&] {
    QWidget* f = QApplication::focusWidget();
    return f != nullptr && detail::controlOf(f).get() == this;
  });
}

void Control::setWaitPointer(bool on) {
  onGui([&] {
    if (!impl_->widget) return;
    if (on)
      impl_->widget->setCursor(Qt::WaitCursor);
    else
      impl_->widget->unsetCursor();
  });
}

// --- application window and focus -------------------------------------------------------------------

void detail::applyTooltip(Control& control, const std::string& text) {
  onGui([&] {
    if (control.impl().widget && toolkitTooltips()) control.impl().widget->setToolTip(detail::qs(text));
  });
}

// Boxes and file dialogs show the main window's icon.
void detail::applyAppIcon(const Control::Ref& window) {
  onGui([&] {
    if (window->impl().icon > 0) QApplication::setWindowIcon(detail::iconOf(window->impl().icon));
  });
}

Control::Ref focusedControl() {
  return onGui([]() -> Control::Ref {
    QWidget* f = QApplication::focusWidget();
    return f != nullptr ? detail::controlOf(f) : nullptr;
  });
}

}  // namespace platform::gui
