/*
 * Turns an entry field's description and selection source into what building its control needs:
 * the completed description, the kind code, {key, text} list rows, extra height and width, the
 * buffer length and the first text shown. The functions share no state. The others read type,
 * length, decimals and value from the array that completeDescription returns, and fieldGeometry
 * clears element 3 of it for kind M.
 */
#include "ui/fields/field_description.h"

#include <algorithm>

#include "core/globals.h"
#include "core/names.h"
#include "core/number_text.h"
#include "core/text.h"
#include "masks/number_mask.h"

namespace ui::fields {

using core::Value;

namespace {
// Hands back a writable element even though the array is passed const, so fieldGeometry can clear
// an element of the caller's description; element numbers follow the header's order counted from
// 1.
Value& element(const Value& array, std::size_t n) {
  return array[n];
}
int intOr(const Value& v, int dflt) {
  return v.isNumber() ? static_cast<int>(v.number()) : dflt;
}
}  // namespace

bool codeIs(const std::string& code, const std::string& tested) {
  return core::startsWith(code, tested);
}

bool codeIn(const std::string& code, const std::string& text) {
  // An empty code is never counted as contained, although find would report an empty text as
  // found.
  return !code.empty() && text.find(code) != std::string::npos;
}

Value completeDescription(const Value& description) {
  Value d = description;
  if (!d.isArray()) d = core::arr(Value(), description.typeLetter(), Value(), Value(), Value(), description);
  auto& e = d.elements();
  if (e.size() < 6) e.resize(6);
  // The value is looked up by name only when none is given, and before the type is set, so
  // {"cName", NIL} with cName holding "Meier" becomes type C with length 5.
  if (e[5].isNil() && !e[0].isNil() && e[0].isText() && core::nameExists(e[0].text()))
    e[5] = core::readName(e[0].text());
  if (!e[1].isText()) e[1] = e[5].typeLetter();
  const std::string type = e[1].text();
  if (e[2].isNil()) {
    if (codeIs(type, "C"))
      e[2] = static_cast<int>(e[5].isText() ? e[5].text().size() : 0);
    else if (type == "D3")
      e[2] = 4;
    else if (codeIs(type, "D"))
      e[2] = 6;
    else if (codeIs(type, "L"))
      e[2] = 1;
    else if (codeIs(type, "N"))
      e[2] = 6;
  }
  if (e[3].isNil()) e[3] = 0;
  if (e.size() < 7) e.push_back(Value("L"));
  return d;
}

std::string deriveKind(const Value& givenKind, const std::string& type, const Value& select,
                       bool modifiable) {
  std::string kind = givenKind.isText() ? givenKind.text() : " ";
  if (kind.empty()) kind = " ";
  if (kind == "R") kind = "R1";
  if (kind != " ") return kind;
  if (codeIs(type, "M")) return "M";
  if (select.isNil()) return "L";
  if (select.isLogical()) return "J";
  if (select.isArray()) {
    // A first element that is a number marks a range such as {1, 10, 1}; an empty array counts as
    // a list.
    if (select.size() > 0 && select[1].isNumber()) return modifiable ? "S" : "L";
    return modifiable ? "C" : "D";
  }
  if (select.isCallback()) return modifiable ? "P" : "Q";
  return "L";
}

void convertList(const Value& list) {
  if (!list.isArray()) return;
  for (Value& row : list.elements()) {
    // Rows that are already arrays stay as they are, so converting a list twice changes nothing.
    if (row.isArray()) continue;
    const std::string s = row.isText() ? row.text() : core::toDisplayText(row);
    const std::size_t sep = s.find(" ^~ ");
    if (sep != std::string::npos)
      row = core::arr(core::alltrim(s.substr(0, sep)), core::left(core::alltrim(s.substr(sep + 4)), 30));
    else
      row = core::arr(s, s);
  }
}

FieldGeometry fieldGeometry(const std::string& kind, const Value& description, const Value& select) {
  FieldGeometry g;
  const int rows = select.isArray() ? static_cast<int>(select.size()) : 0;
  if (codeIs(kind, "C")) {
    g.extraHeight = 200;
  } else if (codeIs(kind, "R0") || codeIs(kind, "R1")) {
    // With 3 rows, R0 or R1 drops 70 below the row and R2 drops 40.
    g.extraHeight = 10 + 20 * rows;
  } else if (codeIs(kind, "R2")) {
    g.extraHeight = 20 * rows - 20;
  } else if (codeIs(kind, "M")) {
    // Without a number in element 3 the height counts as 20, which gives no extra height.
    g.extraHeight = intOr(element(description, 3), 20) - 20;
    element(description, 3) = Value();
  }
  if (codeIs(kind, "S")) g.widthAdjust = -15;
  return g;
}

int bufferLength(const std::string& type, const std::string& kind, int length, int decimals, int current) {
  if (codeIs(type, "C")) return std::max(current, length);
  // Length 7 with 2 decimals gives 7 + 3 + 1 + 1 = 12, the width of "1.234.567,89"; radio kinds
  // get no buffer.
  if (codeIs(type, "N") && !codeIs(kind, "R"))
    return length + (decimals > 0 ? decimals + 1 : 0) + (length > 3 ? 1 : 0) + (length > 6 ? 1 : 0);
  return -1;
}

Value initialText(const std::string& kind, const std::string& type, const Value& description) {
  const Value value = element(description, 6);
  if (codeIs(kind, "J") || codeIs(kind, "R") || codeIs(kind, "X")) return value;
  const auto text = [&] { return value.isText() ? value.text() : core::toDisplayText(value); };
  if (type == "C" || type == "M") return value.isText() ? Value(core::rtrim(value.text())) : value;
  const double number = value.numberOr(0);
  // This comes before the N2 formatting, so a zero shows as an empty field rather than a padded 0.
  if ((type == "N1" || type == "N2") && number == 0) return Value("");
  if (type == "N2") return Value(core::str(number, 4, 0));
  if (type == "N3" || type == "N4") return Value(core::YSTR1(number, 2));
  if (codeIs(type, "N"))
    return Value(core::alltrim(masks::YSTR(number, intOr(element(description, 3), 6),
                                           intOr(element(description, 4), 0), element(description, 5))));
  if (type == "D2") {
    const std::string t = text();
    if (value.isNil() || core::isBlank(t)) return Value("");
    // Digits are taken from fixed places: "01021980" shows as "01.02.1980", and for D3 "0102"
    // shows as "01.02.".
    return Value(core::substr(t, 1, 2) + "." + core::substr(t, 3, 2) + "." + core::right(t, 4));
  }
  if (type == "D3") {
    const std::string t = text();
    if (value.isNil() || core::isBlank(t)) return Value(" ");
    return Value(core::substr(t, 1, 2) + "." + core::substr(t, 3, 2) + ".");
  }
  // Other D types: the display conversion of the binding (XP_SETCONV) decides the date text,
  // so a field shows its date alike when built and when set again.
  return value;
}

}  // namespace ui::fields
