// Date texts of the program's date format, with the century on (DD.MM.YYYY) or off (DD.MM.YY,
// as entry fields of length 6 show dates). The century is a parameter of every call, so two
// threads that show dates differently never disturb each other.
#pragma once

#include <string>
#include <string_view>

#include "core/date.h"

namespace core {

// "02.05.2018" / "02.05.18"; the empty date gives "  .  .    " / "  .  .  ".
std::string dateText(Date d, bool century = true);
// Century on: DD.MM.YYYY only; off: DD.MM.YY (taken in this century) or DD.MM.YYYY. Anything
// else is the empty date.
Date dateFromText(std::string_view text, bool century = true);

// The date as XML writes it: "2018-05-02"; the empty date gives "".
std::string XDTOC6(Date d);

// A year written with two digits, in the sliding window every entry field uses: this century
// unless that lies after the current year, else the century before (in 2026 "26" is 2026,
// "27" and "95" are 1927 and 1995).
int fullYear(int twoDigits, int currentYear);
// What an operator types into a date field: day and month of one or two digits, a point after
// each, and a year of four digits or of two (taken through fullYear). Anything else is the
// empty date.
Date dateFromTyping(std::string_view text, int currentYear);

}  // namespace core
