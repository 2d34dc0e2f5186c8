/*
 * Keeps one process-wide registry of program threads, guarded by a single mutex. start() adds a
 * std::thread to the registry, and that thread runs its body and turns the exceptions leaving it
 * into a quiet stop or a program end. Sleeps wait on the registry's condition variable, so
 * stopAll() can raise the stopping flag, wake every sleeper and then join the threads. The cargo
 * slot and the name live in thread_local storage, so each thread sees only its own.
 */
#include "platform/thread/thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "platform/thread/program.h"

namespace platform::thread {

namespace {

// stopping and threads are read and written only under mutex; wake is signalled by stopAll() to
// cut every sleep short.
struct Registry {
  std::mutex mutex;
  std::condition_variable wake;
  std::list<std::thread> threads;
  bool stopping = false;
};

// A function-local static is built on first use, and that first construction is itself
// thread-safe.
Registry& registry() {
  static Registry r;
  return r;
}

thread_local core::Value tCargo;
thread_local std::string tName;

}  // namespace

void start(const std::string& name, Body body) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // Clearing the flag here is what lets threads be started again after a stopAll().
  r.stopping = false;
  // name and body move into the thread's closure, so the thread owns its copies once start()
  // returns.
  r.threads.emplace_back([name, body = std::move(body)] {
    tName = name;
    try {
      body();
    } catch (const ThreadStop&) {
      // The program is ending; the thread just stops.
    } catch (const core::ProgramEnd& end) {
      handleProgramEnd(end);
    } catch (const core::RuntimeFailure& failure) {
      handleProgramEnd(core::ProgramEnd{1, std::string("Laufzeitfehler: ") + failure.what()});
    }
    // The cargo is reset while the thread is still running, so whatever it holds is released on
    // this thread.
    tCargo = core::Value();
  });
}

core::Value& cargo() {
  return tCargo;
}

std::string currentName() {
  return tName;
}

namespace {
// The predicate guards against spurious wakeups. Only threads whose tName is non-empty unwind; any
// other thread just returns early.
void sleepUntil(std::chrono::steady_clock::time_point until) {
  Registry& r = registry();
  std::unique_lock lock(r.mutex);
  r.wake.wait_until(lock, until, [&] { return r.stopping; });
  if (r.stopping && !tName.empty()) throw ThreadStop{};
}
}  // namespace

void sleepHundredths(long n) {
  // A negative or zero n still calls sleepUntil, so stopping is checked; n = 25 waits 250 ms.
  sleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(n > 0 ? n * 10 : 0));
}

// The 1 ms floor keeps nextMark from dividing by a zero period. The first mark is the moment of
// construction.
Ticker::Ticker(std::chrono::milliseconds period)
    : period_(std::max(period, std::chrono::milliseconds(1))), next_(std::chrono::steady_clock::now()) {}

Ticker::TimePoint Ticker::nextMark(TimePoint previous, TimePoint now, Duration period) {
  TimePoint next = previous + period;
  // Example: previous 0, period 100 ms, now 350 ms gives next 100; (350-100)/100 = 2, plus 1 gives
  // 3 periods, so next is 400 and marks 200 and 300 are skipped.
  if (next < now) next += ((now - next) / period + 1) * period;
  return next;
}

void Ticker::wait() {
  next_ = nextMark(next_, std::chrono::steady_clock::now(), period_);
  sleepUntil(next_);
}

void stopAll() {
  Registry& r = registry();
  std::list<std::thread> threads;
  {
    std::lock_guard lock(r.mutex);
    r.stopping = true;
    // The threads are joined outside the lock, because sleeping threads need the mutex to wake and
    // return.
    threads.swap(r.threads);
  }
  r.wake.notify_all();
  for (auto& t : threads) {
    if (t.get_id() == std::this_thread::get_id()) {
      t.detach();  // a thread cannot wait for itself; it ends when its body returns
    } else if (t.joinable()) {
      t.join();
    }
  }
}

bool stopping() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.stopping;
}

}  // namespace platform::thread
