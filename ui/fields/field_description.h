// The entry field's description and what follows from it before any window exists: the
// description completed in place, the control kind, the selection list in {key, text} rows,
// the row's geometry and the edit buffer.
//
//   description {name, type, length, decimals, capitals/P1000, value, alignment}
//     5                    -> {NIL, "N", 6, 0, NIL, 5, "L"}
//     {"cName", "C", 20}   -> {"cName", "C", 20, 0, NIL, <value of cName>, "L"}
//   kind (when not given): M for a type M; L without selection; J for a logical; S for a range
//     {min, max, step} (L when not modifiable); C for a list (D when not modifiable); P for a
//     callback (Q when not modifiable); "R" given alone is R1
//   list rows: "A ^~ Alpha" -> {"A", "Alpha"}; "B" -> {"B", "B"}
//   geometry: the upper edge is always the row's y + 20; C drops 200 further (its list), R0/R1
//     10 + 20 per row, R2 20 per row - 20, M the height given in element 3 - 20; S is 15
//     narrower and leaves that room to its spin buttons
#pragma once

#include <string>

#include "core/value.h"

namespace ui::fields {

inline constexpr const char* kEditEntriesText = "=>Eintr\xE4ge bearbeiten<=";

// Completes the description (an array, changed in place; a bare value becomes a new array) and
// returns it.
core::Value completeDescription(const core::Value& description);

// The kind code: the given one ("R" becomes "R1"), else derived as above. A selection source
// for which no kind applies (a number, a date, an object) builds a plain single-line edit.
std::string deriveKind(const core::Value& givenKind, const std::string& type, const core::Value& select,
                       bool modifiable);

// Converts a list of texts into {key, text} rows, in place: " ^~ " separates key and text
// (both trimmed, the text cut to 30 characters); any other text is its own key.
void convertList(const core::Value& list);

struct FieldGeometry {
  int extraHeight = 0;  // below the row
  int widthAdjust = 0;  // added to the field width
};
// For kind M the description's element 3 (the height + 20) is taken and set to NIL.
FieldGeometry fieldGeometry(const std::string& kind, const core::Value& description,
                            const core::Value& select);

// The edit buffer for a type and kind: texts their length (at least current), numbers their
// digits with room for the decimal comma and two thousands separators; -1 when not set.
int bufferLength(const std::string& type, const std::string& kind, int length, int decimals, int current);

// The text the field shows first (kinds J, R and X show no text: NIL).
core::Value initialText(const std::string& kind, const std::string& type, const core::Value& description);

// The framework's code tests: "begins with" for type and kind codes, "contained in" for a
// code in a text.
bool codeIs(const std::string& code, const std::string& tested);
bool codeIn(const std::string& code, const std::string& text);

}  // namespace ui::fields
