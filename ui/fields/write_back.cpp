/*
 * Writes bound entry fields back to their named variables and tells whether fields were changed.
 * It reads each control's value through the framework's XP_GETCONV. XP_GET works in one of two
 * ways: with an indicator it only compares, and without one it writes through core::writeName and
 * then reads the result back into the cargo's Wert, and into Wert0 when asked. XP_CHANGED compares
 * the current value with Wert0, and XP_CHANGED1 runs that test over every control XP_CHILD finds
 * under a container. Every comparison goes through sameFieldValue.
 */
#include "ui/fields/write_back.h"

#include "core/names.h"
#include "core/object.h"
#include "core/text.h"
#include "data/compare.h"
#include "platform/gui/control.h"
#include "ui/framework/binding.h"

namespace ui::fields {

namespace gui = platform::gui;
using core::Value;

namespace {

bool isFieldCargo(const Value& cargo) {
  // A bound field is recognised only by its cargo being an object whose class name begins with
  // zFeld; any other control is ignored.
  return cargo.isObject() && core::startsWith(cargo.object()->className(), "zFeld");
}

// The controls that hold a value of their own (tested by class name, so the framework's
// classes derived under these names count too).
bool holdsValue(const gui::Control& c) {
  static const char* const kClasses[] = {"SINGLELINEEDIT", "COMBOBOX", "MULTILINEEDIT", "CHECKBOX",
                                         "SPINBUTTON",     "ZJANEIN",  "ZRADIO"};
  // Upper-casing first makes the prefix test ignore case, so a class named zJaNein matches
  // ZJANEIN.
  const std::string name = core::upper(c.className());
  for (const char* cls : kClasses)
    if (core::startsWith(name, cls)) return true;
  return false;
}

void report(Value* indicator, int n) {
  if (indicator != nullptr) *indicator = Value(n);
}

}  // namespace

bool sameFieldValue(const Value& a, const Value& b) {
  // Only trailing blanks are dropped: "Ab  " equals "Ab", but " Ab" differs from "Ab".
  if (a.isText() && b.isText()) return core::rtrim(a.text()) == core::rtrim(b.text());
  return data::XEQ(a, b);
}

void XP_GET(const Value& control, Value* indicator, bool setWert0) {
  gui::Control::Ref c = gui::asControl(control);
  if (!c || !holdsValue(*c)) return report(indicator, 0);
  const Value cargo = c->cargo();
  if (!isFieldCargo(cargo)) return report(indicator, 0);
  const Value name = core::memberOf(cargo, "Name");
  // A Name whose type comes back as "U" counts as denoting nothing, so it is neither compared nor
  // written.
  if (!name.isText() || core::typeOfName(name.text()) == "U") return report(indicator, 0);
  const Value value = ui::framework::XP_GETCONV(control);
  // No conversion for this field: nothing to write, nothing to compare.
  if (value.isNil()) return report(indicator, 0);
  if (indicator != nullptr) {
    *indicator = Value(sameFieldValue(core::readName(name.text()), value) ? 0 : 1);
    return;
  }
  core::writeName(name.text(), value);
  // Reading back stores in Wert what the variable holds after the write, not the value passed in.
  const Value written = core::readName(name.text());
  core::setMember(cargo, "Wert", written);
  c->setValue(c->value());
  if (setWert0) core::setMember(cargo, "Wert0", written);
}

bool XP_CHANGED(const Value& control) {
  gui::Control::Ref c = gui::asControl(control);
  if (!c) return false;
  const Value cargo = c->cargo();
  if (!isFieldCargo(cargo)) return false;
  const Value wert0 = core::memberOf(cargo, "Wert0");
  // A field without a starting Wert0 counts as unchanged.
  if (wert0.isNil()) return false;
  const Value now = ui::framework::XP_GETCONV(control);
  if (now.isNil()) return false;
  return !sameFieldValue(wert0, now);
}

bool XP_CHANGED1(const Value& container) {
  // With an empty kind every control passes, since every class name begins with the empty text;
  // the search starts at the container's main window.
  const Value controls = ui::framework::XP_CHILD(container, "");
  for (const Value& c : controls.elements())
    if (XP_CHANGED(c)) return true;
  return false;
}

}  // namespace ui::fields
