/*
 * Gives the program's date and time of day from the local system clock, unless tests have fixed
 * them. fixedToday overrides only today(), and gSetTimeOfDay overrides only the time-of-day
 * functions, so setting one leaves the other alone. dayOfWeek follows today().
 */
#include "platform/clock/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace platform::clock {

namespace {
std::atomic<double> gSetTimeOfDay{-1};  // negative: the system's clock
std::atomic<long> fixedToday{0};  // day number; 0: the system's calendar

std::tm localNow(double* fraction = nullptr) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  if (fraction) {
    // Takes the milliseconds of the same time point that gives the whole seconds, so seconds and
    // fraction agree.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    *fraction = static_cast<double>(ms) / 1000.0;
  }
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}
}  // namespace

core::Date today() {
  if (long fixed = fixedToday.load(); fixed != 0) return core::Date::fromDayNumber(fixed);
  std::tm tm = localNow();
  return core::Date::fromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

void setFixedToday(core::Date date) {
  fixedToday.store(date.dayNumber());
}

std::string timeOfDay() {
  std::tm tm = localNow();
  // A set time replaces the hours, minutes and seconds and is cut, not rounded: 86399.8 shows
  // 23:59:59.
  if (const double set = gSetTimeOfDay; set >= 0) {
    const int whole = static_cast<int>(set);
    tm.tm_hour = whole / 3600;
    tm.tm_min = whole / 60 % 60;
    tm.tm_sec = whole % 60;
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

double secondsSinceMidnight() {
  // A set time is returned exactly as it was set, fractions included.
  if (const double set = gSetTimeOfDay; set >= 0) return set;
  double fraction = 0;
  std::tm tm = localNow(&fraction);
  return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + fraction;
}

int dayOfWeek() {
  return today().dow();
}

void setTimeOfDay(double secondsSinceMidnight) {
  gSetTimeOfDay = secondsSinceMidnight;
}

}  // namespace platform::clock
