#include "ui/framework/field_check.h"

#include "core/failure.h"
#include "core/functions.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "ui/framework/binding.h"
#include "ui/framework/failed_field.h"

namespace ui::framework {

namespace gui = platform::gui;
using core::Value;

namespace {

bool isEntryField(const gui::Control::Ref& c) {
  const Value cargo = c->cargo();
  return cargo.isObject() && core::startsWith(cargo.object()->className(), "zFeld");
}

}  // namespace

bool fieldAccepts(const Value& control) {
  gui::Control::Ref c = gui::asControl(control);
  if (!c || !isEntryField(c)) return true;
  const Value validate = core::findFunction("XSLE_VAL");
  if (!validate.isCallback())
    throw core::RuntimeFailure(
        "Eingabefeld ohne Pr\xFC"
        "fung: XSLE_VAL ist nicht angemeldet");
  const Value ok = validate.call({control});
  return !ok.isLogical() || ok.logical();
}

bool everyFieldAccepts(const Value& window) {
  // A field refused before would let the next one pass unchecked.
  clearFailedField();
  const Value fields = XP_CHILD(window, "E-FELD");
  for (const Value& field : fields.elements()) {
    gui::Control::Ref c = gui::asControl(field);
    // Fields that cannot be typed into have no check when left, and none here.
    if (!c || !c->isCreated() || !c->handler(gui::ev::kKillFocus).isCallback()) continue;
    if (!fieldAccepts(field)) return false;
  }
  return true;
}

}  // namespace ui::framework
