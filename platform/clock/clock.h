// The clock and calendar of the program: today's date, the time of day, seconds since midnight.
#pragma once

#include <string>

#include "core/date.h"

namespace platform::clock {

core::Date today();
// Tests fix the calendar: today() gives that date until it is set back to the empty date.
void setFixedToday(core::Date date);
std::string timeOfDay();        // "HH:MM:SS"
double secondsSinceMidnight();  // with fractions
int dayOfWeek();                // 1 = Sunday … 7 = Saturday

// Sets the time of day the clock shows (seconds since midnight, with fractions), so that a test
// can cross midnight when it needs to; timeOfDay and secondsSinceMidnight follow it, the date
// does not. A negative value returns to the system's clock.
void setTimeOfDay(double secondsSinceMidnight);

}  // namespace platform::clock
