// The control tree and binding: the search by kind and name, the conversions by Typ, setting
// and reading bound controls, the spin step, and the event loop.
#include <gtest/gtest.h>

#include <atomic>

#include "core/date.h"
#include "core/framework_globals.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/classes/classes.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/tests/framework_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace ui::framework;

namespace {

// Each test starts with a fresh 500 x 400 dialog of size mode "F" and its drawing area. Bound
// controls go onto that area.
class BindingTest : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // With no owner and no main window, XDLG places the dialog on the desktop.
    dlg = XDLG({}, "Bindung", core::arr(500, 400, "F"));
    // The cast relies on XDLG returning a dialog control. Fields are children of the drawing area,
    // not of the dialog itself, which is why the depth-1 search stops at the area's children.
    area = static_cast<gui::Dialog&>(*gui::requireControl(dlg)).drawingArea();
  }

  // An edit bound by a zFeld cargo.
  Value field(const gui::Control::Ref& parent, const char* name, const char* typ, gui::Point at = {10, 10}) {
    // A null name leaves the cargo without a Name, which gives the unnamed field the level test
    // needs. The position defaults to (10, 10), and the size is always 100 x 20.
    auto e = gui::SingleLineEdit::make(parent);
    Value cargo(ui::classes::ZFELD().create());
    if (name != nullptr) core::setMember(cargo, "Name", name);
    core::setMember(cargo, "Typ", typ);
    e->setCargo(cargo);
    e->create(at, {100, 20});
    // The control is handed back wrapped in a Value, the form every XP_ call takes.
    return Value(e);
  }

  Value dlg;
  gui::Control::Ref area;
};

// The frame is a group box holding two named fields, and the direct field is created last.
// Starting from a field inside the frame, the search still covers the whole drawing area.
TEST_F(BindingTest, TheSearchGoesLevelByLevelSoADirectFieldComesBeforeTheFramesFields) {
  auto frame = gui::Static::make(area);
  frame->setType(gui::stype::kGroupBox);
  frame->create({0, 100}, {300, 200});
  const Value inFrame1 = field(frame, "A", "C");
  const Value inFrame2 = field(frame, "B", "C");
  const Value direct = field(area, nullptr, "C");
  const Value found = XP_CHILD(inFrame1, "E-FELD");
  // The result is 1-based. Index 1 is the direct field even though it was created last, because
  // the area's own level is searched before the frame's children.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(found[1].identical(direct));
  EXPECT_TRUE(found[2].identical(inFrame1));
  EXPECT_TRUE(found[3].identical(inFrame2));
  // HAT_VAR matches only fields that carry a Name: the two frame fields out of three.
  EXPECT_EQ(XP_CHILD(direct, "HAT_VAR").size(), 2u);  // the direct field has no name
  // Any other kind: the class name, in any mix of capitals.
  EXPECT_EQ(XP_CHILD(direct, "singlelineEDIT").size(), 3u);
  // Only the group box matches; the fields are edits, not statics.
  EXPECT_EQ(XP_CHILD(direct, "Static").size(), 1u);
  // Depth 1 ends at the drawing area's children.
  EXPECT_EQ(XP_CHILD(direct, "E-FELD", Value(), 1).size(), 1u);
}

// One conversion case: the value to set, the Length and Decim put into the cargo, and the text the
// field should show. A shown text of " " also turns off the on-screen check.
struct ConvCase {
  const char* typ;
  Value value;
  // For Typ D, a length of 8 gives a four-digit year and 6 a two-digit year; both cases use 24 Dec
  // 2026.
  double length;
  double decim;
  const char* shown;
};

class ConversionTest : public BindingTest, public ::testing::WithParamInterface<ConvCase> {};

