/*
 * Checks an entry field when the operator leaves it and brings its text into the field's form.
 * XSLE_VAL first lets the field pass while the calendar is open, when its cargo has no Auswahl
 * member, when another field carries the failure mark, or when the focus goes to an exempt button.
 * It then works by control kind and Typ: normaliseNumber, completeDayAndMonth, normaliseDate or
 * XSLE_VAL_GEB, then the must-not-stay-empty rule and the bValid callback. Each refusal goes
 * through fail, which sets the failed-field mark that the next XSLE_VAL call reads and clears.
 * XSLE_EXEC_VAL and XSLE_VALCHK run a field's callback without that leaving logic.
 */
#include "ui/fields/field_validation.h"

#include <cmath>

#include "core/date_text.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/object.h"
#include "core/text.h"
#include "data/compare.h"
#include "masks/number_mask.h"
#include "platform/clock/clock.h"
#include "platform/gui/boxes.h"
#include "platform/gui/control.h"
#include "ui/classes/zdialog.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/failed_field.h"
#include "ui/framework/focus.h"
#include "ui/framework/host_windows.h"
#include "ui/framework/trace.h"

namespace ui::fields {

namespace gui = platform::gui;
using namespace core::literals;
using core::Value;

namespace {

// Bitmap captions compared in leavesUnchecked; a push button showing either one takes the focus
// without the field being checked.
constexpr int kCloseBitmap = 106;
constexpr int kHelpBitmap = 140;

// Type codes are compared as the framework does: "N" stands for N1 ... N4 as well.
bool typIs(const std::string& typ, std::string_view code) {
  // A prefix test, so typIs(typ, "D") is also true for D1, D2 and D3; that is why the D branch in
  // XSLE_VAL excludes D2 and D3 by name.
  return core::startsWith(typ, code);
}

void message(const std::string& text, const std::string& kind) {
  ui::framework::XP_MESS(text, kind);
}

// As the runtime's test for an empty value: NIL, false, 0, a blank text, an empty array.
bool isEmptyValue(const Value& v) {
  // Objects, dates and callbacks never count as empty; only the listed kinds can.
  if (v.isNil()) return true;
  if (v.isLogical()) return !v.logical();
  if (v.isNumber()) return v.number() == 0;
  if (v.isText()) return core::isBlank(v.text());
  if (v.isArray()) return v.size() == 0;
  return false;
}

int currentYear() {
  return platform::clock::today().year();
}

// The validation member: a callback, the number 0 (must not stay empty), or NIL.
Value validationOf(const gui::Control::Ref& c) {
  // NIL when the control has no bValid member, so both the number test and the callback test in
  // XSLE_VAL fail and nothing extra is checked.
  return c->hasMember("bValid") ? c->get("bValid") : Value();
}

void traceValidation(const Value& callback) {
  ui::framework::addTraceLine(platform::clock::timeOfDay() + "  Validate: " + core::toDisplayText(callback));
}

// Only a logical false refuses; a callback that returns NIL, a number or a text lets the field
// pass.
bool isFalse(const Value& v) {
  return v.isLogical() && !v.logical();
}

bool isEditLike(const gui::Control::Ref& c) {
  return c->kind() == gui::Kind::SingleLineEdit || c->kind() == gui::Kind::ComboBox;
}

// A value that is not text reads as "", so the blank test on it treats the field as empty.
std::string dataOf(const gui::Control::Ref& c) {
  const Value v = c->value();
  return v.isText() ? v.text() : std::string();
}

// Puts the selection at the start of the text, for single-line edits and combo boxes only; other
// kinds are left alone.
void markStart(const gui::Control::Ref& c) {
  if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(c.get()))
    edit->setMarked(1, 1);
  else if (auto* box = dynamic_cast<gui::ComboBox*>(c.get()))
    box->setMarked(1, 1);
}

// Leaving for these buttons must stay possible while the field holds a wrong value.
bool leavesUnchecked(const gui::Control::Ref& newOwner, const Value& cargo) {
  // With no focused control, or a focused control that is not a push button, the field is checked
  // as usual.
  if (!newOwner || newOwner->kind() != gui::Kind::PushButton) return false;
  const Value bitmap(newOwner->bitmapCaption());
  if (data::XEQ(bitmap, Value(kCloseBitmap)) || data::XEQ(bitmap, Value(kHelpBitmap))) return true;
  // The selection button kept in the field's cargo under Auswahl.
  if (gui::asControl(memberOr(cargo, "Auswahl")) == newOwner) return true;
  // An animated button (its bar entry's fifth element) acts without taking the field's value.
  return newOwner->hasMember("animate") && !isEmptyValue(newOwner->get("animate"));
}

// The failure protocol: the field is marked and asks for the focus back. The order of the two
// follows the checks: the number checks ask for the focus first.
bool fail(const Value& field, bool focusFirst = false) {
  // Always returns false, so that callers can end with return fail(field).
  if (focusFirst) ui::framework::XP_FOCUS(field);
  ui::framework::setFailedField(field);
  if (!focusFirst) ui::framework::XP_FOCUS(field);
  return false;
}

// A date as the field shows it: four-digit year in a field of length 8.
std::string fieldDateText(core::Date d, const Value& cargo) {
  // A Length of 8 asks dateText for the four-digit year; every other length gets the shorter form.
  return core::dateText(d, memberOr(cargo, "Length").numberOr(0) == 8);
}

// Numbers: the typed text in the field's form, or nothing after a rejection.
bool normaliseNumber(const Value& field, const gui::Control::Ref& c, const Value& cargo,
                     const std::string& text) {
  const std::string typ = memberOr(cargo, "Typ").textOr("");
  const double n = enteredNumber(text);
  const Value range = memberOr(cargo, "Range");
  // Range is indexed from 1: element 1 is the lower bound and element 2 the upper one. A missing
  // Range, a short one or a non-number element falls back to ±9999999999. With Range {0, 100},
  // typing "150" gives the message and the field takes the focus back.
  const double low = range.isArray() && range.size() >= 1 ? range[1].numberOr(-9999999999.0) : -9999999999.0;
  const double high = range.isArray() && range.size() >= 2 ? range[2].numberOr(9999999999.0) : 9999999999.0;
  if (n < low || n > high) {
    message("Diese Zahl muss zwischen " + core::fullNumberText(low) + " und " + core::fullNumberText(high) +
                " liegen. Bitte korrigieren.",
            "E");
    return fail(field, true);
  }
  const int length = static_cast<int>(memberOr(cargo, "Length").numberOr(0));
  // Only the integer part is measured, so decimals never make a number too long.
  if (static_cast<int>(core::fullNumberText(std::trunc(n)).size()) > length) {
    gui::messageBox("Die eingegebene Zahl ist zu groß. Bitte korrigieren."_w);
    return fail(field, true);
  }
  std::string shown;
  // The blank is trimmed away at the end, so an N1 zero shows as an empty field.
  if (typIs(typ, "N1") && n == 0) {
    shown = " ";
  } else if (typIs(typ, "N2")) {
    // An empty N2 stays empty. Below 100 the number is read as a two-digit year and widened by
    // fullYear around the current year. Otherwise it is written four wide.
    if (text.empty())
      shown = "";
    else if (n < 100)
      shown = core::YSTR1(core::fullYear(static_cast<int>(n), currentYear()), 4);
    else
      shown = core::str(n, 4);
  } else if (typIs(typ, "N3")) {
    // Negative hours are not caught here; only Range can refuse them.
    if (n > 23) {
      gui::messageBox("Diese Stundenangabe muss zwischen 0 und 23 liegen. Bitte korrigieren.");
      return fail(field, true);
    }
    shown = core::YSTR1(n, 2);
  } else if (typIs(typ, "N4")) {
    if (n > 59) {
      gui::messageBox("Diese Minutenangabe muss zwischen 0 und 59 liegen. Bitte korrigieren.");
      return fail(field, true);
    }
    shown = core::YSTR1(n, 2);
  } else {
    // Every other N type is written by the number mask from Length, Decim and the thousands-point
    // setting P1000.
    shown = masks::YSTR(n, length, static_cast<int>(memberOr(cargo, "Decim").numberOr(0)),
                        memberOr(cargo, "P1000"));
  }
  // The mask pads to the field width; alltrim takes that padding off before the value is stored.
  c->setValue(Value(core::alltrim(shown)));
  return true;
}

// "24.12" in a D1 field: the year that makes the date today or later.
std::string completeDayAndMonth(const std::string& text) {
  // The text comes back unchanged when it is blank, already 8 or more characters long, or not a
  // day and month valid in 2000. Because 2000 is a leap year, 29.02 passes that test. When this
  // year's date is empty (29.02 in a common year) or already past, next year is used. The result
  // is then checked by the D branch, because D1 also matches "D".
  const std::string trimmed = core::alltrim(text);
  if (trimmed.empty() || trimmed.size() >= 8) return text;
  if (ui::framework::fieldDate(trimmed + ".2000").empty()) return text;
  const std::string prefix = trimmed + ".";
  const core::Date thisYear = ui::framework::fieldDate(prefix + std::to_string(currentYear()));
  if (!thisYear.empty() && thisYear >= platform::clock::today())
    return prefix + std::to_string(currentYear());
  return prefix + std::to_string(currentYear() + 1);
}

bool normaliseDate(const Value& field, const gui::Control::Ref& c, const Value& cargo,
                   const std::string& text) {
  const core::Date d = ui::framework::fieldDate(text);
  // Texts shorter than 8 are refused even when they parse, so a short form such as "1.1.26" is not
  // taken.
  if (d.empty() || core::alltrim(text).size() < 8) {
    message("Das angegebene Datum ist ungütig. - Bitte korrigieren !"_w, "E");
    return fail(field);
  }
  if (d.year() < 1900) {
    message("Das Datum darf nicht vor 1900 liegen", "E");
    return fail(field);
  }
  // Only a warning: the value is still stored and the field passes.
  if (d.year() > currentYear() + 3)
    message("Das Datum liegt sehr weit in der Zukunft. Bitte prüfen !"_w, "W");
  c->setValue(Value(fieldDateText(d, cargo)));
  return true;
}

// The numeric value of a part of a date of birth; a blank part is a missing one.
double partValue(const std::string& part) {
  return core::val(core::alltrim(part));
}

}  // namespace

