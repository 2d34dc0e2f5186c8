// Guided typing in an entry field. XSLE_KEY runs after the typed character is in the field and
// rewrites the text around the cursor by the cargo's Typ (zFeld):
//
//   N    digits; one decimal comma, no more decimals than Decim; points; a minus only at the
//        start or the end, once
//   D    "2412" becomes "24.12" as it is typed (the points come by themselves); at most four
//        digits after the second point; D3 takes nothing after its second point
//   C    Capital true: a first letter typed small becomes capital; "A": all capitals;
//        "V": the field's callback hears every key with (field, key, text)
//   up / down   a date one day on or back; a whole number one up or down (never below 0), read
//               in the German form ("1.234" up gives "1.235")
//   Enter       the field's own validation; page up and down go to the dialog
//
// A refused character is dropped with a beep. XSLE_FOC marks the whole content when the field
// gains the focus, so that typing replaces it.
#pragma once

#include "core/value.h"

namespace ui::fields {

void XSLE_KEY(int key, const core::Value& field, bool lEdit);
void XSLE_FOC(const core::Value& field);

}  // namespace ui::fields
