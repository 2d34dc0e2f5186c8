// The push-button bar: pseudo entries, caption forms, placement, tips, the trace of presses
// and the guard while a field of the dialog holds a rejected value.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include "core/failure.h"

#include "core/framework_globals.h"
#include "core/functions.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/classes/classes.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/failed_field.h"
#include "ui/framework/push_bar.h"
#include "ui/framework/tests/framework_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using namespace core::literals;
using core::Value;
using namespace ui::framework;

namespace {

// Each helper call builds a new dialog, and area() checks that the drawing area has exactly the
// requested width, which the placement numbers below depend on.
class PushBarTest : public framework_test::FrameworkTest {
 protected:
  // A dialog whose drawing area is W pixels wide, with the standard layout cursor.
  static gui::Control::Ref area(int width, int height = 200) {
    const Value dlg = XDLG({}, "Leiste", core::arr(width, height, "F"));
    gui::Control::Ref a = std::static_pointer_cast<gui::Dialog>(gui::requireControl(dlg))->drawingArea();
    EXPECT_EQ(a->size().width, width);
    return a;
  }

  // Converts the array that XPUSH returns into controls, keeping its order.
  static std::vector<gui::Control::Ref> buttonsOf(const Value& list) {
    std::vector<gui::Control::Ref> out;
    for (const Value& b : list.elements()) out.push_back(gui::requireControl(b));
    return out;
  }
};

// A callback that does nothing, for entries whose press is not under test.
Value noAction() {
  return Value(core::Callback([](const std::vector<Value>&) { return Value(); }));
}

// The caption (text or icon number) and key code of each entry, as one line per entry.
std::vector<std::string> summary(const Value& keys) {
  // Elements that are missing print as NIL, as in "#OK NIL" for an entry that has no key code.
  std::vector<std::string> out;
  for (const Value& e : keys.elements())
    out.push_back(e.isNil()
                      ? "NIL"
                      : core::toDisplayText(elementOr(e, 1)) + " " + core::toDisplayText(elementOr(e, 3)));
  return out;
}

// One input array and the summary expected after XPUSH_PREPARE.
struct PrepareCase {
  const char* name;
  std::function<Value()> keys;
  std::vector<std::string> expected;
  bool once = false;  // a second pseudo entry of a kind is expanded by a second call
};

TEST_F(PushBarTest, PrepareExpandsTheFirstPrintAndTheFirstOkEntryInPlace) {
  const Value ok = noAction(), cancel = noAction();
  // #OK becomes two entries, 105_ keyed 13 and 106_ keyed 27, and #DRUCK becomes 101_Drucken and
  // 103_Druckvorschau keyed 327760 and 327763 (named Alt+P and Alt+S in the tip table); each
  // expansion happens at the pseudo entry's place, and NIL elements stay.
  const PrepareCase cases[] = {
      {"#OK", [&] { return core::arr(core::arr("#OK", ok, cancel)); }, {"105_ 13", "106_ 27"}},
      {"#DRUCK",
       [] { return core::arr(core::arr("#DRUCK", "DRUCKEN")); },
       {"101_Drucken 327760", "103_Druckvorschau 327763"}},
      {"both among others, with NIL elements",
       [&] {
         return core::arr(Value(), core::arr("Suchen", ok, 65649), core::arr("#DRUCK", "P"), Value(),
                          core::arr("#OK", ok, cancel), core::arr(140, ok, 65648));
       },
       {"NIL", "Suchen 65649", "101_Drucken 327760", "103_Druckvorschau 327763", "NIL", "105_ 13", "106_ 27",
        "140 65648"}},
      {"non-exact: a caption that begins with #OK",
       [&] { return core::arr(core::arr("#OKAY", ok, cancel)); },
       {"105_ 13", "106_ 27"}},
      {"only the first #OK",
       [&] { return core::arr(core::arr("#OK", ok), core::arr("#OK", ok)); },
       {"105_ 13", "106_ 27", "#OK NIL"},
       true},
      {"a NIL caption is no pseudo entry", [&] { return core::arr(core::arr(Value(), ok, 27)); }, {"NIL 27"}},
      {"#ok in small letters is no pseudo entry",
       [&] { return core::arr(core::arr("#ok", ok)); },
       {"#ok NIL"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // keys is built fresh for each case, because XPUSH_PREPARE rewrites the array in place.
    const Value keys = c.keys();
    XPUSH_PREPARE(keys);
    EXPECT_EQ(summary(keys), c.expected);
    // A second call would expand the remaining #OK, so the check that a repeat changes nothing is
    // skipped here.
    if (c.once) continue;
    XPUSH_PREPARE(keys);  // the expanded array has no pseudo entries any more
    EXPECT_EQ(summary(keys), c.expected);
  }
  XPUSH_PREPARE(Value("#OK"));  // no array: left alone
}

TEST_F(PushBarTest, TheOkEntryKeepsItsActionsAndGetsTheStandardHelpTexts) {
  const Value ok = noAction(), cancel = noAction();
  const Value keys = core::arr(core::arr("#OK", ok, cancel));
  XPUSH_PREPARE(keys);
  // The caller's OK action stays on the first entry and the cancel action moves to the second,
  // each with its fixed help text in element 4.
  EXPECT_TRUE(keys[1][2].identical(ok));
  EXPECT_EQ(keys[1][4].text(), "OK = Funktion ausführen"_w);
  EXPECT_TRUE(keys[2][2].identical(cancel));
  EXPECT_EQ(keys[2][4].text(), "Abbrechen = Funktion abbrechen und zurück zum vorigen Fenster"_w);
  // The same two texts are checked again, this time against their escaped byte spellings.
  EXPECT_EQ(keys[1][4].text() + "|" + keys[2][4].text(),
            "OK = Funktion ausf\xFChren|Abbrechen = Funktion abbrechen und zur\xFC"
            "ck zum vorigen Fenster");
}

TEST_F(PushBarTest, ThePrintButtonsCallTheNamedFunctionWithModeOneAndTwo) {
  auto calls = std::make_shared<std::vector<std::string>>();
  // REG_DRUCK is found by name, so it goes into the global function table and is removed at the
  // end of the test.
  core::registerFunction("REG_DRUCK", [calls](const std::vector<Value>& a) {
    calls->push_back(core::toDisplayText(a.at(0)) + "/" + core::toDisplayText(a.at(1)));
    return Value();
  });
  const Value keys = core::arr(core::arr("#DRUCK", "REG_DRUCK"));
  // The named function is wrapped in two actions, and element 4 gets the print texts rather than
  // the icon table's texts.
  XPUSH_PREPARE(keys);
  EXPECT_EQ(keys[1][4].text(), "Sofort drucken");
  EXPECT_EQ(keys[2][4].text(), "Druckvorschau");
  const auto a = area(400);
  // Each action passes on its third argument, the area here, together with its mode: 1 for
  // printing and 2 for the preview.
  keys[1][2].call({1, 2, Value(a)});
  keys[2][2].call({1, 2, Value(a)});
  EXPECT_EQ(*calls, (std::vector<std::string>{"DrawingArea/1", "DrawingArea/2"}));
  core::unregisterFunction("REG_DRUCK");
}

struct CaptionCase {
  Value given;
  Value caption;  // the normalised first element
  std::string text;
  int bitmap;  // 0: a text button
  std::string shown;
};

TEST_F(PushBarTest, EveryCaptionFormBecomesCaptionAndTextAndTheButtonShowsTheCaption) {
  // A number, or a digit prefix ending in an underscore, makes an icon that takes its text from
  // the icon table (101 gives Drucken, 120 has no text) unless the form carries its own text; 000_
  // and abc_ stay text captions.
  const CaptionCase cases[] = {
      {101, 101, "Drucken", 101, ""},
      {"101_Drucken", 101, "Drucken", 101, ""},
      {"105_", 105, "", 105, ""},
      {"007_x", 7, "x", 7, ""},
      {"abc_", "abc_", "abc_", 0, "abc_"},
      {"000_", "000_", "000_", 0, "000_"},
      {"Suchen", "Suchen", "Suchen", 0, "Suchen"},
      {core::arr("Gast", "Gast zeigen"), "Gast", "Gast zeigen", 0, "Gast"},
      {core::arr(131, "Suche starten"), 131, "Suche starten", 131, ""},
      {120, 120, "", 120, ""},
  };
  const auto a = area(900);
  for (const auto& c : cases) {
    // Array captions are traced by their first element.
    SCOPED_TRACE(core::toDisplayText(c.given.isArray() ? c.given[1] : c.given));
    const Value entry = core::arr(c.given, noAction());
    const Value keys = core::arr(entry);
    // XPUSH rewrites element 1 of the entry to {caption, text} inside the same entry object.
    const Value made = XPUSH(Value(a), keys);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(keys[1][1].isArray());  // rewritten in place
    EXPECT_TRUE(keys[1].identical(entry));
    EXPECT_EQ(core::toDisplayText(keys[1][1][1]), core::toDisplayText(c.caption));
    // typeLetter tells 101 apart from "101", so a digit prefix must come out as a number.
    EXPECT_EQ(keys[1][1][1].typeLetter(), c.caption.typeLetter());
    EXPECT_EQ(keys[1][1][2].text(), c.text);
    const auto b = gui::requireControl(made[1]);
    EXPECT_EQ(b->bitmapCaption(), c.bitmap);
    EXPECT_EQ(t::shownText(b), c.shown);
    // Icon buttons are 23 x 23, and text buttons are 90 x 23.
    EXPECT_EQ(b->size(), (gui::Size{c.bitmap > 0 ? 23 : 90, 23}));
    // Every bar button gets this font and no tab stop, has the cargo XDLG, and uses the button
    // colours.
    EXPECT_EQ(b->font(), "10.Arial");
    EXPECT_EQ(t::hostFont(b).pixelSize, 13);
    EXPECT_FALSE(b->tabStop());
    EXPECT_EQ(b->cargo().text(), "XDLG");
    EXPECT_EQ(b->foreground(), gui::colour::kButtonText);
    EXPECT_EQ(b->background(), gui::colour::kButtonFace);
    // The button is destroyed so the next case starts with an empty area.
    b->destroy();
  }
}

TEST_F(PushBarTest, NilElementsAreRemovedAndAKeyWithoutCaptionMakesNoButton) {
  const auto a = area(600);
  // The NIL elements are dropped from the caller's array; the entry with a NIL caption stays but
  // gets no button, and {140} is kept with its caption rewritten to an array, shown as {...}.
  const Value keys = core::arr(Value(), core::arr(Value(), noAction(), 27), Value(), core::arr(140), Value());
  const Value made = XPUSH(Value(a), keys);
  EXPECT_EQ(summary(keys), (std::vector<std::string>{"NIL 27", "{...} NIL"}));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(gui::requireControl(made[1])->bitmapCaption(), 140);
  // The area's aPush is the very array that XPUSH returned.
  EXPECT_TRUE(core::memberOf(a->cargo(), "aPush").identical(made));
  // A second bar from the same array sees the normalised forms.
  const Value again = XPUSH(Value(a), keys);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(gui::requireControl(again[1])->bitmapCaption(), 140);
  EXPECT_EQ(summary(keys), (std::vector<std::string>{"NIL 27", "{...} NIL"}));
}

TEST_F(PushBarTest, TheAnimationFlagIsTheFifthElementWhenGiven) {
  const auto a = area(600);
  // A fifth element of true sets animate; a missing or NIL fifth element leaves it off.
  const Value made = XPUSH(Value(a), core::arr(core::arr(101, noAction(), 0, "Drucken", true),
                                               core::arr(102, noAction(), 0,
                                                         "Zur\xFC"
                                                         "ck"),
                                               core::arr(103, noAction(), 0, "Vorschau", Value())));
  ASSERT_EQ(made.size(), 3u);
  EXPECT_TRUE(gui::requireControl(made[1])->get("animate").logical());
  EXPECT_FALSE(gui::requireControl(made[2])->get("animate").logical());
  EXPECT_FALSE(gui::requireControl(made[3])->get("animate").logical());
}

struct PlaceCase {
  const char* name;
  int width;
  std::vector<Value> captions;
  std::vector<gui::Point> expected;
  // In every case unten equals the y of the highest row plus 33, for example 10 + 33 = 43 for a
  // single row.
  int unten;
};

TEST_F(PushBarTest, ButtonsArePlacedInSlotsFromTheBottomUpWithTheClosingIconsFlushRight) {
  // Slots are 100 wide from x 10, and rows are 30 apart upward from y 10, with the first button in
  // the highest row used; the icons 100, 105, 106, 107, 140 and 144 go flush right in the bottom
  // row, ending at width - 33.
  const PlaceCase cases[] = {
      {"four icons then a text button",
       600,
       {101, 102, 103, 104, "Suchen"},
       {{10, 10}, {43, 10}, {76, 10}, {110, 10}, {210, 10}},
       43},
      // c = 2.9, five units: three rows (5 -> 3 -> 1), so the top row is at 70
      {"five text buttons in 300",
       300,
       {"A", "B", "C", "D", "E"},
       {{10, 70}, {110, 70}, {210, 70}, {10, 40}, {110, 40}},
       103},
      {"closing icons flush right",
       400,
       {"Suchen", 101, 105, 106},
       {{10, 10}, {110, 10}, {334, 10}, {367, 10}},
       43},
      {"closing icons after a full group move down a row",
       150,
       {101, 102, 103, 105, 106},
       {{10, 40}, {43, 40}, {76, 40}, {84, 10}, {117, 10}},
       73},
      {"all six closing icons",
       600,
       {100, 105, 106, 107, 140, 144},
       {{402, 10}, {435, 10}, {468, 10}, {501, 10}, {534, 10}, {567, 10}},
       43},
      {"a text button closes a group of icons",
       600,
       {101, 102, "Suchen", 103},
       {{10, 10}, {43, 10}, {110, 10}, {210, 10}},
       43},
      {"no room: the next row down", 250, {"A", "B", "C"}, {{10, 40}, {110, 40}, {10, 10}}, 73},
      // an icon number of 0 or less still makes an icon button, placed as one
      {"icons numbered 0 and below",
       600,
       {0, -5, 101, "Suchen"},
       {{10, 10}, {43, 10}, {76, 10}, {110, 10}},
       43},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto a = area(c.width);
    // Keys are built for each case from the captions, with a do-nothing action and no key code.
    Value keys = Value::array();
    for (const Value& cap : c.captions) keys.elements().push_back(core::arr(cap, noAction()));
    const auto bar = buttonsOf(XPUSH(Value(a), keys));
    ASSERT_EQ(bar.size(), c.expected.size());
    for (std::size_t i = 0; i < bar.size(); ++i)
      EXPECT_EQ(bar[i]->position(), c.expected[i]) << "button " << i + 1;
    EXPECT_EQ(core::memberOf(a->cargo(), "unten").number(), c.unten);
  }
}

TEST_F(PushBarTest, AnAreaNarrowerThan100GetsNoButtonsAndKeepsItsList) {
  const auto a = area(99);
  // Below 100 pixels, XPUSH returns an empty array, creates nothing, and leaves the area's
  // previous aPush in place.
  const Value before = core::memberOf(a->cargo(), "aPush");
  const Value made = XPUSH(Value(a), core::arr(core::arr("#OK", noAction(), noAction())));
  EXPECT_EQ(made.size(), 0u);
  EXPECT_TRUE(core::memberOf(a->cargo(), "aPush").identical(before));
  EXPECT_TRUE(
      t::findAll(a, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::PushButton; }).empty());
}

TEST_F(PushBarTest, AnAreaWithoutDialogCargoFailsBeforeAnyButtonIsMade) {
  const auto a = area(300);
  // The cargo check comes first: the failure is thrown, and no button exists afterwards.
  a->setCargo(Value("kein zDialog"));
  EXPECT_THROW(XPUSH(Value(a), core::arr(core::arr("Suchen", noAction()))), core::RuntimeFailure);
  EXPECT_TRUE(
      t::findAll(a, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::PushButton; }).empty());
}

TEST_F(PushBarTest, AreasOf100To109PixelsPlaceOneButtonARowInsteadOfCountingForever) {
  // In these widths only one 100-pixel slot fits per row, so each button takes a row of its own,
  // at 100, 70 and 40, and unten is 100 + 33 = 133.
  for (int width = 100; width <= 109; ++width) {
    SCOPED_TRACE(width);
    const auto a = area(width);
    const auto bar = buttonsOf(XPUSH(Value(a), core::arr(core::arr("A"), core::arr("B"), core::arr("C"))));
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[0]->position(), (gui::Point{10, 100}));
    EXPECT_EQ(bar[1]->position(), (gui::Point{10, 70}));
    EXPECT_EQ(bar[2]->position(), (gui::Point{10, 40}));
    EXPECT_EQ(core::memberOf(a->cargo(), "unten").number(), 133);
    // XPUSH_POS reports that there is room for a bar at these widths.
    EXPECT_TRUE(XPUSH_POS(Value(a)));
  }
  // Exactly 10 pixels hold nothing.
  auto strip = gui::Static::make(area(300));
  strip->create({0, 0}, {10, 50});
  strip->setCargo(XSTDCARGO(Value(strip)));
  EXPECT_FALSE(XPUSH_POS(Value(strip)));
}

