/*
 * Dispatches keys pressed in dialogs. XDLG_KEY first hides a status message older than 100
 * seconds. It then hands F1 to the target's help-request callback, runs the registered handler for
 * hot keys listed in yFixKey once start-up is complete (yinit), and finally searches the target
 * cargo's F_Keys entries. The first entry carrying the key runs its action after the focused field
 * passes its check. registerKeyboardDispatch makes the function callable by name.
 */
#include "ui/framework/keyboard.h"

#include "core/day_time.h"
#include "core/framework_globals.h"
#include "core/functions.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "ui/framework/field_check.h"
#include "ui/framework/trace.h"

namespace ui::framework {

namespace gui = platform::gui;
using core::Value;

namespace {

bool startUpComplete() {
  return core::globals().getOr("yinit", Value()).logicalOr(false);
}

void hideStaleStatus() {
  gui::Control::Ref status = gui::asControl(core::globals().getOr("oStatus", Value()));
  if (!status) return;
  const Value shownAt = status->cargo();
  if (!shownAt.isNumber()) return;
  if (core::secondsElapsed(shownAt.number(), platform::clock::secondsSinceMidnight()) > 100) status->hide();
}

bool isHotKey(int key) {
  const Value codes = core::globals().getOr("yFixKey", Value());
  if (!codes.isArray()) return false;
  for (const Value& code : codes.elements())
    if (code.isNumber() && code.integer() == key) return true;
  return false;
}

// The focused control passes as an entry field; controls that are no entry fields always pass.
bool focusedFieldValid() {
  gui::Control::Ref focused = gui::focusedControl();
  return !focused || fieldAccepts(Value(focused));
}

}  // namespace

void XDLG_KEY(int key, const Value& mp2, const Value& obj) {
  const bool init = startUpComplete();
  if (init) hideStaleStatus();

  gui::Control::Ref target = gui::asControl(obj);
  // F1 with a callable helpRequest ends the dispatch, so neither a hot key nor an F_Keys entry
  // sees it.
  if (key == gui::key::kF1 && target && target->hasMember("helpRequest")) {
    if (const Value help = target->get("helpRequest"); help.isCallback()) {
      help.call({Value(), Value(), obj});
      return;
    }
  }

  // A hot key does not end the dispatch: after its handler the key still reaches F_Keys below,
  // except F10 on the main window.
  if (init && isHotKey(key)) {
    const Value handler = core::hotKeyHandler(key);
    addTraceLine(platform::clock::timeOfDay() + core::str(key, 10) + " " + core::toDisplayText(handler));
    if (handler.isCallback()) handler.call({Value(key), mp2, obj});
  }

  if (init && target && target == gui::asControl(core::globals().getOr("yMDI", Value())) &&
      key == gui::key::kF10)
    return;

  if (!target) return;
  const Value cargo = target->cargo();
  if (!cargo.isObject() || !cargo.object()->hasMember("F_Keys")) return;
  const Value keys = cargo.object()->get("F_Keys");
  if (!keys.isArray()) return;
  for (const Value& entry : keys.elements()) {
    if (!entry.isArray() || entry.size() < 3) continue;
    if (!entry[3].isNumber() || entry[3].number() != key) continue;
    // Escape skips the field check, so a dialog can be left while a field holds a refused value.
    // Any other key stops here without running the action.
    if (key != gui::key::kEscape && !focusedFieldValid()) return;
    const Value action = entry[2];
    addTraceLine(actionTraceLine(obj, 10, action, " "));
    if (action.isCallback()) action.call({obj, obj, obj, obj});
    return;
  }
}

void registerKeyboardDispatch() {
  // Missing arguments pass as NIL; a missing or non-numeric key does nothing.
  core::registerFunction("XDLG_KEY", [](const std::vector<Value>& a) {
    const Value key = a.size() > 0 ? a[0] : Value();
    if (!key.isNumber()) return Value();
    XDLG_KEY(static_cast<int>(key.integer()), a.size() > 1 ? a[1] : Value(), a.size() > 2 ? a[2] : Value());
    return Value();
  });
}

}  // namespace ui::framework
