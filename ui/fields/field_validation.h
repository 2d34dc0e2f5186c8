// Checking an entry field when it is left. XSLE_VAL reads what the operator typed, brings it
// into the field's form by the cargo's Typ (zFeld), checks its limits and the field's own rule,
// and on a failure says why and gives the field the input focus back:
//
//   Typ   typed          shown after       rejected
//   N     1.234,5        1.234,50 (YSTR)   outside Range; more integer digits than Length
//   N1    0              ""
//   N2    60             2060              (a two-digit year as the date conversion reads it)
//   N3    7              07                above 23        N4: above 59
//   D     24.12.2026     24.12.26          invalid or shorter than 8; before 1900
//                        (Length 8: 24.12.2026)     (more than 3 years ahead only warns)
//   D1    24.12          24.12.<this year, or next year when 24 December has passed>
//   D2    15.5.60        15.05.1960        XSLE_VAL_GEB: day > 31, month > 12, invalid,
//   D3    15.5           15.05.            before 1900, in the future
//   C     abcdefg        abcde (Length 5)  never: the cut is reported and the field passes
//
// A failure marks the field (failed_field.h); the next field that is left while the focus goes
// back passes unchecked, and clears the mark. Leaving a field for the close (106) or help (140)
// button, or its own selection button, checks nothing.
#pragma once

#include <string>
#include <string_view>

#include "core/value.h"

namespace ui::fields {

bool XSLE_VAL(const core::Value& field);
// A date of birth with or without day or year: true and the text in its form ("15.05.1960",
// "  .  .1960", "15.05.    "), or false after an error message.
bool XSLE_VAL_GEB(std::string& text);
// The field's own validation callback (member bValid) for (field, NIL, field); true without.
core::Value XSLE_EXEC_VAL(const core::Value& control);
// A check box field changed: put back when it is not editable, else its callback.
core::Value XSLE_VALCHK(const core::Value& newState, const core::Value& checkBox, bool lEdit,
                        const core::Value& bVal);

// The number a German entry shows: points (thousands) dropped, the comma read as the decimal
// point, a sign at the start or the end ("12-" is -12).
double enteredNumber(std::string_view text);

}  // namespace ui::fields
