// Comparing and converting values whose type is known only at run time: the button bar and
// the field checks ask XEQ, the browse sort asks XGE.
//
//   XEQ("ABC", "AB") = true    texts: the first begins with the second (the non-exact
//   XEQ("AB", "ABC") = false   comparison; an empty second text equals everything); arrays
//   XEQ(1, "1")      = false   element by element; values of different types never
//   XGE("10", "9")   = true    texts that hold dates or numbers compare as such
//   XTONUM("12%")    = 0.12    German numbers (XVAL1); a written zero is 0; no number: NIL
//   XTODATE("")      = yDate0  DD.MM.YYYY; a text that is no date: NIL
#pragma once

#include "core/value.h"

namespace data {

bool XEQ(const core::Value& a, const core::Value& b);
bool XGE(const core::Value& a, const core::Value& b);
core::Value XTODATE(const core::Value& v);
core::Value XTONUM(const core::Value& v);

}  // namespace data
