/*
 * Keeps a dialog's changed flag and closes the dialog. XCP_CHA combines a search for changed
 * fields with the changed member of the dialog's cargo and returns the result. XCP_BACK uses that
 * flag to decide whether to ask before closing. On leaving it closes the dialog's work areas,
 * gives the old focus back and destroys the dialog. XCP_SET_CHA and XMLE_INSERT only set the flag.
 */
#include "ui/framework/closing.h"

#include "core/object.h"
#include "core/text.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/boxes.h"
#include "platform/gui/control.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/field_check.h"
#include "ui/framework/focus.h"

namespace ui::framework {

namespace gui = platform::gui;
using namespace core::literals;
using core::Value;

namespace {

void setIfMember(const Value& object, std::string_view name, Value v) {
  if (object.isObject() && object.object()->hasMember(name)) object.object()->set(name, std::move(v));
}

// What a save action may answer for success: nothing, true, or a number other than 0.
bool saved(const Value& result) {
  // A save action's answer of NIL, true or a nonzero number counts as saved; false or 0 keeps the
  // dialog open.
  return result.isNil() || (result.isLogical() && result.logical()) ||
         (result.isNumber() && result.number() != 0);
}

}  // namespace

void closeWorkArea(const Value& alias) {
  if (!alias.isText() || core::isBlank(alias.text())) return;
  const int area = platform::dbf::areaOf(core::alltrim(alias.text()));
  // An area number of 0 is taken as no open area, and nothing is selected or closed.
  if (area == 0) return;
  platform::dbf::select(area);
  platform::dbf::closeArea();
  // Area 1 is selected afterwards, whatever area was selected before.
  platform::dbf::select(1);
}

bool XCP_CHA(const Value& object) {
  gui::Control::Ref dialog = gui::asControl(XP_MAINWIN(object));
  if (!dialog) return false;
  const Value cargo = dialog->cargo();
  // A cargo without a changed member never reports a change.
  if (!cargo.isObject() || !cargo.object()->hasMember("changed")) return false;
  Value changed = core::memberOf(cargo, "changed");
  if (changed.isNil()) changed = false;
  // A flag that is already true stays true without searching the fields; a non-logical flag is
  // kept as it is.
  if (changed.isLogical() && !changed.logical() && XP_CHILD(Value(dialog), "CHANGED").size() > 0)
    changed = true;
  core::setMember(cargo, "changed", changed);
  return changed.logicalOr(false);
}

void XCP_SET_CHA(const Value& object) {
  if (gui::Control::Ref dialog = gui::asControl(XP_MAINWIN(object)))
    setIfMember(dialog->cargo(), "changed", true);
}

void XCP_BACK(const Value& object, const Value& questionArg, const Value& titleArg, const Value& save) {
  gui::Control::Ref dialog = gui::asControl(XP_MAINWIN(object));
  if (!dialog) return;
  const std::string question =
      questionArg.isNil() ? "Möchten Sie die Änderungen sichern ?"_w : questionArg.textOr("");
  const std::string title = titleArg.isNil() ? "Änderungen sichern ?"_w : titleArg.textOr("");
  // The question is skipped when nothing changed, the question text is empty or no save action is
  // given, and the dialog then closes at once.
  if (XCP_CHA(object) && !question.empty() && !save.isNil()) {
    // Remembered before the box opens so that the focus can go back to it on cancel.
    const gui::Control::Ref focused = gui::focusedControl();
    switch (gui::confirmBox(question, title, true, gui::focusWindow(), gui::kNo)) {
      case gui::kYes:
        // Saved as OK saves: every field checked first. A field that refuses keeps the dialog
        // open with its message and the focus.
        if (!everyFieldAccepts(Value(dialog))) return;
        if (!saved(save.call({object, Value(), object}))) return;
        break;
      case gui::kNo:
        break;
      default:  // Abbrechen, or the box closed: back to the field the operator was in
        // The remembered control gets the focus only if it still exists and belongs to this
        // dialog; otherwise the dialog itself gets it.
        if (focused && focused->isCreated() && gui::asControl(XP_MAINWIN(Value(focused))) == dialog)
          focused->setFocus();
        else if (dialog->isCreated())
          dialog->setFocus();
        return;
    }
  }
  const Value cargo = dialog->cargo();
  // The work areas named by Alias and by cEnq_WA are closed before the dialog is destroyed.
  closeWorkArea(memberOr(cargo, "Alias"));
  closeWorkArea(memberOr(cargo, "cEnq_WA"));
  if (const Value old = memberOr(cargo, "OldFocus"); !old.isNil()) XP_FOCUS(old);
  if (dialog->isCreated()) dialog->destroy();
}

void XMLE_INSERT(const Value& editValue, const Value& dialogValue, const std::string& text) {
  auto edit = std::dynamic_pointer_cast<gui::MultiLineEdit>(gui::asControl(editValue));
  if (!edit) return;
  edit->insert(text);
  edit->setFocus();
  // Without a dialog given, the edit's main window has its cargo marked as changed.
  const Value dialog = dialogValue.isNil() ? XP_MAINWIN(editValue) : dialogValue;
  if (gui::Control::Ref d = gui::asControl(dialog)) setIfMember(d->cargo(), "changed", true);
}

}  // namespace ui::framework
