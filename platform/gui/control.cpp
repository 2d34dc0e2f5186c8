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

namespace {

struct KindRow {
  Kind kind;
  const char* name;
};

// The class names of the kinds.
constexpr KindRow kKindNames[] = {
    {Kind::Desktop, "Desktop"},
    {Kind::Dialog, "Dialog"},
    {Kind::DrawingArea, "DrawingArea"},
    {Kind::Static, "Static"},
    {Kind::PushButton, "PushButton"},
    {Kind::SingleLineEdit, "SingleLineEdit"},
    {Kind::MultiLineEdit, "MultiLineEdit"},
    {Kind::ComboBox, "ComboBox"},
    {Kind::CheckBox, "CheckBox"},
    {Kind::SpinButton, "SpinButton"},
    {Kind::Browse, "Browse"},
    {Kind::BrowseColumn, "BrowseColumn"},
    {Kind::TabPage, "TabPage"},
    {Kind::Menu, "Menu"},
    {Kind::HelpLabel, "HelpLabel"},
    {Kind::FileDialog, "FileDialog"},
    {Kind::TipWindow, "TipWindow"},
    {Kind::RadioGroup, "RadioGroup"},
};

bool sameName(std::string_view a, std::string_view b) {
  return core::upper(a) == core::upper(b);
}

// Kinds that have no window of their own: created is all they need.
bool windowless(Kind k) {
  return k == Kind::HelpLabel || k == Kind::BrowseColumn || k == Kind::FileDialog || k == Kind::Desktop;
}

std::mutex gAppWindowMutex;
std::weak_ptr<Control> gAppWindow;
std::atomic<bool> gToolkitTooltips{true};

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

std::mutex& detail::treeMutex() {
  static std::mutex m;
  return m;
}

std::string kindClassName(Kind kind) {
  for (const auto& row : kKindNames)
    if (row.kind == kind) return row.name;
  return "";
}

// --- Control ------------------------------------------------------------------------------------

Control::Control(Kind kind, const Ref& parent, const Ref& owner)
    : kind_(kind), queue_(threadQueue()), impl_(std::make_unique<Impl>()) {
  impl_->kind = kind;
  impl_->self = this;
  if (kind != Kind::Desktop && kind != Kind::HelpLabel && kind != Kind::BrowseColumn) {
    Ref p = parent ? parent : Ref(desktop());
    if (kind != Kind::DrawingArea && p->kind() == Kind::Dialog) p = static_cast<Dialog&>(*p).drawingArea();
    impl_->parent = p;
    // Events of a control go to the thread that made its dialog, whichever thread made the
    // control itself (the window thread makes a dialog's drawing area).
    if (kind != Kind::Dialog && kind != Kind::Menu && p->kind() != Kind::Desktop)
      if (auto q = p->queue_.lock()) queue_ = q;
  } else {
    impl_->parent = parent;
  }
  impl_->owner = owner;
  members_.emplace_back("cargo", core::Value());
  members_.emplace_back("helpLink", core::Value());
}

Control::~Control() {
  QPointer<QWidget> w = impl_->widget;
  if (!w.isNull()) detail::postToGui([w] { delete w.data(); });
}

std::string Control::className() const {
  return kindClassName(kind_);
}

int Control::memberIndex(std::string_view name) const {
  for (std::size_t i = 0; i < members_.size(); ++i)
    if (sameName(members_[i].first, name)) return static_cast<int>(i);
  return -1;
}

void Control::declareMember(std::string name, core::Value initial) {
  std::lock_guard lock(mutex_);
  int i = memberIndex(name);
  if (i >= 0)
    members_[static_cast<std::size_t>(i)].second = std::move(initial);
  else
    members_.emplace_back(std::move(name), std::move(initial));
}

bool Control::hasMember(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return memberIndex(name) >= 0;
}

core::Value Control::get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  int i = memberIndex(name);
  if (i < 0)
    throw core::RuntimeFailure("Das Objekt " + className() + " hat kein Element " + std::string(name));
  return members_[static_cast<std::size_t>(i)].second;
}

