#include "ui/framework/field_check.h"

#include "core/failure.h"
#include "core/functions.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"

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

}  // namespace ui::framework