// C and M drop trailing blanks. With P1000, N groups thousands with '.' and uses ',' before the
// decimals, so 1234.5 at 2 decimals shows "1.234,50". N shows 0 as "0", but N1 shows it empty. D2
// reads ddmmyyyy text and D3 reads ddmm. An empty D2 or D3 converts to a single blank, and X
// passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    ByTyp, ConversionTest,
    ::testing::Values(ConvCase{"C", Value("Meier   "), 0, 0, "Meier"},
                      ConvCase{"M", Value("Notiz  "), 0, 0, "Notiz"},
                      ConvCase{"N", Value(1234.5), 7, 2, "1.234,50"}, ConvCase{"N", Value(0), 5, 0, "0"},
                      ConvCase{"N1", Value(0), 5, 0, ""}, ConvCase{"N1", Value(12), 5, 0, "12"},
                      ConvCase{"D2", Value("24122026"), 0, 0, "24.12.2026"},
                      ConvCase{"D2", Value(""), 0, 0, " "}, ConvCase{"D3", Value("2412"), 0, 0, "24.12."},
                      ConvCase{"D3", Value(""), 0, 0, " "},
                      ConvCase{"D", Value(core::Date::fromYmd(2026, 12, 24)), 8, 0, "24.12.2026"},
                      ConvCase{"D", Value(core::Date::fromYmd(2026, 12, 24)), 6, 0, "24.12.26"},
                      ConvCase{"X", Value("bleibt  "), 0, 0, "bleibt  "}));

TEST_P(ConversionTest, ShowsTheValueAndReadsItBack) {
  const ConvCase& c = GetParam();
  const Value f = field(area, "WERT", c.typ);
  const Value cargo = gui::requireControl(f)->cargo();
  core::setMember(cargo, "Length", c.length);
  core::setMember(cargo, "Decim", c.decim);
  // P1000 is set in every case, but only 1234.5 is large enough to show grouping.
  core::setMember(cargo, "P1000", true);
  // The conversion result is checked on its own first; XP_SETDATA0 with true then writes the value
  // into the control.
  EXPECT_EQ(XP_SETCONV(f, c.value).text(), c.shown);
  XP_SETDATA0(f, c.value, true);
  // For the blank-date cases, what the control shows is not asserted.
  if (std::string(c.shown) != " ") {
    EXPECT_EQ(t::shownText(gui::requireControl(f)), c.shown);  // what the operator sees
  }
  // For text Typs, Wert must hold the very value that was set. For dates and numbers, any Wert is
  // accepted.
  EXPECT_TRUE(core::memberOf(cargo, "Wert").identical(c.value) || c.value.isDate() || c.value.isNumber());
  const Value back = XP_GETCONV(f);
  const std::string typ = c.typ;
  // Numbers read back as numbers: "1.234,50" gives 1234.5, and N1's empty text gives 0.
  if (typ == "N" || typ == "N1") {
    EXPECT_EQ(back.number(), c.value.number());
  } else if (typ == "D2" || typ == "D3") {
    // Both sides are trimmed, so the empty case's " " matches the empty input.
    EXPECT_EQ(core::alltrim(back.text()), core::alltrim(c.value.text()));
  } else if (typ == "D") {
    // Only the four-digit-year case is compared as a date. "24.12.26" is not read back here.
    if (c.length == 8) {
      EXPECT_TRUE(back.isDate() && back.date() == c.value.date());
    }
  } else if (typ == "X") {
    // Typ X reads back as NIL, not as the text it showed.
    EXPECT_TRUE(back.isNil());
  } else {
    // C and M read back the trimmed text, not the original value with its trailing blanks.
    EXPECT_EQ(back.text(), c.shown);
  }
}

