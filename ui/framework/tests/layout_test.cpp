// Layout and visibility: the re-layout codes on a resize, companions shown and hidden with
// their field, the captioned frame, absolute positions and the spin button.
#include <gtest/gtest.h>

#include "core/framework_globals.h"
#include "core/globals.h"
#include "core/object.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/classes/classes.h"
#include "ui/framework/binding.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/layout.h"
#include "ui/framework/tests/framework_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace ui::framework;

namespace {

// Each test gets its own 600 x 400 dialog from XDLG; area is its drawing area, and the area's
// cargo is the layout cursor whose links and oben members the frame test sets.
class LayoutTest : public framework_test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    dlg = XDLG({}, "Lage", core::arr(600, 400, "F"));
    area = static_cast<gui::Dialog&>(*gui::requireControl(dlg)).drawingArea();
  }

  // A field at pos with a label left of it and a selection button right of it.
  gui::Control::Ref field(gui::Point pos, const char* code) {
    // For a field at (200, 100) this puts the label at (100, 100) and the selection button at
    // (310, 100), 10 pixels clear of the 100-wide edit on each side; the relayout expectations add
    // their shift to exactly these numbers.
    auto label = gui::Static::make(area);
    label->create({pos.x - 100, pos.y}, {90, 20});
    auto pick = gui::PushButton::make(area);
    pick->create({pos.x + 110, pos.y}, {20, 20});
    auto edit = gui::SingleLineEdit::make(area);
    // The ZFELD cargo ties the three together: Ausricht holds the re-layout code, and Bezeich and
    // Auswahl hold the companions that are hidden, shown and moved with the edit.
    Value cargo(ui::classes::ZFELD().create());
    core::setMember(cargo, "Ausricht", code);
    core::setMember(cargo, "Bezeich", Value(label));
    core::setMember(cargo, "Auswahl", Value(pick));
    edit->setCargo(cargo);
    edit->create(pos, {100, 20});
    return edit;
  }
  // Both helpers read the companions back through the cargo members that field() set, so they work
  // only on edits whose cargo has them.
  static gui::Control::Ref label(const gui::Control::Ref& f) {
    return gui::asControl(core::memberOf(f->cargo(), "Bezeich"));
  }
  static gui::Control::Ref pick(const gui::Control::Ref& f) {
    return gui::asControl(core::memberOf(f->cargo(), "Auswahl"));
  }

  Value dlg;
  gui::Control::Ref area;
};

// dx and dy are the shift expected under the code when the dialog grows from 600 x 400 to 700 x
// 450, that is by 100 across and 50 down.
struct MoveCase {
  const char* code;
  int dx;
  int dy;
};

class RelayoutTest : public LayoutTest, public ::testing::WithParamInterface<MoveCase> {};

// By the data, codes starting with R move by the full 100 across and codes ending in O move by the
// full 50 down, while HV moves nothing and stretches instead, as the size test shows.
INSTANTIATE_TEST_SUITE_P(Codes, RelayoutTest,
                         ::testing::Values(MoveCase{"LO", 0, 50}, MoveCase{"RO", 100, 50},
                                           MoveCase{"LU", 0, 0}, MoveCase{"RU", 100, 0},
                                           MoveCase{"HV", 0, 0}));

TEST_P(RelayoutTest, AResizeFrom600x400To700x450MovesFieldAndCompanions) {
  gui::Control::Ref shown = field({200, 100}, GetParam().code);
  gui::Control::Ref hidden = field({200, 200}, GetParam().code);
  // Hidden before the resize, it must still move like the shown one, to (200 + dx, 200 + dy), yet
  // stay hidden along with its label and button.
  XP_HIDE(Value(hidden));
  XSETNEWPOSALL(dlg, core::arr(600, 400), core::arr(700, 450));
  const MoveCase& m = GetParam();
  EXPECT_EQ(shown->position(), (gui::Point{200 + m.dx, 100 + m.dy}));
  EXPECT_EQ(label(shown)->position(), (gui::Point{100 + m.dx, 100 + m.dy}));
  // With RO the edit goes to (300, 150), the label to (200, 150) and the button to (410, 150).
  EXPECT_EQ(pick(shown)->position(), (gui::Point{310 + m.dx, 100 + m.dy}));
  EXPECT_EQ(hidden->position(), (gui::Point{200 + m.dx, 200 + m.dy}));
  for (const auto& c : {shown, label(shown), pick(shown)}) EXPECT_TRUE(c->isVisible());
  // What the program hid stays hidden, with its companions.
  for (const auto& c : {hidden, label(hidden), pick(hidden)}) EXPECT_FALSE(c->isVisible());
}

