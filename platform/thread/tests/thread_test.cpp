// Program threads: started by name, each with its own cargo, sleeping in hundredths, ended
// together; guarded sections report a failure through nErrStat.
#include "platform/thread/thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "core/failure.h"
#include "core/object.h"
#include "platform/thread/guard.h"
#include "platform/thread/program.h"
#include "platform/thread/thread_object.h"

namespace thread = platform::thread;
using Clock = std::chrono::steady_clock;

namespace {

// The thread cargo of the framework, as far as these tests need it.
const core::ClassDef& zThread() {
  return core::defineClass("zThread", {"nErrStat", "lHG"}, [](core::Object& self) {
    self.set("nErrStat", core::Value(0));
    self.set("lHG", core::Value(false));
  });
}

class ThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setEndHandler([this](const core::ProgramEnd& end) {
      std::lock_guard lock(mutex_);
      ends_.push_back(end);
    });
  }
  void TearDown() override {
    thread::stopAll();
    platform::setEndHandler({});
    thread::cargo() = core::Value();
  }
  std::vector<core::ProgramEnd> ends() {
    std::lock_guard lock(mutex_);
    return ends_;
  }

 private:
  std::mutex mutex_;
  std::vector<core::ProgramEnd> ends_;
};

TEST_F(ThreadTest, AThreadHasItsNameAndItsOwnCargo) {
  thread::cargo() = core::Value(zThread().create());
  platform::setErrStat(103);

  std::promise<std::string> name;
  std::promise<bool> cargoWasNil;
  std::promise<long> ownErrStat;
  std::atomic<bool> mayEnd{false};
  thread::start("Upd_Progress", [&] {
    name.set_value(thread::currentName());
    cargoWasNil.set_value(thread::cargo().isNil());
    thread::cargo() = core::Value(zThread().create());
    platform::setErrStat(10);
    ownErrStat.set_value(platform::errStat());
    while (!mayEnd) thread::sleepHundredths(1);
  });
  EXPECT_EQ(name.get_future().get(), "Upd_Progress");
  EXPECT_TRUE(cargoWasNil.get_future().get());
  EXPECT_EQ(ownErrStat.get_future().get(), 10);
  EXPECT_EQ(platform::errStat(), 103);   // the other thread's cargo is its own
  EXPECT_EQ(thread::currentName(), "");  // the test's thread was not started by name
  mayEnd = true;
}

// How long a sleep takes, as a ratio to the time asked for: never below 1 (a sleep never ends
// before its time on the steady clock), and well below 10, so that hundredths taken for tenths
// (or for thousandths, ratio 0.1) fail. The shortest of three tries stands for the sleep, so a
// busy machine that delays one wake-up does not count.
TEST_F(ThreadTest, SleepsInHundredthsOfASecond) {
  struct Case {
    long hundredths;
    std::chrono::milliseconds asked;
  };
  const Case cases[] = {{0, std::chrono::milliseconds(0)},
                        {-5, std::chrono::milliseconds(0)},
                        {5, std::chrono::milliseconds(50)},
                        {20, std::chrono::milliseconds(200)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hundredths);
    Clock::duration shortest = Clock::duration::max();
    for (int attempt = 0; attempt < 3; ++attempt) {
      std::promise<Clock::duration> slept;
      thread::start("Sleeper", [&] {
        auto start = Clock::now();
        thread::sleepHundredths(c.hundredths);
        slept.set_value(Clock::now() - start);
      });
      auto d = slept.get_future().get();
      thread::stopAll();
      EXPECT_GE(d, c.asked);
      shortest = std::min(shortest, d);
    }
    if (c.asked.count() == 0) {
      EXPECT_LT(shortest, std::chrono::milliseconds(20)) << "no sleep at all";
    } else {
      const double ratio = std::chrono::duration<double>(shortest) / std::chrono::duration<double>(c.asked);
      EXPECT_LT(ratio, 3.0);
    }
  }
}

