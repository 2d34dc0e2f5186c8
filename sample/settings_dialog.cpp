// The settings dialog of the guest register, a modal framework dialog (XMODAL): house name,
// town and number of rooms of the settings table. The set "EINST" is claimed with Par_Enq, so
// a second running copy is refused; closing the dialog closes the claim's work area.
//
//   Sichern (100)             saves at once and gives the set free (Par_Deq): another
//                             workstation may edit the settings while this dialog still shows
//                             them, read-only from then on
//   OK (105, Enter)           saves and closes (after Sichern: closes)
//   Abbrechen (106, Esc, the window's close button)
//                             closes; after a change it asks first whether to save
//   Hilfe (140, F1)           the help topic of the dialog
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "sample/guest_register.h"
#include "sample/runtime_errors.h"
#include "ui/classes/classes.h"
#include "ui/classes/param_store.h"
#include "ui/framework/binding.h"
#include "ui/framework/closing.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/host_windows.h"
#include "ui/framework/layout.h"
#include "ui/framework/modal.h"

namespace sample {

namespace gui = platform::gui;
namespace fw = ui::framework;
using core::Value;

namespace {

// A labelled text field bound to a variable, in the next row of the layout cursor.
gui::Control::Ref textRow(const gui::Control::Ref& area, const std::string& label, const std::string& name,
                          int length) {
  const Value cursor = area->cargo();
  const int links = static_cast<int>(core::memberOf(cursor, "links").number());
  const int oben = static_cast<int>(core::memberOf(cursor, "oben").number());
  const int len1 = static_cast<int>(core::memberOf(cursor, "Len1").number());
  const int len2 = static_cast<int>(core::memberOf(cursor, "Len2").number());
  auto caption = gui::Static::make(area);
  caption->setCaption(label);
  caption->setFont("10.Arial");
  caption->create({links, oben}, {len1 - 10, 20});
  auto edit = gui::SingleLineEdit::make(area);
  Value cargo(ui::classes::ZFELD().create());
  core::setMember(cargo, "Master", Value(edit));
  core::setMember(cargo, "Bezeich", Value(caption));
  core::setMember(cargo, "Name", name);
  core::setMember(cargo, "Typ", "C");
  core::setMember(cargo, "UpdRel", true);
  edit->setCargo(cargo);
  edit->setFont("10.Arial");
  edit->setTabStop(true);
  edit->setBufferLength(length);
  edit->create({links + len1, oben}, {len2, 20});
  core::setMember(cursor, "oben", oben - static_cast<int>(core::memberOf(cursor, "Abstand").number()));
  return edit;
}

Value objectOf(const std::vector<Value>& a) {
  return a.size() > 2 ? a[2] : Value();
}

// The fields' values into the variables and the settings table.
void store(const Value& dialog) {
  const Value cargo = gui::requireControl(dialog)->cargo();
  for (const Value& name : core::memberOf(cargo, "aPar_Nam").elements())
    core::globals().set(name.text(), fw::XP_GETDATA(dialog, name.text()));
  ui::classes::Par_Upd(cargo);
}

}  // namespace

void openSettings() {
  auto saved = std::make_shared<bool>(false);
  auto released = std::make_shared<bool>(false);
  const Value save(core::Callback([saved](const std::vector<Value>& a) {
    store(fw::XP_MAINWIN(objectOf(a)));
    *saved = true;
    return Value(true);
  }));
  const Value ok(core::Callback([save, released](const std::vector<Value>& a) {
    if (!*released) save.call(a);
    fw::XMODAL_CL(objectOf(a));
    return Value();
  }));
  const Value cancel(core::Callback([save, released](const std::vector<Value>& a) {
    if (*released)
      fw::XMODAL_CL(objectOf(a));  // saved already, nothing left to ask
    else
      fw::XCP_BACK(objectOf(a), Value(), Value(), save);
    return Value();
  }));
  // Saved now, and the set given free; the fields only show the settings from then on.
  const Value saveAndRelease(core::Callback([save, released](const std::vector<Value>& a) {
    if (*released) return Value();
    const Value dialog = fw::XP_MAINWIN(objectOf(a));
    save.call(a);
    *released = ui::classes::Par_Deq(gui::requireControl(dialog)->cargo());
    const Value fields = fw::XP_CHILD(dialog, "E-FELD");
    for (const Value& field : fields.elements()) {
      gui::Control::Ref c = gui::asControl(field);
      if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(c.get())) edit->setEditable(false);
      if (auto* spin = dynamic_cast<gui::SpinButton*>(c.get())) spin->setEditable(false);
    }
    if (gui::Control::Ref button = gui::asControl(objectOf(a));
        *released && button && button->kind() == gui::Kind::PushButton)
      button->setEnabled(false);  // nothing left to give free
    showStatus(*released ? "Einstellungen gesichert und f\xFCr andere Arbeitspl\xE4tze freigegeben"
                         : "Einstellungen gesichert");
    return Value();
  }));
  const Value help(core::Callback([](const std::vector<Value>&) {
    showHelpTopic(kHelpSettings);
    return Value();
  }));
  const Value keys = core::arr(
      core::arr(100, saveAndRelease, Value(), "Sichern und f\xFCr andere Arbeitspl\xE4tze freigeben"),
      core::arr(140, help, Value(), "Hilfe zu den Einstellungen"));
  const Value dlg = fw::XMODAL(core::globals().getOr("yMDI", Value()), "Einstellungen",
                               core::arr(440, 250, "F"), "C", keys, ok, cancel, false);
  auto dialog = gui::requireControl(dlg);
  const Value cargo = dialog->cargo();
  if (!ui::classes::Par_Enq(cargo, kSettingsSet)) {
    fw::XMODAL_CL(dlg);
    gui::messageBox("Die Einstellungen werden gerade an einem anderen Arbeitsplatz bearbeitet.",
                    "Einstellungen", core::globals().getOr("yMDI", Value()));
    showStatus("Einstellungen an einem anderen Arbeitsplatz in Arbeit", "W");
    return;
  }
  core::setMember(cargo, "aPar_Nam", core::arr("P1NAME", "P1ORT", "P1ZIMMER"));
  ui::classes::Par_Read(cargo);
  fw::XHELP(dlg, kHelpSettings);