double enteredNumber(std::string_view text) {
  std::string t = core::alltrim(text);
  bool negative = false;
  // A minus typed at the end is the sign as well as one typed at the start.
  if (!t.empty() && t.back() == '-' && t.front() != '-') {
    negative = true;
    t.pop_back();
  }
  t = core::replaceAll(t, ".", "");
  t = core::replaceAll(t, ",", ".");
  const double n = core::val(t);
  return negative ? -n : n;
}

bool XSLE_VAL(const Value& field) {
  // Taken before any message box or callback can move the focus, so that the end of the check can
  // give the focus back to where the operator was going.
  const gui::Control::Ref focusTarget = gui::focusedControl();
  // yClickDate is set while the calendar is open (see the calendar tests), so leaving a field for
  // the calendar is never checked.
  if (core::globals().getOr("yClickDate", Value()).logicalOr(false)) return true;
  gui::Control::Ref c = gui::asControl(field);
  if (!c) return true;
  const Value cargo = c->cargo();
  if (!cargo.isObject() || !cargo.object()->hasMember("Auswahl")) return true;

  // The mark is read and cleared on every call that gets this far. When a different field is
  // marked, this call belongs to leaving this field while the focus returns to the failed one, and
  // it passes. When this same field is marked, it is checked again.
  const Value marker = ui::framework::failedField();
  ui::framework::clearFailedField();
  if (!marker.isNil() && gui::asControl(marker) != c) return true;

  // The field is recorded as the dialog's SLEFocus before any check, whatever the result.
  if (gui::Control::Ref dialog = gui::asControl(ui::framework::XP_MAINWIN(field))) {
    if (const Value dialogCargo = dialog->cargo(); ui::classes::isDialogCargo(dialogCargo))
      core::setMember(dialogCargo, "SLEFocus", field);
  }

  if (leavesUnchecked(gui::focusedControl(), cargo)) return true;

  const Value validation = validationOf(c);
  // For a spin button the callback's result is ignored; it always passes.
  if (c->kind() == gui::Kind::SpinButton) {
    if (validation.isCallback()) {
      traceValidation(validation);
      validation.call({field});
    }
    return true;
  }
  // A multi-line edit gets no Typ handling, only its callback.
  if (c->kind() == gui::Kind::MultiLineEdit) {
    if (validation.isCallback() && isFalse(validation.call({field, Value(), field}))) return fail(field);
    return true;
  }
  if (!isEditLike(c)) return true;

  // Trailing blanks are dropped before the length and type checks.
  std::string text = core::rtrim(dataOf(c));
  const std::string typ = memberOr(cargo, "Typ").textOr("");
  const int length = static_cast<int>(memberOr(cargo, "Length").numberOr(0));

  // Combo boxes are not cut. A text over Length is shortened and reported, and the field still
  // passes.
  if (typIs(typ, "C") && c->kind() != gui::Kind::ComboBox && static_cast<int>(text.size()) > length) {
    text = core::left(text, length);
    c->setValue(Value(text));
    gui::messageBox("Die Eingabe wurde auf" + core::str(length, 3) + " Stellen gekürzt."_w);
  }
  if (typIs(typ, "N") && !normaliseNumber(field, c, cargo, text)) return false;
  if (typIs(typ, "D1")) text = completeDayAndMonth(text);
  // This covers plain D, the D1 text completed above, and any other D code except D2 and D3. An
  // empty text skips the date check, so an empty date field passes.
  if (typIs(typ, "D") && !typIs(typ, "D2") && !typIs(typ, "D3") && !text.empty() &&
      !normaliseDate(field, c, cargo, text))
    return false;
  if (typIs(typ, "D2") || typIs(typ, "D3")) {
    if (!XSLE_VAL_GEB(text)) return fail(field);
    // D3 keeps "dd.mm." from the normalised "dd.mm.yyyy", so nothing follows its second point.
    if (typIs(typ, "D3")) text = core::left(text, 6);
    c->setValue(Value(text));
  }

  // dataOf is read again after the normalising steps, so an N1 zero that has become "" is refused
  // here under a bValid of 0.
  if (validation.isNumber() && validation.number() == 0 && core::isBlank(dataOf(c))) {
    gui::messageBox("Dieses Feld darf nicht leer bleiben");
    return fail(field);
  }
  if (validation.isCallback()) {
    traceValidation(validation);
    if (isFalse(validation.call({field, Value(), field}))) return fail(field);
  }

  // Reached only on success. The cursor goes to the start, and the focus returns to the control
  // the operator was moving to if a message or callback took it away.
  markStart(c);
  if (c->kind() != gui::Kind::ComboBox && focusTarget && !focusTarget->hasFocus())
    ui::framework::XP_FOCUS(Value(focusTarget));
  return true;
}