TEST_F(BindingTest, AComboBoxShowsKeyOrTextAndReadsBackTheKey) {
  auto box = gui::ComboBox::make(area);
  box->setComboType(gui::combo::kDropDown);
  Value cargo(ui::classes::ZFELD().create());
  core::setMember(cargo, "Name", "LAND");
  core::setMember(cargo, "Typ", "C");
  // Each Tabelle row is {key, display text}, and the rows are in the same order as the addItem
  // calls below.
  core::setMember(cargo, "Tabelle",
                  core::arr(core::arr("D", "Deutschland"), core::arr("A", "\xD6sterreich")));
  box->setCargo(cargo);
  box->addItem("Deutschland");
  box->addItem("\xD6sterreich");
  box->create({10, 50}, {150, 220});
  // The name is matched without regard to case, so "land" finds LAND. Key "A" selects the second
  // row.
  XP_SETDATA(dlg, "land", "A");  // a key selects its row
  EXPECT_EQ(box->value().text(), "\xD6sterreich");
  // A trailing blank in the name is ignored too, and the read-back gives the key, not the display
  // text.
  EXPECT_EQ(XP_GETDATA(dlg, "LAND ").text(), "A");
  XP_SETDATA0(Value(box), "Deutschland");  // a display text selects too
  EXPECT_EQ(XP_GETCONV(Value(box)).text(), "D");
  // A text outside Tabelle converts to itself rather than to NIL.
  box->setValue("Schweiz");  // not in the table: the text itself
  EXPECT_EQ(XP_GETCONV(Value(box)).text(), "Schweiz");
}

TEST_F(BindingTest, TwoControlsOfOneNameGetDataFromTheLaterAndObjectIsTheEarlier) {
  const Value first = field(area, "NAME", "C", {10, 10});
  const Value second = field(area, "Name", "C", {10, 40});
  gui::requireControl(first)->setValue("erster");
  gui::requireControl(second)->setValue("zweiter");
  // Case is ignored in the lookup, and reading data takes the value of the later field.
  EXPECT_EQ(XP_GETDATA(dlg, "name").text(), "zweiter");
  // XP_GETOBJECT returns the earlier of the two same-named fields.
  EXPECT_TRUE(XP_GETOBJECT(dlg, "NAME").identical(first));
  // An unknown name gives NIL, not an error.
  EXPECT_TRUE(XP_GETDATA(dlg, "FEHLT").isNil());
  // With true, the set reaches every field of that name and also updates Wert in the cargo.
  XP_SETDATA(dlg, "NAME", "beide", true);
  EXPECT_EQ(t::shownText(gui::requireControl(first)), "beide");
  EXPECT_EQ(t::shownText(gui::requireControl(second)), "beide");
  EXPECT_EQ(core::memberOf(gui::requireControl(second)->cargo(), "Wert").text(), "beide");
}

TEST_F(BindingTest, ChangedFindsFieldsWhoseShownValueLeftTheStartingValue) {
  const Value number = field(area, "PREIS", "N", {10, 10});
  const Value text = field(area, "ORT", "C", {10, 40});
  // UpdRel and a starting value Wert0 are put on both fields. CHANGED compares the shown value
  // against Wert0.
  for (const Value& f : {number, text}) core::setMember(gui::requireControl(f)->cargo(), "UpdRel", true);
  core::setMember(gui::requireControl(number)->cargo(), "Length", 5);
  core::setMember(gui::requireControl(number)->cargo(), "Wert0", 12);
  // Wert0 has a trailing blank, yet a shown "Bonn" counts as unchanged, so the comparison ignores
  // surrounding blanks.
  core::setMember(gui::requireControl(text)->cargo(), "Wert0", "Bonn ");
  XP_SETDATA0(number, 12);
  XP_SETDATA0(text, "Bonn");
  // With no change, CHANGED gives an empty array.
  EXPECT_EQ(XP_CHILD(dlg, "CHANGED").size(), 0u);
  // 12 to 13 is a change; the padded text is not.
  XP_SETDATA0(number, 13);
  XP_SETDATA0(text, " Bonn  ");  // blanks around it are no change
  const Value changed = XP_CHILD(dlg, "CHANGED");
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_TRUE(changed[1].identical(number));
}

struct IncrCase {
  double value;
  double step;
  double expected;
};

class IncrTest : public BindingTest, public ::testing::WithParamInterface<IncrCase> {};

// The range is 1 to 12, and leaving it jumps to the other end instead of wrapping by modulo. 12+1
// gives 1, 1-1 gives 12, and 11+3 = 14 lies past 12, so it gives 1, not 2.
INSTANTIATE_TEST_SUITE_P(Range1To12, IncrTest,
                         ::testing::Values(IncrCase{12, 1, 1}, IncrCase{1, -1, 12}, IncrCase{5, 1, 6},
                                           IncrCase{5, -1, 4}, IncrCase{11, 3, 1}));