TEST_F(LayoutTest, NewSizeStretchesByTheFullDifferenceOnlyWithHAndV) {
  gui::Control::Ref f = field({200, 100}, "LO");
  // Going from 600 x 400 to 700 x 450, the 100 x 20 field grows by the whole differences, to 200 x
  // 70.
  XSETNEWSIZ(Value(f), core::arr(600, 400), core::arr(700, 450), "HV");
  EXPECT_EQ(f->size(), (gui::Size{200, 70}));
  // LO changes no size, so the field stays 200 x 70.
  XSETNEWSIZ(Value(f), core::arr(600, 400), core::arr(700, 450), "LO");
  EXPECT_EQ(f->size(), (gui::Size{200, 70}));
  // Shrinking with H alone takes the 100 off the width only: 200 - 100 = 100, and the height stays
  // 70.
  XSETNEWSIZ(Value(f), core::arr(700, 450), core::arr(600, 400), "H");
  EXPECT_EQ(f->size(), (gui::Size{100, 70}));
}

TEST_F(LayoutTest, HideAndShowTakeTheCompanionsAndSetVisibleOnlyTheLabel) {
  Value three = core::arr(Value(field({200, 50}, "LO")), Value(field({200, 100}, "LO")),
                          Value(field({200, 150}, "LO")));
  // Hiding an array hides each of its fields together with both companions.
  XP_HIDE(three);
  for (const Value& v : three.elements()) {
    gui::Control::Ref f = gui::requireControl(v);
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(label(f)->isVisible());
    EXPECT_FALSE(pick(f)->isVisible());
  }
  // These arrays are indexed from 1, so three[2] is the middle field; XP_SHOW brings back its
  // selection button as well.
  XP_SHOW(three[2]);
  EXPECT_TRUE(gui::requireControl(three[2])->isVisible());
  EXPECT_TRUE(pick(gui::requireControl(three[2]))->isVisible());
  // XP_SETVISIBLE: the label follows, the selection button does not.
  gui::Control::Ref f = gui::requireControl(three[1]);
  // three[1] is the first field, still hidden from XP_HIDE above.
  XP_SETVISIBLE(three[1], true);
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(label(f)->isVisible());
  EXPECT_FALSE(pick(f)->isVisible());
  // On a visible field nothing happens, even with its label hidden.
  label(f)->hide();
  // XP_SETVISIBLE acts only on a hidden field, so the hidden label of a visible field is not
  // brought back.
  XP_SETVISIBLE(three[1], true);
  EXPECT_FALSE(label(f)->isVisible());
}

TEST_F(LayoutTest, AFrameOfFourRowsIs135HighAndLowersTheCursor) {
  // cursor refers to the area's own cargo object, so the members set on it are what XCP_RAHMEN
  // reads and then changes.
  Value cursor = area->cargo();
  core::setMember(cursor, "links", 10);
  core::setMember(cursor, "oben", 300);
  // The size array is rewritten in place: four rows become a height of 135, which is checked on
  // this same array below.
  const Value size = core::arr(300, 4);
  const Value frame = XCP_RAHMEN(Value(area), "Anschrift", size, "RO");
  EXPECT_EQ(gui::toSize(size), (gui::Size{300, 135}));
  // With oben at 300, the frame's top lands at 195 and oben drops to 285, so the next element is
  // placed from there.
  EXPECT_EQ(gui::requireControl(frame)->position(), (gui::Point{0, 195}));
  EXPECT_EQ(gui::requireControl(frame)->size(), (gui::Size{300, 135}));
  EXPECT_EQ(core::memberOf(cursor, "oben").number(), 285);
  EXPECT_EQ(t::shownText(gui::requireControl(frame)), "Anschrift");
  // It takes part in re-layout with its code.
  XSETNEWPOSALL(dlg, core::arr(600, 400), core::arr(700, 450));
  // RO shifts the frame by the full 100 and 50, from (0, 195) to (100, 245).
  EXPECT_EQ(gui::requireControl(frame)->position(), (gui::Point{100, 245}));
}

TEST_F(LayoutTest, SetShowPlacesShowsAndUnmarksEveryEditPart) {
  auto edit = gui::SingleLineEdit::make(area);
  edit->setValue("Meier");
  // The control is created hidden (the false argument), so the visibility check below shows that
  // XSETSHOW is what shows it.
  edit->create({10, 100}, {150, 20}, false);
  auto box = gui::ComboBox::make(area);
  box->addItem("Bonn");
  box->selectItem(1);
  box->create({10, 200}, {150, 120}, false);
  for (const gui::Control::Ref& c : {gui::Control::Ref(edit), gui::Control::Ref(box)}) {
    // Each control kind has its own setMarked, hence the two casts; a mark from 1 to 4 must
    // collapse to (1, 1) after XSETSHOW.
    if (auto* e = dynamic_cast<gui::SingleLineEdit*>(c.get())) e->setMarked(1, 4);
    if (auto* b = dynamic_cast<gui::ComboBox*>(c.get())) b->setMarked(1, 4);
    XSETSHOW(Value(c), core::arr(20, 30), core::arr(120, 20));
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->position(), (gui::Point{20, 30}));
  }
  EXPECT_EQ(edit->marked(), (std::pair<int, int>{1, 1}));
  EXPECT_EQ(box->marked(), (std::pair<int, int>{1, 1}));
}

