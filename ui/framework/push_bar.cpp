/*
 * Builds a dialog's push-button bar from its key-entry array and places the buttons. XPUSH first
 * expands the "#DRUCK" and "#OK" pseudo entries through XPUSH_PREPARE. It then makes one button
 * per entry, records the buttons in the area's zDialog as aPush, and calls XPUSH_POS. XPUSH_POS
 * reads aPush back, so it can place the bar again later from the cargo alone. Each press goes
 * through XPUSH_ACT, which may hold it while a failed field waits, and otherwise traces the press
 * and calls the action. XPUSH0 makes a single button beside an entry row.
 */
#include "ui/framework/push_bar.h"

#include <algorithm>
#include <cmath>

#include "core/failure.h"
#include "core/functions.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/compare.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "ui/classes/zdialog.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/failed_field.h"
#include "ui/framework/tip.h"
#include "ui/framework/trace.h"

namespace ui::framework {

namespace gui = platform::gui;
using namespace core::literals;
using core::Value;

namespace {

constexpr int kIconWidth = 23;
constexpr int kTextWidth = 90;
constexpr int kButtonHeight = 23;
// XPUSH_POS counts row capacity in these slots: three icons a slot, or one text button.
constexpr int kSlot = 100;  // a slot holds three icons or one text button
constexpr int kIconStep = 33;
constexpr int kAnyIcon = 1;  // stands for an icon whose bitmap number is 0 or less  // icons of a slot, and
                             // the closing icons, are this far apart
constexpr int kRowStep = 30;
constexpr int kMargin = 10;

// A global that is missing, or not text, gives the default.
std::string globalText(std::string_view name, std::string_view dflt) {
  return core::globals().getOr(name, Value()).textOr(dflt);
}

// The print function named in a "#DRUCK" entry, found when the button is pressed.
Value printCall(const std::string& function, int mode) {
  // The function is called by name only when the button is pressed, with (obj, mode): mode 1 for
  // "Drucken", 2 for the preview.
  return Value(core::Callback([function, mode](const std::vector<Value>& a) {
    return core::callFunction(function, {a.size() > 2 ? a[2] : Value(), Value(mode)});
  }));
}

// The first element that is not NIL and whose caption begins with the pseudo caption.
std::size_t findPseudo(const core::Array& keys, const char* pseudo) {
  // Only the first matching entry is found, so XPUSH_PREPARE expands one "#DRUCK" and one "#OK" at
  // most. When nothing matches, keys.size() is returned.
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!keys[i].isNil() && data::XEQ(elementOr(keys[i], 1), Value(pseudo))) return i;
  return keys.size();
}

// {caption, text}: caption the icon number or the button text.
Value normalisedCaption(const Value& given) {
  if (given.isArray()) return given;
  // Examples: 105 gives {105, "Weiter"}, "101_Drucken" gives {101, "Drucken"}, and "105_" gives
  // {105, ""}.
  if (given.isNumber()) return core::arr(given.integer(), XPUSH_TEXT(given.integer()));
  const std::string text = given.isText() ? given.text() : core::toDisplayText(given);
  if (text.size() >= 4 && text[3] == '_') {
    const double number = core::val(text.substr(0, 3));
    // "000_x" parses to 0 and "abc_x" does not parse to a positive number, so both fall through
    // and become text buttons {"000_x", "000_x"}.
    if (number > 0) return core::arr(static_cast<long>(number), text.substr(4));
  }
  return core::arr(text, text);
}

bool isClosingIcon(int bitmap) {
  static constexpr int kRight[] = {icon::kSave,        icon::kOk,   icon::kClose,
                                   icon::kSaveAndBack, icon::kHelp, icon::kSend};
  // These icons are placed flush right by XPUSH_POS, whatever their place in the entry array.
  return std::find(std::begin(kRight), std::end(kRight), bitmap) != std::end(kRight);
}

// A click must not collect a value the operator was told to correct: while the failed-field
// marker names a field of the button's own dialog, only leaving (106) and help (140) act.
bool heldByFailedField(const Value& obj) {
  const Value marker = failedField();
  gui::Control::Ref field = gui::asControl(marker);
  gui::Control::Ref button = gui::asControl(obj);
  // No marker, a field already destroyed, or an obj that is no control never holds a press.
  if (!field || !field->isCreated() || !button) return false;
  const int bitmap = button->bitmapCaption();
  if (bitmap == icon::kClose || bitmap == icon::kHelp) return false;
  const Value mine = XP_MAINWIN(obj);
  return !mine.isNil() && mine.identical(XP_MAINWIN(marker));
}

}  // namespace