TEST_F(PushBarTest, TheTipTextNamesTheKey) {
  struct Case {
    Value entry;
    std::string tip;
  };
  // The tip is element 4 followed by \r\n (Taste name) when the code in element 3 has a name; F1,
  // 589944, 0 and NIL add nothing.
  const Case cases[] = {
      {core::arr(Value(), Value(), 27, "Abbrechen"), "Abbrechen\r\n (Taste Esc)"},
      {core::arr(Value(), Value(), 13, "OK"), "OK\r\n (Taste Enter)"},
      {core::arr(Value(), Value(), 65649, "Suchen"), "Suchen\r\n (Taste F2)"},
      {core::arr(Value(), Value(), 65659, "Ende"), "Ende\r\n (Taste F12)"},
      {core::arr(Value(), Value(), 65574, "Hoch"), "Hoch\r\n (Taste Pfeil-nach-oben)"},
      {core::arr(Value(), Value(), 65576, "Runter"), "Runter\r\n (Taste Pfeil-nach-unten)"},
      {core::arr(Value(), Value(), 327755, "Kopie"), "Kopie\r\n (Taste Alt+K)"},
      {core::arr(Value(), Value(), 589936, "Eins"), "Eins\r\n (Taste Strg+F1)"},
      {core::arr(Value(), Value(), 589943, "Acht"), "Acht\r\n (Taste Strg+F8)"},
      {core::arr(Value(), Value(), 3, "Kopieren"), "Kopieren\r\n (Taste Strg+C)"},
      {core::arr(Value(), Value(), 65648, "Hilfe"), "Hilfe"},  // F1 is the help key, unnamed here
      {core::arr(Value(), Value(), 589944, "Neun"), "Neun"},
      {core::arr(Value(), Value(), 0, "Ohne"), "Ohne"},
      {core::arr(Value(), Value(), Value(), "Kein Code"), "Kein Code"},
  };
  for (const auto& c : cases) EXPECT_EQ(XPUSH_MAGTEXT(c.entry), c.tip);
  // The button shows it as its tooltip; an entry of three elements gets none.
  const auto a = area(600);
  // The first entry has a help text and a key; the second has only three elements, so it gets
  // neither a tip nor a helpLink.
  const auto bar = buttonsOf(XPUSH(Value(a), core::arr(core::arr("106_", noAction(), 27,
                                                                 "Fenster schlie\xDF"
                                                                 "en"),
                                                       core::arr("Ohne", noAction(), 13))));
  ASSERT_EQ(bar.size(), 2u);
  // The host tooltip uses \n where XPUSH_MAGTEXT uses \r\n, while the helpLink control's caption
  // keeps the \r\n form.
  EXPECT_EQ(t::hostTooltip(bar[0]),
            "Fenster schlie\xDF"
            "en\n (Taste Esc)");
  EXPECT_EQ(gui::requireControl(bar[0]->get("helpLink"))->caption(),
            "Fenster schlie\xDF"
            "en\r\n (Taste Esc)");
  EXPECT_TRUE(bar[1]->get("helpLink").isNil());
}

