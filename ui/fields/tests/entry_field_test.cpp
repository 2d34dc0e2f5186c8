// XSLE on real windows: the control of each kind, the row's geometry, the cargo, the combo box
// and its list-editing row, the spin and selection buttons, the yes/no control and the radio
// group, and the handlers found by name.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/text.h"
#include "fields_fixture.h"
#include "platform/clock/clock.h"
#include "platform/gui/application.h"
#include "platform/gui/codes.h"
#include "ui/fields/entry_field.h"
#include "ui/fields/field_description.h"
#include "ui/fields/field_functions.h"
#include "ui/fields/field_validation.h"
#include "ui/fields/radio.h"
#include "ui/fields/yes_no.h"
#include "ui/framework/binding.h"
#include "ui/framework/failed_field.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace ui::fields;
using namespace std::chrono_literals;

namespace {

// Returns the cargo value the field keeps on its control; the tests read the field's bookkeeping
// members, such as Name, Typ, Wert and Bezeich, from it rather than from the widget.
Value cargoOf(const Value& control) {
  return gui::requireControl(control)->cargo();
}
// Looks a member up by name in the field's cargo; a field built without a name shows its Name
// member as nil.
Value member(const Value& control, const char* name) {
  return core::memberOf(cargoOf(control), name);
}
// Finds the first push button under root whose caption is the given bitmap number, or null when
// there is none, so callers assert on it before use.
gui::Control::Ref byBitmap(const gui::Control::Ref& root, int bitmap) {
  auto found = t::findAll(root, [&](const gui::Control::Ref& c) {
    return c->kind() == gui::Kind::PushButton && c->bitmapCaption() == bitmap;
  });
  return found.empty() ? nullptr : found.front();
}

using EntryFieldTest = FieldsTest;

// One control kind for the geometry test: name also becomes the test name suffix, build places the
// field in the drawing area, pos and size are the expected rectangle and nextOben the row cursor
// afterwards.
struct RowCase {
  const char* name;
  std::function<Value(const Value& area)> build;
  gui::Point pos;
  gui::Size size;
  int nextOben;
};
class RowGeometryTest : public FieldsTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowGeometryTest, TheUpperEdgeIsTheRowPlusTwentyAndTheCursorMovesDown) {
  const RowCase& c = GetParam();
  const Value field = c.build(Value(area));
  const gui::Control::Ref f = gui::requireControl(field);
  EXPECT_EQ(f->position(), c.pos);
  EXPECT_EQ(f->size(), c.size);
  // Every kind ends at y 420 and y grows upward, so taller kinds reach higher: the 80-pixel memo
  // starts at 340, and the 220-pixel combo, whose height includes its dropped list, starts at 200.
  EXPECT_EQ(f->position().y + f->size().height, 420);
  // The cursor falls to 25 below the control's top for edits, memos, spins and check boxes, and 35
  // below it for radio groups: 400 gives 375, 340 gives 315, 330 gives 295; the combo also gives
  // 375, so its list height does not count.
  EXPECT_EQ(oben(), c.nextOben);
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, RowGeometryTest,
    ::testing::Values(
        RowCase{"Edit",
                [](const Value& a) { return XSLE(a, "Name", core::arr(Value(), "C", 20, 0, Value(), "x")); },
                {170, 400},
                {200, 20},
                375},
        RowCase{"Memo",
                [](const Value& a) { return XSLE(a, "Notiz", core::arr(Value(), "M", 80, 0, Value(), "")); },
                {170, 340},
                {200, 80},
                315},
        RowCase{"Combo",
                [](const Value& a) {
                  // A list on a modifiable field makes a combo box; the value "A" is one of its
                  // keys.
                  return XSLE(a, "Land", core::arr("x", "C", 1, 0, Value(), "A"), true, core::arr("A", "B"));
                },
                {170, 200},
                {200, 220},
                375},
        RowCase{"RadioR1",
                [](const Value& a) {
                  // R1 with three rows is 90 high and starts at x 10, the left edge where the
                  // other kinds put their label.
                  return XSLE(
                      a, "Zimmer", core::arr("x", "C", 1, 0, Value(), "E"), true,
                      core::arr(core::arr("E", "Einzel"), core::arr("D", "Doppel"), core::arr("S", "Suite")),
                      Value(), Value(), "R");
                },
                {10, 330},
                {200, 90},
                295},  // no label column: the title is in the frame
        RowCase{"RadioR2",
                [](const Value& a) {
                  // R2 lays the same three rows into 60 pixels and keeps the field column at x
                  // 170.
                  return XSLE(
                      a, "Zimmer", core::arr("x", "C", 1, 0, Value(), "E"), true,
                      core::arr(core::arr("E", "Einzel"), core::arr("D", "Doppel"), core::arr("S", "Suite")),
                      Value(), Value(), "R2");
                },
                {170, 360},
                {200, 60},
                325},
        RowCase{"Spin",
                [](const Value& a) {
                  // The range {1, 14} makes a spin field; its edit is 185 wide, 15 less than an
                  // edit, which leaves x 355 to 370 for the spin buttons.
                  return XSLE(a,
                              "N\xE4"
                              "chte",
                              core::arr(Value(), "N", 2, 0, Value(), 3), true, core::arr(1, 14));
                },
                {170, 400},
                {185, 20},
                375},
        RowCase{"CheckBox",
                [](const Value& a) {
                  // Kind X makes a check box that starts at x 10 with the full 200 width, since it
                  // shows its own label.
                  return XSLE(a, "Raucher", core::arr("x", "L", 1, 0, Value(), false), true, Value(), Value(),
                              Value(), "X");
                },
                {10, 400},
                {200, 20},
                375}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryFieldTest, ALabelAndAnAfterTextFrameTheField) {
  // The label is given as a pair, the title and the text after the field; element 5 true gives
  // thousands separators, as the shown "1.234,50" has.
  const Value f = XSLE(Value(area), core::arr("Betrag", "EUR"), core::arr(Value(), "N", 9, 2, true, 1234.5));
  const Value label = member(f, "Bezeich");
  ASSERT_TRUE(label.isObject());
  EXPECT_EQ(t::shownText(gui::requireControl(label)), "Betrag");
  // The label gets its own 150-wide column from x 10, which leaves 10 pixels before the field at
  // 170.
  EXPECT_EQ(gui::requireControl(label)->position(), (gui::Point{10, 400}));
  EXPECT_EQ(gui::requireControl(label)->size(), (gui::Size{150, 20}));
  const gui::Control::Ref unit = t::findByCaption(area, "EUR");
  ASSERT_TRUE(unit);
  // The after text goes 10 pixels past the field's end: 170 plus 200 is 370, so it starts at 380.
  EXPECT_EQ(unit->position(), (gui::Point{380, 400}));
  EXPECT_EQ(unit->size(), (gui::Size{50, 20}));
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "1.234,50");
  // The buffer counts the comma and the thousands separators the shown text can hold, not only the
  // digits.
  EXPECT_EQ(static_cast<gui::SingleLineEdit&>(*gui::requireControl(f)).bufferLength(), 14);
}

