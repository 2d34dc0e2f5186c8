#include "ui/fields/entry_field.h"

#include <algorithm>

#include "core/functions.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "ui/classes/classes.h"
#include "ui/fields/click_date.h"
#include "ui/fields/field_description.h"
#include "ui/fields/field_functions.h"
#include "ui/fields/field_keys.h"
#include "ui/fields/field_validation.h"
#include "ui/fields/list_editor.h"
#include "ui/fields/named_lists.h"
#include "ui/fields/radio.h"
#include "ui/fields/yes_no.h"
#include "ui/framework/binding.h"
#include "ui/framework/closing.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/tip.h"

namespace ui::fields {

namespace gui = platform::gui;
namespace fw = ui::framework;
using core::Value;

namespace {

constexpr int kSelectBitmap = 131;
constexpr int kSpinUpBitmap = 164;
constexpr int kSpinDownBitmap = 165;

Value callback(std::function<Value(const std::vector<Value>&)> fn) {
  return Value(core::Callback(std::move(fn)));
}

Value arg(const std::vector<Value>& a, std::size_t i) {
  return i < a.size() ? a[i] : Value();
}

int cursorInt(const Value& cursor, std::string_view member) {
  return static_cast<int>(core::memberOf(cursor, member).numberOr(0));
}

std::string fieldFont() {
  return core::globals().getOr("Fo_Ari10", Value("10.Arial")).textOr("10.Arial");
}

std::string textOf(const Value& v) {
  return v.isText() ? v.text() : (v.isNil() ? std::string() : core::toDisplayText(v));
}

gui::Control::Ref makeStatic(const gui::Control::Ref& area, const std::string& caption, gui::Point at,
                             gui::Size size, int options) {
  auto s = gui::Static::make(area);
  s->setCaption(caption);
  s->setOptions(options);
  s->setFont(fieldFont());
  s->create(at, size);
  return s;
}

// The rows of a {key, text} list as the radio group and the combo box take them.
std::string rowText(const Value& row) {
  return row.isArray() && row.size() >= 2 ? textOf(row[2]) : textOf(row);
}
std::string rowKey(const Value& row) {
  return row.isArray() && row.size() >= 1 ? textOf(row[1]) : textOf(row);
}

gui::Control::Ref buildControl(const gui::Control::Ref& area, const std::string& kind,
                               const Value& description, const Value& label, const Value& select,
                               bool editable) {
  const std::string type = textOf(description[2]);
  if (codeIn(kind, "LDPQS")) return gui::SingleLineEdit::make(area);
  if (codeIs(kind, "M")) {
    auto edit = gui::MultiLineEdit::make(area);
    edit->setHorizontalScroll(false);
    return edit;
  }
  if (codeIn(kind, "C")) {
    auto box = gui::ComboBox::make(area);
    box->setComboType(editable ? gui::combo::kDropDown : gui::combo::kDropDownList);
    box->declareMember("lastItem", 0);
    box->setHandler(gui::ev::kItemSelected,
                    callback([](const std::vector<Value>& a) { return XSLE_COMBO(arg(a, 2)); }));
    return box;
  }
  if (codeIn(kind, "J")) {
    auto yesNo = ZJANEIN(area);
    // The control's Typ names its states for the host: "L1" hoch/quer, "L2" aktiviert.
    if (type == "L1" || type == "L2") yesNo->declareMember("Typ", Value(type));
    if (type == "L1") yesNo->setStateNames(core::arr("hoch", "quer"));
    if (type == "L2") yesNo->setStateNames(core::arr("aktiviert", "nicht aktiviert"));
    return yesNo;
  }
  if (codeIs(kind, "R")) {
    const int style = static_cast<int>(core::val(kind.substr(1)));
    const std::string title = style >= 2 ? "" : textOf(label);
    return ZRADIO(Value(area), {}, {}, {}, {}, {}, title, select, style);
  }
  if (codeIn(kind, "X")) {
    auto box = gui::CheckBox::make(area);
    box->setCaption(textOf(label));
    return box;
  }
  return gui::SingleLineEdit::make(area);
}

void setEditable(const gui::Control::Ref& c, bool editable, bool modifiable) {
  if (auto* e = dynamic_cast<gui::SingleLineEdit*>(c.get())) e->setEditable(editable);
  if (auto* e = dynamic_cast<gui::MultiLineEdit*>(c.get())) e->setEditable(editable);
  if (auto* e = dynamic_cast<gui::ComboBox*>(c.get())) e->setEditable(editable);
  // The yes/no control and the radio group have no edit part: they take a choice when the
  // field may be changed at all.
  if (c->kind() == gui::Kind::CheckBox || c->kind() == gui::Kind::RadioGroup) c->setEnabled(modifiable);
}

void setBufferLength(const gui::Control::Ref& c, int length) {
  if (length < 0) return;
  if (auto* e = dynamic_cast<gui::SingleLineEdit*>(c.get())) e->setBufferLength(length);
  if (auto* e = dynamic_cast<gui::ComboBox*>(c.get())) e->setBufferLength(length);
}

int currentBufferLength(const gui::Control::Ref& c) {
  if (auto* e = dynamic_cast<gui::SingleLineEdit*>(c.get())) return e->bufferLength();
  if (auto* e = dynamic_cast<gui::ComboBox*>(c.get())) return e->bufferLength();
  return 0;
}

// Kind C: the list's texts as items; the row of the value selected, or the value as an item of
// its own when the list lacks it.
void fillCombo(gui::ComboBox& box, const Value& list, const std::string& shown) {
  int row = 0;
  if (list.isArray()) {
    for (std::size_t i = 1; i <= list.size(); ++i) {
      box.addItem(rowText(list[i]));
      if (row == 0 && core::alltrim(rowKey(list[i])) == core::alltrim(shown)) row = static_cast<int>(i);
    }
  }
  if (row == 0) row = box.addItem(shown);
  box.selectItem(row);
  box.set("lastItem", row);
}

}  // namespace

Value XSLE(const Value& parent, const Value& labelArg, const Value& descriptionArg, const Value& lModArg,
           const Value& xSelectArg, const Value& lEditArg, const Value& bVal, const Value& kindArg,
           const Value& ausricht) {
  // The dialog's keys and its closing find the fields' validation by name.
  if (!core::findFunction("XSLE_VAL").isCallback()) registerFieldFunctions();
  // 1.-3.
  gui::Control::Ref area = gui::requireControl(parent);
  const Value cursor = area->cargo();
  int x = cursorInt(cursor, "links");
  const int y = cursorInt(cursor, "oben");
  const int len1 = cursorInt(cursor, "Len1"), len2 = cursorInt(cursor, "Len2"),
            len3 = cursorInt(cursor, "Len3");
  const int abstand = cursorInt(cursor, "Abstand");
  Value cargo(ui::classes::ZFELD().create());
  std::string givenKind = kindArg.isText() && !kindArg.text().empty() ? kindArg.text() : " ";
  if (givenKind == "R") givenKind = "R1";
  Value label = labelArg, after;
  if (label.isArray()) {
    after = fw::elementOr(label, 2);
    label = fw::elementOr(label, 1);
  }
  // 4. the label before the field
  gui::Control::Ref labelControl;
  if (!label.isNil() && givenKind != "R0" && givenKind != "R1" && givenKind != "X") {
    labelControl = makeStatic(area, textOf(label), {x, y}, {len1, 20}, gui::align::kRight);
    x += len1 + 10;
  }
  // 5. a row with a label only
  if (descriptionArg.isNil()) {
    core::setMember(cursor, "oben", y - abstand);
    return labelControl ? Value(labelControl) : Value();
  }
  // 6. the description and the flags
  const Value d = completeDescription(descriptionArg);
  const std::string type = textOf(d[2]);
  const bool lMod = lModArg.isLogical() ? lModArg.logical() : !d[1].isNil();
  Value xSelect = xSelectArg;
  bool lEdit = lEditArg.isLogical() ? lEditArg.logical() : lMod && (xSelect.isNil() || xSelect.isLogical());
  lEdit = lEdit && lMod;
  if (xSelect.isText()) xSelect = XT_ARR(xSelect.text());
  // 7.-9. kind, geometry, list rows
  const std::string kind = deriveKind(Value(givenKind), type, xSelect, lMod);
  const FieldGeometry geometry = fieldGeometry(kind, d, xSelect);
  if (codeIn(kind, "CD") && xSelect.isArray() && xSelect.size() > 0 && !xSelect[1].isArray())
    convertList(xSelect);
  // 10.-11. the control
  gui::Control::Ref field = buildControl(area, kind, d, label, xSelect, lEdit);
  if (codeIs(kind, "S")) core::setMember(cargo, "Range", xSelect);
  // No automatic Tab when the input fills the field: what the operator types on would replace
  // the next field's marked content. A full field refuses further characters (XSLE_KEY).
  // 12. the cargo
  core::setMember(cargo, "Master", Value(field));
  core::setMember(cargo, "Bezeich", labelControl ? Value(labelControl) : Value());
  core::setMember(cargo, "Name", d[1]);
  core::setMember(cargo, "UpdRel", !d[1].isNil());
  core::setMember(cargo, "Typ", d[2]);
  core::setMember(cargo, "Length", d[3]);
  core::setMember(cargo, "Decim", d[4]);
  if (codeIs(type, "C")) core::setMember(cargo, "Capital", d[5]);
  if (codeIs(type, "N")) core::setMember(cargo, "P1000", d[5]);
  core::setMember(cargo, "Wert0", d[6]);
  core::setMember(cargo, "Wert", d[6]);
  core::setMember(cargo, "Tabelle", xSelect);
  if (!ausricht.isNil()) core::setMember(cargo, "Ausricht", ausricht);
  field->setTabStop(lMod && !codeIn(kind, "JR.R1.R2.R3"));
  field->setCargo(cargo);
  // 13. editable flag and validation
  if (kind != "X") {
    setEditable(field, lEdit, lMod);
    field->declareMember("bValid", bVal);
  } else {
    field->setHandler(gui::ev::kActivate, callback([lEdit, bVal](const std::vector<Value>& a) {
                        XSLE_VALCHK(arg(a, 0), arg(a, 2), lEdit, bVal);
                        return Value();
                      }));
  }
  // 14.-15. alignment and buffer
  if (textOf(d[7]) == "R")
    if (auto* e = dynamic_cast<gui::SingleLineEdit*>(field.get())) e->setAlignment(gui::align::kRight);
  int buffer = bufferLength(type, kind, static_cast<int>(d[3].numberOr(0)),
                            static_cast<int>(d[4].numberOr(0)), currentBufferLength(field));
  // A field that shows the texts of a list holds the longest of them, however short its key.
  if (buffer >= 0 && codeIn(kind, "CD") && xSelect.isArray())
    for (const Value& row : xSelect.elements())
      buffer = std::max(buffer, static_cast<int>(rowText(row).size()));
  setBufferLength(field, buffer);
  // 16. placed so that its upper edge is the row's y + 20
  field->setFont(fieldFont());
  field->create({x, y - geometry.extraHeight}, {len2 + geometry.widthAdjust, 20 + geometry.extraHeight});
  x += len2 + 10;
  // 17. key, validation and focus
  if (!codeIn(kind, "JRX")) installFieldHandlers(Value(field), lEdit);
  // A field that cannot be typed into looks it (XSLE_KEY refuses its keys with the tone).
  if (!lEdit && codeIn(kind, "LDPQS")) field->setBackground(gui::colour::kButtonFace);
  // 18.-21. what the field shows first
  Value shown = initialText(kind, type, d);
  if (codeIs(type, "D") && type != "D2" && type != "D3") {
    const Value empty = core::globals().getOr("yDate0", Value(core::Date()));
    const bool blank = d[6].isNil() || (d[6].isDate() && empty.isDate() && d[6].date() == empty.date());
    shown = blank ? Value("") : fw::XP_SETCONV(Value(field), d[6]);
  }
  if (type == "D2" || (codeIs(type, "D") && type != "D3")) {
    field->setHandler(gui::ev::kLeftDoubleClick, callback([lMod](const std::vector<Value>& a) {
                        const gui::Control::Ref c = gui::asControl(arg(a, 2));
                        if (!c) return Value();
                        return CLICKDATE(textOf(c->value()), core::globals().getOr("yMDI", Value()), Value(c),
                                         Value(), lMod);
                      }));
  }
  // Kind D shows the list's text for the key; the key stays the starting value, as the text
  // read back maps to it again (XP_GETCONV).
  if (kind == "D" && xSelect.isArray())
    for (const Value& row : xSelect.elements())
      if (core::alltrim(rowKey(row)) == core::alltrim(textOf(shown))) {
        shown = Value(rowText(row));
        break;
      }
  if (auto* box = dynamic_cast<gui::ComboBox*>(field.get()); box && codeIn(kind, "C"))
    fillCombo(*box, xSelect, textOf(shown));
  else
    field->setValue(shown);
  // 22. the selection button
  if (kind == "P") {
    auto button = gui::PushButton::make(area, field);
    button->setBitmapCaption(kSelectBitmap);
    button->setTabStop(false);
    button->setHandler(gui::ev::kActivate, callback([xSelect](const std::vector<Value>& a) {
                         const gui::Control::Ref pressed = gui::asControl(arg(a, 2));
                         if (!pressed) return Value();
                         return XSLE_SEL(xSelect.call({arg(a, 2)}), Value(pressed->owner()));
                       }));
    button->create({x, y}, {20, 20});
    fw::attachTip(Value(button), lEdit ? "Suchen" : "Auswahl");
    core::setMember(cargo, "Auswahl", Value(button));
  }
  // 23.-24.
  if (kind == "S") XCP_PSPIN_BUTT(Value(area), Value(field), x, y);
  if (!after.isNil()) makeStatic(area, textOf(after), {x, y}, {len3, 20}, gui::align::kLeft);
  // 25. the next row
  int oben = y - abstand;
  if (codeIs(kind, "R")) oben -= geometry.extraHeight + 10;
  if (codeIs(kind, "M")) oben -= geometry.extraHeight;
  core::setMember(cursor, "oben", oben);
  return Value(field);
}

Value XSLE_COMBO(const Value& comboValue) {
  auto combo = std::dynamic_pointer_cast<gui::ComboBox>(gui::asControl(comboValue));
  if (!combo) return {};
  const std::vector<int> selected = combo->selectedItems();
  if (selected.empty()) return {};
  Value row = core::arr("x", "x");
  const int n = selected.front();
  const Value cargo = combo->cargo();
  const Value table = cargo.isObject() ? core::memberOf(cargo, "Tabelle") : Value();
  if (table.isArray() && static_cast<std::size_t>(n) <= table.size())
    row = table[static_cast<std::size_t>(n)];
  if (rowText(row) == kEditEntriesText) {
    combo->selectItem(static_cast<int>(combo->get("lastItem").numberOr(0)));
    XT_LIST(rowKey(row), comboValue, true, 1);
    return {};
  }
  combo->set("lastItem", n);
  const Value valid = combo->hasMember("bValid") ? combo->get("bValid") : Value();
  if (valid.isCallback()) return valid.call({Value(), Value(), comboValue});
  return {};
}

void XCP_PSPIN_BUTT(const Value& parent, const Value& field, int x, int y) {
  gui::Control::Ref area = gui::requireControl(parent);
  gui::Control::Ref owner = gui::requireControl(field);
  const Value range = core::memberOf(owner->cargo(), "Range");
  double step = 1;
  if (range.isArray() && range.size() >= 3 && !range[3].isNil()) step = range[3].numberOr(1);
  const auto spinButton = [&](int bitmap, gui::Point at, double by) {
    auto b = gui::PushButton::make(area, owner);
    b->setBitmapCaption(bitmap);
    b->setTabStop(false);
    b->setHandler(gui::ev::kActivate, callback([by](const std::vector<Value>& a) {
                    if (gui::Control::Ref pressed = gui::asControl(arg(a, 2)))
                      fw::XCP_INCR(Value(pressed->owner()), by);
                    return Value();
                  }));
    b->create(at, {15, 10});
  };
  spinButton(kSpinUpBitmap, {x - 25, y + 10}, step);
  spinButton(kSpinDownBitmap, {x - 25, y}, -step);
}

Value XSLE_SEL(const Value& value, const Value& fieldValue) {
  gui::Control::Ref field = gui::asControl(fieldValue);
  if (!field || value.isNil()) return {};
  // Compared exactly here, whatever the program's comparison setting: a value that only begins
  // like the shown one is a different value.
  const Value current = field->value();
  const bool same =
      value.isText() && current.isText() ? value.text() == current.text() : value.identical(current);
  if (same) return {};
  field->setValue(value);
  gui::Control::Ref parent = field->parent();
  fw::XCP_SET_CHA(Value(parent));
  fw::XP_FOCUS(Value(parent));
  return {};
}

namespace {

// Keys that belong to the dialog rather than to the text: Enter and Escape, the function keys,
// Alt and Ctrl combinations, and up and down where the field does not step its value. The field
// has done its part (Enter its own check) before the dialog runs its key entry. In a multi-line
// field Enter is a new line and stays there.
bool keyGoesOnToDialog(int key, const gui::Control::Ref& field) {
  namespace k = gui::key;
  if (key == k::kEnter) return field->kind() != gui::Kind::MultiLineEdit;
  if (key == k::kEscape || key == k::kCtrlC) return true;
  if (key >= k::kF1 && key <= k::kF12) return true;
  if (key >= k::kAlt) return true;
  if (key == k::kUp || key == k::kDown) {
    const Value cargo = field->cargo();
    if (!cargo.isObject() || !cargo.object()->hasMember("Typ")) return true;
    const std::string typ = textOf(core::memberOf(cargo, "Typ"));
    const bool steps =
        codeIs(typ, "D") || (codeIs(typ, "N") && core::memberOf(cargo, "Decim").numberOr(0) == 0);
    return !steps;
  }
  return false;
}

// The field's dialog has a key entry for the key (XDLG_KEY runs it).
bool dialogHasKey(const Value& field, int key) {
  gui::Control::Ref dialog = gui::asControl(fw::XP_MAINWIN(field));
  if (!dialog) return false;
  const Value keys = core::memberOf(dialog->cargo(), "F_Keys");
  if (!keys.isArray()) return false;
  for (const Value& entry : keys.elements())
    if (entry.isArray() && entry.size() >= 3 && entry[3].isNumber() && entry[3].number() == key) return true;
  return false;
}

}  // namespace

void installFieldHandlers(const Value& fieldValue, bool editable) {
  gui::Control::Ref field = gui::requireControl(fieldValue);
  field->setHandler(gui::ev::kKeyboard, callback([editable](const std::vector<Value>& a) {
                      const int key = static_cast<int>(arg(a, 0).numberOr(0));
                      const gui::Control::Ref c = gui::asControl(arg(a, 2));
                      const gui::Control::Ref p = c ? c->parent() : nullptr;
                      const bool toDialog = p && p->kind() != gui::Kind::Desktop && keyGoesOnToDialog(key, c);
                      // An Enter that the dialog acts on checks the field there, own rule
                      // included: checked here as well, the rule would run twice.
                      if (!(toDialog && key == gui::key::kEnter && dialogHasKey(Value(c), key)))
                        XSLE_KEY(key, arg(a, 2), editable);
                      if (toDialog) p->handleEvent(gui::Event{gui::ev::kKeyboard, arg(a, 0), arg(a, 1), p});
                      return Value();
                    }));
  if (!editable) return;
  field->setHandler(gui::ev::kKillFocus, callback([](const std::vector<Value>& a) {
                      XSLE_VAL(arg(a, 2));
                      if (gui::Control::Ref c = gui::asControl(arg(a, 2)))
                        c->setBackground(gui::colour::kFieldWindow);
                      return Value();
                    }));
  field->setHandler(gui::ev::kSetFocus, callback([](const std::vector<Value>& a) {
                      XSLE_FOC(arg(a, 2));
                      if (gui::Control::Ref c = gui::asControl(arg(a, 2)))
                        c->setBackground(gui::colour::kFocusField);
                      return Value();
                    }));
}

}  // namespace ui::fields