TEST_F(PushBarTest, TheWholeIconTextAndKeyNameTables) {
  const std::map<long, std::string> iconTexts = {
      {100, "Daten sichern"},
      {101, "Drucken"},
      {102,
       "Zur\xFC"
       "ck"},
      {103, "Druckvorschau"},
      {104, "Kopie"},
      {105, "Weiter"},
      {106,
       "Fenster schlie\xDF"
       "en"},
      {107,
       "Sichern und Zur\xFC"
       "ck"},
      {108, "Daten bearbeiten"},
      {109, "Anzeige neu aufbauen"},
      {110, "An den Anfang"},
      {111, "zum vorigen"},
      {112,
       "zum n\xE4"
       "chsten"},
      {113, "zum letzen"},
      {121,
       "Vergr\xF6\xDF"
       "ern"},
      {122, "verkleinern"},
      {130, "Brief ablegen"},
      {131, "Suchen"},
      {132, "Automatisch"},
      {133, "Manuell"},
      {134, "Preis fixieren"},
      {135, "Optionen"},
      {136,
       "Datei \xF6"
       "ffnen"},
      {137,
       "L\xF6"
       "schen"},
      {138, "Anmelden"},
      {139, "Abmelden"},
      {140, "Hilfe"},
      {141, "leer machen"},
      {142, "Voriger Gast"},
      {143,
       "Die letzten 10 G\xE4"
       "ste"},
      {144, "Absenden"},
      {145, "Gast zeigen"},
      {146, "Anzeigen"},
      {147, "Datei"},
      {148, "Dokumente zum Gast zeigen"},
      {149, "Dokumente zum Gast erstellen"},
      {160, "Auswahl"},
      {161, "Entfernen"},
  };
  // The table has 38 icon numbers, running from 100 to 161 with gaps.
  ASSERT_EQ(iconTexts.size(), 38u);
  // Every number around the table: its text, or the empty text.
  for (long icon = -1; icon <= 200; ++icon) {
    const auto it = iconTexts.find(icon);
    EXPECT_EQ(XPUSH_TEXT(icon), it == iconTexts.end() ? "" : it->second) << icon;
  }

  std::map<long, std::string> keyNames = {
      {27, "Esc"},       {13, "Enter"},     {65574, "Pfeil-nach-oben"}, {65576, "Pfeil-nach-unten"},
      {327755, "Alt+K"}, {327760, "Alt+P"}, {327763, "Alt+S"},          {3, "Strg+C"},
  };
  // F2 to F12 are 65649 to 65659, and Strg+F1 to Strg+F8 are 589936 to 589943.
  for (int f = 2; f <= 12; ++f) keyNames[65647 + f] = "F" + std::to_string(f);
  for (int f = 1; f <= 8; ++f) keyNames[589935 + f] = "Strg+F" + std::to_string(f);
  // 8 single names, 11 F keys and 8 Strg keys make 27.
  ASSERT_EQ(keyNames.size(), 27u);
  // The named keys and their neighbours, which have no name (F1 is the help key).
  std::set<long> codes;
  // Each code two places either side is checked too, so no extra names sit next to these.
  for (const auto& [code, name] : keyNames)
    for (long near = code - 2; near <= code + 2; ++near) codes.insert(near);
  for (long code : codes) {
    const auto it = keyNames.find(code);
    const std::string tip = XPUSH_MAGTEXT(core::arr(Value(), Value(), static_cast<double>(code), "Tipp"));
    EXPECT_EQ(tip, it == keyNames.end() ? "Tipp" : "Tipp\r\n (Taste " + it->second + ")") << code;
  }
}

