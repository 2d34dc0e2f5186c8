// CLICKDATE: the calendar of the date fields. A double click on a date field opens a modal
// month grid over the owner; a click on a day takes that day into the field (when the field
// may be changed) and closes the grid; the arrows turn the month; Escape or the close button
// leave it without a choice. The global yClickDate is true while the grid is open, and false
// again afterwards, however it ends.
//
//   Mo Di Mi Do Fr Sa So      the weeks of the month, Monday first; six rows
#pragma once

#include <array>
#include <string>

#include "core/date.h"
#include "core/value.h"

namespace ui::fields {

// CLICKDATE(field text, owner, field, NIL, modifiable): the chosen date, NIL without a choice.
// The month shown first is that of the field's date, else the current one.
core::Value CLICKDATE(const std::string& fieldText, const core::Value& owner, const core::Value& field,
                      const core::Value& unused = {}, bool modifiable = true);

// The grid of a month: 42 cells, Monday first; a cell holds its day of the month, 0 when empty.
std::array<int, 42> monthGrid(int year, int month);
// "Dezember 2026"
std::string monthTitle(int year, int month);

// The date a field text stands for: DD.MM.YYYY, DD.MM.YY, or eight digits DDMMYYYY.
core::Date dateOfFieldText(const std::string& text);

}  // namespace ui::fields
