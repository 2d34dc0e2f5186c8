// Simple XML read and written by text search, as the web services of ZOV exchange it: no
// namespaces, no nesting of an element in one of the same name, escapes only through the HTML
// conversion. A real parser would give other results for the texts in use (the content of an
// element written with attributes is read together with its raw attribute text), so the
// reader stays a search.
//
//   XXML_DET("<a><b>1</b><b>2</b></a>", "b", true, "N")   -> {1, 2}
//   XXML_DET("<b id=\"7\">x</b>", "b")                     -> "id=\"7\">x"  (raw attributes + content)
//   XXML_DET("<b id=\"7\">x</b>", "b", false, "A", {"id"}) -> {"7"}
//   XXML_ELT("name", "M<ller")                            -> "<name>M&lt;ller</name>" + CR LF
//
// Value types: "C" text, "D" date (YYYY-MM-DD or YYYYMMDD), "H" text with HTML escapes, "L"
// logical (the text is contained in "XJY": "X", "J", "Y" and also an empty or missing element
// are true), "N" number (the decimal point form written by XXML_ELT), "A" attribute list.
#pragma once

#include <string>

#include "core/value.h"

namespace net {

struct ReadOptions {
  bool all = false;                 // every occurrence: the result is an array
  std::string type = "C";           // value type letter
  core::Value attributes;           // for "A": array of names or {name, type} pairs (made pairs in place)
  bool last = false;                // the last occurrence in the rest of the text
  bool nothingWhenMissing = false;  // no element: NIL (or an empty array) instead of ""
};

core::Value XXML_DET(const std::string& xml, const std::string& element, const ReadOptions& options = {});
// The attribute (a name, or {name, type}) of the element's first occurrence; for a missing
// name in the definition, the element's content.
core::Value XXML_DET1(const std::string& xml, const std::string& element, const core::Value& attribute);

// "<name>value</name>" + CR LF; numbers in full precision, logicals "X"/"_", dates
// YYYY-MM-DD; an empty value (also a blank text or an empty date) gives "".
std::string XXML_ELT(const std::string& element, const core::Value& value);
// YYYY-MM-DD; "" for the empty date.
std::string XXML_DAT(const core::Date& date);

}  // namespace net