TEST_F(PushBarTest, APressIsTracedBeforeItsActionRunsAndTheTraceKeepsFiftyLines) {
  auto seen = std::make_shared<std::vector<Value>>();
  auto firstLine = std::make_shared<std::string>();
  // The action records its arguments and the newest trace line as it runs, which shows that the
  // press was traced before the action started.
  const Value action(core::Callback([seen, firstLine](const std::vector<Value>& a) {
    *seen = a;
    *firstLine = core::globals().get("yTrace")[1].text();
    return Value();
  }));
  const auto a = area(400);
  const auto bar = buttonsOf(XPUSH(Value(a), core::arr(core::arr("Los", action, 13, "Los"))));
  gui::threadQueue()->clear();
  t::click(bar[0]);
  // Events are drained one at a time until the click has reached the action.
  ASSERT_TRUE(t::waitUntil([&] { return gui::drainEvents(1) > 0 && !seen->empty(); }));
  ASSERT_EQ(seen->size(), 3u);
  // The third argument is the button that was pressed.
  EXPECT_EQ(gui::asControl((*seen)[2]), bar[0]);
  // hh:mm:ss, two blanks, the object padded to 17, the action
  ASSERT_EQ(firstLine->size(), 8u + 2 + 17 + 7);
  EXPECT_EQ(firstLine->substr(2, 1), ":");
  EXPECT_EQ(firstLine->substr(8), "  PushButton       {||...}");

  // XPUSH_ACT traces the display text of its first argument, and 60 calls overflow the 50-line
  // trace.
  for (int i = 1; i <= 60; ++i)
    XPUSH_ACT(Value("Aktion " + std::to_string(i)), Value(), Value(), Value(bar[0]));
  const Value trace = core::globals().get("yTrace");
  ASSERT_EQ(trace.size(), 50u);
  EXPECT_TRUE(core::endsWith(trace[1].text(), "Aktion 60"));
  EXPECT_TRUE(core::endsWith(trace[50].text(), "Aktion 11"));
  seen->clear();  // the action held the button that holds the action
}