// A value with no description array becomes an unnamed N field of length 6 that is shown but not
// edited or checked.
TEST_F(EntryFieldTest, ABareValueIsAnUnnamedReadOnlyNumberField) {
  const Value f = XSLE(Value(area), "F\xFCnf", Value(5));
  auto edit = std::dynamic_pointer_cast<gui::SingleLineEdit>(gui::requireControl(f));
  ASSERT_TRUE(edit);
  EXPECT_EQ(t::shownText(edit), "5");
  EXPECT_TRUE(member(f, "Name").isNil());
  EXPECT_FALSE(member(f, "UpdRel").logical());
  EXPECT_EQ(member(f, "Typ").text(), "N");
  EXPECT_EQ(member(f, "Length").number(), 6);
  // Not editable and out of the tab order; with no focus handlers there is no marking on entry and
  // no check on leaving.
  EXPECT_FALSE(edit->editable());
  EXPECT_FALSE(edit->tabStop());
  EXPECT_TRUE(edit->handler(gui::ev::kSetFocus).isNil());
  EXPECT_TRUE(edit->handler(gui::ev::kKillFocus).isNil());
}

TEST_F(EntryFieldTest, ANamedTextFieldTakesTheVariableAndIsEditable) {
  // The variable must exist before XSLE, which reads the field's value from it by name.
  core::globals().declare("cName", "Meier");
  // Only name, type and length are given; XSLE adds the remaining elements to this same array.
  const Value desc = core::arr("cName", "C", 20);
  const Value f = XSLE(Value(area), "Name", desc);
  auto edit = std::dynamic_pointer_cast<gui::SingleLineEdit>(gui::requireControl(f));
  ASSERT_TRUE(edit);
  EXPECT_EQ(t::shownText(edit), "Meier");
  EXPECT_EQ(desc[6].text(), "Meier");  // completed in place
  EXPECT_TRUE(member(f, "UpdRel").logical());
  EXPECT_EQ(member(f, "Wert").text(), "Meier");
  // The current and the starting value both begin as the variable's content.
  EXPECT_EQ(member(f, "Wert0").text(), "Meier");
  EXPECT_TRUE(edit->editable());
  EXPECT_TRUE(edit->tabStop());
  // For a C field the buffer is the description's length, 20.
  EXPECT_EQ(edit->bufferLength(), 20);
  EXPECT_TRUE(member(f, "Bezeich").isObject());
  EXPECT_FALSE(edit->handler(gui::ev::kSetFocus).isNil());
}