bool XSLE_VAL_GEB(std::string& text) {
  // A day or month of 0 means that part is missing; year 100 means no year. A typed day of 0
  // therefore counts as no day.
  double day = 0, month = 0, year = 100;  // year 100: no year given
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    // Without a point the whole text is the year.
    year = core::isBlank(text) ? 100 : partValue(text);
  } else {
    day = partValue(text.substr(0, point));
    // rest holds at most 8 characters after the first point.
    std::string rest = core::substr(text, static_cast<long>(point) + 2, 8);
    const std::size_t second = rest.find('.');
    if (second == std::string::npos) {
      month = partValue(rest);
    } else {
      month = partValue(rest.substr(0, second));
      rest = core::substr(rest, static_cast<long>(second) + 2, 8);
      year = core::isBlank(rest) ? 100 : partValue(rest);
    }
  }
  if (day > 31) {
    message("Der Tag darf nicht größer als 31 sein"_w, "E");
    return false;
  }
  if (month > 12) {
    message("Der Monat darf nicht größer als 12 sein"_w, "E");
    return false;
  }
  // Only years below 100 are widened. A typed year from 100 to 1899 stays as typed and is refused
  // below. Example: "15.5.60" gives day 15, month 5 and year 60, which fullYear widens (the header
  // shows 1960).
  if (year < 100) year = core::fullYear(static_cast<int>(year), currentYear());
  const std::string shown = (day == 0 ? std::string("  ") : core::YSTR1(day, 2)) + "." +
                            (month == 0 ? std::string("  ") : core::YSTR1(month, 2)) + "." +
                            (year == 100 ? std::string("    ") : core::YSTR1(year, 4));
  core::Date date;
  // Validity is tested only when day, month and year are all present; partial dates are checked by
  // their parts alone.
  if (day != 0 && month != 0 && year != 100) {
    date = core::dateFromText(shown);
    if (date.empty()) {
      message("Das eingegebene Geburtsdatum ist ungültig"_w, "E");
      return false;
    }
  }
  if (year != 100 && year < 1900) {
    message("Das Geburtsjahr darf nicht vor 1900 liegen", "E");
    return false;
  }
  // A year after the current one, or a full date after today, is refused.
  if (year != 100 && (year > currentYear() || (!date.empty() && date > platform::clock::today()))) {
    message("Das Geburtsjahr darf nicht in der Zukunft liegen", "E");
    return false;
  }
  // The caller's text is rewritten only on success; after any refusal it stays as typed.
  text = shown;
  return true;
}

// Unlike XSLE_VAL, this does no Typ normalising, sets no mark and returns the callback's result as
// it is.
Value XSLE_EXEC_VAL(const Value& control) {
  gui::Control::Ref c = gui::asControl(control);
  // Only controls with an edit part validate (the toolkit's "validate" method).
  if (!c || (!isEditLike(c) && c->kind() != gui::Kind::MultiLineEdit && c->kind() != gui::Kind::SpinButton))
    return Value(true);
  const Value validation = validationOf(c);
  if (!validation.isCallback()) return Value(true);
  return validation.call({control, Value(), control});
}

Value XSLE_VALCHK(const Value& newState, const Value& checkBox, bool lEdit, const Value& bVal) {
  if (!lEdit) {
    // A check box that may not be edited is set back to the opposite of its new state. A
    // non-logical state counts as false, so the box is set to true. Both paths return NIL, and the
    // callback's result is ignored.
    if (gui::Control::Ref c = gui::asControl(checkBox)) c->setValue(Value(!newState.logicalOr(false)));
    return {};
  }
  if (bVal.isCallback()) bVal.call({newState, Value(), checkBox});
  return {};
}

}  // namespace ui::fields
