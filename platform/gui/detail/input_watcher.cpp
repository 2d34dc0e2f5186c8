// The watcher that turns the operator's input into events for the program threads, in the
// order it was made, and keeps input away from windows a box or modal dialog shuts out.
// Window thread only.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/gui/detail/impl.h"
#include "platform/gui/events.h"

namespace platform::gui::detail {

namespace {

void passActivationOn(QWidget* window) {
  if (!window->isActiveWindow()) return;
  if (inputBlockedByBox(window))
    bringBoxToFront();
  else if (inputBlockedByModal(window))
    bringModalToFront();
}

// A dialog without maximise button is not maximised. Some window managers (openbox) show the
// button on every window that can be resized, whatever the window asks for; there the
// button does nothing.
void refuseMaximise(QWidget* window) {
  Control::Ref c = registeredExactly(window);
  if (!c || c->kind() != Kind::Dialog || c->impl().maxButton) return;
  if (window->windowState() & Qt::WindowMaximized)
    window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
}

class EventWatcher;
EventWatcher* gWatcher = nullptr;  // window thread only

// Turns user input into events for the program threads.
class EventWatcher : public QObject {
 public:
  explicit EventWatcher(QObject* parent) : QObject(parent) { gWatcher = this; }
  ~EventWatcher() override { gWatcher = nullptr; }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == qApp && isDeactivation(e)) reportLeaveOfAllWindows();
    if (!o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    // Whatever comes next, the key before it has been taken by its control: report it first,
    // so the program sees the operator's input in the order it was made.
    if (isOperatorInput(e->type()) || isFocusOrClose(e->type())) reportPendingKey();
    if (deferBehindHeldInput(w, e)) return true;
    if (e->type() == QEvent::KeyPress && holdKey(w, static_cast<QKeyEvent*>(e))) return true;
    if (isOperatorInput(e->type()) && inputBlockedByBox(w)) {
      if (e->type() == QEvent::MouseButtonPress) bringBoxToFront();
      return true;
    }
    if (isOperatorInput(e->type()) && inputBlockedByModal(w)) {
      if (e->type() == QEvent::MouseButtonPress) bringModalToFront();
      return true;
    }
    switch (e->type()) {
      case QEvent::WindowActivate:
        // The window manager hands the activation on when a box closes, often to a window
        // that takes no input now (the main window under an application-modal dialog): the
        // keys would go nowhere. The box, else the modal window, takes it instead.
        if (w->isWindow()) QTimer::singleShot(0, w, [w] { passActivationOn(w); });
        return false;
      case QEvent::WindowStateChange:
        if (w->isWindow()) QTimer::singleShot(0, w, [w] { refuseMaximise(w); });
        return false;
      case QEvent::Leave:
        // The mouse may leave the program straight from a control, which then reports no
        // further move: the window's leave tells that the last move no longer stands.
        if (w->isWindow()) reportLeave(w);
        return false;
      case QEvent::KeyPress:
        onKey(w, static_cast<QKeyEvent*>(e));
        return false;
      case QEvent::FocusIn:
      case QEvent::FocusOut:
        onFocus(w, static_cast<QFocusEvent*>(e));
        return false;
      case QEvent::MouseMove:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        onMouse(w, static_cast<QMouseEvent*>(e));
        return false;
      case QEvent::Close:
        return onClose(w, static_cast<QCloseEvent*>(e));
      case QEvent::Move:
        onMove(w, static_cast<QMoveEvent*>(e));
        return false;
      case QEvent::Resize:
        onResize(w, static_cast<QResizeEvent*>(e));
        return false;
      default:
        return false;
    }
  }

 private:
  // The same toolkit event travels from a window up to its parents; it counts once, for the
  // innermost control. The mark is cleared once the event has been delivered.
  struct Mark {
    const QInputEvent* event = nullptr;
    quint64 timestamp = 0;
    QPointer<QWidget> receiver;
  };
  bool travelling(const QInputEvent* e, QWidget* w, Mark& mark) {
    if (e == mark.event && e->timestamp() == mark.timestamp && mark.receiver && w != mark.receiver &&
        w->isAncestorOf(mark.receiver))
      return true;
    mark.event = e;
    mark.timestamp = e->timestamp();
    mark.receiver = w;
    QMetaObject::invokeMethod(
        this,
        [&mark, e] {
          if (mark.event == e) mark.event = nullptr;
        },
        Qt::QueuedConnection);
    return false;
  }

