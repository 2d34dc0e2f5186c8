/*
 * Compares and converts values whose type is known only at run time. XEQ matches type letters,
 * recurses through arrays and leaves single values to sameNonExact. XGE tries to turn both sides
 * into dates, then into numbers. It compares by kind only where the original type letters agree,
 * and otherwise compares display texts.
 */
#include "data/compare.h"

#include "core/date_text.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/text.h"

namespace data {

namespace {

bool sameNonExact(const core::Value& a, const core::Value& b) {
  switch (a.type()) {
    case core::Value::Type::Nil:
      return true;
    case core::Value::Type::Text:
    case core::Value::Type::Memo:
      return core::equalsNonExact(a.text(), b.text());
    case core::Value::Type::Number:
      return a.number() == b.number();
    case core::Value::Type::Date:
      return a.date() == b.date();
    case core::Value::Type::Logical:
      return a.logical() == b.logical();
    default:
      return a.identical(b);  // objects and callbacks: the same one
  }
}

// True for an empty text too. XTONUM uses this to tell a written zero such as "0,00" or "000.000"
// from a text that holds no number.
bool onlyZeroMarks(const std::string& s) {
  for (char c : s)
    if (c != '0' && c != '.' && c != ',' && c != ' ') return false;
  return true;
}

}  // namespace

bool XEQ(const core::Value& a, const core::Value& b) {
  if (a.typeLetter() != b.typeLetter()) return false;
  if (a.isArray()) {
    if (a.size() != b.size()) return false;
    bool equal = true;
    // Elements are 1-based. All of them are compared even after a difference, and any unequal pair
    // makes the arrays unequal.
    for (std::size_t i = 1; i <= a.size(); ++i)
      if (!XEQ(a[i], b[i])) equal = false;
    return equal;
  }
  return sameNonExact(a, b);
}

core::Value XTODATE(const core::Value& v) {
  if (v.isDate()) return v;
  if (!v.isText()) return {};
  if (core::isBlank(v.text())) return core::globals().getOr("yDate0", core::Date());
  // Both forms the program shows: DD.MM.YYYY, and DD.MM.YY of a field six digits long.
  core::Date d = core::dateFromText(v.text(), false);
  return d.empty() ? core::Value() : core::Value(d);
}

core::Value XTONUM(const core::Value& v) {
  if (v.isNumber()) return v;
  if (!v.isText()) return {};
  if (core::isBlank(v.text())) return 0;
  std::string text = core::alltrim(v.text());
  bool percent = core::endsWith(text, "%");
  // E.g. " 12 % " trims to "12 %", loses the sign and trims to "12", so the result is 0.12.
  if (percent) text = core::alltrim(text.substr(0, text.size() - 1));
  double n = core::XVAL1(text);
  if (n != 0) return percent ? n / 100 : n;
  return onlyZeroMarks(text) ? core::Value(0) : core::Value();
}

bool XGE(const core::Value& first, const core::Value& second) {
  // The type letters are taken before conversion, so two texts that both convert to numbers still
  // count as type "C" below.
  const std::string typeA = first.typeLetter(), typeB = second.typeLetter();
  if (second.isNil()) return true;
  if (first.isNil()) return false;
  core::Value a = first, b = second;
  core::Value da = XTODATE(a), db = XTODATE(b);
  if (da.isDate() && db.isDate()) {
    a = da;
    b = db;
  }
  core::Value na = XTONUM(a), nb = XTONUM(b);
  if (na.isNumber() && nb.isNumber()) {
    a = na;
    b = nb;
  }
  // Mixed original types fall through to display texts, e.g. 5 against "4" compares "5" with "4".
  // Logicals always do, since no branch takes type "L".
  if (typeA == typeB && a.type() == b.type()) {
    if (typeA == "C" && a.isText()) return a.text() >= b.text();
    if ((typeA == "C" || typeA == "D") && a.isDate()) return a.date() >= b.date();
    if ((typeA == "C" || typeA == "N") && a.isNumber()) return a.number() >= b.number();
  }
  return core::toDisplayText(a) >= core::toDisplayText(b);
}

}  // namespace data
