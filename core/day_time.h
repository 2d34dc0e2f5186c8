// Seconds of the day. The program measures short spans (a busy pointer after 0.15 s, a status
// message hidden after 100 s) as differences of "seconds since midnight"; a hotel program runs
// overnight, so a span that crosses midnight must not come out negative.
#pragma once

namespace core {

// Seconds from one time of day to a later one, both in seconds since midnight; a later time
// that is smaller lies on the next day. Spans are shorter than a day.
double secondsElapsed(double fromSecondsOfDay, double toSecondsOfDay);

}  // namespace core