TEST_F(EntryFieldTest, AComboBoxShowsTheListAndAddsAnUnknownValueAsASelectedThirdItem) {
  // "C" is not a key of the list below.
  core::globals().declare("cLand", "C");
  // "A ^~ Alpha" is key A with text Alpha; "B" alone serves as both key and text.
  const Value list = core::arr("A ^~ Alpha", "B");
  const Value f = XSLE(Value(area), "Land", core::arr("cLand", "C", 1), true, list);
  auto box = std::dynamic_pointer_cast<gui::ComboBox>(gui::requireControl(f));
  ASSERT_TRUE(box);
  // Two list rows plus the unknown value, appended so the box can still show what the variable
  // holds; items are numbered from 1.
  ASSERT_EQ(box->itemCount(), 3);
  EXPECT_EQ(box->itemText(1), "Alpha");
  EXPECT_EQ(box->itemText(2), "B");
  EXPECT_EQ(box->itemText(3), "C");
  EXPECT_EQ(box->selectedItems(), std::vector<int>{3});
  EXPECT_EQ(list[1][1].text(), "A");                       // converted in place
  EXPECT_EQ(box->comboType(), gui::combo::kDropDownList);  // a list: selection only by default
  // A known key selects its row, and the key is what the box gives back.
  core::globals().set("cLand", "A");
  // The list already holds key and text rows from the first call; the sixth argument true makes
  // the box a drop-down instead of a drop-down list.
  const Value g = XSLE(Value(area), "Land", core::arr("cLand", "C", 1), true, list, true);
  auto second = std::dynamic_pointer_cast<gui::ComboBox>(gui::requireControl(g));
  // A known key adds no extra row.
  EXPECT_EQ(second->itemCount(), 2);
  EXPECT_EQ(second->selectedItems(), std::vector<int>{1});
  EXPECT_EQ(second->comboType(), gui::combo::kDropDown);
  EXPECT_EQ(second->value().text(), "Alpha");  // the whole text, though the key is one letter
  // The converted value is the key, so the variable gets "A" back.
  EXPECT_EQ(ui::framework::XP_GETCONV(g).text(), "A");
}

TEST_F(EntryFieldTest, TheSameListOnAFieldThatMayNotChangeShowsTheRowsText) {
  // With the fourth argument nil the list field is built as a plain single-line edit, not a combo.
  const Value f = XSLE(Value(area), "Land", core::arr(Value(), "C", 1, 0, Value(), "A"), Value(),
                       core::arr("A ^~ Alpha", "B"));
  auto edit = std::dynamic_pointer_cast<gui::SingleLineEdit>(gui::requireControl(f));
  ASSERT_TRUE(edit);
  EXPECT_EQ(t::shownText(edit), "Alpha");
  // The starting value is the key the shown text maps back to, so the untouched field is
  // unchanged.
  EXPECT_EQ(member(f, "Wert0").text(), "A");
  EXPECT_EQ(member(f, "Wert").text(), "A");
  EXPECT_EQ(ui::framework::XP_GETCONV(f).text(), "A");
}

TEST_F(EntryFieldTest, AnotherRowOfAComboRunsItsValidation) {
  int validations = 0;
  // Counts calls; the first argument this validation receives is nil.
  const Value valid(core::Callback([&](const std::vector<Value>& a) {
    ++validations;
    EXPECT_TRUE(a.at(0).isNil());
    return Value(true);
  }));
  // The field starts on G, the second row, so choosing row 1 is a real change.
  const Value f = XSLE(Value(area), "Farbe", core::arr(Value("x"), "C", 1, 0, Value(), "G"), true,
                       core::arr("R ^~ Rot", "G ^~ Gr\xFCn"), Value(), valid);
  // Row 1 is R; XSLE_COMBO handles the new selection, runs the validation once and returns its
  // true.
  std::dynamic_pointer_cast<gui::ComboBox>(gui::requireControl(f))->selectItem(1);
  EXPECT_TRUE(XSLE_COMBO(f).logical());
  EXPECT_EQ(validations, 1);
}

