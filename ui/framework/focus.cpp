#include "ui/framework/focus.h"

#include "core/globals.h"
#include "platform/clock/clock.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "ui/framework/dialog_builder.h"

namespace ui::framework {

namespace gui = platform::gui;
using core::Value;

void XP_FOCUS(const Value& object) {
  gui::Control::Ref c = gui::asControl(object);
  if (c && c->hasFocus()) return;
  core::globals().set("yFocus", object);
}

void XSETFOCUS() {
  const Value target = core::globals().getOr("yFocus", Value());
  core::globals().set("yFocus", Value());
  if (gui::Control::Ref c = gui::asControl(target); c && c->isCreated()) c->setFocus();
}

void XMAUSPFEIL(int, const Value&, const Value& object) {
  const Value busy = core::globals().getOr("yTmBusy", Value(0));
  if (busy.isNumber() && busy.number() != 0) return;
  if (gui::Control::Ref c = gui::asControl(object); c && c->isCreated()) c->setWaitPointer(false);
}

void XP_APPDEL() {
  if (auto queue = gui::threadQueue()) queue->clear();
}

void XP_LOOP(const Value& dialogValue) {
  XSETFOCUS();
  gui::Control::Ref dialog = gui::asControl(dialogValue);
  gui::Event last;
  while (dialog && dialog->status() == gui::kStatusCreated) {
    XMAUSPFEIL(last.code, last.mp1, last.obj ? Value(last.obj) : Value());
    core::globals().set("yBusy", Value(0));
    // A bounded wait: a dialog destroyed by another thread ends the loop too.
    gui::Event e = gui::nextEvent(10);
    if (e.code == gui::ev::kNone) continue;
    core::globals().set("yBusy", Value(platform::clock::secondsSinceMidnight()));
    gui::Control::Ref main = gui::asControl(core::globals().getOr("yMDI", Value()));
    if (e.code == gui::ev::kClose && main && e.obj == main && main != dialog) {
      // The main window's close button ends the program: the open dialog is closed first, as
      // its own close button closes it (with its save question). While it stays open, so does
      // the program; once it is gone the main window is asked again, by the loop below.
      last = e;
      dialog->handleEvent(gui::Event{gui::ev::kClose, {}, {}, dialog});
      if (!dialog->isCreated()) main->postEvent(gui::ev::kClose);
      if (!core::globals().getOr("yFocus", Value()).isNil()) XSETFOCUS();
      continue;
    }
    gui::handleEvent(e);
    last = e;
    if (e.code == gui::ev::kResize && main && e.obj == main && dialog->isCreated()) {
      // The main window changed its size: the dialog keeps its own layout (its controls follow
      // the dialog's size, not the main window's) and stays inside the main window.
      keepInsideMainWindow(dialogValue);
      core::globals().set("yFocus", dialogValue);
    }
    if (!core::globals().getOr("yFocus", Value()).isNil()) XSETFOCUS();
  }
}

}  // namespace ui::framework