TEST_F(LayoutTest, AbsolutePositionAddsEveryParentAndChangesTheArray) {
  auto owner = gui::Dialog::make();
  owner->create({100, 200}, {300, 200});
  auto c = gui::Static::make(owner);
  c->create({5, 5}, {20, 20});
  const Value start = core::arr(0, 0);
  // The start array itself is rewritten: the child's (5, 5) plus the owner's (100, 200) gives
  // (105, 205), and a start of (1, 2) gives (106, 207).
  const Value abs = XP_ABSPOS(Value(c), start);
  EXPECT_EQ(gui::toPoint(abs), (gui::Point{105, 205}));
  EXPECT_EQ(gui::toPoint(start), (gui::Point{105, 205}));
  EXPECT_EQ(gui::toPoint(XP_ABSPOS(Value(c), core::arr(1, 2))), (gui::Point{106, 207}));
  // Without an owner, the window is centred on the 1024 x 768 test screen: ((1024 - 400) / 2, (768
  // - 300) / 2) = (312, 234).
  EXPECT_EQ(gui::toPoint(XP_CENTERPOS(core::arr(400, 300))), (gui::Point{312, 234}));
  // With the 300 x 200 owner, centring is relative to the owner: ((300 - 100) / 2, (200 - 100) /
  // 2) = (100, 50).
  EXPECT_EQ(gui::toPoint(XP_CENTERPOS(core::arr(100, 100), Value(owner))), (gui::Point{100, 50}));
}

TEST_F(LayoutTest, ASpinButtonShowsItsVariableAndStepsWithinItsRange) {
  core::globals().declare("nNaechte", 3);
  // The spin is bound to the global declared above: it starts at that global's value, 3, and its
  // cargo names the variable with type N and UpdRel set.
  const Value spin = XCP_SPIN(Value(area),
                              "N\xE4"
                              "chte",
                              "nNaechte", core::arr(20, 200), core::arr(1, 14));
  gui::Control::Ref s = gui::requireControl(spin);
  // Although it is given (20, 200), the 50 x 22 spin ends up at (20, 177).
  EXPECT_EQ(s->position(), (gui::Point{20, 177}));
  EXPECT_EQ(s->size(), (gui::Size{50, 22}));
  EXPECT_EQ(s->value().number(), 3);
  const Value cargo = s->cargo();
  EXPECT_EQ(core::memberOf(cargo, "Name").text(), "nNaechte");
  EXPECT_EQ(core::memberOf(cargo, "Typ").text(), "N");
  EXPECT_TRUE(core::memberOf(cargo, "UpdRel").logical());
  // XCP_SPIN also makes a control in the area that carries the given caption.
  EXPECT_NE(t::findByCaption(area,
                             "N\xE4"
                             "chte"),
            nullptr);
  // No child counts as changed until the value moves; setting the value to 5 makes the spin the
  // one changed child.
  EXPECT_EQ(XP_CHILD(dlg, "CHANGED").size(), 0u);
  s->setValue(5);
  EXPECT_EQ(XP_CHILD(dlg, "CHANGED").size(), 1u);
}

TEST_F(LayoutTest, FocusRequestsWaitAndPendingEventsAreDiscarded) {
  auto edit = gui::SingleLineEdit::make(area);
  edit->create({10, 10}, {100, 20});
  edit->setFocus();
  // Focus arrives through the window system, so the test waits for it before calling XP_FOCUS.
  ASSERT_TRUE(t::waitUntil([&] { return edit->hasFocus(); }));
  // yFocus is emptied so that a focus request, or the lack of one, can be seen.
  core::globals().set("yFocus", Value());
  XP_FOCUS(Value(edit));  // has the focus: no request
  EXPECT_TRUE(core::globals().get("yFocus").isNil());
  XP_FOCUS(dlg);
  EXPECT_TRUE(core::globals().get("yFocus").identical(dlg));
  edit->postEvent(gui::ev::kUser);
  edit->postEvent(gui::ev::kUser + 1);
  // XP_APPDEL drops both posted events from the thread queue.
  XP_APPDEL();
  EXPECT_EQ(gui::threadQueue()->pending(), 0u);
}

}  // namespace