TEST_F(PushBarTest, WhileAFieldOfTheDialogFailedItsCheckOnlyCloseAndHelpAct) {
  auto ran = std::make_shared<std::vector<std::string>>();
  // Each action logs its name when it runs.
  auto act = [ran](const char* name) {
    return Value(core::Callback([ran, name](const std::vector<Value>&) {
      ran->push_back(name);
      return Value();
    }));
  };
  const Value dlg = XDLG({},
                         "Pr\xFC"
                         "fung",
                         core::arr(500, 200, "F"));
  gui::Control::Ref a = std::static_pointer_cast<gui::Dialog>(gui::requireControl(dlg))->drawingArea();
  auto field = gui::SingleLineEdit::make(a);
  field->create({10, 100}, {100, 20});
  const auto bar = buttonsOf(XPUSH(
      Value(a), core::arr(core::arr("Suchen", act("Suchen")), core::arr("#OK", act("OK"), act("Abbrechen")),
                          core::arr(140, act("Hilfe")))));
  ASSERT_EQ(bar.size(), 4u);
  // Clicks every button in bar order, then runs queued events until none are left.
  auto pressAll = [&] {
    ran->clear();
    gui::threadQueue()->clear();
    for (const auto& b : bar) t::click(b);
    t::waitUntil([&] { return gui::drainEvents(5) == 0; });
  };
  // Bar order is Suchen, then OK and Cancel from #OK, then the help icon 140.
  const std::vector<std::string> all{"Suchen", "OK", "Abbrechen", "Hilfe"};

  // While a field of this dialog is marked as failed, only the Cancel action and the help icon
  // act, and Suchen and OK are held back.
  setFailedField(Value(field));
  pressAll();
  EXPECT_EQ(*ran, (std::vector<std::string>{"Abbrechen", "Hilfe"}));
  // A failed field of another dialog holds nothing here.
  const Value other = XDLG({}, "Anderer", core::arr(300, 200, "F"));
  auto otherField = gui::SingleLineEdit::make(gui::requireControl(other));
  otherField->create({10, 100}, {100, 20});
  // The marked field sits in another dialog, so all four buttons act.
  setFailedField(Value(otherField));
  pressAll();
  EXPECT_EQ(*ran, all);
  // Nor does one that is gone, or no marker at all.
  setFailedField(Value(field));
  // A destroyed field no longer holds the bar back, and neither does a cleared marker.
  field->destroy();
  pressAll();
  EXPECT_EQ(*ran, all);
  clearFailedField();
  pressAll();
  EXPECT_EQ(*ran, all);
}

