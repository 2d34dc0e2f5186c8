// The dialog builder: sizes and positions of XDLG on a desktop of 1024 x 768, with and
// without a main window, the cargo it attaches, and the window walk.
#include <gtest/gtest.h>

#include "core/framework_globals.h"
#include "core/globals.h"
#include "core/object.h"
#include "platform/clock/clock.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/classes/classes.h"
#include "ui/classes/zdialog.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/tests/framework_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace ui::framework;

namespace {

using DialogBuilderTest = framework_test::FrameworkTest;

// A shorthand that unwraps a Value into its control.
gui::Control::Ref ctl(const Value& v) {
  return gui::requireControl(v);
}

// Every size and position below is worked out against this 1024 x 768 desktop.
TEST_F(DialogBuilderTest, TheDesktopIsTheSizeTheTablesAreWrittenFor) {
  EXPECT_EQ(gui::desktopSize(), (gui::Size{1024, 768}));
}

// 9999 x 9999 is limited to one less than the desktop width and 110 less than its height: 1023 x
// 658.
TEST_F(DialogBuilderTest, AsLargeAsAllowedOnTheDesktopIs1023By658) {
  const Value size = core::arr(9999, 9999, "F");
  const Value dlg = XDLG({}, "Gro\xDF", size);
  EXPECT_EQ(ctl(dlg)->size(), (gui::Size{1023, 658}));
  // XDLG writes the limited size back into the caller's array.
  EXPECT_EQ(gui::toSize(size), (gui::Size{1023, 658}));
  EXPECT_EQ(ctl(dlg)->caption(), "Gro\xDF");
}

// The missing height is filled with the maximum, 658, and the missing mode with "F".
TEST_F(DialogBuilderTest, AShortSizeArrayIsCompletedInPlace) {
  const Value size = core::arr(400);
  const Value dlg = XDLG({}, "Kurz", size);
  ASSERT_EQ(size.size(), 3u);
  EXPECT_EQ(size[1].number(), 400);
  EXPECT_EQ(size[2].number(), 658);
  EXPECT_EQ(size[3].text(), "F");
  EXPECT_EQ(ctl(dlg)->size(), (gui::Size{400, 658}));
  // Without a size at all: the default 639 x 477.
  EXPECT_EQ(ctl(XDLG({}, "Standard"))->size(), (gui::Size{639, 477}));
}

// A position code and where a 400 x 300 dialog lands for it.
struct PositionCase {
  const char* code;
  gui::Point expected;
};

class PositionCodeTest : public DialogBuilderTest, public ::testing::WithParamInterface<PositionCase> {};

// 400 x 300 on 1024 x 768: middle x 308, right x 621, top y 443, middle y 209, bottom y 3.
INSTANTIATE_TEST_SUITE_P(Codes, PositionCodeTest,
                         ::testing::Values(PositionCase{"C", {308, 209}}, PositionCase{"MO", {308, 443}},
                                           PositionCase{"RO", {621, 443}}, PositionCase{"RM", {621, 209}},
                                           PositionCase{"MU", {308, 3}}, PositionCase{"RU", {621, 3}},
                                           PositionCase{"MOX", {308, 443}}));

// y grows upward, so "O" gives the largest y. The middle x is (1024-400)/2-4 = 308 and the right x
// is 1024-400-3 = 621. The top y is 768-300-25 = 443 and the middle y is (768-300)/2-25 = 209.
// "MOX" lands like "MO".
TEST_P(PositionCodeTest, PlacesTheDialogOnTheDesktop) {
  const Value dlg = XDLG({}, "Lage", core::arr(400, 300, "F"), Value(GetParam().code));
  EXPECT_EQ(ctl(dlg)->position(), GetParam().expected);
  EXPECT_EQ(ctl(dlg)->size(), (gui::Size{400, 300}));
}

// The owner sits at (200, 150), so the result is (197, 147). An empty code and "XY" land there
// just like "LU".
TEST_F(DialogBuilderTest, AnUnknownCodeTakesTheOwnersLowerLeftCornerLessThree) {
  auto owner = gui::Dialog::make();
  owner->create({200, 150}, {500, 400});
  for (const char* code : {"LU", "", "XY"})
    EXPECT_EQ(ctl(XDLG(Value(owner), "Ecke", core::arr(100, 100, "O"), Value(code)))->position(),
              (gui::Point{197, 147}))
        << code;
}

// Mode "O" limits the dialog to one less than the owner's width and 110 less than its height, 499
// x 290. With integer division, x = 0-4+100 = 96 and y = 100-25+50 = 125.
TEST_F(DialogBuilderTest, AnOwnerOtherThanTheApplicationWindowShiftsAndLimitsTheDialog) {
  auto owner = gui::Dialog::make();
  owner->create({100, 50}, {500, 400});
  // Mode "O": at most {499, 290}; centred on the owner, plus the owner's position.
  const Value size = core::arr(9999, 200, "O");
  const Value dlg = XDLG(Value(owner), "Eigner", size);
  EXPECT_EQ(ctl(dlg)->size(), (gui::Size{499, 200}));
  EXPECT_EQ(ctl(dlg)->position(), (gui::Point{(500 - 499) / 2 - 4 + 100, (400 - 200) / 2 - 25 + 50}));
  EXPECT_EQ(ctl(dlg)->owner(), owner);
}

// The frame limit of 799 x 490 comes from 800 x 600 by the same -1 and -110.
TEST_F(DialogBuilderTest, InsideAMainWindowTheDialogIsClampedBelowItsTopAndLeftOfItsRightEdge) {
  auto main = gui::Dialog::make();
  main->create({0, 0}, {800, 600});
  core::globals().set("yMDI", Value(main));
  // Frame limit {799, 490}; "RO" would put it at (621, 443): clamped to (400, 245).
  const Value ro = XDLG({}, "Rechts oben", core::arr(400, 300, "F"), "RO");
  // Inside a main window, the dialog becomes a child of the main window's drawing area.
  EXPECT_EQ(ctl(ro)->parent(), main->drawingArea());
  // x is limited to 800-400 = 400 and y to 600-55-300 = 245.
  EXPECT_EQ(ctl(ro)->position(), (gui::Point{400, 245}));
  // Lower left corner (-3, -3): a negative x or y becomes 0.
  const Value lu = XDLG({}, "Links unten", core::arr(400, 300, "F"), "LU");
  EXPECT_EQ(ctl(lu)->position(), (gui::Point{0, 0}));
  // Taller than the main window minus 55: a negative y.
  const Value tall = XDLG({}, "Hoch", core::arr(300, 9999, "F"), "C");
  EXPECT_EQ(ctl(tall)->size(), (gui::Size{300, 490}));
  // The height is limited to 490, and y is 600-55-490 = 55.
  EXPECT_EQ(ctl(tall)->position().y, 600 - 55 - 490);
  // The main window's drawing area size is recorded.
  EXPECT_EQ(gui::toSize(core::memberOf(ctl(ro)->cargo(), "aMDIsz")), main->drawingArea()->size());
}

// An unknown mode shows a message box. That box blocks, so XDLG runs on another thread.
TEST_F(DialogBuilderTest, AnUnknownSizeModeIsReportedAndThenLimitedByTheFrame) {
  std::shared_ptr<Value> made = std::make_shared<Value>();
  t::MainRun run([made] { *made = XDLG({}, "Modus", core::arr(9999, 9999, "X")); });
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Falscher Parameter bei xDlg - aSize[3]");
  ASSERT_TRUE(t::pressBoxButton("OK"));
  ASSERT_EQ(run.wait().how, t::Outcome::How::Returned);
  // After the box is answered, the unknown mode is limited like "F", to 1023 x 658.
  EXPECT_EQ(ctl(*made)->size(), (gui::Size{1023, 658}));
}

TEST_F(DialogBuilderTest, TheCargoHoldsKeysPlaceAndTheDrawingAreaTheStandardCursor) {
  // Short and NIL key entries are accepted without error.
  const Value keys = core::arr(core::arr("Text"), Value());  // a short entry and a NIL entry
  const Value dlg = XDLG({}, "Karte", core::arr(500, 400, "F"), "C", keys);
  const Value cargo = ctl(dlg)->cargo();
  ASSERT_TRUE(ui::classes::isDialogCargo(cargo));
  // F_Keys holds the caller's array itself, not a copy.
  EXPECT_TRUE(core::memberOf(cargo, "F_Keys").identical(keys));
  EXPECT_EQ(gui::toSize(core::memberOf(cargo, "aWSize")), (gui::Size{500, 400}));
  EXPECT_EQ(gui::toPoint(core::memberOf(cargo, "aWPos")), ctl(dlg)->position());
  const gui::Control::Ref area = static_cast<gui::Dialog&>(*ctl(dlg)).drawingArea();
  const Value cursor = area->cargo();
  ASSERT_TRUE(ui::classes::isDialogCargo(cursor));
  const gui::Size as = area->size();
  // The cursor starts 10 from the left and bottom, 10 short of the right edge and 40 below the
  // top.
  EXPECT_EQ(core::memberOf(cursor, "links").number(), 10);
  EXPECT_EQ(core::memberOf(cursor, "unten").number(), 10);
  EXPECT_EQ(core::memberOf(cursor, "rechts").number(), as.width - 10);
  EXPECT_EQ(core::memberOf(cursor, "oben").number(), as.height - 40);
  EXPECT_EQ(core::memberOf(cursor, "Len1").number(), 150);
  EXPECT_EQ(core::memberOf(cursor, "Len2").number(), 200);
  EXPECT_EQ(core::memberOf(cursor, "Len3").number(), 50);
  EXPECT_EQ(core::memberOf(cursor, "Abstand").number(), 25);
  EXPECT_EQ(core::memberOf(cursor, "RC").number(), 0);
  EXPECT_EQ(core::memberOf(cursor, "aPush").size(), 0u);
  EXPECT_FALSE(core::memberOf(cursor, "EnterForTab").logical());
  EXPECT_FALSE(core::memberOf(cursor, "lWarn").logical());
  EXPECT_TRUE(core::memberOf(cursor, "changed").isNil());
  // A tab page's cursor starts 70 below its top.
  auto page = gui::TabPage::make(area);
  page->create({0, 0}, {300, 200});
  // XSTDCARGO gives the page its cursor and returns it. Its top is 200-70 = 130.
  EXPECT_EQ(core::memberOf(XSTDCARGO(Value(page)), "oben").number(), 130);
  // The arguments map to links 20, oben 300, Len1 and Len2. NIL leaves Len1 at 150, and 120 sets
  // Len2.
  XCARGOSET(Value(area), 20, 300, Value(), 120);
  EXPECT_EQ(core::memberOf(cursor, "links").number(), 20);
  EXPECT_EQ(core::memberOf(cursor, "oben").number(), 300);
  EXPECT_EQ(core::memberOf(cursor, "Len1").number(), 150);
  EXPECT_EQ(core::memberOf(cursor, "Len2").number(), 120);
}

TEST_F(DialogBuilderTest, AnEscapeEntryWithoutButtonBecomesTheCloseAction) {
  auto closed = std::make_shared<int>(0);
  const Value action(core::Callback([closed](const std::vector<Value>&) {
    ++*closed;
    return Value();
  }));
  // The entry has no caption, so no button is made. Closing the window runs the action for the
  // Escape key.
  const Value keys = core::arr(core::arr(Value(), action, gui::key::kEscape));
  const Value dlg = XDLG({},
                         "Schlie\xDF"
                         "en",
                         core::arr(300, 200, "F"), "C", keys);
  t::closeWindow(ctl(dlg));
  // After the first event or action call, further events are drained so that a second call would
  // show up; the action must run exactly once.
  ASSERT_TRUE(t::waitUntil([&] { return gui::drainEvents(1) > 0 || *closed > 0; }));
  gui::drainEvents(5);
  EXPECT_EQ(*closed, 1);
  EXPECT_TRUE(ctl(dlg)->isCreated());  // the action decides; the window stays
}

TEST_F(DialogBuilderTest, MovesShortlyAfterAResizeStampAreIgnored) {
  const Value dlg = XDLG({}, "Lage", core::arr(300, 200, "F"));
  const Value cargo = ctl(dlg)->cargo();
  const Value before = core::memberOf(cargo, "aWPos");
  // yResize holds the seconds since midnight of the last resize. A save within the same moment
  // leaves aWPos as it was.
  core::globals().set("yResize", platform::clock::secondsSinceMidnight());
  XDLG_SAVEPS(dlg, core::arr(7, 8), Value());
  EXPECT_TRUE(core::memberOf(cargo, "aWPos").identical(before));
  // Two seconds after the stamp, both the position and the size are recorded.
  core::globals().set("yResize", platform::clock::secondsSinceMidnight() - 2);
  XDLG_SAVEPS(dlg, core::arr(7, 8), core::arr(310, 210));
  EXPECT_EQ(gui::toPoint(core::memberOf(cargo, "aWPos")), (gui::Point{7, 8}));
  EXPECT_EQ(gui::toSize(core::memberOf(cargo, "aWSize")), (gui::Size{310, 210}));
}

TEST_F(DialogBuilderTest, AClosedDialogFreesItsFieldsAndKeepsItsCargoForTheCaller) {
  const Value keys = core::arr(core::arr(
      "OK", Value(core::Callback([](const std::vector<Value>&) { return Value(); })), gui::key::kEnter));
  const Value dlg = XDLG({}, "Felder", core::arr(300, 200, "F"), "C", keys);
  gui::Control::Ref area = static_cast<gui::Dialog&>(*ctl(dlg)).drawingArea();
  // Weak pointers observe whether the controls are freed, without keeping them alive.
  std::weak_ptr<gui::Control> weakField, weakLabel, weakButton;
  {
    // A bound field as the field builder makes it: its cargo names the field and its label.
    auto label = gui::Static::make(area);
    label->create({10, 100}, {100, 20});
    auto field = gui::SingleLineEdit::make(area);
    field->create({120, 100}, {100, 20});
    Value cargo(ui::classes::ZFELD().create());
    // The cargo points back at the field and at its label, so the field is reachable from its own
    // cargo.
    core::setMember(cargo, "Master", Value(field));
    core::setMember(cargo, "Bezeich", Value(label));
    field->setCargo(cargo);
    // A button whose action holds the dialog, listed in the drawing area's cursor.
    auto button = gui::PushButton::make(area);
    button->create({10, 10}, {80, 24});
    // The handler captures dlg, so the button holds the dialog that holds the button.
    button->setHandler(gui::ev::kActivate,
                       Value(core::Callback([dlg](const std::vector<Value>&) { return dlg; })));
    core::memberOf(area->cargo(), "aPush").elements().push_back(Value(button));
    weakField = field;
    weakLabel = label;
    weakButton = button;
  }
  // The test drops its own reference, so only the dialog's tree keeps the area.
  area.reset();
  // RC is set before destroy to check that it survives the close.
  core::setMember(ctl(dlg)->cargo(), "RC", 1);

  ctl(dlg)->destroy();
  // Pending events on this thread may still hold references; clearing them lets the expiry checks
  // see the final state.
  gui::threadQueue()->clear();
  EXPECT_TRUE(weakField.expired());
  EXPECT_TRUE(weakLabel.expired());
  EXPECT_TRUE(weakButton.expired());
  // The cargo is still readable after destroy, with RC and F_Keys intact.
  const Value cargo = ctl(dlg)->cargo();
  ASSERT_TRUE(ui::classes::isDialogCargo(cargo));
  EXPECT_EQ(core::memberOf(cargo, "RC").number(), 1);
  EXPECT_TRUE(core::memberOf(cargo, "F_Keys").identical(keys));
}

TEST_F(DialogBuilderTest, TheHalfSecondAfterAResizeStampCountsAcrossMidnight) {
  const Value dlg = XDLG({}, "Mitternacht", core::arr(300, 200, "F"));
  const Value cargo = ctl(dlg)->cargo();
  const Value before = core::memberOf(cargo, "aWPos");
  struct Restore {
    // The destructor sets the clock back to -1 even when an assertion ends the test early.
    ~Restore() { platform::clock::setTimeOfDay(-1); }
  } restore;
  platform::clock::setTimeOfDay(86399.8);  // 23:59:59.8
  core::globals().set("yResize", platform::clock::secondsSinceMidnight());
  XDLG_SAVEPS(dlg, core::arr(5, 6), Value());
  EXPECT_TRUE(core::memberOf(cargo, "aWPos").identical(before));
  platform::clock::setTimeOfDay(0.1);  // 00:00:00.1, 0.3 s later
  // 0.3 s has passed across midnight. The time since the stamp is taken across the day boundary,
  // not as 0.1 minus 86399.8, so the move is still ignored.
  XDLG_SAVEPS(dlg, core::arr(7, 8), Value());
  EXPECT_TRUE(core::memberOf(cargo, "aWPos").identical(before));
  platform::clock::setTimeOfDay(1);  // 00:00:01, 1.2 s later
  // 1.2 s has passed, so this move is recorded.
  XDLG_SAVEPS(dlg, core::arr(9, 10), Value());
  EXPECT_EQ(gui::toPoint(core::memberOf(cargo, "aWPos")), (gui::Point{9, 10}));
}

TEST_F(DialogBuilderTest, TheWindowWalkFindsTheDialogThroughATabPageAndStopsOutsideTheTree) {
  const Value dlg = XDLG({}, "Reiter", core::arr(400, 300, "F"));
  auto page = gui::TabPage::make(ctl(dlg));
  page->create({0, 0}, {300, 200});
  auto edit = gui::SingleLineEdit::make(page);
  edit->create({10, 10}, {100, 20});
  // The walk climbs from the edit through the tab page to the dialog.
  EXPECT_EQ(ctl(XP_MAINWIN(Value(edit))), ctl(dlg));
  // A control with no parent and a non-object both give NIL.
  EXPECT_TRUE(XP_MAINWIN(Value(gui::Static::make(nullptr))).isNil());
  EXPECT_TRUE(XP_MAINWIN(Value("kein Objekt")).isNil());
  // The owner walk: a dialog owned by the first one.
  const Value second = XDLG(dlg, "Zweiter", core::arr(200, 100, "F"));
  // The second dialog is both the parent and the owner of the button.
  auto inner = gui::PushButton::make(ctl(second), ctl(second));
  EXPECT_EQ(ctl(XP_NEXTWIN(Value(inner))), ctl(second));
  // Starting from the second dialog's owner, the walk leads to the first dialog.
  EXPECT_EQ(ctl(XP_NEXTWIN(Value(ctl(second)->owner()))), ctl(dlg));
}

}  // namespace