void XPUSH_PREPARE(const Value& keys) {
  if (!keys.isArray()) return;
  auto& k = keys.elements();
  // The function name is read before k[i] is overwritten. Inserting at i + 1 leaves index i in
  // place, so Drucken lands first and Druckvorschau follows.
  if (std::size_t i = findPseudo(k, "#DRUCK"); i < k.size()) {
    const std::string function = elementOr(k[i], 2).textOr("");
    k.insert(k.begin() + static_cast<long>(i) + 1,
             core::arr("103_Druckvorschau", printCall(function, 2), 327763, "Druckvorschau"));
    k[i] = core::arr("101_Drucken", printCall(function, 1), 327760, "Sofort drucken");
  }
  if (std::size_t i = findPseudo(k, "#OK"); i < k.size()) {
    // ok and cancel are taken from the entry before it is replaced by the OK button.
    const Value ok = elementOr(k[i], 2), cancel = elementOr(k[i], 3);
    k.insert(k.begin() + static_cast<long>(i) + 1,
             core::arr("106_", cancel, gui::key::kEscape,
                       "Abbrechen = Funktion abbrechen und zurück zum vorigen Fenster"_w));
    k[i] = core::arr("105_", ok, gui::key::kEnter, "OK = Funktion ausführen"_w);
  }
}

Value XPUSH(const Value& areaValue, const Value& keys) {
  gui::Control::Ref area = gui::requireControl(areaValue);
  Value buttons = Value::array();
  // Returns before XPUSH_PREPARE runs, so on a narrow area the key array is left unexpanded.
  if (area->size().width < 100) return buttons;
  // The bar is recorded in the area's zDialog: without one no button is made at all.
  if (!ui::classes::isDialogCargo(area->cargo()))
    throw core::RuntimeFailure(
        "XPUSH: die Fl\xE4"
        "che hat keinen zDialog als Cargo");
  XPUSH_PREPARE(keys);
  if (!keys.isArray()) return buttons;
  const std::string font = globalText("Fo_Ari10", "10.Arial");
  auto& k = keys.elements();
  for (std::size_t i = 0; i < k.size();) {
    // NIL elements are erased in place without advancing i, so the caller's array loses them.
    if (k[i].isNil()) {
      k.erase(k.begin() + static_cast<long>(i));
      continue;
    }
    const Value entry = k[i++];
    // An entry that is no array, is empty or has a NIL caption stays in the array but makes no
    // button.
    if (!entry.isArray() || entry.size() == 0 || entry[1].isNil()) continue;
    const Value caption = normalisedCaption(entry[1]);
    // Writes the {caption, text} form back into the caller's entry.
    entry[1] = caption;
    const Value shown = elementOr(caption, 1);
    auto button = gui::PushButton::make(area);
    if (shown.isNumber())
      button->setBitmapCaption(static_cast<int>(shown.integer()));
    else
      button->setCaption(shown.textOr(""));
    button->setFont(font);
    button->setBackground(gui::colour::kButtonFace);
    button->setForeground(gui::colour::kButtonText);
    button->setTabStop(false);
    button->setCargo("XDLG");
    // Placed as what it is sized as, even with a bitmap number of 0 or less.
    button->declareMember("icon", shown.isNumber());
    // Only an entry with exactly five elements supplies an animation value.
    button->declareMember("animate", entry.size() == 5 && !entry[5].isNil() ? entry[5] : Value(false));
    if (const Value action = elementOr(entry, 2); action.isCallback())
      button->setHandler(gui::ev::kActivate, XPUSH_ACT0(action));
    // Outside the visible area until XPUSH_POS places it.
    button->create({-100, -100}, {shown.isNumber() ? kIconWidth : kTextWidth, kButtonHeight});
    // A tip is attached only when the fourth element is text; the key code then adds its name
    // through XPUSH_MAGTEXT.
    if (entry.size() > 3 && entry[4].isText()) attachTip(Value(button), XPUSH_MAGTEXT(entry));
    buttons.elements().push_back(Value(std::static_pointer_cast<gui::Control>(button)));
  }
  // The list replaces any earlier aPush, so a second XPUSH on the same area records only the new
  // buttons.
  core::setMember(area->cargo(), "aPush", buttons);
  XPUSH_POS(areaValue);
  return buttons;
}

