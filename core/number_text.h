// Numbers as the operator writes them and as texts are built from them.
//
//   XVAL1("1.234.567,89") = 1234567.89   German form: optional sign at either end, digits
//   XVAL1(" -12,5 ")      = -12.5        grouped by "." in threes, "," before the decimals,
//   XVAL1("4.3F")         = 0            blanks around; anything else holds no number (0)
//   YSTR1(5, 2)           = "05"         an integer of a given width with leading zeros
//   fullNumberText(0.1)   = "0.1"        the shortest text that reads back as the same
//                                        number, never in exponent form, never cut to stars
#pragma once

#include <string>
#include <string_view>

namespace core {

double XVAL1(std::string_view text);
// Rounded half away from zero; a number that needs more places than width gives width stars.
std::string YSTR1(double value, int width);
std::string fullNumberText(double value);

}  // namespace core
