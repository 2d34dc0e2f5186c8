// The toolkit-free part of every control: its class name, members found by name, callbacks,
// the event it handles, its place in the tree, and the application's main window.
#include <atomic>

#include "core/failure.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/detail/backend.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/events.h"
#include PLATFORM_GUI_IMPL_HEADER

namespace platform::gui {

using detail::onGui;

namespace {

// KindRow pairs each Kind with its class name; kindClassName scans kKindNames in order, so a kind
// missing from the table gets an empty class name.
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

// Compares case-insensitively by upper-casing both sides with core::upper. For example, "Cargo"
// and "CARGO" match, so member lookup, declareMember and the helpLink test in set all ignore case.
bool sameName(std::string_view a, std::string_view b) {
  return core::upper(a) == core::upper(b);
}

// gAppWindowMutex guards gAppWindow. The weak pointer does not keep the main window alive, so
// appWindow returns null once that window is gone.
std::mutex gAppWindowMutex;
std::weak_ptr<Control> gAppWindow;
// Starts switched on. It is atomic because setToolkitTooltips and both readers touch it without
// any lock, from any thread.
std::atomic<bool> gToolkitTooltips{true};

}  // namespace

// A function-local static, so the mutex exists on first use no matter which caller reaches it
// first.
std::mutex& detail::treeMutex() {
  static std::mutex m;
  return m;
}

bool detail::toolkitTooltips() {
  return gToolkitTooltips.load();
}

// Linear search; a kind not listed in kKindNames yields "".
std::string kindClassName(Kind kind) {
  for (const auto& row : kKindNames)
    if (row.kind == kind) return row.name;
  return "";
}

// The members cargo and helpLink are added last, after the parent and queue are settled; members_
// is filled here without mutex_ because no other thread can see the object yet.
Control::Control(Kind kind, const Ref& parent, const Ref& owner)
    : kind_(kind), queue_(threadQueue()), impl_(std::make_unique<Impl>()) {
  impl_->kind = kind;
  impl_->self = this;
  // Desktop, HelpLabel and BrowseColumn keep the parent exactly as passed, which may be null.
  // Every other kind always gets a parent, falling back to the desktop.
  if (kind != Kind::Desktop && kind != Kind::HelpLabel && kind != Kind::BrowseColumn) {
    Ref p = parent ? parent : Ref(desktop());
    // A control placed in a dialog, other than the drawing area itself, is hung on the dialog's
    // drawing area instead.
    if (kind != Kind::DrawingArea && p->kind() == Kind::Dialog) p = static_cast<Dialog&>(*p).drawingArea();
    impl_->parent = p;
    // Events of a control go to the thread that made its dialog, whichever thread made the
    // control itself (the window thread makes a dialog's drawing area).
    if (kind != Kind::Dialog && kind != Kind::Menu && p->kind() != Kind::Desktop)
      if (auto q = p->queue_.lock()) queue_ = q;
  } else {
    // For these three kinds queue_ stays the creating thread's queue.
    impl_->parent = parent;
  }
  // Set directly here, not through onGui as setOwner does; the owner is held weakly.
  impl_->owner = owner;
  // Every control starts with cargo and helpLink, both nil, at indexes 0 and 1; declareMember may
  // later overwrite their values but keeps them in place.
  members_.emplace_back("cargo", core::Value());
  members_.emplace_back("helpLink", core::Value());
}

std::string Control::className() const {
  return kindClassName(kind_);
}

// The caller must hold mutex_, as every caller here does. The first case-insensitive match wins,
// and -1 means the name is not declared.
int Control::memberIndex(std::string_view name) const {
  for (std::size_t i = 0; i < members_.size(); ++i)
    if (sameName(members_[i].first, name)) return static_cast<int>(i);
  return -1;
}

// Redeclaring an existing name in any case only replaces its value, keeping the first spelling and
// position; a new name is appended.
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

// Returns a copy of the value. An undeclared name throws RuntimeFailure naming the class and the
// member, so members must be declared before get or set.
core::Value Control::get(std::string_view name) const {
  std::lock_guard lock(mutex_);
  int i = memberIndex(name);
  if (i < 0)
    throw core::RuntimeFailure("Das Objekt " + className() + " hat kein Element " + std::string(name));
  return members_[static_cast<std::size_t>(i)].second;
}

void Control::set(std::string_view name, core::Value v) {
  // Decided before locking; the tooltip work below happens only after mutex_ is released, so
  // caption(), which goes through onGui, never runs while mutex_ is held.
  const bool helpLink = sameName(name, "helpLink");
  {
    std::lock_guard lock(mutex_);
    int i = memberIndex(name);
    if (i < 0)
      throw core::RuntimeFailure("Das Objekt " + className() + " hat kein Element " + std::string(name));
    // Copied rather than moved, because v is still read for the tooltip below.
    members_[static_cast<std::size_t>(i)].second = v;
  }
  if (helpLink && detail::haveGui()) {
    Control::Ref label = asControl(v);
    // Anything other than a HelpLabel control (nil, another kind, a non-object) clears the tooltip
    // with "".
    detail::applyTooltip(*this, label && label->kind() == Kind::HelpLabel ? label->caption() : "");
  }
}

Control::Ref Control::parent() const {
  // Null when the parent has expired, or for the three kinds that were given no parent.
  return impl_->parent.lock();
}

// The tree is read under its lock, without a trip to the window thread: the framework looks
// its fields up by walking the tree once per name.
std::vector<Control::Ref> Control::children() const {
  std::lock_guard lock(detail::treeMutex());
  // Returns a copy, so the caller can walk the list without holding the tree lock.
  return impl_->children;
}

// Breadth-first: levels[0] holds only this control, and levels[n] holds its descendants n
// generations down. The walk stops after depth+1 levels or at the first empty level. For example,
// depth 1 gives [[me], [my children]]; a negative depth gives an empty result.
std::vector<std::vector<Control::Ref>> Control::treeLevels(int depth) const {
  std::lock_guard lock(detail::treeMutex());
  std::vector<std::vector<Ref>> levels;
  // shared_from_this on a const object yields a pointer to const, so const is cast away to fit
  // Ref. This needs the control to be owned by a shared_ptr.
  auto me = std::const_pointer_cast<Control>(std::static_pointer_cast<const Control>(shared_from_this()));
  std::vector<Ref> level{me};
  for (int n = 0; n <= depth && !level.empty(); ++n) {
    std::vector<Ref> next;
    // Every level's children lists are read directly under the single lock taken above, so the
    // whole result is one consistent snapshot.
    for (const auto& c : level) next.insert(next.end(), c->impl().children.begin(), c->impl().children.end());
    levels.push_back(std::move(level));
    level = std::move(next);
  }
  return levels;
}

// Handlers of every kind, and the cargo of non-dialogs, are moved into the caller's vector instead
// of being destroyed here under mutex_; the emptied slots are left nil.
void Control::releaseHeld(std::vector<core::Value>& released) {
  std::lock_guard lock(mutex_);
  for (auto& [code, callback] : handlers_) released.push_back(std::move(callback));
  handlers_.clear();
  if (kind_ == Kind::Dialog) return;
  for (auto& [name, value] : members_)
    if (sameName(name, "cargo")) released.push_back(std::exchange(value, core::Value()));
}

// One callback per event code: a nil callback removes the entry, and any other value replaces the
// previous one.
void Control::setHandler(int eventCode, core::Value callback) {
  std::lock_guard lock(mutex_);
  if (callback.isNil())
    handlers_.erase(eventCode);
  else
    handlers_[eventCode] = std::move(callback);
}

// Returns a nil Value when no callback is registered for the code.
core::Value Control::handler(int eventCode) const {
  std::lock_guard lock(mutex_);
  auto it = handlers_.find(eventCode);
  return it == handlers_.end() ? core::Value() : it->second;
}

void Control::handleEvent(const Event& e) {
  // handler() copies the callback under the lock, so the callback runs without mutex_ held and may
  // itself call setHandler. A callback that is found consumes the event and receives mp1, mp2 and
  // the control.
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
    // The event is retargeted at the parent and handled at once. The climb ends at a control with
    // a callback, at a Dialog, or where the parent is missing or the desktop. For example, a key
    // in an edit inside a dialog goes edit, then drawing area, then dialog.
    if (p && p->kind() != Kind::Desktop) p->handleEvent(Event{e.code, e.mp1, e.mp2, p});
    return;
  }
  // Without a callback, only a dialog reacts to close, by destroying itself; every other unhandled
  // event is ignored.
  if (e.code == ev::kClose && kind_ == Kind::Dialog) destroy();
}

