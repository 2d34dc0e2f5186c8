// The event queues of the program threads. User events (button press, key, close, item
// selected, focus, mouse) go to the queue of the thread that made the window; that thread takes
// them with nextEvent and lets the addressed object handle them, so callbacks run on program
// threads. A watcher may read the newest event of another thread's queue without taking it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/value.h"
#include "platform/gui/control.h"

namespace platform::gui {

// Given with an input event when the window layer must learn that the program has handled it
// (an edit's next key waits for that, so each key meets the text the one before left): given
// back once, when the event has been handled, or when the last copy of an event that nobody
// handled is gone. Any thread.
//
// A handler may wait for the operator before it returns (it runs a dialog's loop of its own, or
// shows a box). The receipt tells that once, so that the window layer does not hold the
// operator's input for that dialog or box behind an event that waits for it.
class Receipt {
 public:
  explicit Receipt(std::function<void()> onReturn, std::function<void()> onWait = {})
      : onReturn_(std::move(onReturn)), onWait_(std::move(onWait)) {}
  ~Receipt() { giveBack(); }
  Receipt(const Receipt&) = delete;
  Receipt& operator=(const Receipt&) = delete;
  void giveBack() const {
    if (!returned_.exchange(true) && onReturn_) onReturn_();
  }
  void handlerWaits() const {
    if (!returned_.load() && !waited_.exchange(true) && onWait_) onWait_();
  }

 private:
  std::function<void()> onReturn_;
  std::function<void()> onWait_;
  mutable std::atomic<bool> returned_{false};
  mutable std::atomic<bool> waited_{false};
};

struct Event {
  Event() = default;
  Event(int code, core::Value mp1 = {}, core::Value mp2 = {}, Control::Ref obj = nullptr,
        std::shared_ptr<const Receipt> receipt = nullptr)
      : code(code),
        mp1(std::move(mp1)),
        mp2(std::move(mp2)),
        obj(std::move(obj)),
        receipt(std::move(receipt)) {}

  int code = 0;  // ev::kNone: no event
  core::Value mp1;
  core::Value mp2;
  Control::Ref obj;
  std::shared_ptr<const Receipt> receipt;  // most events have none
};

// What an edit (or a combo box's entry part) showed right after a key went into it: its text
// and marked range (1-based, end exclusive, as SingleLineEdit::marked). A keyboard event of
// such a control carries it as mp2 {text, start, end}: by the time a busy program thread takes
// the key, the operator may have typed on, and the control shows more than this key made.
struct FieldState {
  std::string text;
  int markStart = 1;
  int markEnd = 1;
};
core::Value toValue(const FieldState& state);
std::optional<FieldState> fieldStateOf(const Event& e);
// The field state of the keyboard event for control that the calling thread is handling now
// (its callbacks run inside handleEvent); nothing outside such a handler.
std::optional<FieldState> keyFieldState(const Control::Ref& control);

class EventQueue {
 public:
  // Any thread. A mouse motion right behind another one for the same control replaces it, so a
  // queue that nobody reads does not grow with the mouse.
  void post(Event e);
  // Takes the oldest event, waiting at most timeout hundredths of a second (negative: until one
  // comes). An event with code ev::kNone when none came. Input (a click, a key, a close) for a
  // control that has been destroyed since is dropped on the way. When the program is ending, a
  // program thread that waits here is unwound (platform::thread::ThreadStop).
  Event take(long timeoutHundredths = -1);
  // Takes the oldest event with that code out of the queue, leaving the others in their order.
  std::optional<Event> takeFirst(int code);
  // The newest event posted, taken or not (code ev::kNone before the first).
  Event newest() const;
  std::size_t pending() const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<Event> events_;
  Event newest_;
};

// The calling thread's queue.
std::shared_ptr<EventQueue> threadQueue();
// Fetch from the calling thread's queue (see EventQueue::take).
Event nextEvent(long timeoutHundredths = -1);
// Lets the addressed object handle the event (nothing for ev::kNone, nor for input addressed to
// a control that has been destroyed since).
void handleEvent(const Event& e);
// Called where a program thread waits for the operator (a box, a dialog loop's fetch): the
// events in hand on the calling thread wait with it (Receipt::handlerWaits).
void eventsInHandWait();
// Fetches and handles the calling thread's events until none came for timeout hundredths;
// returns how many were handled.
int drainEvents(long timeoutHundredths = 1);

}  // namespace platform::gui