// The list editor runs its own modal loop: the field lives in a program thread of its own.
TEST_F(EntryFieldTest, TheEditRowOfAComboOpensTheListEditorAndTheBoxShowsTheNewRows) {
  // The third row, keyed by the list's own name with kEditEntriesText, is the editing row;
  // choosing it opens the list editor instead of taking a value.
  XT_SETARR("FARBEN", core::arr("R ^~ Rot", "G ^~ Gr\xFCn", core::arr("FARBEN", kEditEntriesText)));
  // The box is made in the program thread, so the main thread reads it through this shared holder
  // once the editor is up.
  auto box = std::make_shared<std::shared_ptr<gui::ComboBox>>();
  std::atomic<int> selectedWhileOpen{-1};
  // The body runs in its own program thread and blocks inside XSLE_COMBO while the editor's modal
  // loop runs; the main thread drives the editor meanwhile.
  t::MainRun run([&] {
    const Value own = ui::framework::XDLG({}, "Farben", core::arr(400, 300, "F"));
    const Value ownArea(static_cast<gui::Dialog&>(*gui::requireControl(own)).drawingArea());
    const Value f = XSLE(ownArea, "Farbe", core::arr(Value("x"), "C", 1, 0, Value(), "G"), true, "FARBEN");
    *box = std::dynamic_pointer_cast<gui::ComboBox>(gui::requireControl(f));
    (*box)->selectItem(3);
    XSLE_COMBO(f);
  });
  // The editor window appears only once the program thread has entered the modal loop, so the test
  // waits for it by title.
  const gui::Control::Ref editor = t::waitForWindow("Eintr\xE4ge bearbeiten");
  ASSERT_TRUE(editor);
  // Reads the box's selection while the editor is still open.
  selectedWhileOpen = (*box)->selectedItems().empty() ? 0 : (*box)->selectedItems().front();
  EXPECT_EQ(selectedWhileOpen, 2);  // the box went back to its value
  std::vector<gui::Control::Ref> edits;
  // The editor's multi-line edit may appear after its window, so this polls until one exists.
  ASSERT_TRUE(t::waitUntil([&] {
    edits =
        t::findAll(editor, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::MultiLineEdit; });
    return !edits.empty();
  }));
  // One entry per line in its " ^~ " form, each ended by CR LF; the editing row is left out.
  EXPECT_EQ(edits[0]->value().text(), "R ^~ Rot\r\nG ^~ Gr\xFCn\r\n");
  // One entry a line: Enter starts the next line and leaves the editor open.
  t::typeText(edits[0], "B ^~ Blau");
  t::pressProgramKey(edits[0], gui::key::kEnter);
  EXPECT_TRUE(
      t::waitUntil([&] { return core::startsWith(edits[0]->value().textOr(""), "B ^~ Blau\r\nR ^~ Rot"); }));
  // Gives a closing editor time to be destroyed before isCreated is checked.
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(editor->isCreated());
  // Clicking the button with bitmap 105 lets the modal loop end; the program thread's body must
  // then return within ten seconds.
  t::click(byBitmap(editor, 105));
  ASSERT_EQ(run.wait(10s).how, t::Outcome::How::Returned);
  const Value list = XT_ARR("FARBEN");
  // The new row first, then Rot, Grün and the editing row.
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1][2].text(), "Blau");
  EXPECT_EQ(list[4][2].text(), kEditEntriesText);  // the editing row stays last
  ASSERT_EQ((*box)->itemCount(), 4);
  EXPECT_EQ((*box)->itemText(1), "Blau");
  EXPECT_EQ((*box)->itemText(3), "Gr\xFCn");
  // G moved from row 2 to row 3 when the new row went in first.
  EXPECT_EQ((*box)->selectedItems(), std::vector<int>{3});  // still its value G
}

TEST_F(EntryFieldTest, SpinButtonsStepByTheRangesStepAndWrap) {
  // The range {0, 100, 5} has step 5; from 10, one up gives 15 and two downs give 5.
  const Value f =
      XSLE(Value(area), "Prozent", core::arr(Value("x"), "N", 3, 0, Value(), 10), true, core::arr(0, 100, 5));
  const gui::Control::Ref up = byBitmap(area, 164), down = byBitmap(area, 165);
  ASSERT_TRUE(up && down);
  // y grows upward here, so the up button at 410 is the upper half of the 20-pixel row and the
  // down button at 400 the lower; both sit at x 355, right of the 185-wide edit.
  EXPECT_EQ(up->position(), (gui::Point{355, 410}));
  EXPECT_EQ(down->position(), (gui::Point{355, 400}));
  EXPECT_EQ(up->size(), (gui::Size{15, 10}));
  EXPECT_FALSE(up->tabStop());
  t::click(up);
  // The click is handled as an event; settle lets it run before the text is read.
  settle();
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "15");
  t::click(down);
  t::click(down);
  settle();
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "5");
  // {1, 12} without a step: one at a time, wrapping at the ends.
  const Value month =
      XSLE(Value(area), "Monat", core::arr(Value("y"), "N", 2, 0, Value(), 12), true, core::arr(1, 12));
  // Each spin field has an up button; the test takes index 1 as the month's, the later field.
  auto buttons = t::findAll(area, [](const gui::Control::Ref& c) { return c->bitmapCaption() == 164; });
  ASSERT_EQ(buttons.size(), 2u);
  t::click(buttons[1]);
  settle();
  // Up from the top of {1, 12} wraps to 1.
  EXPECT_EQ(t::shownText(gui::requireControl(month)), "1");
}