  gui::Control::Ref area = std::static_pointer_cast<gui::Dialog>(dialog)->drawingArea();
  const Value frameSize = core::arr(420, 3);
  fw::XCARGOSET(Value(area), 20, Value(), 120, 260);
  fw::XCP_RAHMEN(Value(area), "Haus", frameSize);
  gui::Control::Ref name = textRow(area, "Hausname", "P1NAME", 30);
  textRow(area, "Ort", "P1ORT", 30);
  const int oben = static_cast<int>(core::memberOf(area->cargo(), "oben").number());
  const Value rooms =
      fw::XCP_SPIN(Value(area), "Zimmer", "P1ZIMMER", core::arr(20, oben + 2), core::arr(1, 999));
  core::setMember(gui::requireControl(rooms)->cargo(), "Bezeich", Value());
  for (const char* n : {"P1NAME", "P1ORT"}) {
    const Value v(core::rtrim(core::globals().get(n).textOr("")));
    fw::XP_SETDATA(dlg, n, v, true);
    core::setMember(gui::requireControl(fw::XP_GETOBJECT(dlg, n))->cargo(), "Wert0", v);
  }
  fw::XP_SETDATA(dlg, "P1ZIMMER", core::globals().get("P1ZIMMER"), true);
  fw::XSETSHOW(dlg);
  dialog->setFocus();  // a window shown after it was made takes the focus itself first
  fw::XP_FOCUS(Value(name));
  runWindow(dlg);
  if (!*released) showStatus(*saved ? "Einstellungen gesichert" : "Einstellungen nicht gesichert");
}

}  // namespace sample
