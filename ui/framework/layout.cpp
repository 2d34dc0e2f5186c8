/*
 * Moves, resizes, shows and hides framework controls, and builds two kinds of labelled controls.
 * XSETNEWPOSALL walks a container's children and hands each control that carries an Ausricht code
 * to XSETNEWPOS with the old and new container sizes. A zFeld's label and selection button move
 * with it, using the field's own code. XP_HIDE and XP_SHOW act on a field together with both
 * companions. XCP_RAHMEN and XCP_SPIN give their controls a zFeld cargo, so later resizes and
 * readers treat them like entry fields.
 */
#include "ui/framework/layout.h"

#include "core/names.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "ui/classes/classes.h"
#include "ui/classes/zdialog.h"

namespace ui::framework {

namespace gui = platform::gui;
using core::Value;

namespace {

// True only for an object of class zFeld; a NIL, a number or any other class gives false.
bool isFieldCargo(const Value& v) {
  return v.isObject() && v.object()->className() == "zFeld";
}

bool hasCode(const std::string& code, char letter) {
  return code.find(letter) != std::string::npos;
}

// The class name is upper-cased before the prefix test, so "TabPage…" and "zTabPage…" match in any
// letter case.
bool isTabPage(const gui::Control::Ref& c) {
  const std::string cls = core::upper(c->className());
  return core::startsWith(cls, "TABPAGE") || core::startsWith(cls, "ZTABPAGE");
}

// Each control of a single control or an array, with its label and selection button.
template <class Fn>
void withCompanions(const Value& controls, Fn fn) {
  // A lone control is wrapped so callers may pass one or an array. Elements that are no control
  // are skipped along with their companions, and a companion that is NIL or no control is skipped
  // too.
  const Value list = controls.isArray() ? controls : core::arr(controls);
  for (const Value& v : list.elements()) {
    gui::Control::Ref c = gui::asControl(v);
    if (!c) continue;
    fn(*c);
    const Value cargo = c->cargo();
    for (const char* companion : {"Bezeich", "Auswahl"})
      if (gui::Control::Ref other = gui::asControl(memberOr(cargo, companion))) fn(*other);
  }
}

}  // namespace

void XSETNEWPOSALL(const Value& containerValue, const Value& oldSize, const Value& newSize) {
  gui::Control::Ref container = gui::asControl(containerValue);
  if (!container) return;
  // A dialog's fields are children of its drawing area, not of the frame, so a dialog that is no
  // tab page is replaced by that area before the walk.
  if (!isTabPage(container) && container->kind() == gui::Kind::Dialog)
    container = static_cast<gui::Dialog&>(*container).drawingArea();
  for (const gui::Control::Ref& c : container->children()) {
    const Value cargo = c->cargo();
    // Only controls whose cargo is a zFeld or a zDialog take part; a cargo without a text Ausricht
    // code is left where it is.
    if (!isFieldCargo(cargo) && !ui::classes::isDialogCargo(cargo)) continue;
    const Value code = core::memberOf(cargo, "Ausricht");
    if (!code.isText()) continue;
    XSETNEWPOS(Value(c), oldSize, newSize, code.text());
    // Only a field has companions; they take the field's code, not one of their own.
    if (!isFieldCargo(cargo)) continue;
    for (const char* companion : {"Bezeich", "Auswahl"}) {
      const Value other = core::memberOf(cargo, companion);
      if (other.isObject()) XSETNEWPOS(other, oldSize, newSize, code.text());
    }
  }
}

void XSETNEWPOS(const Value& control, const Value& oldSize, const Value& newSize, const std::string& code) {
  gui::Control::Ref c = gui::asControl(control);
  if (!c) return;
  const gui::Size from = gui::toSize(oldSize), to = gui::toSize(newSize);
  gui::Point pos = c->position();
  // Example: the container grows from {400, 300} to {500, 350}. Code "RO" moves the control by x
  // +100 and y +50, while "LO" moves it only by y +50, since 'L' is not tested. Shrinking gives
  // negative shifts.
  if (hasCode(code, 'R')) pos.x += to.width - from.width;
  if (hasCode(code, 'O')) pos.y += to.height - from.height;
  // Hidden while it moves, and shown again only when it was shown: a field the program hid
  // stays hidden through every resize.
  const bool wasVisible = c->isVisible();
  if (wasVisible) c->hide();
  c->setPosition(pos);
  if (wasVisible) c->show();
}

void XSETNEWSIZ(const Value& control, const Value& oldSize, const Value& newSize, const std::string& code) {
  gui::Control::Ref c = gui::asControl(control);
  if (!c) return;
  const gui::Size from = gui::toSize(oldSize), to = gui::toSize(newSize);
  gui::Size size = c->size();
  // Example: with "H", a 200-wide field in a container going from 400 to 500 wide becomes 300
  // wide.
  if (hasCode(code, 'H')) size.width += to.width - from.width;
  if (hasCode(code, 'V')) size.height += to.height - from.height;
  c->setSize(size);
}

void XSETSHOW(const Value& window, const Value& pos, const Value& size) {
  gui::Control::Ref c = gui::asControl(window);
  if (!c) return;
  // A position or size that is not an array keeps the control's current one.
  if (pos.isArray()) c->setPosition(gui::toPoint(pos));
  if (size.isArray()) c->setSize(gui::toSize(size));
  c->show();
  // Every control with an edit part: a combo box's entry too.
  if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(c.get())) edit->setMarked(1, 1);
  if (auto* box = dynamic_cast<gui::ComboBox*>(c.get())) box->setMarked(1, 1);
}