std::string XPUSH_TEXT(long number) {
  static const std::pair<long, std::string> kTexts[] = {
      {100, "Daten sichern"_w},
      {101, "Drucken"_w},
      {102, "Zurück"_w},
      {103, "Druckvorschau"_w},
      {104, "Kopie"_w},
      {105, "Weiter"_w},
      {106, "Fenster schließen"_w},
      {107, "Sichern und Zurück"_w},
      {108, "Daten bearbeiten"_w},
      {109, "Anzeige neu aufbauen"_w},
      {110, "An den Anfang"_w},
      {111, "zum vorigen"_w},
      {112, "zum nächsten"_w},
      {113, "zum letzen"_w},
      {121, "Vergrößern"_w},
      {122, "verkleinern"_w},
      {130, "Brief ablegen"_w},
      {131, "Suchen"_w},
      {132, "Automatisch"_w},
      {133, "Manuell"_w},
      {134, "Preis fixieren"_w},
      {135, "Optionen"_w},
      {136, "Datei öffnen"_w},
      {137, "Löschen"_w},
      {138, "Anmelden"_w},
      {139, "Abmelden"_w},
      {140, "Hilfe"_w},
      {141, "leer machen"_w},
      {142, "Voriger Gast"_w},
      {143, "Die letzten 10 Gäste"_w},
      {144, "Absenden"_w},
      {145, "Gast zeigen"_w},
      {146, "Anzeigen"_w},
      {147, "Datei"_w},
      {148, "Dokumente zum Gast zeigen"_w},
      {149, "Dokumente zum Gast erstellen"_w},
      {160, "Auswahl"_w},
      {161, "Entfernen"_w},
  };
  // A linear search over the table; a number not listed gives "".
  for (const auto& [code, text] : kTexts)
    if (code == number) return text;
  return "";
}

std::string keyName(long code) {
  // Codes past the range and the switch below get "", so no key note is added to the tip.
  if (code >= gui::key::kF1 + 1 && code <= gui::key::kF12)
    return "F" + std::to_string(code - gui::key::kF1 + 1);
  if (code >= 589936 && code <= 589943) return "Strg+F" + std::to_string(code - 589936 + 1);
  switch (code) {
    case gui::key::kEscape:
      return "Esc";
    case gui::key::kEnter:
      return "Enter";
    case gui::key::kUp:
      return "Pfeil-nach-oben";
    case gui::key::kDown:
      return "Pfeil-nach-unten";
    case 327755:
      return "Alt+K";
    case 327760:
      return "Alt+P";
    case 327763:
      return "Alt+S";
    case gui::key::kCtrlC:
      return "Strg+C";
    default:
      return "";
  }
}

std::string XPUSH_MAGTEXT(const Value& entry) {
  std::string text = elementOr(entry, 4).textOr("");
  if (const Value key = elementOr(entry, 3); key.isNumber()) {
    // Example: {"106_", cancel, Escape, "Abbrechen = …"} gives the help text, a line break (ycr,
    // by default CR LF) and " (Taste Esc)".
    if (const std::string name = keyName(key.integer()); !name.empty())
      text += globalText("ycr", "\r\n") + " (Taste " + name + ")";
  }
  return text;
}

Value XPUSH_ACT0(const Value& action) {
  return Value(core::Callback([action](const std::vector<Value>& a) {
    // Arguments the caller does not pass become NIL, so the action always receives three.
    auto arg = [&a](std::size_t i) { return i < a.size() ? a[i] : Value(); };
    XPUSH_ACT(action, arg(0), arg(1), arg(2));
    return Value();
  }));
}

void XPUSH_ACT(const Value& action, const Value& x, const Value& y, const Value& obj) {
  // A held press is neither traced nor run.
  if (heldByFailedField(obj)) return;
  addTraceLine(actionTraceLine(obj, 17, action));
  // An action that is not callable is still traced, but nothing is called.
  if (action.isCallback()) action.call({x, y, obj});
}

