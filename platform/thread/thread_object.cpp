#include "platform/thread/thread_object.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread/thread.h"

namespace platform::thread {

struct Thread::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool running = false;
  bool stopRequested = false;
};

Thread::Thread() : state_(std::make_shared<State>()) {}

Thread::~Thread() {
  stop();
}

void Thread::start(const std::string& name) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->running) return;
    state_->running = true;
    state_->stopRequested = false;
  }
  platform::thread::start(name, [this, state = state_] {
    // Marks the end whichever way the steps are left; stop() waits for it.
    struct Ended {
      State& s;
      ~Ended() {
        {
          std::lock_guard lock(s.mutex);
          s.running = false;
        }
        s.changed.notify_all();
      }
    } ended{*state};
    struct AtEnd {
      Thread& t;
      ~AtEnd() {
        try {
          t.atEnd();
        } catch (...) {
          // Tidying up must not stop the thread's end from being marked.
        }
      }
    };
    atStart();
    AtEnd atEnd{*this};
    execute();
  });
}

void Thread::stop() {
  std::unique_lock lock(state_->mutex);
  if (!state_->running) return;
  state_->stopRequested = true;
  state_->changed.notify_all();
  state_->changed.wait(lock, [&] { return !state_->running; });
}

bool Thread::isRunning() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

void Thread::sleep(long hundredths) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + std::chrono::milliseconds(std::max(0L, hundredths) * 10);
  std::unique_lock lock(state_->mutex);
  for (;;) {
    // The program's end wakes only the shared sleeps, so this one looks at it every 50 ms.
    const auto step = std::min(until, Clock::now() + std::chrono::milliseconds(50));
    state_->changed.wait_until(lock, step, [&] { return state_->stopRequested; });
    if (state_->stopRequested || platform::thread::stopping()) throw ThreadStop{};
    if (Clock::now() >= until) return;
  }
}

}  // namespace platform::thread