  static bool isDeactivation(const QEvent* e) {
    if (e->type() == QEvent::ApplicationDeactivate) return true;
    return e->type() == QEvent::ApplicationStateChange &&
           static_cast<const QApplicationStateChangeEvent*>(e)->applicationState() != Qt::ApplicationActive;
  }

  // A leave has no control: it goes to the queue of the thread that made the window.
  static void reportLeave(QWidget* window) {
    if (Control::Ref c = controlOf(window))
      if (auto queue = c->queue()) queue->post(Event{ev::kLeave, {}, {}, nullptr});
  }

  // The program lost the activation: the mouse is on another program's window, whichever of
  // the program's windows it left. Each thread with a window hears it once.
  static void reportLeaveOfAllWindows() {
    std::vector<std::shared_ptr<EventQueue>> told;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      Control::Ref c = window->isVisible() ? controlOf(window) : nullptr;
      auto queue = c && c->kind() != Kind::TipWindow ? c->queue() : nullptr;
      if (!queue || std::find(told.begin(), told.end(), queue) != told.end()) continue;
      told.push_back(queue);
      queue->post(Event{ev::kLeave, {}, {}, nullptr});
    }
  }

  static bool isOperatorInput(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
        return true;
      default:
        return false;
    }
  }

  static bool isFocusOrClose(QEvent::Type type) {
    switch (type) {
      case QEvent::FocusIn:
      case QEvent::FocusOut:
      case QEvent::MouseMove:
      case QEvent::Close:
        return true;
      default:
        return false;
    }
  }

  // The program sees a key after the control has taken it (a typed character is in the field
  // already), together with what the field shows then. The key is held until the control is
  // done with it: until the next input of any kind arrives, or the window thread is idle.
  void onKey(QWidget* w, QKeyEvent* e) {
    if (travelling(e, w, keyMark_)) return;
    Control::Ref c = controlOf(w);
    if (!c) return;
    const int code = keyCodeFromToolkit(e->key(), static_cast<int>(e->modifiers()), e->text());
    if (code == 0) return;
    pendingKey_ = PendingKey{c, code};
    QMetaObject::invokeMethod(
        this, [this] { reportPendingKey(); }, Qt::QueuedConnection);
  }

  void reportPendingKey() {
    if (!pendingKey_) return;
    PendingKey key = std::move(*pendingKey_);
    pendingKey_.reset();
    if (Control::Ref c = key.control.lock())
      c->postEvent(ev::kKeyboard, key.code, fieldState(*c), receiptFor(*c, true));
  }

  // --- keys typed ahead ---------------------------------------------------------------------
  // The program rewrites an entry field's text as each key goes in (a point after the day, a
  // capital, a refused character). A key that went in before the program had handled the one
  // before would meet a text the program is about to replace, and be lost with it. So an edit
  // whose keys the program handles takes its next key only when the program has handled its
  // previous key and its focus change: until then the window thread holds the key back, and
  // hands the held keys on one at a time, in the order they were typed. Whatever the lag, the
  // field ends as if the operator had typed slowly. A focus change (a click, a held Tab) while a
  // field still has keys to take is told to the program after them, so the field is left with
  // every key in it.
  //
  // A click (on a button, another field, the same field) is the operator's input too: run
  // before keys still held, the OK button would read the field without them. So while a
  // program thread's field holds keys, or focus changes wait behind them, clicks for that
  // thread's windows are held as well, and so is every input for it that comes after a held
  // click; they go in, in order, once the keys before them are in.
  //
  // A handler that waits for the operator (a dialog loop of its own, a box) cannot take the
  // field's next key until the operator has answered there: nothing else waits behind its
  // keys then.
 public:
  int heldInput() const {
    int n = static_cast<int>(deferred_.size());
    for (const auto& [key, gate] : gates_) n += static_cast<int>(gate.held.size());
    return n;
  }
  // A receipt of the program thread came back: the control may take its next key.
  void answered(const Control* key, bool wasKey, bool hadWaited) {
    auto it = gates_.find(key);
    if (it == gates_.end()) {
      replayDeferredInput();
      return;
    }
    Gate& g = it->second;
    if (g.unanswered > 0) --g.unanswered;
    if (wasKey && g.keysUnanswered > 0) --g.keysUnanswered;
    if (hadWaited && g.waiting > 0) --g.waiting;
    handOnHeldKeys(it->first);
    tellHeldFocusChanges();
    replayDeferredInput();
  }
  // The handler of one of the control's events waits for the operator.
  void handlerWaits(const Control* key) {
    auto it = gates_.find(key);
    if (it == gates_.end()) return;
    ++it->second.waiting;
    tellHeldFocusChanges();
    replayDeferredInput();
  }

 private:
  struct Gate {
    std::weak_ptr<Control> control;
    int unanswered = 0;      // events of the control the program has not handled yet
    int keysUnanswered = 0;  // of them keys
    int waiting = 0;         // of them events whose handler waits for the operator
    std::deque<std::unique_ptr<QKeyEvent>> held;
    QPointer<QWidget> focusMovedTo;  // where a handed-on key took the focus
  };

  static bool gated(const Control& c) {
    return (c.kind() == Kind::SingleLineEdit || c.kind() == Kind::ComboBox) &&
           c.handler(ev::kKeyboard).isCallback();
  }

  Gate& gateOf(Control& c) {
    Gate& g = gates_[&c];
    if (g.control.expired()) g = Gate{c.self(), 0, 0, 0, {}, {}};
    return g;
  }

  // Runs on the window thread, after what the program thread asked it to do before.
  static void tellWatcher(std::function<void(EventWatcher&)> what) {
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(
          app,
          [what = std::move(what)] {
            if (gWatcher) what(*gWatcher);
          },
          Qt::QueuedConnection);
  }

  std::shared_ptr<const Receipt> receiptFor(Control& c, bool isKey) {
    if (!gated(c)) return nullptr;
    Gate& g = gateOf(c);
    ++g.unanswered;
    if (isKey) ++g.keysUnanswered;
    const Control* key = &c;
    // Given back on the thread that handled the event, after it told the wait, if any.
    auto waited = std::make_shared<std::atomic<bool>>(false);
    return std::make_shared<const Receipt>(
        [key, isKey, waited] {
          const bool hadWaited = waited->load();
          tellWatcher([key, isKey, hadWaited](EventWatcher& w) { w.answered(key, isKey, hadWaited); });
        },
        [key, waited] {
          waited->store(true);
          tellWatcher([key](EventWatcher& w) { w.handlerWaits(key); });
        });
  }

  // Keys typed into the control that the program has still to take, and can take now.
  bool keysOutstanding(const Control& c) const {
    auto it = gates_.find(&c);
    return it != gates_.end() && !it->second.control.expired() && it->second.waiting == 0 &&
           (it->second.keysUnanswered > 0 || !it->second.held.empty());
  }

  // --- input ordered behind held keys ---------------------------------------------------------
  struct DeferredInput {
    QPointer<QWidget> target;
    std::unique_ptr<QEvent> event;
    std::weak_ptr<EventQueue> queue;  // of the thread whose window it was for
    bool isKey = false;               // goes where the focus is when it goes in
  };

  static bool isClick(QEvent::Type type) {
    switch (type) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        return true;
      default:
        return false;
    }
  }

  // Whether the program thread of that queue has keys held for a field, or focus changes held
  // behind them, that it can take.
  bool inputHeldFor(const EventQueue& queue) const {
    for (const auto& [key, gate] : gates_) {
      if (gate.held.empty() || gate.waiting > 0) continue;
      Control::Ref c = gate.control.lock();
      if (c && c->impl().widget && c->queue().get() == &queue) return true;
    }
    for (const HeldFocusChange& f : heldFocus_) {
      Control::Ref c = f.control.lock();
      if (c && c->queue().get() == &queue) return true;
    }
    return false;
  }

  bool deferBehindHeldInput(QWidget* w, QEvent* e) {
    if (replaying_ || handingOn_) return false;
    const bool isKey = e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease;
    if (!isKey && !isClick(e->type())) return false;
    Control::Ref c = controlOf(w);
    std::shared_ptr<EventQueue> queue = c ? c->queue() : nullptr;
    if (!queue) return false;
    const bool behindDeferred = std::any_of(deferred_.begin(), deferred_.end(),
                                            [&](const DeferredInput& d) { return d.queue.lock() == queue; });
    // Keys alone wait in their field's gate; a click starts the wait here.
    if (!behindDeferred && (isKey || !inputHeldFor(*queue))) return false;
    deferred_.push_back(DeferredInput{w, std::unique_ptr<QEvent>(e->clone()), queue, isKey});
    return true;
  }

  void replayDeferredInput() {
    if (replaying_) return;
    while (!deferred_.empty()) {
      if (auto queue = deferred_.front().queue.lock(); queue && inputHeldFor(*queue)) return;
      DeferredInput d = std::move(deferred_.front());
      deferred_.pop_front();
      QWidget* target = d.target;
      if (d.isKey && QApplication::focusWidget() != nullptr) target = QApplication::focusWidget();
      if (target == nullptr) continue;  // the window is gone; so is the input for it
      // As the window system delivers it (a click gives the focus as the operator's did).
      replaying_ = true;
      qApp->notify(target, d.event.get());
      replaying_ = false;
      reportPendingKey();
    }
  }

  // Counted as the control's event only when it is told: until then its field must not wait
  // for it, or the field's held keys and the focus change would wait for each other.
  struct HeldFocusChange {
    std::weak_ptr<Control> control;
    int code = 0;
  };

  // The focus changes held back, in order, once the field they leave has taken its keys.
  void tellHeldFocusChanges() {
    while (!heldFocus_.empty()) {
      HeldFocusChange& f = heldFocus_.front();
      Control::Ref c = f.control.lock();
      if (c && f.code == ev::kKillFocus && keysOutstanding(*c)) return;
      if (c) c->postEvent(f.code, {}, {}, receiptFor(*c, false));
      heldFocus_.pop_front();
    }
  }

  bool holdKey(QWidget* w, QKeyEvent* e) {
    if (handingOn_) return false;
    Control::Ref c = controlOf(w);
    if (!c || !gated(*c)) return false;
    // A field whose focus gain is held takes its keys after it.
    const bool focusHeld = std::any_of(heldFocus_.begin(), heldFocus_.end(),
                                       [&](const HeldFocusChange& f) { return f.control.lock() == c; });
    auto it = gates_.find(c.get());
    if (!focusHeld && (it == gates_.end() || it->second.control.expired())) return false;
    Gate& g = gateOf(*c);
    if (g.unanswered == 0 && g.held.empty() && !focusHeld) return false;
    g.held.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(e->clone())));
    return true;
  }

  void handOnHeldKeys(const Control* key) {
    auto it = gates_.find(key);
    if (it == gates_.end()) return;
    Control::Ref c = it->second.control.lock();
    if (!c) {
      gates_.erase(it);
      return;
    }
    Gate& g = it->second;
    while (g.unanswered == 0 && !g.held.empty()) {
      QWidget* target = c->impl().widget;
      // A held Tab has moved the focus on: the keys after it belong where the focus is now.
      if (g.focusMovedTo) {
        Control::Ref next = controlOf(g.focusMovedTo);
        g.focusMovedTo.clear();
        if (next && next != c && gated(*next)) {
          Gate& nextGate = gateOf(*next);
          while (!g.held.empty()) {
            nextGate.held.push_back(std::move(g.held.front()));
            g.held.pop_front();
          }
          handOnHeldKeys(next.get());
          return;
        }
        if (next) target = next->impl().widget;
      }
      std::unique_ptr<QKeyEvent> e = std::move(g.held.front());
      g.held.pop_front();
      if (target == nullptr) continue;  // the field is gone; so are its keys
      const auto inside = [target](QWidget* w) {
        return w != nullptr && (w == target || target->isAncestorOf(w));
      };
      const bool hadFocus = inside(QApplication::focusWidget());
      handingOn_ = true;
      QApplication::sendEvent(target, e.get());
      handingOn_ = false;
      if (hadFocus && !inside(QApplication::focusWidget())) g.focusMovedTo = QApplication::focusWidget();
      reportPendingKey();
    }
    // Where a Tab led concerns only the keys held behind it. Once they are handed on, keys
    // typed into the field later (the focus came back to it) are its own.
    if (g.held.empty()) g.focusMovedTo.clear();
  }

  // {text, start, end} of an edit or a combo box's entry part; NIL for other controls.
  static core::Value fieldState(const Control& c) {
    QWidget* w = c.impl().widget;
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (auto* box = qobject_cast<QComboBox*>(w)) edit = box->lineEdit();
    if (edit == nullptr) return {};
    FieldState state{cp(edit->text()), edit->cursorPosition() + 1, edit->cursorPosition() + 1};
    if (edit->hasSelectedText()) {
      state.markStart = edit->selectionStart() + 1;
      state.markEnd = state.markStart + static_cast<int>(edit->selectedText().size());
    }
    return toValue(state);
  }

  void onFocus(QWidget* w, QFocusEvent* e) {
    // Only real moves of the focus count, not another window coming to the front.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    Control::Ref c = controlOf(w);
    if (!c) return;
    // The field's first key waits until the program has marked its text on gaining the focus.
    const int code = e->type() == QEvent::FocusIn ? ev::kSetFocus : ev::kKillFocus;
    if (!heldFocus_.empty() || (code == ev::kKillFocus && keysOutstanding(*c))) {
      heldFocus_.push_back(HeldFocusChange{c, code});
      return;
    }
    c->postEvent(code, {}, {}, receiptFor(*c, false));
  }

  void onMouse(QWidget* w, QMouseEvent* e) {
    if (travelling(e, w, mouseMark_)) return;
    Control::Ref c = controlOf(w);
    if (!c) return;
    QWidget* cw = c->impl().widget;
    if (cw == nullptr) return;
    const QPoint local = e->position().toPoint();
    const QPoint p = w == cw ? local : w->mapTo(cw, local);
    // Over a control of the drawing area the mouse belongs to that control, which reports it;
    // the area's copy of the event would report it twice.
    if (c->kind() == Kind::DrawingArea && cw->childAt(p) != nullptr) return;
    core::Value pos = core::arr(p.x(), cw->height() - p.y());
    int code = ev::kMotion;
    if (e->type() == QEvent::MouseButtonPress)
      code = e->button() == Qt::RightButton ? ev::kRightDown : ev::kLeftDown;
    else if (e->type() == QEvent::MouseButtonDblClick)
      code = ev::kLeftDoubleClick;
    c->postEvent(code, pos);
  }

  bool onClose(QWidget* w, QCloseEvent* e) {
    Control::Ref c = registeredExactly(w);
    if (!c || c->kind() != Kind::Dialog) return false;
    // The program decides what closing means (its close callback).
    e->ignore();
    c->postEvent(ev::kClose);
    return true;
  }

  // A dialog that was moved or resized (by the operator or the program) tells its old and new
  // position or size; showing it the first time is no move.
  void onMove(QWidget* w, QMoveEvent*) {
    if (!w->isWindow()) return;
    Control::Ref c = registeredExactly(w);
    if (!c || c->kind() != Kind::Dialog) return;
    auto& m = c->impl();
    const Point now = positionOf(*c);
    if (m.status != kStatusCreated || now == m.shownPos) return;
    const Point before = m.shownPos;
    m.shownPos = now;
    c->postEvent(ev::kMove, toValue(before), toValue(now));
  }

  void onResize(QWidget* w, QResizeEvent*) {
    Control::Ref c = registeredExactly(w);
    if (!c) return;
    if (c->kind() != Kind::Dialog || !w->isWindow()) {
      placeChildren(*c);
      return;
    }
    fillDrawingArea(*c);
    auto& m = c->impl();
    const Size now = sizeOf(*c);
    if (m.status != kStatusCreated || now == m.shownSize) return;
    const Size before = m.shownSize;
    m.shownSize = now;
    c->postEvent(ev::kResize, toValue(before), toValue(now));
  }

  Mark keyMark_;
  Mark mouseMark_;
  struct PendingKey {
    std::weak_ptr<Control> control;
    int code = 0;
  };
  std::optional<PendingKey> pendingKey_;
  std::map<const Control*, Gate> gates_;
  std::deque<HeldFocusChange> heldFocus_;
  std::deque<DeferredInput> deferred_;
  bool handingOn_ = false;
  bool replaying_ = false;
};

}  // namespace

int heldInputCount() {
  return gWatcher != nullptr ? gWatcher->heldInput() : 0;
}

void installEventWatcher() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  qApp->installEventFilter(new EventWatcher(qApp));
}

}  // namespace platform::gui::detail
