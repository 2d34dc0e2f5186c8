// The entry-field builder: XSLE places one labelled field in the next row of a drawing area's
// layout cursor (its zDialog cargo: links, oben, Len1, Len2, Len3, Abstand), binds it by name
// and moves the cursor down. The description decides type and format (field_description.h);
// the selection source decides the control:
//
//   kind  control                              kind  control
//   L     single-line edit                     M     multi-line edit, lines wrapped
//   S     edit 15 narrower + spin buttons      J     yes/no control (zJaNein)
//   C     combo box (list of {key, text})      R0-3  radio group (zRadio)
//   D     edit showing the list's text         X     check box, the label as caption
//   P, Q  edit (P with a selection button)
//
//   [label, Len1] 10 [field, Len2] 10 [after-text, Len3]       the row's lower edge at oben
//
// Each control carries a zFeld cargo (Name, Typ, Length, Decim, Wert, Wert0, Tabelle, ...).
// Its key, validation and focus handlers call XSLE_KEY, XSLE_VAL, XSLE_FOC and XSLE_VALCHK
// directly. The first field built registers the fields' functions by name (field_functions.h),
// so that the dialog's keys and its closing check the fields before they act.
#pragma once

#include "core/value.h"

namespace ui::fields {

// XSLE(parent, label, description, lMod, xSelect, lEdit, bVal, kind, Ausricht): the built
// control; the label control when the description is NIL. label: a text, NIL, or {label,
// text after the field}. xSelect: NIL, a logical, a range or list, a callback, or a list name.
core::Value XSLE(const core::Value& parent, const core::Value& label, const core::Value& description,
                 const core::Value& lMod = {}, const core::Value& xSelect = {}, const core::Value& lEdit = {},
                 const core::Value& bVal = {}, const core::Value& kind = {},
                 const core::Value& ausricht = {});

// The combo box's item-selected handler: the list-editing row opens the list editor (XT_LIST
// by name) and leaves the box as it was; any other row runs the box's validation callback.
core::Value XSLE_COMBO(const core::Value& combo);

// The two spin buttons (bitmaps 164 up, 165 down) at the right end of a field whose row ends
// at x; they step the field by the third element of its Range (1 without one).
void XCP_PSPIN_BUTT(const core::Value& parent, const core::Value& field, int x, int y);

// Takes over a value chosen through a selection button: a value other than the one the field
// shows (compared exactly) is shown and marks the dialog as changed.
core::Value XSLE_SEL(const core::Value& value, const core::Value& field);

// Connects the key, validation and focus handlers of a built field (see above); the focus
// colours are set whether or not the validation exists.
void installFieldHandlers(const core::Value& field, bool editable);

}  // namespace ui::fields