TEST_F(EntryFieldTest, TheSelectionButtonTakesOverTheChosenValue) {
  Value answer("Gefunden");
  // The picker is called with the selection button itself, and its result becomes the field's
  // text.
  const Value picker(core::Callback([&](const std::vector<Value>& a) {
    EXPECT_EQ(gui::asControl(a.at(0))->bitmapCaption(), 131);  // called with the button
    return answer;
  }));
  const Value f =
      XSLE(Value(area), "Zimmer", core::arr(Value("x"), "C", 10, 0, Value(), "alt"), true, picker);
  const gui::Control::Ref button = byBitmap(area, 131);
  ASSERT_TRUE(button);
  // x 380 is 10 pixels past the field's end at 370; the button is 20 by 20.
  EXPECT_EQ(button->position(), (gui::Point{380, 400}));
  EXPECT_EQ(button->size(), (gui::Size{20, 20}));
  EXPECT_FALSE(button->tabStop());
  EXPECT_EQ(gui::requireControl(button->get("helpLink"))->caption(), "Auswahl");  // P fields are not editable
  // The cargo keeps the very button object under Auswahl.
  EXPECT_TRUE(member(f, "Auswahl").identical(Value(button)));
  t::click(button);
  settle();
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "Gefunden");
  // NIL leaves the field alone.
  answer = Value();
  t::click(button);
  settle();
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "Gefunden");
}

TEST_F(EntryFieldTest, SelectionTakeOverComparesExactly) {
  const Value f = XSLE(Value(area), "Name", core::arr(Value("x"), "C", 10, 0, Value(), "Abc"), true);
  // Taking over the value the field already holds leaves it as it is.
  XSLE_SEL(Value("Abc"), f);
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "Abc");
  XSLE_SEL(Value("Ab"), f);  // begins like it, but is another value
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "Ab");
}

TEST_F(EntryFieldTest, TheYesNoControlNamesItsStateAndNotesTheOperatorsChange) {
  const Value f =
      XSLE(Value(area), "Stammgast", core::arr(Value("x"), "L", 1, 0, Value(), true), true, Value(true));
  auto yesNo = std::dynamic_pointer_cast<ZJaNein>(gui::requireControl(f));
  ASSERT_TRUE(yesNo);
  EXPECT_EQ(yesNo->className(), "zJaNein");
  // The control shows its state as text, "Ja" for true.
  EXPECT_EQ(t::shownText(yesNo), "Ja");
  EXPECT_FALSE(yesNo->tabStop());
  // A click flips the state: the text becomes "Nein", changed is set and the converted value is
  // false.
  t::click(yesNo);
  settle();
  EXPECT_EQ(t::shownText(yesNo), "Nein");
  EXPECT_TRUE(yesNo->get("changed").logical());
  EXPECT_FALSE(ui::framework::XP_GETCONV(f).logical());
  // XP_CHILD1 with CHANGED reports the operator's change as well.
  EXPECT_TRUE(ui::framework::XP_CHILD1(f, "CHANGED"));
  // L1 and L2 name their states differently.
  const Value l1 =
      XSLE(Value(area), "Format", core::arr(Value("y"), "L1", 1, 0, Value(), false), true, Value(true));
  // L1 holding false shows "quer".
  EXPECT_EQ(t::shownText(gui::requireControl(l1)), "quer");
  const Value l2 =
      XSLE(Value(area), "Zugang", core::arr(Value("z"), "L2", 1, 0, Value(), true), true, Value(true));
  // L2 holding true shows "aktiviert".
  EXPECT_EQ(t::shownText(gui::requireControl(l2)), "aktiviert");
}

