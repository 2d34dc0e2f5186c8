// The toolkit-free part of the test driver: running a body as the program thread "Main" and
// learning how it ended, and the waits with their patience.
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/gui/testing/gui_testing.h"
#include "platform/gui/testing/run_waits.h"
#include "platform/thread/program.h"
#include "platform/thread/thread.h"

namespace platform::gui::testing {

// --- running the program ---------------------------------------------------------------------

std::string Outcome::describe() const {
  // Turns how into a short text for test failure messages.
  switch (how) {
    case How::Returned:
      return "returned";
    case How::Ended:
      // With exitCode 3 and reason "disk full" this gives "ended with code 3: disk full"; an empty
      // reason drops the colon part.
      return "ended with code " + std::to_string(exitCode) + (reason.empty() ? "" : ": " + reason);
    case How::Hung:
      return "did not finish";
  }
  // Reached only for a how outside the three cases.
  return "";
}

// Shared by the MainRun, the end handler and the Main thread; done turns true once, and outcome is
// fixed from then on.
struct MainRun::State {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  Outcome outcome;

  void finish(Outcome::How how, int code, const std::string& reason) {
    {
      std::lock_guard lock(mutex);
      // The end handler and the body's return can both report; only the first report counts.
      if (done) return;
      done = true;
      outcome.how = how;
      outcome.exitCode = code;
      outcome.reason = reason;
    }
    // Notified after the lock is released, so the waiter in wait can take the mutex at once.
    cv.notify_all();
  }
};

namespace {
// The run the driver's waits watch: once it has ended, no window or box of it will come.
std::mutex currentRunMutex;
// Each MainRun constructor sets this, so it follows the newest run.
std::function<bool()> currentRunDone;
}  // namespace

namespace waits {
// Copies the check under the lock and calls it outside, so currentRunMutex is not held while the
// run's own mutex is taken; with no run yet, the empty function gives false.
bool currentRunEnded() {
  std::function<bool()> done;
  {
    std::lock_guard lock(currentRunMutex);
    done = currentRunDone;
  }
  return done && done();
}

bool waitForShown(const std::function<bool()>& pred, Millis timeout) {
  bool ended = false;
  const bool shown = waitUntil([&] { return pred() || (ended = currentRunEnded()); }, timeout);
  // If the wait stopped because the run ended, pred is asked once more: a box shown just before
  // the end still counts, otherwise the result is false.
  return shown && (!ended || pred());
}
}  // namespace waits

MainRun::MainRun(std::function<void()> body) : state_(std::make_shared<State>()) {
  auto state = state_;
  {
    std::lock_guard lock(currentRunMutex);
    // Holds the state weakly, so a run whose state is gone reads as not ended instead of being
    // kept alive.
    currentRunDone = [weak = std::weak_ptr<State>(state_)] {
      const auto run = weak.lock();
      if (!run) return false;
      std::lock_guard lock(run->mutex);
      return run->done;
    };
  }
  platform::setEndHandler(
      [state](const core::ProgramEnd& end) { state->finish(Outcome::How::Ended, end.exitCode, end.reason); });
  platform::thread::start("Main", [state, body = std::move(body)] {
    body();
    state->finish(Outcome::How::Returned, 0, "");
  });
}

// A run the test never waited on is still waited on here, so stopAll runs before the run object
// goes away.
MainRun::~MainRun() {
  if (!waited_) wait();
}

Outcome MainRun::wait(Millis timeout) {
  waited_ = true;
  Outcome result;
  {
    std::unique_lock lock(state_->mutex);
    // Waits at most patience(timeout); on timeout the outcome is copied as it stands, unfinished.
    state_->cv.wait_for(lock, patience(timeout), [&] { return state_->done; });
    result = state_->outcome;
  }
  // Returning from MAIN ends the program's other threads.
  platform::thread::stopAll();
  return result;
}

bool MainRun::running() const {
  std::lock_guard lock(state_->mutex);
  return !state_->done;
}

Outcome runAsMain(std::function<void()> body, Millis timeout) {
  MainRun run(std::move(body));
  return run.wait(timeout);
}

Millis patience(Millis timeout) {
  // Sanitizer builds run the program three to five times slower.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kBuildFactor = 5;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  constexpr int kBuildFactor = 5;
#else
  constexpr int kBuildFactor = 1;
#endif
#else
  constexpr int kBuildFactor = 1;
#endif
  // Read once per process; a missing, non-numeric or below-one value leaves 1, since atoi gives 0
  // for text. With an address-sanitizer build and the variable at 2, 100 ms becomes 1000 ms.
  static const int machineFactor = [] {
    const char* given = std::getenv("ZOV_TEST_SLOWDOWN");
    const int factor = given != nullptr ? std::atoi(given) : 1;
    return factor >= 1 ? factor : 1;
  }();
  return timeout * kBuildFactor * machineFactor;
}

bool waitUntil(const std::function<bool()>& pred, Millis timeout) {
  const auto until = std::chrono::steady_clock::now() + patience(timeout);
  for (;;) {
    // pred is asked before the deadline check, so it is asked at least once even for a zero
    // timeout; after that it is polled every 5 ms.
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace platform::gui::testing
