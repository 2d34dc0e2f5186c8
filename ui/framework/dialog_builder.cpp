/*
 * Builds dialog windows, places them and keeps their recorded geometry current. XDLG completes and
 * limits the caller's size triple, derives a position from the code relative to the owner and
 * clamps it inside the main window. It then creates the window with a fresh zDialog cargo, records
 * its place, installs the keyboard, move, resize and close handlers, and gives the drawing area
 * its layout cargo. Move and resize events go to XDLG_SAVEPS, which writes aWPos, aWSize and
 * aMDIsz into the cargo unless yResize was stamped less than half a second ago. XP_MAINWIN and
 * XP_NEXTWIN walk up from a control to a dialog.
 */
#include "ui/framework/dialog_builder.h"

#include <algorithm>

#include "core/day_time.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "ui/classes/zdialog.h"
#include "ui/framework/focus.h"
#include "ui/framework/keyboard.h"
#include "ui/framework/push_bar.h"

namespace ui::framework {

namespace gui = platform::gui;
using core::Value;

namespace {

// NIL when yMDI was never set, so every caller checks the converted control before using it.
Value yMDI() {
  return core::globals().getOr("yMDI", Value());
}

gui::Control::Ref mainWindow() {
  return gui::asControl(yMDI());
}

// Case-insensitive prefix test: "mo" matches "MO" and "Owner" matches "O", so only the leading
// letters of a code or mode decide.
bool begins(const std::string& text, std::string_view with) {
  return core::startsWith(core::upper(text), core::upper(with));
}

// A missing owner or the desktop measures as the whole desktop; any other control gives its own
// size.
gui::Size sizeOf(const gui::Control::Ref& c) {
  if (!c || c->kind() == gui::Kind::Desktop) return gui::desktopSize();
  return c->size();
}

// A dialog whose cargo is no zDialog cargo gets nothing recorded.
void recordPlace(const gui::Control::Ref& dialog) {
  Value cargo = dialog->cargo();
  if (!ui::classes::isDialogCargo(cargo)) return;
  core::setMember(cargo, "aWSize", gui::toValue(dialog->size()));
  core::setMember(cargo, "aWPos", gui::toValue(dialog->position()));
}

// The handlers capture only a weak reference, because a strong one held in a handler the dialog
// stores would keep the dialog alive through itself; once it is gone they do nothing. Resize
// passes only a size and move only a position, so each replaces just its own cargo member.
void installMoveResize(const gui::Control::Ref& dialog) {
  std::weak_ptr<gui::Control> weak = dialog;
  dialog->setHandler(gui::ev::kResize, Value(core::Callback([weak](const std::vector<Value>& a) {
                       if (auto d = weak.lock())
                         XDLG_SAVEPS(Value(d), Value(), a.size() > 1 ? a[1] : Value());
                       return Value();
                     })));
  dialog->setHandler(gui::ev::kMove, Value(core::Callback([weak](const std::vector<Value>& a) {
                       if (auto d = weak.lock())
                         XDLG_SAVEPS(Value(d), a.size() > 1 ? a[1] : Value(), Value());
                       return Value();
                     })));
}

}  // namespace

// x is clamped to 0 .. main.width - size.width, and 0 wins for a dialog wider than the main
// window. y is first raised to 0 and then capped, so for a dialog that is too tall the cap wins
// and y may end negative. Example: pos (700, 500), size (200, 300), main (800, 600): x = min(700,
// 600) = 600, y = min(500, 600 - 55 - 300 = 245) = 245.
gui::Point insideMainWindow(gui::Point pos, gui::Size size, gui::Size main) {
  pos.x = std::max(std::min(pos.x, main.width - size.width), 0);
  pos.y = std::max(pos.y, 0);
  pos.y = std::min(pos.y, main.height - 55 - size.height);
  return pos;
}

// Acts only on a created dialog whose parent is the drawing area of a dialog-kind main window,
// which is how XDLG places dialogs when such a main window exists.
void keepInsideMainWindow(const Value& dialogValue) {
  gui::Control::Ref dialog = gui::asControl(dialogValue);
  gui::Control::Ref main = mainWindow();
  if (!dialog || !dialog->isCreated() || !main || main->kind() != gui::Kind::Dialog) return;
  if (dialog->parent() != static_cast<gui::Dialog&>(*main).drawingArea()) return;
  const gui::Point now = dialog->position();
  const gui::Point inside = insideMainWindow(now, dialog->size(), main->size());
  if (inside != now) dialog->setPosition(inside);
}

// NIL for n 0 or n beyond the size: for an array of three elements, n 3 gives the last element and
// n 4 gives NIL.
Value elementOr(const Value& array, std::size_t n) {
  if (!array.isArray() || array.size() < n || n == 0) return {};
  return array[n];
}

// The width and height written back below are the limited ones, so a caller that passed its own
// array reads the size actually used.
Value XDLG(const Value& ownerArg, const std::string& title, const Value& sizeArg, const Value& codeArg,
           const Value& keysArg, bool visible) {
  // 1. defaults; the caller's size array is completed in place
  gui::Control::Ref owner = gui::asControl(ownerArg);
  if (!owner) owner = gui::appWindow();
  // When this is true, the position below is not shifted by the owner's position. It is also true
  // when no object was passed, even if the conversion found some control.
  const bool ownerIsApp = !ownerArg.isObject() || owner == gui::appWindow();
  Value keys = keysArg.isArray() ? keysArg : Value::array();
  Value size = sizeArg.isArray() ? sizeArg : core::arr(639, 477, "F");
  auto& sz = size.elements();
  // The array is padded or cut to three elements and each wrong-typed element falls back: {400}
  // becomes {400, 9999, "F"}, and the 9999 is then cut to the limit.
  sz.resize(3);
  if (!sz[0].isNumber()) sz[0] = 9999;
  if (!sz[1].isNumber()) sz[1] = 9999;
  if (!sz[2].isText()) sz[2] = "F";
  const std::string code = codeArg.textOr("C");

  // 2.-4. owner size, parent and frame, maximum size
  const gui::Size ownerSize = sizeOf(owner);
  // Without a dialog-kind main window the dialog is a desktop child and the frame is the desktop.
  // With one, the dialog lives in the main window's drawing area and the frame is the main
  // window's size.
  gui::Control::Ref main = mainWindow();
  gui::Control::Ref parent;  // nullptr: the desktop
  gui::Size frame = gui::desktopSize();
  if (main && main->kind() == gui::Kind::Dialog) {
    parent = static_cast<gui::Dialog&>(*main).drawingArea();
    frame = main->size();
  }
  std::string mode = sz[2].text();
  // Only the first letter counts, in any case, so "owner" and "f" are both valid modes.
  if (!begins(mode, "O") && !begins(mode, "F")) {
    gui::messageBox("Falscher Parameter bei xDlg - aSize[3]");
    mode = "F";  // the frame is the only limit that always exists
  }
  const gui::Size limit = begins(mode, "O") ? ownerSize : frame;
  // 5. limit width and height
  const int w = std::min(static_cast<int>(sz[0].number()), limit.width - 1);
  const int h = std::min(static_cast<int>(sz[1].number()), limit.height - 110);
  sz[0] = w;
  sz[1] = h;

  // 6.-8. position by code, relative to the owner
  const int W = ownerSize.width, H = ownerSize.height;
  // Offsets from the owner's lower left corner with y upwards. For an owner of 640 x 480 and a
  // dialog of 400 x 300: xMid = 116, xRight = 237, yTop = 155, yMid = 65.
  const int xMid = (W - w) / 2 - 4, xRight = W - 3 - w, yTop = H - 25 - h, yMid = (H - h) / 2 - 25;
  gui::Point pos{-3, -3};
  // None of the listed codes is a prefix of another, so the order of the tests does not change
  // which code matches.
  if (begins(code, "C"))
    pos = {xMid, yMid};
  else if (begins(code, "MO"))
    pos = {xMid, yTop};
  else if (begins(code, "RO"))
    pos = {xRight, yTop};
  else if (begins(code, "RM"))
    pos = {xRight, yMid};
  else if (begins(code, "MU"))
    pos = {xMid, 3};
  else if (begins(code, "RU"))
    pos = {xRight, 3};
  // A real owner window turns the offsets into coordinates of the dialog's parent by adding the
  // owner's position. An application-window or desktop owner leaves the offsets as they are.
  if (!ownerIsApp && owner && owner->kind() != gui::Kind::Desktop) {
    const gui::Point op = owner->position();
    pos.x += op.x;
    pos.y += op.y;
  }
  // 9. inside the main window: not beyond its right edge, not under its top 55 pixels
  if (parent) pos = insideMainWindow(pos, {w, h}, main->size());

  // 10.-12. the window, its cargo and keyboard
  auto dialog = gui::Dialog::make(parent, owner && owner->kind() != gui::Kind::Desktop ? owner : nullptr);
  dialog->setCaption(title);
  dialog->setMaximiseButton(false);
  Value cargo = ui::classes::newDialogCargo();
  // Read before the dialog is created and given the focus, so this is the control that had the
  // focus before the dialog opened.
  core::setMember(cargo, "OldFocus", Value(gui::focusedControl()));
  core::setMember(cargo, "F_Keys", keys);
  dialog->setCargo(cargo);
  // A key event with a non-numeric code is dropped; missing further arguments pass as NIL.
  dialog->setHandler(gui::ev::kKeyboard, Value(core::Callback([](const std::vector<Value>& a) {
                       if (!a.empty() && a[0].isNumber())
                         XDLG_KEY(static_cast<int>(a[0].integer()), a.size() > 1 ? a[1] : Value(),
                                  a.size() > 2 ? a[2] : Value());
                       return Value();
                     })));
  dialog->create(pos, {w, h}, visible);
  Value dlg(dialog);
  if (visible) dialog->setFocus();

  // 13. position and size recorded, with or without a main window
  XDLG_INITPS(dlg);
  recordPlace(dialog);
  installMoveResize(dialog);
  // 14. pseudo entries ("#OK", "#DRUCK") expanded; the buttons are made by XPUSH
  XPUSH_PREPARE(keys);
  // 15. the first entry with key code 27 closes the dialog
  for (const Value& entry : keys.elements()) {
    if (entry.isNil()) continue;
    const Value keyCode = elementOr(entry, 3);
    if (keyCode.isNumber() && keyCode.integer() == gui::key::kEscape) {
      const Value action = elementOr(entry, 2);
      if (action.isCallback()) dialog->setHandler(gui::ev::kClose, action);
      break;
    }
  }
  // 16.-17.
  gui::Control::Ref area = dialog->drawingArea();
  // XSTDCARGO measures the area as it is now, so this step has to follow create.
  area->setCargo(XSTDCARGO(Value(area)));
  XP_FOCUS(dlg);
  return dlg;
}

// Does nothing unless the main window is dialog-kind. Otherwise it records position and size, the
// main drawing area's current size as aMDIsz, and the move/resize handlers.
void XDLG_INITPS(const Value& dialogValue) {
  gui::Control::Ref dialog = gui::asControl(dialogValue);
  gui::Control::Ref main = mainWindow();
  if (!dialog || !main || main->kind() != gui::Kind::Dialog) return;
  recordPlace(dialog);
  if (Value cargo = dialog->cargo(); ui::classes::isDialogCargo(cargo))
    core::setMember(cargo, "aMDIsz", gui::toValue(static_cast<gui::Dialog&>(*main).drawingArea()->size()));
  installMoveResize(dialog);
}

void XDLG_SAVEPS(const Value& dialogValue, const Value& newPos, const Value& newSize) {
  // yResize holds a second of the day; a move or resize within half a second of it is not
  // recorded.
  const Value stamp = core::globals().getOr("yResize", Value());
  // Measured across midnight too: a plain difference of seconds of the day turns negative at
  // midnight and would ignore every move for the rest of the run.
  if (stamp.isNumber() && core::secondsElapsed(stamp.number(), platform::clock::secondsSinceMidnight()) < 0.5)
    return;
  gui::Control::Ref dialog = gui::asControl(dialogValue);
  if (!dialog) return;
  Value cargo = dialog->cargo();
  if (!ui::classes::isDialogCargo(cargo)) return;
  // Only a member whose new value is an array is replaced, so a move event leaves aWSize as it
  // was.
  if (newPos.isArray()) core::setMember(cargo, "aWPos", newPos);
  if (newSize.isArray()) core::setMember(cargo, "aWSize", newSize);
  // With a dialog-kind main window, aMDIsz follows the main drawing area's size at the last
  // recorded change.
  if (gui::Control::Ref main = mainWindow(); main && main->kind() == gui::Kind::Dialog)
    core::setMember(cargo, "aMDIsz", gui::toValue(static_cast<gui::Dialog&>(*main).drawingArea()->size()));
}

namespace {

// Class names at which the walk stops: the dialog window and the host application's own
// top-level windows.
bool isWindowClass(const std::string& upperName) {
  // Compared as prefixes of the upper-cased class name, so any class name beginning with ZLIST
  // stops the walk too.
  static const char* const kStops[] = {"DIALOG", "ZLIST",   "ZURLWIN", "ZGASTWIN",
                                       "ZDBWIN", "ZBELWIN", "ZDRUWIN"};
  for (const char* stop : kStops)
    if (core::startsWith(upperName, stop)) return true;
  return false;
}

}  // namespace

// Returns the control itself when its own class is a stop. A menu whose cargo object has a non-NIL
// ListWin member continues at that control instead of its parent. Running out of parents, or
// reaching the desktop, gives NIL.
Value XP_MAINWIN(const Value& object) {
  gui::Control::Ref c = gui::asControl(object);
  if (!c) return {};
  while (!isWindowClass(core::upper(c->className()))) {
    gui::Control::Ref next;
    Value menuCargo = c->kind() == gui::Kind::Menu ? c->cargo() : Value();
    if (menuCargo.isObject() && menuCargo.object()->hasMember("ListWin") &&
        !core::memberOf(menuCargo, "ListWin").isNil())
      next = gui::asControl(core::memberOf(menuCargo, "ListWin"));
    else
      next = c->parent();
    if (!next || next->kind() == gui::Kind::Desktop) return {};
    c = next;
  }
  return Value(c);
}

// Follows owners, not parents, until a class name beginning with DIALOG, which may be the object
// itself; NIL when the chain ends first.
Value XP_NEXTWIN(const Value& object) {
  gui::Control::Ref c = gui::asControl(object);
  while (c && !core::startsWith(core::upper(c->className()), "DIALOG")) c = c->owner();
  return c ? Value(c) : Value();
}

Value XSTDCARGO(const Value& container) {
  gui::Control::Ref c = gui::requireControl(container);
  const gui::Size s = c->size();
  const std::string cls = core::upper(c->className());
  const bool tabPage = core::startsWith(cls, "TABPAGE") || core::startsWith(cls, "ZTABPAGE");
  Value cargo = ui::classes::newDialogCargo();
  core::setMember(cargo, "links", 10);
  core::setMember(cargo, "unten", 10);
  core::setMember(cargo, "rechts", s.width - 10);
  // Example: a 600 x 400 drawing area gets rechts 590 and oben 360, or oben 330 when its class
  // begins with TABPAGE or ZTABPAGE.
  core::setMember(cargo, "oben", s.height - (tabPage ? 70 : 40));
  core::setMember(cargo, "Len1", 150);
  core::setMember(cargo, "Len2", 200);
  core::setMember(cargo, "Len3", 50);
  core::setMember(cargo, "Abstand", 25);
  core::setMember(cargo, "RC", 0);
  core::setMember(cargo, "aPush", Value::array());
  core::setMember(cargo, "EnterForTab", false);
  core::setMember(cargo, "lWarn", false);
  return cargo;
}

// NIL arguments keep the current values, so XCARGOSET(c, NIL, 300, NIL, NIL) changes only oben.
void XCARGOSET(const Value& control, const Value& left, const Value& top, const Value& labelWidth,
               const Value& fieldWidth) {
  Value cargo = gui::requireControl(control)->cargo();
  if (!top.isNil()) core::setMember(cargo, "oben", top);
  if (!left.isNil()) core::setMember(cargo, "links", left);
  if (!labelWidth.isNil()) core::setMember(cargo, "Len1", labelWidth);
  if (!fieldWidth.isNil()) core::setMember(cargo, "Len2", fieldWidth);
}

}  // namespace ui::framework
