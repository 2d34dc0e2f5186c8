#include "ui/fields/field_keys.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "core/date_text.h"
#include "core/day_time.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/gui/application.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "ui/fields/field_validation.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/keyboard.h"

namespace ui::fields {

namespace gui = platform::gui;
using core::Value;

namespace {

bool typIs(const std::string& typ, std::string_view code) {
  return core::startsWith(typ, code);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The edit part's text and marked range: as they were when this key went in, when the key is
// being handled as an event; else as the field shows them now.
gui::FieldState stateOf(const gui::Control::Ref& c) {
  if (auto state = gui::keyFieldState(c)) return *state;
  gui::FieldState state;
  const Value v = c->value();
  state.text = v.isText() ? v.text() : std::string();
  std::pair<int, int> marked{1, 1};
  if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(c.get()))
    marked = edit->marked();
  else if (auto* box = dynamic_cast<gui::ComboBox*>(c.get()))
    marked = box->marked();
  state.markStart = marked.first;
  state.markEnd = marked.second;
  return state;
}

void setMarked(const gui::Control::Ref& c, int start, int end) {
  if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(c.get()))
    edit->setMarked(start, end);
  else if (auto* box = dynamic_cast<gui::ComboBox*>(c.get()))
    box->setMarked(start, end);
}

void hideStatusAfter(double seconds) {
  if (!core::globals().getOr("yinit", Value()).logicalOr(false)) return;
  gui::Control::Ref status = gui::asControl(core::globals().getOr("oStatus", Value()));
  if (!status) return;
  const Value shownAt = status->cargo();
  if (shownAt.isNumber() &&
      core::secondsElapsed(shownAt.number(), platform::clock::secondsSinceMidnight()) > seconds)
    status->hide();
}

void beep() {
  gui::tone(200, 2);
}

bool isCharacterKey(int key) {
  return key >= 32 && key <= 255 && key != 127;
}

// The field holds as many characters as it takes: a typed character did not go in.
bool full(const gui::Control::Ref& c, const gui::FieldState& state) {
  int length = 0;
  if (auto* edit = dynamic_cast<gui::SingleLineEdit*>(c.get())) length = edit->bufferLength();
  if (auto* box = dynamic_cast<gui::ComboBox*>(c.get())) length = box->bufferLength();
  return length > 0 && static_cast<int>(state.text.size()) >= length && state.markStart == state.markEnd;
}

// Arrow up or down: a date a day on or back, a whole number one up or down. True when the key
// was such a step.
bool step(int key, const Value& field, const gui::Control::Ref& c, const gui::FieldState& state,
          const Value& cargo) {
  if (key != gui::key::kUp && key != gui::key::kDown) return false;
  const std::string typ = memberOr(cargo, "Typ").textOr("");
  const int delta = key == gui::key::kUp ? 1 : -1;
  std::string text;
  if (typIs(typ, "D")) {
    // An unchanged old date steps from its own year, not from the one its two digits suggest.
    const bool birth = typIs(typ, "D2") || typIs(typ, "D3");
    const Value shown = birth ? Value(ui::framework::fieldDate(state.text))
                              : ui::framework::valueShownAs(field, Value(state.text));
    if (!shown.isDate() || shown.date().empty()) return false;
    // The date keeps the form it is shown in.
    const std::string trimmed = core::alltrim(state.text);
    const bool century = trimmed.size() - std::min(trimmed.size(), trimmed.rfind('.') + 1) == 4;
    text = core::dateText(shown.date() + delta, century);
    if (typIs(typ, "D3")) text = core::left(text, 6);
  } else if (typIs(typ, "N") && memberOr(cargo, "Decim").numberOr(0) == 0) {
    // Read as the operator writes it: "1.234" is one thousand two hundred thirty-four.
    const double n = std::max(0.0, enteredNumber(state.text) + delta);
    text = ui::framework::XP_SETCONV(field, Value(n)).textOr("");
  } else {
    return false;
  }
  c->setValue(Value(text));
  XSLE_EXEC_VAL(field);
  setMarked(c, state.markStart, state.markEnd);
  return true;
}

void capitalise(const gui::Control::Ref& c, const gui::FieldState& state, const Value& capital, int cursor) {
  std::string text = state.text;
  if (capital.isLogical() && capital.logical()) {
    if (cursor == 2 && core::lowerChar(text[0]) == text[0] && core::upperChar(text[0]) != text[0])
      text[0] = core::upperChar(text[0]);
  } else if (capital.isText() && capital.text() == "A") {
    text = core::upper(text);
  }
  if (text == state.text) return;
  c->setValue(Value(text));
  setMarked(c, state.markStart, state.markEnd);
}

// Numbers and dates: what the typed character c becomes, given the text before it.
struct Rewrite {
  std::string insert;  // what stands in place of the typed character
  bool clearRight = false;
};

Rewrite rewrite(char c, const std::string& left, const std::string& right, const std::string& typ,
                int decim) {
  const bool number = typIs(typ, "N");
  const bool date = typIs(typ, "D");
  const bool birth = typIs(typ, "D2") || typIs(typ, "D3");
  const std::size_t commaPos = left.find(',');
  const int comma = commaPos == std::string::npos ? 0 : static_cast<int>(commaPos) + 1;
  int decimals = 0;
  if (comma > 0) decimals = static_cast<int>(std::count_if(left.begin() + comma - 1, left.end(), isDigit));
  int points = 0;
  int run = 0;
  if (!number) {
    points = static_cast<int>(std::count(left.begin(), left.end(), '.'));
    const std::size_t lastPoint = left.rfind('.');
    const std::string tail = lastPoint == std::string::npos ? left : left.substr(lastPoint + 1);
    run = static_cast<int>(std::count_if(tail.begin(), tail.end(),
                                         [birth](char ch) { return isDigit(ch) || (birth && ch == ' '); }));
  }
  const char before = left.empty() ? '\0' : left.back();

  const bool digitAllowed = (comma == 0 || decim > decimals) && (!date || run < 4);
  const bool commaAllowed = number && decim > decimals && comma == 0;
  const bool pointAllowed = comma == 0 && before != '.' && (points < 2 || !date);
  const bool minusAllowed = number && left.find('-') == std::string::npos &&
                            right.find('-') == std::string::npos && (left.empty() || right.empty());

  Rewrite r;
  if (digitAllowed && (isDigit(c) || (c == ' ' && birth))) {
    r.insert = points < 2 && run == 2 ? std::string(".") + c : std::string(1, c);
  } else if (c == ',' && commaAllowed) {
    r.insert = ",";
  } else if (c == '.' && pointAllowed) {
    r.insert = ".";
  } else if (c == ' ' && before != ' ') {
    r.insert = " ";
  } else if (c == '-' && minusAllowed) {
    r.insert = "-";
  } else {
    beep();
  }
  // Typing in the year or in the decimals overwrites what stands after the cursor.
  r.clearRight = (date && points == 2) || (number && comma > 0);
  if (typIs(typ, "D3") && points == 2) {
    const std::string whole = left + r.insert + (r.clearRight ? std::string() : right);
    const std::size_t lastPoint = whole.rfind('.');
    const int cursor = static_cast<int>(left.size()) + 2;
    if (lastPoint != std::string::npos && cursor >= static_cast<int>(lastPoint) + 1) r.insert.clear();
  }
  return r;
}

}  // namespace