void Control::postEvent(int code, core::Value mp1, core::Value mp2, std::shared_ptr<const Receipt> receipt) {
  // Goes to the queue chosen at construction, which for a control in a dialog is the dialog's
  // thread. If that queue no longer exists, the event is dropped.
  if (auto q = queue_.lock())
    q->post(Event{code, std::move(mp1), std::move(mp2), self(), std::move(receipt)});
}

Control::Ref asControl(const core::Value& v) {
  // Returns null for non-objects and for objects that are not Controls.
  if (!v.isObject()) return nullptr;
  return std::dynamic_pointer_cast<Control>(v.object());
}

Control::Ref requireControl(const core::Value& v) {
  Control::Ref c = asControl(v);
  // The throwing form of asControl, naming the offending value in the message.
  if (!c) throw core::RuntimeFailure("Fenster oder Steuerelement erwartet, nicht " + core::toDisplayText(v));
  return c;
}

// --- the common operations, carried out by the window thread -----------------------------------

Control::Ref Control::owner() const {
  // This getter and those below read or change Impl through onGui, because those fields belong to
  // the window thread.
  return onGui([&] { return impl_->owner.lock(); });
}

void Control::setOwner(const Ref& owner) {
  onGui([&] { impl_->owner = owner; });
}

void Control::create(Point pos, Size size, bool visible) {
  onGui([&] {
    // The position, size and visibility are stored first, because the create() overload reads them
    // from impl_.
    impl_->pos = pos;
    impl_->size = size;
    impl_->visible = visible;
    create();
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
    // The actual size is read from the toolkit before the move, so place(), which uses impl_->pos
    // and impl_->size, keeps the current size.
    Size s = detail::sizeOf(*this);
    impl_->pos = pos;
    impl_->size = s;
    detail::place(*this);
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

bool Control::isEnabled() const {
  return onGui([&] { return impl_->enabled; });
}

void Control::setCaption(const std::string& caption) {
  onGui([&] {
    impl_->caption = caption;
    // A text caption resets the bitmap number to 0.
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
    // The number is also kept as decimal text, for example 105 becomes "105", so caption() reports
    // it.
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

// --- application window -------------------------------------------------------------------------

void setAppWindow(const Control::Ref& window) {
  {
    // The lock covers only the assignment; the icon is applied after it is released.
    std::lock_guard lock(gAppWindowMutex);
    gAppWindow = window;
  }
  // With a null window or no window system, the window is only stored.
  if (window && detail::haveGui()) detail::applyAppIcon(window);
}

Control::Ref appWindow() {
  std::lock_guard lock(gAppWindowMutex);
  return gAppWindow.lock();
}

void setToolkitTooltips(bool on) {
  // Stored first, so toolkitTooltips reflects the change even without a window system; the toolkit
  // is switched only when one exists.
  gToolkitTooltips = on;
  if (detail::haveGui()) onGui([on] { detail::applyToolkitTooltips(on); });
}

bool toolkitTooltips() {
  return gToolkitTooltips;
}

}  // namespace platform::gui