TEST_F(PushBarTest, ASingleButtonStandsBesideTheEntryRow) {
  const auto a = area(600, 300);
  auto pressed = std::make_shared<int>(0);
  const Value action(core::Callback([pressed](const std::vector<Value>&) {
    ++*pressed;
    return Value();
  }));
  // links 10 + Len1 150 + Len2 200 + 20; oben (300 - 40) + Abstand 25 - 2
  const auto b = gui::requireControl(XPUSH0(Value(a), Value(), 70, "Suchen", action, "Gast suchen"));
  // That gives 10 + 150 + 200 + 20 = 380 across and 260 + 25 - 2 = 283 down, with the given width
  // of 70 and a height of 22.
  EXPECT_EQ(b->position(), (gui::Point{380, 283}));
  EXPECT_EQ(b->size(), (gui::Size{70, 22}));
  // Unlike bar buttons, a single button is a tab stop and shows its fifth argument as its tooltip.
  EXPECT_TRUE(b->tabStop());
  EXPECT_EQ(t::shownText(b), "Suchen");
  EXPECT_EQ(t::hostTooltip(b), "Gast suchen");
  // An array position is used as given; this button is 23 wide with icon 131 and has no tip, so it
  // gets no helpLink.
  const auto at = gui::requireControl(XPUSH0(Value(a), core::arr(5, 6), 23, 131));
  EXPECT_EQ(at->position(), (gui::Point{5, 6}));
  EXPECT_EQ(at->bitmapCaption(), 131);
  EXPECT_TRUE(at->get("helpLink").isNil());
  gui::threadQueue()->clear();
  t::click(b);
  ASSERT_TRUE(t::waitUntil([&] { return gui::drainEvents(1) > 0 && *pressed == 1; }));
  // The press is traced just as a bar button's press is.
  EXPECT_TRUE(core::endsWith(core::globals().get("yTrace")[1].text(), "PushButton       {||...}"));
}

}  // namespace