void Control::set(std::string_view name, core::Value v) {
  const bool helpLink = sameName(name, "helpLink");
  {
    std::lock_guard lock(mutex_);
    int i = memberIndex(name);
    if (i < 0)
      throw core::RuntimeFailure("Das Objekt " + className() + " hat kein Element " + std::string(name));
    members_[static_cast<std::size_t>(i)].second = v;
  }
  if (helpLink && detail::haveGui()) {
    Control::Ref label = asControl(v);
    std::string text = label && label->kind() == Kind::HelpLabel ? label->caption() : "";
    onGui([&] {
      if (impl_->widget && gToolkitTooltips) impl_->widget->setToolTip(detail::qs(text));
    });
  }
}

Control::Ref Control::parent() const {
  return impl_->parent.lock();
}

Control::Ref Control::owner() const {
  return onGui([&] { return impl_->owner.lock(); });
}

void Control::setOwner(const Ref& owner) {
  onGui([&] { impl_->owner = owner; });
}

// The tree is read under its lock, without a trip to the window thread: the framework looks
// its fields up by walking the tree once per name.
std::vector<Control::Ref> Control::children() const {
  std::lock_guard lock(detail::treeMutex());
  return impl_->children;
}

std::vector<std::vector<Control::Ref>> Control::treeLevels(int depth) const {
  std::lock_guard lock(detail::treeMutex());
  std::vector<std::vector<Ref>> levels;
  auto me = std::const_pointer_cast<Control>(std::static_pointer_cast<const Control>(shared_from_this()));
  std::vector<Ref> level{me};
  for (int n = 0; n <= depth && !level.empty(); ++n) {
    std::vector<Ref> next;
    for (const auto& c : level) next.insert(next.end(), c->impl().children.begin(), c->impl().children.end());
    levels.push_back(std::move(level));
    level = std::move(next);
  }
  return levels;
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

void Control::create(Point pos, Size size, bool visible) {
  onGui([&] {
    impl_->pos = pos;
    impl_->size = size;
    impl_->visible = visible;
    create();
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
    for (const Ref& c : removed) {
      std::lock_guard lock(c->mutex_);
      for (auto& [code, callback] : c->handlers_) released.push_back(std::move(callback));
      c->handlers_.clear();
      if (c->kind_ == Kind::Dialog) continue;
      for (auto& [name, value] : c->members_)
        if (sameName(name, "cargo")) released.push_back(std::exchange(value, core::Value()));
    }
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

int Control::status() const {
  return onGui([&] { return impl_->status; });
}

Point Control::position() const {
  return onGui([&] { return detail::positionOf(*this); });
}

Size Control::size() const {
  return onGui([&] { return detail::sizeOf(*this); });
}

void Control::setPosition(Point pos) {
  onGui([&] {
    Size s = detail::sizeOf(*this);
    impl_->pos = pos;
    impl_->size = s;
    detail::place(*this);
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

void Control::setPosSize(Point pos, Size size) {
  onGui([&] {
    impl_->pos = pos;
    impl_->size = size;
    detail::place(*this);
  });
}

Point Control::absolutePosition() const {
  return onGui([&] { return detail::absoluteOf(*this); });
}

void Control::show() {
  setVisible(true);
}
void Control::hide() {
  setVisible(false);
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

bool Control::isEnabled() const {
  return onGui([&] { return impl_->enabled; });
}

void Control::invalidate() {
  onGui([&] {
    if (impl_->widget) impl_->widget->repaint();
  });
}

void Control::setCaption(const std::string& caption) {
  onGui([&] {
    impl_->caption = caption;
    impl_->bitmap = 0;
    detail::applyCaption(*this);
  });
}

std::string Control::caption() const {
  return onGui([&] { return impl_->caption; });
}

void Control::setBitmapCaption(int bitmap) {
  onGui([&] {
    impl_->bitmap = bitmap;
    impl_->caption = std::to_string(bitmap);
    detail::applyCaption(*this);
  });
}

int Control::bitmapCaption() const {
  return onGui([&] { return impl_->bitmap; });
}

void Control::setFont(const std::string& font) {
  onGui([&] {
    impl_->font = font;
    detail::applyFont(*this);
  });
}

std::string Control::font() const {
  return onGui([&] { return impl_->font; });
}

void Control::setForeground(int colour) {
  onGui([&] {
    impl_->fg = colour;
    detail::applyColours(*this);
  });
}

void Control::setBackground(int colour) {
  onGui([&] {
    impl_->bg = colour;
    detail::applyColours(*this);
  });
}

int Control::foreground() const {
  return onGui([&] { return impl_->fg; });
}

int Control::background() const {
  return onGui([&] { return impl_->bg; });
}

core::Value Control::value() const {
  return onGui([&] { return detail::valueOf(*this); });
}

void Control::setValue(const core::Value& v) {
  onGui([&] { detail::setValueOf(*this, v); });
}

bool Control::edited() const {
  return onGui([&] { return impl().edited; });
}

void Control::setTabStop(bool on) {
  onGui([&] {
    impl_->tabStop = on;
    detail::applyTabStop(*this);
  });
}

bool Control::tabStop() const {
  return onGui([&] { return impl_->tabStop; });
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

void Control::setHandler(int eventCode, core::Value callback) {
  std::lock_guard lock(mutex_);
  if (callback.isNil())
    handlers_.erase(eventCode);
  else
    handlers_[eventCode] = std::move(callback);
}

core::Value Control::handler(int eventCode) const {
  std::lock_guard lock(mutex_);
  auto it = handlers_.find(eventCode);
  return it == handlers_.end() ? core::Value() : it->second;
}

void Control::handleEvent(const Event& e) {
  core::Value cb = handler(e.code);
  if (cb.isCallback()) {
    cb.call({e.mp1, e.mp2, core::Value(self())});
    return;
  }
  if (e.code == ev::kKeyboard && kind_ != Kind::Dialog) {
    // In a multi-line edit Enter is a new line, never the dialog's key.
    if (kind_ == Kind::MultiLineEdit && e.mp1.isNumber() && e.mp1.integer() == key::kEnter) return;
    // A key nobody here handles goes on to the parent, up to the dialog.
    Ref p = parent();
    if (p && p->kind() != Kind::Desktop) p->handleEvent(Event{e.code, e.mp1, e.mp2, p});
    return;
  }
  if (e.code == ev::kClose && kind_ == Kind::Dialog) destroy();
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

void Control::postEvent(int code, core::Value mp1, core::Value mp2, std::shared_ptr<const Receipt> receipt) {
  if (auto q = queue_.lock())
    q->post(Event{code, std::move(mp1), std::move(mp2), self(), std::move(receipt)});
}

Control::Ref asControl(const core::Value& v) {
  if (!v.isObject()) return nullptr;
  return std::dynamic_pointer_cast<Control>(v.object());
}

Control::Ref requireControl(const core::Value& v) {
  Control::Ref c = asControl(v);
  if (!c) throw core::RuntimeFailure("Fenster oder Steuerelement erwartet, nicht " + core::toDisplayText(v));
  return c;
}

// --- application window and focus -------------------------------------------------------------------

void setAppWindow(const Control::Ref& window) {
  {
    std::lock_guard lock(gAppWindowMutex);
    gAppWindow = window;
  }
  // Boxes and file dialogs show the main window's icon.
  if (window && detail::haveGui())
    onGui([&] {
      if (window->impl().icon > 0) QApplication::setWindowIcon(detail::iconOf(window->impl().icon));
    });
}

Control::Ref appWindow() {
  std::lock_guard lock(gAppWindowMutex);
  return gAppWindow.lock();
}

Control::Ref focusedControl() {
  return onGui([]() -> Control::Ref {
    QWidget* f = QApplication::focusWidget();
    return f != nullptr ? detail::controlOf(f) : nullptr;
  });
}

void setToolkitTooltips(bool on) {
  gToolkitTooltips = on;
  if (detail::haveGui()) onGui([on] { detail::applyToolkitTooltips(on); });
}

bool toolkitTooltips() {
  return gToolkitTooltips;
}

}  // namespace platform::gui
