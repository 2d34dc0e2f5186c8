#include "ui/framework/modal.h"

#include "core/object.h"
#include "platform/gui/control.h"
#include "ui/framework/binding.h"
#include "ui/framework/closing.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/push_bar.h"

namespace ui::framework {

namespace gui = platform::gui;
using core::Value;

namespace {

// An action (x, y, obj) that hands obj to fn.
Value withObject(void (*fn)(const Value&)) {
  return Value(core::Callback([fn](const std::vector<Value>& a) {
    fn(a.size() > 2 ? a[2] : Value());
    return Value();
  }));
}

void close(const Value& object) {
  XMODAL_CL(object);
}

}  // namespace

Value XMODAL(const Value& owner, const std::string& title, const Value& size, const Value& code,
             const Value& keysArg, const Value& ok, const Value& cancel, bool visible) {
  gui::Control::Ref focusBefore = gui::focusedControl();
  const Value keys = keysArg.isArray() ? keysArg : Value::array();
  keys.elements().push_back(
      core::arr("#OK", ok.isNil() ? withObject(close) : ok, cancel.isNil() ? withObject(close) : cancel));
  // The Escape entry that "#OK" brings becomes the close callback in XDLG.
  const Value dlg = XDLG(owner, title, size, code, keys, visible);
  // Our dialogs are windows of their own whatever their parent, so there is no re-parenting to
  // the desktop: modality alone keeps the other windows from taking input.
  auto dialog = std::static_pointer_cast<gui::Dialog>(gui::requireControl(dlg));
  dialog->setModal(true);
  core::setMember(dialog->cargo(), "OldFocus", focusBefore ? Value(focusBefore) : Value());
  XPUSH(Value(dialog->drawingArea()), keys);
  return dlg;
}

void XMODAL_CL(const Value& object, const Value&) {
  if (object.isNil()) return;
  gui::Control::Ref dialog = gui::asControl(XP_MAINWIN(object));
  if (!dialog) return;
  const Value cargo = dialog->cargo();
  closeWorkArea(memberOr(cargo, "cEnq_WA"));
  if (!dialog->isCreated()) return;
  if (auto d = std::dynamic_pointer_cast<gui::Dialog>(dialog)) d->setModal(false);
  if (const Value old = memberOr(cargo, "OldFocus"); !old.isNil()) XP_FOCUS(old);
  dialog->destroy();
}

void XMODAL_READ(const Value& object) {
  const Value dlg = XP_MAINWIN(object);
  gui::Control::Ref dialog = gui::asControl(dlg);
  // Read once: a dialog already closed holds the values read then.
  if (!dialog || !dialog->isCreated()) return;
  Value values = Value::array();
  const Value fields = XP_CHILD(object, "E-FELD");
  for (const Value& field : fields.elements()) values.elements().push_back(XP_GETCONV(field));
  XMODAL_CL(dlg);
  dialog->setCargo(values);
}

Value XMODAL_READ_ACTION() {
  return withObject(XMODAL_READ);
}

}  // namespace ui::framework
