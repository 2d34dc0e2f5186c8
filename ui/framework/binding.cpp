/*
 * Searches the control tree and converts between a field's value and the text its control shows.
 * XP_CHILD collects controls level by level from a start window, using XP_CHILD1 as the test. The
 * name-based functions XP_GETDATA, XP_GETOBJECT and XP_SETDATA all go through that search with
 * kind HAT_VAR. XP_SETCONV turns a value into shown text according to the cargo's Typ, and
 * valueShownAs reverses that, giving back the stored Wert unchanged while the field still shows
 * the text made from it. The private changed test answers the CHANGED kind.
 */
#include "ui/framework/binding.h"

#include "core/date_text.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/object.h"
#include "core/text.h"
#include "data/compare.h"
#include "masks/number_mask.h"
#include "platform/clock/clock.h"
#include "platform/gui/control.h"
#include "ui/framework/dialog_builder.h"

namespace ui::framework {

namespace gui = platform::gui;
using core::Value;

namespace {

bool isFieldCargo(const Value& v) {
  return v.isObject() && core::startsWith(v.object()->className(), "zFeld");
}

bool classBegins(const gui::Control& c, std::string_view name) {
  return core::startsWith(core::upper(c.className()), core::upper(name));
}

// The framework's type test: a Typ passes when it begins with the tested letters.
bool typIs(const Value& typ, std::string_view letters) {
  // Because this is a prefix test, Typ "N2" also passes the "N" test, so the more specific types
  // must be checked before the general ones.
  return typ.isText() && core::startsWith(typ.text(), letters);
}

std::string textOf(const Value& v) {
  // NIL becomes the empty text; other non-text values use their display text.
  return v.isText() ? v.text() : (v.isNil() ? std::string() : core::toDisplayText(v));
}

bool differs(const Value& a, const Value& b) {
  // Values of different types always differ, e.g. the number 0 and the text "0".
  if (a.type() != b.type()) return true;
  if (a.isNumber()) return a.number() != b.number();
  if (a.isText()) return a.text() != b.text();
  if (a.isDate()) return !(a.date() == b.date());
  if (a.isLogical()) return a.logical() != b.logical();
  return !a.identical(b);
}

double shownNumber(const std::string& text) {
  return data::XTONUM(Value(text)).numberOr(0);
}

// The date a field's text shows: yDate0 for an empty text, NIL for a text that is no date.
Value shownDate(const std::string& text) {
  // An empty date field reads as the global yDate0, or as the empty date when that global is not
  // set.
  if (core::isBlank(text)) return core::globals().getOr("yDate0", Value(core::Date()));
  const core::Date d = fieldDate(text);
  return d.empty() ? Value() : Value(d);
}

// A number or date field that still shows the text made from value.
bool stillShows(const gui::Control::Ref& c, const std::string& text, const Value& value) {
  if (!value.isNumber() && !value.isDate()) return false;
  // Renders value again through XP_SETCONV and compares the two texts after trimming both ends.
  return core::alltrim(text) == core::alltrim(textOf(XP_SETCONV(Value(c), value)));
}

bool changed(const gui::Control::Ref& ref, const Value& cargo) {
  const gui::Control& c = *ref;
  const Value typ = core::memberOf(cargo, "Typ");
  const Value wert0 = core::memberOf(cargo, "Wert0");
  // Spin buttons and plain check boxes are compared with Wert, not with Wert0.
  if (c.kind() == gui::Kind::SpinButton || c.kind() == gui::Kind::CheckBox)
    return differs(c.value(), core::memberOf(cargo, "Wert"));
  // Yes/no and radio controls report their own changed member; one without that member counts as
  // unchanged.
  if (classBegins(c, "ZJANEIN") || classBegins(c, "ZRADIO"))
    return c.hasMember("changed") && c.get("changed").logicalOr(false);
  const std::string text = textOf(c.value());
  // D2 and D3 hold texts rather than dates, so they are kept out of the still-shows shortcut.
  if ((typIs(typ, "N") || (typIs(typ, "D") && !typIs(typ, "D2") && !typIs(typ, "D3"))) &&
      stillShows(ref, text, wert0))
    return false;
  if (typIs(typ, "N")) return differs(Value(shownNumber(text)), wert0);
  // The shown text loses its dots and is padded to 8 before the comparison, so "24.12.2026" is
  // compared as "24122026".
  if (typIs(typ, "D2"))
    return core::padRight(core::replaceAll(text, ".", ""), 8) != core::padRight(textOf(wert0), 8);
  if (typIs(typ, "D3"))
    return core::padRight(core::replaceAll(text, ".", ""), 4) != core::padRight(textOf(wert0), 4);
  if (typIs(typ, "D")) return differs(shownDate(text), wert0);
  // Text fields are compared after trimming both ends, so leading or trailing blanks never count
  // as a change.
  if ((typIs(typ, "C") || typIs(typ, "M")) && wert0.isText())
    return core::alltrim(textOf(XP_GETCONV(Value(ref)))) != core::alltrim(wert0.text());
  // Without a starting text the control's own edited state tells.
  if (typIs(typ, "C") || typIs(typ, "M")) return c.edited();
  return false;
}

}  // namespace

core::Date fieldDate(const std::string& text) {
  return core::dateFromTyping(text, platform::clock::today().year());
}

bool XP_CHILD1(const Value& control, const std::string& kind) {
  gui::Control::Ref c = gui::asControl(control);
  if (!c) return false;
  const Value cargo = c->cargo();
  if (kind == "ACTTAB") {
    // ACTTAB matches only a tab page that is not minimized.
    auto* page = dynamic_cast<gui::TabPage*>(c.get());
    return page != nullptr && !page->isMinimized();
  }
  if (kind == "E-FELD") return isFieldCargo(cargo);
  if (kind == "HAT_VAR") return isFieldCargo(cargo) && !core::memberOf(cargo, "Name").isNil();
  if (kind == "CHANGED")
    return isFieldCargo(cargo) && core::memberOf(cargo, "UpdRel").logicalOr(false) && changed(c, cargo);
  return classBegins(*c, kind);
}

Value XP_CHILD(const Value& object, const std::string& kind, const Value& levelsUp, int depth) {
  gui::Control::Ref start;
  if (levelsUp.isNumber()) {
    start = gui::asControl(object);
    // Each step moves to the parent; levelsUp 2 starts two parents above object, and running out
    // of parents gives an empty result.
    for (long n = levelsUp.integer(); n > 0 && start; --n) start = start->parent();
  } else {
    start = gui::asControl(XP_MAINWIN(object));
  }
  Value result = Value::array();
  if (!start) return result;
  // A dialog is searched from its drawing area rather than from the dialog itself.
  if (classBegins(*start, "DIALOG")) start = static_cast<gui::Dialog&>(*start).drawingArea();
  // Results come in level order, shallower controls first; XP_GETDATA and XP_GETOBJECT pick their
  // control by this order.
  for (const auto& level : start->treeLevels(depth))
    for (const auto& c : level)
      if (XP_CHILD1(Value(c), kind)) result.elements().push_back(Value(c));
  return result;
}

Value XP_SETCONV(const Value& control, const Value& value) {
  gui::Control::Ref c = gui::requireControl(control);
  const Value cargo = c->cargo();
  const Value typ = memberOr(cargo, "Typ");
  if (c->kind() == gui::Kind::SpinButton || classBegins(*c, "ZRADIO")) return value;
  if (typIs(typ, "C") || typIs(typ, "M")) return value.isText() ? Value(core::rtrim(value.text())) : value;
  if (typIs(typ, "N1") && value.isNumber() && value.number() == 0) return Value("");
  // A year, an hour and a minute in the form their fields show them, never grouped.
  if (typIs(typ, "N2"))
    return Value(value.numberOr(0) == 0 ? std::string() : core::str(value.numberOr(0), 4, 0));
  if (typIs(typ, "N3") || typIs(typ, "N4")) return Value(core::YSTR1(value.numberOr(0), 2));
  if (typIs(typ, "N"))
    return Value(core::alltrim(
        masks::YSTR(value.numberOr(0), static_cast<int>(memberOr(cargo, "Length").numberOr(10)),
                    static_cast<int>(memberOr(cargo, "Decim").numberOr(0)), memberOr(cargo, "P1000"))));
  if (typIs(typ, "D2")) {
    const std::string t = textOf(value);
    if (core::isBlank(t)) return Value(" ");
    // Positions are 1-based: "24122026" gives "24" + "." + "12" + "." + "2026".
    return Value(core::substr(t, 1, 2) + "." + core::substr(t, 3, 2) + "." + core::right(t, 4));
  }
  if (typIs(typ, "D3")) {
    const std::string t = textOf(value);
    if (core::isBlank(t)) return Value(" ");
    return Value(core::substr(t, 1, 2) + "." + core::substr(t, 3, 2) + ".");
  }
  if (typIs(typ, "D")) {
    if (!value.isDate()) return value;
    // The length counts digits: a field of length 8 (DDMMYYYY) shows the year with four digits,
    // any other the date format's two.
    const bool fullYear = memberOr(cargo, "Length").numberOr(0) == 8;
    return Value(core::dateText(value.date(), fullYear));
  }
  return value;
}

Value XP_GETCONV(const Value& control) {
  return valueShownAs(control, gui::requireControl(control)->value());
}

Value valueShownAs(const Value& control, const Value& shown) {
  gui::Control::Ref c = gui::requireControl(control);
  const Value cargo = c->cargo();
  Value raw = shown;
  // A combo box, and an edit that shows a list's text for its key, give back the key.
  if (c->kind() == gui::Kind::ComboBox || c->kind() == gui::Kind::SingleLineEdit) {
    const std::string entry = core::alltrim(textOf(raw));
    const Value table = memberOr(cargo, "Tabelle");
    if (table.isArray())
      for (const Value& row : table.elements())
        if (row.isArray() && row.size() >= 2 && core::alltrim(textOf(row[2])) == entry) {
          raw = row[1];
          break;
        }
  }
  const Value typ = memberOr(cargo, "Typ");
  if (c->kind() == gui::Kind::CheckBox || c->kind() == gui::Kind::SpinButton || classBegins(*c, "ZJANEIN") ||
      classBegins(*c, "ZRADIO"))
    return raw;
  if (typIs(typ, "C") || typIs(typ, "M")) return raw;
  // D2 and D3 give back the shown text with its dots removed.
  if (typIs(typ, "D2") || typIs(typ, "D3")) return Value(core::replaceAll(textOf(raw), ".", ""));
  const Value stored = memberOr(cargo, "Wert");
  if ((typIs(typ, "N") || typIs(typ, "D")) && stillShows(c, textOf(raw), stored)) return stored;
  if (typIs(typ, "N")) return Value(shownNumber(textOf(raw)));
  if (typIs(typ, "D")) return shownDate(textOf(raw));
  // A Typ not handled here gives NIL, which XP_GET and XP_CHANGED treat as a field that cannot be
  // read back.
  return {};
}

namespace {
std::string nameKey(const std::string& name) {
  return core::upper(core::alltrim(name));
}

// Bound controls of that name in search order.
std::vector<Value> boundNamed(const Value& object, const std::string& name) {
  std::vector<Value> found;
  // Names are matched after trimming and upper-casing, so " abc" and "ABC" are the same name.
  const std::string key = nameKey(name);
  const Value bound = XP_CHILD(object, "HAT_VAR");
  for (const Value& c : bound.elements()) {
    const Value n = core::memberOf(gui::asControl(c)->cargo(), "Name");
    if (n.isText() && nameKey(n.text()) == key) found.push_back(c);
  }
  return found;
}
}  // namespace

Value XP_GETDATA(const Value& object, const std::string& name) {
  auto found = boundNamed(object, name);
  // When several controls are bound to the name, the value comes from the last one found, while
  // XP_GETOBJECT returns the first.
  return found.empty() ? Value() : XP_GETCONV(found.back());
}

Value XP_GETOBJECT(const Value& object, const std::string& name) {
  auto found = boundNamed(object, name);
  return found.empty() ? Value() : found.front();
}

void XP_SETDATA(const Value& object, const std::string& name, const Value& value, bool setWert) {
  for (const Value& c : boundNamed(object, name)) XP_SETDATA0(c, value, setWert);
}

void XP_SETDATA0(const Value& control, const Value& value, bool setWert) {
  gui::Control::Ref c = gui::requireControl(control);
  const Value cargo = c->cargo();
  // A combo box selects the first item whose trimmed text, or whose table row's key, equals the
  // trimmed value; with no match its selection stays as it was.
  if (auto* box = dynamic_cast<gui::ComboBox*>(c.get())) {
    const std::string wanted = core::alltrim(textOf(value));
    const Value table = memberOr(cargo, "Tabelle");
    const int items = box->itemCount();
    for (int i = 1; i <= items; ++i) {
      if (core::alltrim(box->itemText(i)) == wanted) {
        box->selectItem(i);
        break;
      }
      // Table row i is taken to belong to combo-box item i, so rows beyond the item count are
      // never checked.
      if (table.isArray() && static_cast<std::size_t>(i) <= table.size() && table[i].isArray() &&
          table[i].size() >= 1 && core::alltrim(textOf(table[i][1])) == wanted) {
        box->selectItem(i);
        break;
      }
    }
  } else {
    Value shown = XP_SETCONV(control, value);
    // An edit that shows a list's text for its key (kind D).
    const Value table = memberOr(cargo, "Tabelle");
    // For a single-line edit with a table, the row whose key equals the value supplies the shown
    // text instead.
    if (c->kind() == gui::Kind::SingleLineEdit && table.isArray())
      for (const Value& row : table.elements())
        if (row.isArray() && row.size() >= 2 &&
            core::alltrim(textOf(row[1])) == core::alltrim(textOf(value))) {
          shown = row[2];
          break;
        }
    c->setValue(shown);
  }
  // Wert receives the value as given, not the shown text, and only for a zFeld cargo.
  if (setWert && isFieldCargo(cargo)) core::setMember(cargo, "Wert", value);
}

void XCP_INCR(const Value& control, double step) {
  gui::Control::Ref c = gui::requireControl(control);
  const Value range = memberOr(c->cargo(), "Range");
  double n = XP_GETCONV(control).numberOr(0) + step;
  if (range.isArray() && range.size() >= 2) {
    // Leaving the range wraps to the opposite end: with Range {1, 12}, stepping +1 from 12 gives
    // 13 and wraps to 1, and stepping -1 from 1 gives 0 and wraps to 12.
    if (n < range[1].number() || n > range[2].number()) n = step > 0 ? range[1].number() : range[2].number();
  }
  XP_SETDATA0(control, Value(n));
  if (c->hasMember("bValid"))
    if (const Value valid = c->get("bValid"); valid.isCallback()) valid.call({control, Value(), control});
}

}  // namespace ui::framework
