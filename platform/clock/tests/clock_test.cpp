// The program's clock: the system's time of day and date, and the settings tests use to fix
// them.
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace clk = platform::clock;

namespace {

std::string hhmmss(double seconds) {
  const int whole = static_cast<int>(seconds);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", whole / 3600, whole / 60 % 60, whole % 60);
  return buf;
}

TEST(Clock, TheTimeOfDayAndItsSecondsTellTheSameTime) {
  // Read twice around the text: a second that turns in between is read again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    const double before = clk::secondsSinceMidnight();
    const std::string text = clk::timeOfDay();
    const double after = clk::secondsSinceMidnight();
    ASSERT_GE(before, 0.0);
    ASSERT_LT(after, 86400.0);
    if (static_cast<int>(before) != static_cast<int>(after)) continue;
    EXPECT_EQ(text, hhmmss(before));
    return;
  }
  ADD_FAILURE() << "the second kept turning";
}

TEST(Clock, ASetTimeOfDayCrossesMidnightWithoutTheDate) {
  clk::setFixedToday(core::Date::fromYmd(2026, 12, 12));
  struct Case {
    double seconds;
    const char* text;
  };
  const Case cases[] = {{86399.8, "23:59:59"}, {0.1, "00:00:00"}, {3723.0, "01:02:03"}};
  for (const auto& c : cases) {
    clk::setTimeOfDay(c.seconds);
    EXPECT_EQ(clk::timeOfDay(), c.text);
    EXPECT_DOUBLE_EQ(clk::secondsSinceMidnight(), c.seconds);
    EXPECT_EQ(clk::today().dtos(), "20261212") << "the date does not follow the time";
  }
  EXPECT_EQ(clk::dayOfWeek(), 7) << "12.12.2026 is a Saturday";
  clk::setTimeOfDay(-1);
  clk::setFixedToday(core::Date());
  // Back on the system's clock and calendar.
  EXPECT_FALSE(clk::today().empty());
  EXPECT_GT(clk::today().year(), 2000);
}

}  // namespace