void XSLE_KEY(int key, const Value& field, bool lEdit) {
  hideStatusAfter(1);
  gui::Control::Ref c = gui::asControl(field);
  if (!c) return;
  if (key == gui::key::kPageUp || key == gui::key::kPageDown) {
    const Value window = ui::framework::XP_MAINWIN(field);
    if (gui::Control::Ref w = gui::asControl(window); w && w->kind() == gui::Kind::Dialog)
      ui::framework::XDLG_KEY(key, Value(), window);
  }
  if ((c->kind() != gui::Kind::SingleLineEdit && c->kind() != gui::Kind::ComboBox) || !c->isCreated()) return;
  if (!lEdit) {
    // An edit that takes no typing refuses a typed character as any other. (A list that cannot
    // be typed into finds its rows by their first letter.)
    if (isCharacterKey(key) && c->kind() == gui::Kind::SingleLineEdit) beep();
    return;
  }

  const gui::FieldState state = stateOf(c);
  const Value cargo = c->cargo();
  const std::string typ = memberOr(cargo, "Typ").textOr("");
  const Value capital = memberOr(cargo, "Capital");

  if (key == gui::key::kEnter) {
    XSLE_EXEC_VAL(field);
    return;
  }
  if (capital.isText() && capital.text() == "V" && c->hasMember("bValid")) {
    if (const Value callback = c->get("bValid"); callback.isCallback())
      callback.call({field, Value(key), Value(state.text)});
  }
  if (step(key, field, c, state, cargo)) return;

  const int cursor = state.markStart;
  const bool inserted = cursor > 1 && cursor - 2 < static_cast<int>(state.text.size()) &&
                        key == static_cast<unsigned char>(state.text[static_cast<std::size_t>(cursor - 2)]);
  if (!inserted) {
    if (isCharacterKey(key) && full(c, state)) beep();
    return;
  }
  const char typed = state.text[static_cast<std::size_t>(cursor - 2)];

  if (typIs(typ, "C")) {
    core::setMember(cargo, "Gast_Nr", 0);
    capitalise(c, state, capital, cursor);
    return;
  }

  const std::string left = state.text.substr(0, static_cast<std::size_t>(cursor - 2));
  std::string right = core::left(core::rtrim(state.text.substr(static_cast<std::size_t>(cursor - 1))), 99);
  const Rewrite r = rewrite(typed, left, right, typ, static_cast<int>(memberOr(cargo, "Decim").numberOr(0)));
  if (r.clearRight) right.clear();
  c->setValue(Value(left + r.insert + right));
  const int newCursor = cursor + static_cast<int>(r.insert.size()) - 1;
  setMarked(c, newCursor, newCursor);
}

void XSLE_FOC(const Value& field) {
  gui::Control::Ref c = gui::asControl(field);
  if (!c) return;
  if (gui::Control::Ref window = gui::asControl(ui::framework::XP_MAINWIN(field));
      window && window->hasMember("FocusFeld"))
    window->set("FocusFeld", field);
  // Typing replaces the whole content.
  if (c->kind() == gui::Kind::SingleLineEdit || c->kind() == gui::Kind::ComboBox) setMarked(c, 1, 100);
}

}  // namespace ui::fields