// A ticker's marks stay on its beat whatever the work between them takes: work shorter than a
// beat leads to the next mark (ten turns of 80 ms work on a 100 ms beat take ten beats, where a
// sleep of 100 ms after the work would take 18); work longer than a beat skips the marks it
// covered instead of making them up at once.
TEST(TickerMarks, StayOnTheBeatWhateverTheWorkTakes) {
  using Ms = std::chrono::milliseconds;
  const thread::Ticker::TimePoint start{};
  struct Case {
    Ms previous, now, next;
  } cases[] = {
      {Ms(0), Ms(80), Ms(100)},       // short work: the next beat
      {Ms(0), Ms(100), Ms(100)},      // exactly on the mark: that mark
      {Ms(0), Ms(0), Ms(100)},        // no work at all
      {Ms(0), Ms(150), Ms(200)},      // one mark covered: skipped
      {Ms(900), Ms(1230), Ms(1300)},  // 250 ms of work after 80: the marks at 1000..1200 skipped
      {Ms(900), Ms(1299), Ms(1300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now.count());
    EXPECT_EQ(thread::Ticker::nextMark(start + c.previous, start + c.now, Ms(100)) - start, c.next);
  }
  thread::Ticker::TimePoint mark = start, now = start;
  for (int turn = 0; turn < 10; ++turn) {
    mark = thread::Ticker::nextMark(mark, now, Ms(100));
    now = mark + Ms(80);  // the work
  }
  EXPECT_EQ(mark - start, Ms(1000));
}

// On the real clock the ticker never wakes before its mark, and it goes on after a long turn.
TEST_F(ThreadTest, ATickerNeverWakesBeforeItsMark) {
  std::promise<std::vector<Clock::duration>> done;
  thread::start("Ticker", [&] {
    thread::Ticker ticker(std::chrono::milliseconds(100));
    const auto start = Clock::now();
    std::vector<Clock::duration> marks;
    for (int turn = 0; turn < 10; ++turn) {
      ticker.wait();
      marks.push_back(Clock::now() - start);
      std::this_thread::sleep_for(std::chrono::milliseconds(80));  // the work
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ticker.wait();
    marks.push_back(Clock::now() - start);
    done.set_value(marks);
  });
  const auto marks = done.get_future().get();
  ASSERT_EQ(marks.size(), 11u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_GE(marks[i], std::chrono::milliseconds(100 * (i + 1)));
  // After 330 ms of work the mark is at least the fourth beat after the tenth.
  EXPECT_GE(marks[10], std::chrono::milliseconds(1400));
}

TEST_F(ThreadTest, StopAllWakesASleepingThread) {
  std::promise<void> asleep;
  std::atomic<bool> wokeNormally{false}, unwound{false};
  thread::start("Upd_Progress", [&] {
    struct Unwind {
      std::atomic<bool>& flag;
      ~Unwind() { flag = true; }
    } guard{unwound};
    asleep.set_value();
    thread::sleepHundredths(60000);  // ten minutes
    wokeNormally = true;
  });
  asleep.get_future().wait();
  EXPECT_FALSE(thread::stopping());
  auto start = Clock::now();
  thread::stopAll();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // did not sleep the ten minutes
  EXPECT_TRUE(unwound);
  EXPECT_FALSE(wokeNormally);
  EXPECT_TRUE(thread::stopping());
  EXPECT_TRUE(ends().empty());  // being stopped is no program end

  thread::start("Again", [] {});
  EXPECT_FALSE(thread::stopping());
}

TEST_F(ThreadTest, GuardedSectionsTurnAFailureIntoNErrStatZero) {
  thread::cargo() = core::Value(zThread().create());
  bool after = false;
  EXPECT_FALSE(platform::guarded(10, [&] {
    throw core::RuntimeFailure("connection refused");
    after = true;
  }));
  EXPECT_FALSE(after);
  EXPECT_EQ(platform::errStat(), 0);

  EXPECT_TRUE(platform::guarded(103, [] {}));
  EXPECT_EQ(platform::errStat(), 103);

  // Ending the program is no failure: it passes through the section.
  EXPECT_THROW(platform::guarded(10, [] { platform::endProgram(2, "Abbruch"); }), core::ProgramEnd);
}

TEST_F(ThreadTest, WithoutCargoNErrStatIsARuntimeFailure) {
  std::promise<bool> raised;
  thread::start("NoCargo", [&] {
    try {
      platform::errStat();
      raised.set_value(false);
    } catch (const core::RuntimeFailure&) {
      raised.set_value(true);
    }
  });
  EXPECT_TRUE(raised.get_future().get());
}

TEST_F(ThreadTest, AFailureLeavingAThreadEndsTheProgram) {
  thread::start("Failing", [] { throw core::RuntimeFailure("damaged table"); });
  thread::start("Quitting", [] { platform::endProgram(3, "Abbruch"); });
  thread::stopAll();  // waits for both
  auto got = ends();
  ASSERT_EQ(got.size(), 2u);
  std::sort(got.begin(), got.end(), [](const auto& a, const auto& b) { return a.exitCode < b.exitCode; });
  EXPECT_EQ(got[0].exitCode, 1);
  EXPECT_NE(got[0].reason.find("damaged table"), std::string::npos);
  EXPECT_EQ(got[1].exitCode, 3);
  EXPECT_EQ(got[1].reason, "Abbruch");
}

// A thread object that records its steps, as the tip engine's thread runs them.
class StepRecorder : public thread::Thread {
 public:
  explicit StepRecorder(bool loopForEver) : loopForEver_(loopForEver) {}
  ~StepRecorder() override { stop(); }
  std::vector<std::string> steps() {
    std::lock_guard lock(mutex_);
    return steps_;
  }
  std::promise<void> inBody;

 protected:
  void atStart() override {
    thread::cargo() = core::Value(zThread().create());
    note("atStart " + thread::currentName());
  }
  void execute() override {
    note("execute, nErrStat " + std::to_string(platform::errStat()));
    inBody.set_value();
    while (loopForEver_) sleep(1);
  }
  void atEnd() override { note("atEnd"); }

 private:
  void note(const std::string& step) {
    std::lock_guard lock(mutex_);
    steps_.push_back(step);
  }
  bool loopForEver_;
  std::mutex mutex_;
  std::vector<std::string> steps_;
};

TEST_F(ThreadTest, AThreadObjectRunsItsStartBodyAndEndStepsInItsOwnThread) {
  StepRecorder returning(false);
  returning.start("Steps");
  returning.inBody.get_future().wait();
  returning.stop();  // waits for the end
  EXPECT_FALSE(returning.isRunning());
  EXPECT_EQ(returning.steps(), (std::vector<std::string>{"atStart Steps", "execute, nErrStat 0", "atEnd"}));
}

TEST_F(ThreadTest, StopEndsABodyThatLoopsForEverAndStillRunsItsEndStep) {
  StepRecorder looping(true);
  looping.start("Looping");
  looping.inBody.get_future().wait();
  EXPECT_TRUE(looping.isRunning());
  looping.start("Again");  // runs already: no second thread
  looping.stop();
  EXPECT_FALSE(looping.isRunning());
  EXPECT_EQ(looping.steps(), (std::vector<std::string>{"atStart Looping", "execute, nErrStat 0", "atEnd"}));
  EXPECT_TRUE(ends().empty());  // stopping is no program end
}

TEST_F(ThreadTest, TheProgramsEndEndsAThreadObjectWithItsEndStep) {
  StepRecorder looping(true);
  looping.start("Looping");
  looping.inBody.get_future().wait();
  thread::stopAll();
  EXPECT_FALSE(looping.isRunning());
  EXPECT_EQ(looping.steps().back(), "atEnd");
}

}  // namespace