TEST_P(IncrTest, StepsAndWrapsAtTheRange) {
  const Value f = field(area, "MONAT", "N");
  const Value cargo = gui::requireControl(f)->cargo();
  core::setMember(cargo, "Length", 2);
  core::setMember(cargo, "Range", core::arr(1, 12));
  // The counter is shared with the callback so the test can read how often bValid ran.
  auto validated = std::make_shared<int>(0);
  // bValid is declared as a member on the control, and the callback counts its calls.
  gui::requireControl(f)->declareMember("bValid",
                                        Value(core::Callback([validated](const std::vector<Value>&) {
                                          ++*validated;
                                          return Value();
                                        })));
  // Across setting and stepping, bValid must run exactly once.
  XP_SETDATA0(f, GetParam().value);
  XCP_INCR(f, GetParam().step);
  EXPECT_EQ(XP_GETCONV(f).number(), GetParam().expected);
  EXPECT_EQ(*validated, 1);
}

TEST_F(BindingTest, TheLoopAppliesTheFocusRequestAfterTheHandlerAndReturnsWhenTheDialogIsGone) {
  // The dialog is made by the thread that runs the loop: its events go to that thread.
  struct Shared {
    // ready is published by the loop thread once the dialog exists. focusInHandler starts true, so
    // a handler that never ran cannot pass the EXPECT_FALSE below.
    std::atomic<bool> ready{false};
    std::atomic<bool> focusInHandler{true};
    // The controls are handed to the test thread so it can click them and check focus.
    gui::Control::Ref first, second, next, end;
  };
  auto s = std::make_shared<Shared>();
  // MainRun runs the lambda on another thread, where XP_LOOP blocks until the dialog is destroyed.
  t::MainRun run([this, s] {
    const Value own = XDLG({}, "Schleife", core::arr(400, 300, "F"));
    gui::Control::Ref a = static_cast<gui::Dialog&>(*gui::requireControl(own)).drawingArea();
    s->first = gui::requireControl(field(a, "A", "C", {10, 10}));
    s->second = gui::requireControl(field(a, "B", "C", {10, 40}));
    s->next = gui::PushButton::make(a);
    s->next->create({10, 80}, {80, 24});
    // The handler holds the shared state weakly: the state holds the button.
    s->next->setHandler(gui::ev::kActivate,
                        Value(core::Callback([w = std::weak_ptr<Shared>(s)](const std::vector<Value>&) {
                          // Once the shared state is gone, the handler does nothing.
                          auto s = w.lock();
                          if (!s) return Value();
                          XP_FOCUS(Value(s->second));
                          // The request waits for the loop: the focus has not moved yet.
                          s->focusInHandler = s->second->hasFocus();
                          return Value();
                        })));
    s->end = gui::PushButton::make(a);
    s->end->create({100, 80}, {80, 24});
    // Destroying the dialog from this handler is what lets XP_LOOP return.
    s->end->setHandler(gui::ev::kActivate, Value(core::Callback([own](const std::vector<Value>&) {
                         gui::requireControl(own)->destroy();
                         return Value();
                       })));
    // A focus request is set before the loop starts. The loop applies it, which is why the test
    // waits for the first field to gain focus.
    core::globals().set("yFocus", Value(s->first));
    s->ready = true;
    XP_LOOP(own);
  });
  // waitUntil gives false on timeout, and the ASSERT then stops the test.
  ASSERT_TRUE(t::waitUntil([&] { return s->ready && s->first->hasFocus(); }));
  // The click runs the handler on the loop thread.
  t::click(s->next);
  ASSERT_TRUE(t::waitUntil([&] { return s->second->hasFocus(); }));
  EXPECT_FALSE(s->focusInHandler);
  // The loop clears yFocus after applying a request.
  EXPECT_TRUE(core::globals().get("yFocus").isNil());
  t::click(s->end);
  // The loop must return within 10 seconds of the dialog being destroyed.
  EXPECT_EQ(run.wait(std::chrono::seconds(10)).how, t::Outcome::How::Returned);
}

}  // namespace
