#include "platform/gui/events.h"

#include <chrono>

#include "platform/gui/codes.h"
#include "platform/gui/detail/backend.h"
#include "platform/thread/thread.h"

namespace platform::gui {

namespace {
thread_local std::shared_ptr<EventQueue> tQueue;
thread_local const Event* tInHand = nullptr;  // the event handleEvent is handling now

bool unwindWhenEnding() {
  return platform::thread::stopping() && !platform::thread::currentName().empty();
}

// What the operator does to a window: it has no meaning once the window is gone.
bool isInput(int code) {
  switch (code) {
    case ev::kKeyboard:
    case ev::kClose:
    case ev::kSetFocus:
    case ev::kKillFocus:
    case ev::kActivate:
    case ev::kItemSelected:
    case ev::kItemMarked:
    case ev::kLeftDown:
    case ev::kRightDown:
    case ev::kMotion:
    case ev::kLeftDoubleClick:
    case ev::kHeaderRightDown:
    case ev::kTabActivate:
      return true;
    default:
      return false;
  }
}

// A click that was queued while its dialog was being replaced (the second click of a double
// click on a button that opens the next dialog) must not act on the window that replaced it.
bool stale(const Event& e) {
  return e.obj && isInput(e.code) && detail::haveGui() && !e.obj->isCreated();
}
}  // namespace

void EventQueue::post(Event e) {
  {
    std::lock_guard lock(mutex_);
    newest_ = e;
    if (e.code == ev::kMotion && !events_.empty() && events_.back().code == ev::kMotion &&
        events_.back().obj == e.obj) {
      events_.back() = std::move(e);
    } else {
      events_.push_back(std::move(e));
    }
  }
  arrived_.notify_all();
}

Event EventQueue::take(long timeoutHundredths) {
  using Clock = std::chrono::steady_clock;
  const bool untilOneComes = timeoutHundredths < 0;
  const auto until = Clock::now() + std::chrono::milliseconds(untilOneComes ? 0 : timeoutHundredths * 10);
  for (;;) {
    Event e;
    {
      std::unique_lock lock(mutex_);
      while (events_.empty()) {
        if (unwindWhenEnding()) throw platform::thread::ThreadStop{};
        auto step = Clock::now() + std::chrono::milliseconds(50);
        if (!untilOneComes) {
          if (Clock::now() >= until) return Event{};
          if (until < step) step = until;
        }
        arrived_.wait_until(lock, step);
      }
      e = std::move(events_.front());
      events_.pop_front();
    }
    // Asked without the queue's lock: the answer comes from the window thread.
    if (!stale(e)) return e;
    // Nobody handles it: the window layer need not wait for it (the queue's copy of the newest
    // event would keep the receipt until the next event).
    if (e.receipt) e.receipt->giveBack();
  }
}

std::optional<Event> EventQueue::takeFirst(int code) {
  std::lock_guard lock(mutex_);
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->code != code) continue;
    Event e = std::move(*it);
    events_.erase(it);
    return e;
  }
  return std::nullopt;
}

Event EventQueue::newest() const {
  std::lock_guard lock(mutex_);
  return newest_;
}

std::size_t EventQueue::pending() const {
  std::lock_guard lock(mutex_);
  return events_.size();
}

void EventQueue::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  newest_ = Event{};
}

std::shared_ptr<EventQueue> threadQueue() {
  if (!tQueue) tQueue = std::make_shared<EventQueue>();
  return tQueue;
}

Event nextEvent(long timeoutHundredths) {
  // A fetch inside a handler is a loop of its own (a modal dialog's): its handler waits for it.
  eventsInHandWait();
  return threadQueue()->take(timeoutHundredths);
}

void eventsInHandWait() {
  if (tInHand != nullptr && tInHand->receipt) tInHand->receipt->handlerWaits();
}

void handleEvent(const Event& e) {
  if (e.code == ev::kNone || !e.obj || stale(e)) return;
  const Event* outer = tInHand;  // a handler may run an event loop of its own
  tInHand = &e;
  try {
    e.obj->handleEvent(e);
  } catch (...) {
    tInHand = outer;
    if (e.receipt) e.receipt->giveBack();
    throw;
  }
  tInHand = outer;
  if (e.receipt) e.receipt->giveBack();
}

core::Value toValue(const FieldState& state) {
  return core::arr(state.text, state.markStart, state.markEnd);
}

std::optional<FieldState> fieldStateOf(const Event& e) {
  if (e.code != ev::kKeyboard || !e.mp2.isArray() || e.mp2.size() != 3) return std::nullopt;
  const core::Value& v = e.mp2;
  if (!v[1].isText() || !v[2].isNumber() || !v[3].isNumber()) return std::nullopt;
  return FieldState{v[1].text(), static_cast<int>(v[2].integer()), static_cast<int>(v[3].integer())};
}

std::optional<FieldState> keyFieldState(const Control::Ref& control) {
  if (tInHand == nullptr || !control || tInHand->obj != control) return std::nullopt;
  return fieldStateOf(*tInHand);
}

int drainEvents(long timeoutHundredths) {
  int handled = 0;
  for (;;) {
    Event e = nextEvent(timeoutHundredths);
    if (e.code == ev::kNone) return handled;
    handleEvent(e);
    ++handled;
  }
}

}  // namespace platform::gui