TEST_F(EntryFieldTest, TheRadioGroupGivesTheChosenRowsKey) {
  const Value rows = core::arr(core::arr("E", "Einzelzimmer"), core::arr("D", "Doppelzimmer"));
  // R1 with the value D, the key of the second row.
  const Value f = XSLE(Value(area), "Zimmer", core::arr(Value("x"), "C", 1, 0, Value(), "D"), true, rows,
                       Value(), Value(), "R1");
  auto radio = std::dynamic_pointer_cast<ZRadio>(gui::requireControl(f));
  ASSERT_TRUE(radio);
  EXPECT_EQ(radio->className(), "zRadio");
  EXPECT_EQ(radio->style(), 1);
  EXPECT_EQ(radio->caption(), "Zimmer");
  // chosenRow numbers the rows from 1.
  EXPECT_EQ(radio->chosenRow(), 2);
  EXPECT_EQ(ui::framework::XP_GETCONV(f).text(), "D");
  EXPECT_FALSE(radio->get("changed").logical());
  ui::framework::XP_SETDATA0(f, Value("E"));
  EXPECT_EQ(radio->chosenRow(), 1);
  EXPECT_FALSE(radio->get("changed").logical());  // set by the program, not the operator
  // An operator's click on row 2 gives key D and sets changed, unlike XP_SETDATA0.
  t::clickRadioRow(radio, 2);
  settle();
  EXPECT_EQ(ui::framework::XP_GETCONV(f).text(), "D");
  EXPECT_TRUE(radio->get("changed").logical());
  EXPECT_TRUE(ui::framework::XP_CHILD1(f, "CHANGED"));
  // No label of its own: the title is the frame's.
  EXPECT_TRUE(t::findAll(area, [](const gui::Control::Ref& c) {
                return c->kind() == gui::Kind::Static && c->caption() == "Zimmer";
              }).empty());
}

TEST_F(EntryFieldTest, TheCheckBoxCarriesTheLabelAndReportsToItsCheck) {
  std::vector<Value> calls;
  const Value check(core::Callback([&](const std::vector<Value>& a) {
    // Keeps the arguments of the latest check call.
    calls = a;
    return Value();
  }));
  const Value f = XSLE(Value(area), "Raucher", core::arr(Value("x"), "L", 1, 0, Value(), false), true,
                       Value(), Value(), check, "X");
  auto box = gui::requireControl(f);
  EXPECT_EQ(box->kind(), gui::Kind::CheckBox);
  EXPECT_EQ(t::shownText(box), "Raucher");
  EXPECT_TRUE(box->tabStop());
  // The click hands the check three arguments: the new state, nil and the field value itself.
  t::click(box);
  settle();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].logical());  // the new state
  EXPECT_TRUE(calls[1].isNil());
  EXPECT_TRUE(calls[2].identical(f));
  EXPECT_TRUE(box->value().logical());

  // A check box that may not be edited turns back at once.
  const Value locked = XSLE(Value(area), "Stammgast", core::arr(Value("y"), "L", 1, 0, Value(), false), true,
                            Value(), false, Value(), "X");
  auto lockedBox = gui::requireControl(locked);
  t::click(lockedBox);
  settle();
  EXPECT_FALSE(lockedBox->value().logical());
}

TEST_F(EntryFieldTest, AnEditableFieldChecksItselfWhenLeftAndMarksItsTextWhenEntered) {
  int checks = 0;
  // Counts calls and always accepts.
  const Value check(core::Callback([&](const std::vector<Value>&) {
    ++checks;
    return Value(true);
  }));
  const Value f = XSLE(Value(area), "Name", core::arr(Value("x"), "C", 10, 0, Value(), "Meier"), true,
                       Value(), Value(), check);
  gui::Control::Ref c = gui::requireControl(f);
  settle();
  // Focus arrives as a posted event and is handled during the following settle.
  c->postEvent(gui::ev::kSetFocus);
  settle();
  // Entering sets the focus background and marks the text from its first character.
  EXPECT_EQ(c->background(), gui::colour::kFocusField);
  const auto marked = static_cast<gui::SingleLineEdit&>(*c).marked();
  EXPECT_EQ(marked.first, 1);
  EXPECT_GE(marked.second, 6);  // the whole of "Meier": typing replaces it
  c->postEvent(gui::ev::kKillFocus);
  settle();
  // Leaving restores the field background and runs the check exactly once.
  EXPECT_EQ(c->background(), gui::colour::kFieldWindow);
  EXPECT_EQ(checks, 1);
}

TEST_F(EntryFieldTest, DateFieldsShowTheirFormsAndOpenTheCalendarOnADoubleClick) {
  const Value d = XSLE(Value(area), "Anreise",
                       core::arr(Value("x"), "D", 6, 0, Value(), core::Date::fromYmd(2026, 12, 24)), true);
  // A D field shows its date as XP_SETCONV converts it, and has a double-click handler.
  EXPECT_EQ(t::shownText(gui::requireControl(d)),
            ui::framework::XP_SETCONV(d, core::Date::fromYmd(2026, 12, 24)).text());
  EXPECT_FALSE(gui::requireControl(d)->handler(gui::ev::kLeftDoubleClick).isNil());
  const Value empty =
      XSLE(Value(area), "Abreise", core::arr(Value("y"), "D", 6, 0, Value(), core::Date()), true);
  // An empty date shows as empty text.
  EXPECT_EQ(t::shownText(gui::requireControl(empty)), "");
  const Value d2 = XSLE(Value(area), "Geboren", core::arr(Value("z"), "D2", 8, 0, Value(), "24121980"), true);
  // D2 holds its date as eight-digit text and shows it with dots.
  EXPECT_EQ(t::shownText(gui::requireControl(d2)), "24.12.1980");
  EXPECT_FALSE(gui::requireControl(d2)->handler(gui::ev::kLeftDoubleClick).isNil());
  const Value d3 = XSLE(Value(area), "Jahrestag", core::arr(Value("w"), "D3", 4, 0, Value(), "2412"), true);
  EXPECT_EQ(t::shownText(gui::requireControl(d3)), "24.12.");
  // D3 holds only day and month, shown as "24.12.", and gets no double-click handler.
  EXPECT_TRUE(gui::requireControl(d3)->handler(gui::ev::kLeftDoubleClick).isNil());
}

