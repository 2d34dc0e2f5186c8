// Number display masks: numbers in entry fields and bindings show in the German form
// 1.234.567,89. A mask is a picture text for the value formatting:
//
//   "@E "        European form: the mask's "," shows as "." and its "." as ","
//   "9,999,999"  integer places grouped by three from the right (the places beyond nine
//                form one ungrouped group); the separator may also be "" (no groups)
//   ".99"        one place per decimal
//
//   YNMASK(7, 2)              = "@E 9,999,999.99"
//   YSTR(1234567.891, 7, 2)   = "1.234.567,89"   right-aligned in the mask's width, rounded
//   YSTR(5, 3)                = "  5"            half away from zero (1,005 -> 1,01); places
//   YSTR(-12.5, 4, 1)         = "  -12,5"        without a digit and their separators blank
//   YSTR(12345, 3)            = "***"            a value too large for the mask fills its
//   YSTR(-12345, 3)           = "-**"            width with stars, keeping its sign; so
//                                                  does a value that is no number (NaN, ±Inf)
#pragma once

#include <string>

#include "core/value.h"

namespace masks {

std::string YNMASK(int integerDigits, int decimals = 0, const std::string& separator = ",");
// separator: a text, or a logical (true ",", false none); NIL means ",".
std::string YSTR(double value, int integerDigits, int decimals = 0, const core::Value& separator = ",");

}  // namespace masks