bool XPUSH_POS(const Value& areaValue) {
  gui::Control::Ref area = gui::requireControl(areaValue);
  const Value cargo = area->cargo();
  const int W = area->size().width;
  // 1. row capacity in slots of 100 pixels, not rounded
  const double c = (W - kMargin) / static_cast<double>(kSlot);
  if (c <= 0) return false;
  std::vector<gui::Control::Ref> bar;
  if (ui::classes::isDialogCargo(cargo))
    if (const Value list = core::memberOf(cargo, "aPush"); list.isArray())
      for (const Value& b : list.elements())
        if (gui::Control::Ref button = gui::asControl(b)) bar.push_back(button);
  std::vector<int> bitmaps;  // 0 for a text button
  for (const auto& b : bar) {
    // The icon member set by XPUSH decides the kind. Buttons without it count as icons only with a
    // positive bitmap.
    const bool icon = b->hasMember("icon") ? b->get("icon").logicalOr(false) : b->bitmapCaption() > 0;
    bitmaps.push_back(icon ? std::max(b->bitmapCaption(), kAnyIcon) : 0);
  }
  // 2. units: an icon a third, a text button one whole unit that also closes a group of icons
  double u = 0;
  // Example: icon, icon, text, icon, icon. u goes 0.333, 0.666, then floor(2.466) = 2, then 2.333
  // and 2.666.
  for (int bitmap : bitmaps) u = bitmap > 0 ? u + 0.333 : std::floor(u + 1.8);
  // 3. rows; an area of 100 to 109 pixels holds less than one slot, yet one button a row
  const double perRow = std::max(1.0, std::floor(c));
  int rows = 1;
  // Example: W 440 gives c 4.3 and perRow 4. A u of 6 needs rows 2, leaving u at 2.
  while (u > c) {
    ++rows;
    u -= perRow;
  }
  // 4. the top row; controls above the bar stay above unten
  int y = kMargin + (rows - 1) * kRowStep;
  if (ui::classes::isDialogCargo(cargo)) core::setMember(cargo, "unten", y + 33);
  // 5. slots from the left, closing icons against the right edge
  int x = kMargin, g = 0;
  for (std::size_t i = 0; i < bar.size(); ++i) {
    const bool iconButton = bitmaps[i] > 0;
    // A fourth icon, or a text button after icons, starts a new slot.
    if (g == 3 || (g > 0 && !iconButton)) {
      x += kSlot;
      g = 0;
    }
    if (iconButton && isClosingIcon(bitmaps[i])) {
      // Counts every button from i to the end as one icon step, so closing icons that come last
      // line up against the right edge. When that spot overlaps the current slot, the icon drops a
      // row.
      const int flush = W - kIconStep * static_cast<int>(bar.size() - i);
      if (flush < x + 30 * g) y -= kRowStep;
      x = flush;
      g = 0;
    } else {
      const int needed = !iconButton ? 90 : (g == 0 ? 30 : (g == 1 ? 60 : 90));
      // A button that would pass the right edge starts a new row at the left margin.
      if (x + needed > W) {
        x = kMargin;
        y -= kRowStep;
        g = 0;
      }
    }
    // Example: W 440, icons 101 and 103, text, icons 105 and 106. They land at {10, 10}, {43, 10},
    // {110, 10}, then flush at {374, 10} and {407, 10}.
    bar[i]->setPosition({x + kIconStep * g, y});
    if (iconButton)
      ++g;
    else
      x += kSlot;
  }
  return true;
}

Value XPUSH0(const Value& parentValue, const Value& pos, int width, const Value& caption, const Value& action,
             const Value& help) {
  gui::Control::Ref parent = gui::requireControl(parentValue);
  gui::Point at;
  if (pos.isArray()) {
    at = gui::toPoint(pos);
  } else {
    // beside the row an entry-field builder has just placed
    const Value cargo = parent->cargo();
    auto cursor = [&cargo](const char* name) {
      return cargo.isObject() && cargo.object()->hasMember(name)
                 ? static_cast<int>(core::memberOf(cargo, name).numberOr(0))
                 : 0;
    };
    // Missing cursor members count as 0. Example: links 10, Len1 100, Len2 150, oben 200, Abstand
    // 5 gives {280, 203}.
    at = {cursor("links") + cursor("Len1") + cursor("Len2") + 20, cursor("oben") + cursor("Abstand") - 2};
  }
  auto button = gui::PushButton::make(parent);
  if (caption.isNumber())
    button->setBitmapCaption(static_cast<int>(caption.integer()));
  else
    button->setCaption(caption.textOr(""));
  button->setFont(globalText("Fo_Ari10", "10.Arial"));
  button->setTabStop(true);
  if (action.isCallback()) button->setHandler(gui::ev::kActivate, XPUSH_ACT0(action));
  button->create(at, {width, 22});
  const Value made(std::static_pointer_cast<gui::Control>(button));
  // Only the help text shows: the entry has no caption or action, and its key code is 0.
  if (help.isText()) attachTip(made, XPUSH_MAGTEXT(core::arr(Value(), Value(), 0, help)));
  return made;
}

}  // namespace ui::framework