void XP_HIDE(const Value& controls) {
  withCompanions(controls, [](gui::Control& c) { c.hide(); });
}

void XP_SHOW(const Value& controls) {
  withCompanions(controls, [](gui::Control& c) { c.show(); });
}

void XP_SETVISIBLE(const Value& control, bool visible) {
  gui::Control::Ref c = gui::asControl(control);
  // Returns before any change when the control is already in the requested state, so the label is
  // then left as it is. Only the label follows, not the selection button.
  if (!c || c->isVisible() == visible) return;
  c->setVisible(visible);
  if (gui::Control::Ref label = gui::asControl(memberOr(c->cargo(), "Bezeich"))) label->setVisible(visible);
}

Value XP_CENTERPOS(const Value& size, const Value& parent) {
  const gui::Size s = gui::toSize(size);
  gui::Control::Ref p = gui::asControl(parent);
  // A NIL parent, a value that is no control, or the desktop all centre on the desktop. Example:
  // {440, 250} on a 1920 x 1080 desktop gives {740, 415}; a window larger than its parent gets
  // negative coordinates.
  const gui::Size ps = p && p->kind() != gui::Kind::Desktop ? p->size() : gui::desktopSize();
  return core::arr((ps.width - s.width) / 2, (ps.height - s.height) / 2);
}

Value XP_ABSPOS(const Value& control, const Value& start) {
  Value pos = start.isArray() ? start : core::arr(0, 0);
  gui::Point p = gui::toPoint(pos);
  // Adds the control's own position and that of each ancestor, stopping before the desktop.
  // Example: a field at {5, 7} in an area at {100, 200} with start {0, 0} gives {105, 207}.
  for (gui::Control::Ref c = gui::asControl(control); c && c->kind() != gui::Kind::Desktop; c = c->parent()) {
    const gui::Point at = c->position();
    p.x += at.x;
    p.y += at.y;
  }
  // An array with more elements is cut down to the two coordinates.
  pos.elements().resize(2);
  pos[1] = p.x;
  pos[2] = p.y;
  return pos;
}

Value XCP_RAHMEN(const Value& areaValue, const std::string& caption, const Value& size,
                 const std::string& code) {
  gui::Control::Ref area = gui::requireControl(areaValue);
  Value cursor = area->cargo();
  // Example: cursor links 20 and oben 200, size {300, 4}. The size becomes {300, 135}, x is 10,
  // top is 230 and the frame's y is 95. Afterwards oben drops to 185.
  const int x = static_cast<int>(core::memberOf(cursor, "links").number()) - 10;
  const int top = static_cast<int>(core::memberOf(cursor, "oben").number()) + 30;
  size[2] = size[2].number() * 25 + 35;
  const gui::Size s = gui::toSize(size);
  auto frame = gui::Static::make(area);
  frame->setType(gui::stype::kGroupBox);
  frame->setFont("10.Arial");
  frame->setCaption(caption);
  // The zFeld cargo carries the re-layout code, so XSETNEWPOSALL also moves the frame on a resize.
  Value cargo(ui::classes::ZFELD().create());
  core::setMember(cargo, "Ausricht", code);
  frame->setCargo(cargo);
  frame->create({x, top - s.height}, s);
  core::setMember(cursor, "oben", core::memberOf(cursor, "oben").number() - 15);
  return Value(frame);
}

Value XCP_SPIN(const Value& parentValue, const std::string& caption, const Value& nameOrValue,
               const Value& posValue, const Value& range, bool editable) {
  gui::Control::Ref parent = gui::requireControl(parentValue);
  const gui::Point pos = gui::toPoint(posValue);
  Value cargo(ui::classes::ZFELD().create());
  auto label = gui::Static::make(parent);
  label->setCaption(caption);
  label->setFont("10.Arial");
  label->create(pos, {50, 20});
  auto spin = gui::SpinButton::make(parent);
  spin->setFastSpin(true);
  spin->setFont("10.Arial");
  spin->setTabStop(true);
  spin->setEditable(editable);
  if (!editable) spin->setMaster(parent);
  // The spin button sits 23 pixels below the label's y, with the label at pos.
  spin->create({pos.x, pos.y - 23}, {50, 22});
  // range is read 1-based as {minimum, maximum}.
  spin->setLimits(range[1].number(), range[2].number());
  Value value = nameOrValue;
  // With a name, the value is read from that variable and the name is kept in the cargo. Any other
  // value is used as it is, and no Name member is set.
  if (nameOrValue.isText()) {
    value = core::readName(nameOrValue.text());
    core::setMember(cargo, "Name", nameOrValue);
  }
  spin->setValue(value);
  core::setMember(cargo, "Wert", value);
  core::setMember(cargo, "Typ", "N");
  core::setMember(cargo, "UpdRel", true);
  spin->setCargo(cargo);
  // The focus handlers hold only a weak reference, so the spin button does not keep itself alive
  // through its own handlers. Once it is gone, a handler does nothing.
  std::weak_ptr<gui::Control> weak = spin;
  auto colourOn = [weak](int colour) {
    return Value(core::Callback([weak, colour](const std::vector<Value>&) {
      if (auto s = weak.lock()) s->setBackground(colour);
      return Value();
    }));
  };
  spin->setHandler(gui::ev::kKillFocus, colourOn(gui::colour::kFieldWindow));
  spin->setHandler(gui::ev::kSetFocus, colourOn(gui::colour::kFocusField));
  return Value(spin);
}

}  // namespace ui::framework
