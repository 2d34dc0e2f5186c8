// The control tree and data binding. A dialog keeps no list of its fields: XP_CHILD walks the
// control tree level by level and tests each control's kind or cargo. A bound control carries
// a zFeld cargo whose Name is the bound variable; XP_SETCONV / XP_GETCONV convert between the
// value and what the control shows, by the cargo's Typ:
//
//   Typ   value              shown
//   C, M  "Meier   "         "Meier"
//   N     1234.5 (Length 7, Decim 2, P1000)   "1.234,50"  (N1: 0 shows as "")
//   D2    "24122026"         "24.12.2026"     (empty: " ")
//   D3    "2412"             "24.12."         (empty: " ")
//   D     date               "24.12.26"       (Length 8: "24.12.2026")
//
// A two-digit year typed into a field is read in one sliding window (core::fullYear), and a
// number or date field that still shows the text made from its value (Wert) gives back that
// value itself: an old date or a number with more decimals than it shows survives being
// shown and saved unchanged.
//
// Kind names (exact): "ACTTAB" the tab page in front, "E-FELD" a zFeld cargo, "HAT_VAR" and a
// Name, "CHANGED" and a value that differs from the starting one; any other text matches a
// class name that begins with it.
#pragma once

#include <string>

#include "core/date.h"
#include "core/value.h"

namespace ui::framework {

core::Value XP_CHILD(const core::Value& object, const std::string& kind, const core::Value& levelsUp = {},
                     int depth = 99);
bool XP_CHILD1(const core::Value& control, const std::string& kind);
// A field's text read as a date (two-digit years in the window of today's year); the empty
// date for a text that is no date.
core::Date fieldDate(const std::string& text);
core::Value XP_SETCONV(const core::Value& control, const core::Value& value);
core::Value XP_GETCONV(const core::Value& control);
// The value the control gives back while it shows that text (XP_GETCONV of the text).
core::Value valueShownAs(const core::Value& control, const core::Value& shown);
core::Value XP_GETDATA(const core::Value& object, const std::string& name);
core::Value XP_GETOBJECT(const core::Value& object, const std::string& name);
void XP_SETDATA(const core::Value& object, const std::string& name, const core::Value& value,
                bool setWert = false);
void XP_SETDATA0(const core::Value& control, const core::Value& value, bool setWert = false);
// Steps a numeric field, wrapping at its Range; then its validation callback (member "bValid",
// when the control has one) with (control, NIL, control).
void XCP_INCR(const core::Value& control, double step);

}  // namespace ui::framework