TEST_F(EntryFieldTest, ANamedListIsTakenFromTheRegistry) {
  XT_SETARR("ANREDE", core::arr("H ^~ Herr", "F ^~ Frau"));
  // The lower-case name finds the list registered in capitals.
  const Value f = XSLE(Value(area), "Anrede", core::arr(Value("x"), "C", 1, 0, Value(), "F"), true, "anrede");
  auto box = std::dynamic_pointer_cast<gui::ComboBox>(gui::requireControl(f));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->itemCount(), 2);
  EXPECT_EQ(box->value().text(), "Frau");
  // The cargo's Tabelle is the registry's own array, not a copy.
  EXPECT_TRUE(member(f, "Tabelle").identical(XT_ARR("ANREDE")));
}

TEST_F(EntryFieldTest, ALabelOnlyRowMovesTheCursor) {
  // A nil description builds only the label, yet the cursor still moves on as for a 20-pixel row,
  // to 375.
  const Value label = XSLE(Value(area), "Nur Text", Value());
  EXPECT_EQ(t::shownText(gui::requireControl(label)), "Nur Text");
  EXPECT_EQ(oben(), 375);
}

}  // namespace

namespace {

// Enter and Escape typed in a field reach the dialog's key entries: Escape leaves at once,
// Enter runs OK only once the field holds a valid value.
TEST_F(EntryFieldTest, EnterAndEscapeInAFieldRunTheDialogsKeys) {
  ui::fields::registerFieldFunctions();
  int oks = 0, cancels = 0;
  const Value ok(core::Callback([&](const std::vector<Value>&) { return Value(++oks); }));
  const Value cancel(core::Callback([&](const std::vector<Value>&) { return Value(++cancels); }));
  // The key row "#OK" with the ok and cancel callbacks is what Enter and Escape in the field
  // reach.
  const Value keyed = ui::framework::XDLG({}, "Tasten", core::arr(400, 200, "F"), "C",
                                          core::arr(core::arr("#OK", ok, cancel)));
  auto keyedArea = static_cast<gui::Dialog&>(*gui::requireControl(keyed)).drawingArea();
  ui::framework::XCARGOSET(Value(keyedArea), 10, 150, Value(), Value());
  const Value month =
      XSLE(Value(keyedArea), "Monat", core::arr(Value("m"), "N", 2, 0, Value(), 13), true, core::arr(1, 12));
  gui::Control::Ref field = gui::requireControl(month);
  field->setFocus();
  settle();
  // Enter checks the field first; 13 fails, so OK does not run.
  t::pressProgramKey(field, gui::key::kEnter);
  settle();
  EXPECT_EQ(oks, 0) << "13 is outside 1 to 12";
  field->setValue(Value("5"));
  t::pressProgramKey(field, gui::key::kEnter);
  settle();
  EXPECT_EQ(oks, 1);
  t::pressProgramKey(field, gui::key::kEscape);
  settle();
  // Escape runs the cancel callback once.
  EXPECT_EQ(cancels, 1);
}

TEST_F(EntryFieldTest, AFullTextFieldRefusesMoreCharactersAndNothingReachesTheNextField) {
  core::globals().declare("cKurz", "");
  core::globals().declare("cWeiter", "Beta");
  // Type C with length 5 gives a five-character buffer.
  const gui::Control::Ref full = gui::requireControl(XSLE(Value(area), "Kurz", core::arr("cKurz", "C", 5)));
  const gui::Control::Ref next =
      gui::requireControl(XSLE(Value(area), "Weiter", core::arr("cWeiter", "C", 10)));
  full->setFocus();
  settleTyping();
  ASSERT_TRUE(full->hasFocus());
  const int tones = gui::tonesSounded();
  // Of seven typed characters the first five stay; each of the two refused ones sounds a tone and
  // goes nowhere else.
  t::typeText(full, "abcdefg");
  settleTyping();
  EXPECT_EQ(full->value().text(), "abcde");
  EXPECT_EQ(next->value().text(), "Beta");
  EXPECT_EQ(gui::tonesSounded() - tones, 2);
  EXPECT_TRUE(full->hasFocus());
}

TEST_F(EntryFieldTest, DatesTakeADayAndMonthOfOneDigitAndTwoDigitYearsStayRejectedByLength) {
  // Fixes today at 15 June 2024 so dates typed without a year resolve the same way on every run.
  platform::clock::setFixedToday(core::Date::fromYmd(2024, 6, 15));
  const gui::Control::Ref day =
      gui::requireControl(XSLE(Value(area), "Tag", core::arr("dTag", "D", 8), true));
  const gui::Control::Ref later =
      gui::requireControl(XSLE(Value(area), "Sp\xE4ter", core::arr("dSpaeter", "D1", 8), true));
  struct Case {
    gui::Control::Ref field;
    const char* typed;
    bool accepted;
    const char* shown;
  };
  // One-digit day and month are padded; "1.1.24" is rejected and left as typed; in D1, 1 May lies
  // before 15 June and so goes to 2025, while 24 December is still ahead and stays in 2024.
  const Case cases[] = {
      {day, "1.1.2024", true, "01.01.2024"}, {day, "1.12.2024", true, "01.12.2024"},
      {day, "1.1.24", false, "1.1.24"},      {later, "1.5", true, "01.05.2025"},
      {later, "24.12", true, "24.12.2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    c.field->setValue(Value(c.typed));
    EXPECT_EQ(ui::fields::XSLE_VAL(Value(c.field)), c.accepted);
    EXPECT_EQ(c.field->value().text(), c.shown);
    // Clears the failed-field state a check leaves, so cases do not affect each other.
    ui::framework::clearFailedField();
  }
  platform::clock::setFixedToday(core::Date());
}

TEST_F(EntryFieldTest, AnArrowStepShowsAYearInItsOwnFormAtOnce) {
  const gui::Control::Ref year =
      gui::requireControl(XSLE(Value(area), "Jahr", core::arr(Value("j"), "N2", 4, 0, true, 2015), true));
  EXPECT_EQ(year->value().text(), "2015");
  // The up arrow steps by one; the new year shows at once and converts to the number 2016.
  t::pressProgramKey(year, gui::key::kUp);
  settleTyping();
  EXPECT_EQ(year->value().text(), "2016");
  EXPECT_EQ(ui::framework::XP_GETCONV(Value(year)).number(), 2016);
}

TEST_F(EntryFieldTest, FieldsThatCannotBeTypedIntoLookItAndRefuseKeysWithTheTone) {
  const Value pick(core::Callback([](const std::vector<Value>&) { return Value("Bonn"); }));
  const gui::Control::Ref picker = gui::requireControl(
      XSLE(Value(area), "Ort", core::arr(Value("o"), "C", 20, 0, Value(), "Lindau"), true, pick));
  const gui::Control::Ref spin = gui::requireControl(
      XSLE(Value(area), "Monat", core::arr(Value("m"), "N", 2, 0, Value(), 3), true, core::arr(1, 12)));
  const gui::Control::Ref typed =
      gui::requireControl(XSLE(Value(area), "Name", core::arr(Value("n"), "C", 20), true));
  // A callback selection and a range both make fields that cannot be typed into.
  for (const gui::Control::Ref& c : {picker, spin}) {
    // Such fields take the button-face background.
    EXPECT_EQ(c->background(), gui::colour::kButtonFace);
    const std::string before = c->value().text();
    const int tones = gui::tonesSounded();
    t::typeText(c, "x");
    settleTyping();
    EXPECT_EQ(c->value().text(), before);
    // Each refused key sounds one tone and leaves the text unchanged.
    EXPECT_EQ(gui::tonesSounded() - tones, 1);
  }
  // A plain C field keeps a typing background.
  EXPECT_NE(typed->background(), gui::colour::kButtonFace);
}

TEST_F(EntryFieldTest, AYesNoFieldOfFormatOrStateKeepsItsTypOnTheControl) {
  const Value format =
      XSLE(Value(area), "Format", core::arr(Value("f"), "L1", 1, 0, Value(), true), true, true);
  const Value active =
      XSLE(Value(area), "Aktiv", core::arr(Value("a"), "L2", 1, 0, Value(), true), true, true);
  const Value plain = XSLE(Value(area), "Ja", core::arr(Value("p"), "L", 1, 0, Value(), true), true, true);
  // L1 and L2 keep their Typ as a member of the control; plain L has no such member.
  EXPECT_EQ(gui::requireControl(format)->get("Typ").text(), "L1");
  EXPECT_EQ(gui::requireControl(active)->get("Typ").text(), "L2");
  EXPECT_FALSE(gui::requireControl(plain)->hasMember("Typ"));
}

}  // namespace
