/*
 * Wraps a seconds-of-day difference into one day: from 86390 to 10 gives 20.
 */
#include "core/day_time.h"

#include <cmath>

namespace core {

double secondsElapsed(double from, double to) {
  constexpr double kDay = 86400.0;
  double span = std::fmod(to - from, kDay);
  return span < 0 ? span + kDay : span;
}

}  // namespace core
