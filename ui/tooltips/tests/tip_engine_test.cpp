// The tip engine driven one look at a time, with its own clock and with events seeded into a
// queue it watches, over real windows: what it shows is read back from the pop-up's window.
#include "ui/tooltips/tip_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/tooltips/testing/shown_tips.h"
#include "ui/tooltips/tip_label.h"

namespace gui = platform::gui;
namespace tips = ui::tooltips;
using core::Value;
using gui::Point;
using tips::testing::shownTipLines;
using tips::testing::shownTips;
using namespace core::literals;

namespace {

class TipEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = gui::Dialog::make();
    dialog->create({100, 100}, {400, 150});
    area = dialog->drawingArea();
    weiter = button({10, 10}, "Weiter = Funktion ausführen"_w);
    zurueck = button({100, 10}, "Zurück"_w);
    tips::TipSources sources;
    sources.newestEvent = [q = queue] { return q->newest(); };
    sources.secondsSinceMidnight = [this] { return now(); };
    sources.sleep = [this](long hundredths) { ticks_ += hundredths; };
    engine = std::make_unique<tips::zTipEngine>(sources);
  }
  void TearDown() override {
    engine.reset();
    gui::testing::resetProgram();
  }

  gui::Control::Ref button(Point pos, const std::string& tip) {
    auto b = gui::PushButton::make(dialog);
    b->setCaption("Knopf");
    b->create(pos, {80, 30});
    tips::attachTipLabel(Value(b), tip);
    return b;
  }
  void post(int code, const gui::Control::Ref& c, Point p) {
    queue->post(gui::Event{code, core::arr(p.x, p.y), {}, c});
  }
  void motion(const gui::Control::Ref& c, Point p) { post(gui::ev::kMotion, c, p); }
  // Lets the engine look for that long, 10 ms a look.
  void run(double seconds) {
    for (long n = std::lround(seconds * 100); n > 0; --n) engine->cycle();
  }
  // The time of day, from 10:00 on.
  double now() const { return std::fmod(36000.0 + static_cast<double>(ticks_) / 100.0, 86400.0); }
  // Where the tip's lower left corner belongs for the mouse at p in c.
  static Point tipCorner(const gui::Control::Ref& c, Point p) {
    const Point abs = c->absolutePosition();
    return {abs.x + p.x + 6, abs.y + p.y - 40};
  }

  std::shared_ptr<gui::EventQueue> queue = std::make_shared<gui::EventQueue>();
  std::shared_ptr<gui::Dialog> dialog;
  gui::Control::Ref area, weiter, zurueck;
  std::unique_ptr<tips::zTipEngine> engine;
  long ticks_ = 0;
};

TEST_F(TipEngineTest, ARestOfOneSecondShowsTheTipRightOfAndBelowTheMouse) {
  motion(weiter, {20, 15});
  run(1.0);
  EXPECT_TRUE(shownTips().empty());
  run(0.3);
  auto shown = shownTips();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->absolutePosition(), tipCorner(weiter, {20, 15}));
  EXPECT_EQ(shownTipLines(), std::vector<std::string>{"Weiter = Funktion ausführen"_w});
  EXPECT_TRUE(engine->tipIsShown());
}

TEST_F(TipEngineTest, MovesWithinSixtyPixelsRestartTheRestWithoutHidingTheTip) {
  // Before the tip: a small move starts the rest again, and the tip comes where the mouse rests.
  motion(weiter, {20, 15});
  run(0.7);
  motion(weiter, {40, 20});
  run(0.7);
  EXPECT_TRUE(shownTips().empty());
  run(0.6);
  ASSERT_EQ(shownTips().size(), 1u);
  const Point corner = tipCorner(weiter, {40, 20});
  EXPECT_EQ(shownTips()[0]->absolutePosition(), corner);

  // With the tip shown: moves up to 60 px from where the watch started (20, 15) leave it.
  for (Point p : {Point{70, 25}, Point{80, 75}, Point{-40, -45}, Point{20, 15}}) {
    motion(weiter, p);
    run(0.2);
    ASSERT_EQ(shownTips().size(), 1u) << p.x << "," << p.y;
    EXPECT_EQ(shownTips()[0]->absolutePosition(), corner);
  }
  // Further away the watch starts anew: the tip goes and comes back after a rest.
  motion(weiter, {81, 15});
  run(0.1);
  EXPECT_TRUE(shownTips().empty());
  run(1.2);
  ASSERT_EQ(shownTips().size(), 1u);
  EXPECT_EQ(shownTips()[0]->absolutePosition(), tipCorner(weiter, {81, 15}));
}

struct NeighbourCase {
  const char* name;
  double awayFromTips;  // seconds on the bare drawing area between the two buttons; < 0: none
  bool atOnce;
};

TEST_F(TipEngineTest, ANeighboursTipFollowsAtOnceOnlyWhileTheLastTipIsFresh) {
  const NeighbourCase cases[] = {
      {"straight from one button to the next", -1, true},
      {"over the bare area for 0.3 s", 0.3, true},
      {"over the bare area for 0.7 s", 0.7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) SetUp();
    motion(weiter, {20, 15});
    run(1.3);
    ASSERT_EQ(shownTips().size(), 1u);
    if (c.awayFromTips >= 0) {
      motion(area, {95, 20});
      run(0.1);
      EXPECT_TRUE(shownTips().empty());
      run(c.awayFromTips);
    }
    motion(zurueck, {10, 10});
    run(0.1);
    if (c.atOnce) {
      EXPECT_EQ(shownTipLines(), std::vector<std::string>{"Zurück"_w});
      EXPECT_EQ(shownTips()[0]->absolutePosition(), tipCorner(zurueck, {10, 10}));
    } else {
      EXPECT_TRUE(shownTips().empty());
      run(1.2);
      EXPECT_EQ(shownTipLines(), std::vector<std::string>{"Zurück"_w});
    }
    TearDown();
  }
}

TEST_F(TipEngineTest, AClickHidesTheTipAndBlocksItsControlUntilTheMouseIsOnAnotherLabelledOne) {
  motion(weiter, {20, 15});
  run(1.3);
  ASSERT_EQ(shownTips().size(), 1u);
  post(gui::ev::kLeftDown, weiter, {20, 15});
  run(0.1);
  EXPECT_TRUE(shownTips().empty());

  motion(weiter, {25, 15});
  run(2.0);
  EXPECT_TRUE(shownTips().empty()) << "the clicked button stays quiet";
  motion(area, {300, 100});  // the bare area has no label: no release
  run(0.2);
  motion(weiter, {25, 15});
  run(2.0);
  EXPECT_TRUE(shownTips().empty());

  motion(zurueck, {10, 10});
  run(1.3);
  EXPECT_EQ(shownTipLines(), std::vector<std::string>{"Zurück"_w});
  motion(weiter, {25, 15});
  run(0.1);
  EXPECT_EQ(shownTipLines(), std::vector<std::string>{"Weiter = Funktion ausführen"_w}) << "released";
}

TEST_F(TipEngineTest, AWindowShutOutByABoxOrAModalDialogShowsNoTips) {
  struct Case {
    const char* name;
    std::function<std::function<void()>()> shutOut;  // shuts the dialog out; gives the undoing
  };
  const Case cases[] = {
      {"modal dialog over it",
       [this]() -> std::function<void()> {
         auto modal = gui::Dialog::make(dialog, dialog);
         modal->setModal(true);
         modal->create({520, 100}, {200, 100});
         return [modal] { modal->destroy(); };
       }},
      {"message box of another thread",
       []() -> std::function<void()> {
         auto run = std::make_shared<gui::testing::MainRun>([] { gui::messageBox("Gast gespeichert"); });
         EXPECT_TRUE(gui::testing::waitForBox().has_value());
         return [run] {
           EXPECT_TRUE(gui::testing::clickBoxButton("OK"));
           run->wait(std::chrono::seconds(10));
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    motion(weiter, {20, 15});
    run(1.3);
    ASSERT_EQ(shownTips().size(), 1u) << "the tip before";

    const auto undo = c.shutOut();
    motion(weiter, {22, 15});
    run(0.1);
    EXPECT_TRUE(shownTips().empty()) << "the shown tip goes";
    run(2.0);
    EXPECT_TRUE(shownTips().empty()) << "and no tip comes while the window takes no input";
    motion(zurueck, {10, 10});
    run(2.0);
    EXPECT_TRUE(shownTips().empty()) << "nor on a neighbour";

    undo();
    motion(weiter, {20, 15});
    run(1.3);
    EXPECT_EQ(shownTipLines(), std::vector<std::string>{"Weiter = Funktion ausführen"_w}) << "usable again";
    motion(area, {300, 100});
    run(0.1);
  }
}

TEST_F(TipEngineTest, TheMouseLeavingTheProgramHidesTheTipAndForgetsTheControl) {
  motion(weiter, {20, 15});
  run(1.3);
  ASSERT_EQ(shownTips().size(), 1u);
  queue->post(gui::Event{gui::ev::kLeave, {}, {}, nullptr});
  run(0.1);
  EXPECT_TRUE(shownTips().empty());
  run(2.0);
  EXPECT_TRUE(shownTips().empty()) << "the leave stands until the mouse is back";
  // Back on the same place: a new rest, not the old one going on.
  motion(weiter, {20, 15});
  run(0.5);
  EXPECT_TRUE(shownTips().empty());
  run(0.8);
  EXPECT_EQ(shownTips().size(), 1u);
}

TEST_F(TipEngineTest, ThreeLinesAreDrawnSixteenPixelsApartInABoxOfTheWidestLinePlusEight) {
  auto three = button({200, 10}, "Erste Zeile\r\nDie zweite, längste Zeile   \r\nDritte"_w);
  motion(three, {10, 10});
  run(1.3);
  auto shown = shownTips();
  ASSERT_EQ(shown.size(), 1u);
  const gui::TipDrawing drawn = shown[0]->drawn();
  const std::vector<gui::TipLine> expected{
      {{4, 36}, "Erste Zeile"}, {{4, 20}, "Die zweite, längste Zeile"_w}, {{4, 4}, "Dritte"}};
  EXPECT_EQ(drawn.lines, expected);
  EXPECT_EQ(drawn.fillColour, gui::colour::kTooltipBack);
  EXPECT_EQ(drawn.textColour, gui::colour::kTooltipText);

  const std::string font = "10.Arial";
  const gui::Size widest = gui::textSize(font, "Die zweite, längste Zeile"_w);
  ASSERT_GT(gui::textSize(font, "Die zweite, längste Zeile"_w).width,
            gui::textSize(font, "Erste Zeile").width);
  const gui::Size size = shown[0]->size();
  EXPECT_EQ(size.width, widest.width + 8);
  EXPECT_EQ(size.height, 3 * (gui::textSize(font, "Dritte").height + 4));

  // The box as painted: outlined in the text colour, filled in the tip background.
  EXPECT_EQ(gui::testing::pixelAt(shown[0], {0, 0}), *gui::colourRgb(gui::colour::kTooltipText));
  EXPECT_EQ(gui::testing::pixelAt(shown[0], {size.width - 1, size.height - 1}),
            *gui::colourRgb(gui::colour::kTooltipText));
  EXPECT_EQ(gui::testing::pixelAt(shown[0], {size.width - 2, size.height / 2}),
            *gui::colourRgb(gui::colour::kTooltipBack));
}

struct EdgeCase {
  const char* name;
  bool right;  // else the top edge
};

TEST_F(TipEngineTest, ATipNearTheScreensRightOrTopEdgeEndsThreePixelsBeforeIt) {
  const gui::Size screen = gui::desktopSize();
  const EdgeCase cases[] = {{"right edge", true}, {"top edge", false}};
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (&c != &cases[0]) SetUp();
    // The button's lower left corner at 150 px from the right edge, or 30 px below the top.
    const Point at = c.right ? Point{screen.width - 150, 200} : Point{200, screen.height - 30};
    dialog->setPosition({at.x - 10, at.y - 10});
    auto edge = button({10, 10}, "Am Rand des Bildschirms\r\nzweite Zeile\r\ndritte Zeile");
    motion(edge, {75, 25});
    run(1.3);
    auto shown = shownTips();
    ASSERT_EQ(shown.size(), 1u);
    const Point corner = shown[0]->absolutePosition();
    const gui::Size size = shown[0]->size();
    const Point unmoved = tipCorner(edge, {75, 25});
    if (c.right) {
      ASSERT_GT(unmoved.x + size.width, screen.width - 3) << "the case must reach over the edge";
      EXPECT_EQ(corner.x + size.width, screen.width - 3);
      EXPECT_EQ(corner.y, unmoved.y);
    } else {
      ASSERT_GT(unmoved.y + size.height, screen.height - 3) << "the case must reach over the edge";
      EXPECT_EQ(corner.y + size.height, screen.height - 3);
      EXPECT_EQ(corner.x, unmoved.x);
    }
    TearDown();
  }
}

TEST_F(TipEngineTest, WhenTheProgramIsBusyTheMainWindowShowsTheWaitPointerAfterAMoment) {
  core::globals().set("yMDI", Value(dialog));
  core::globals().set("yTmBusy", 0);
  run(1.0);
  EXPECT_FALSE(gui::testing::showsWaitPointer(area)) << "not busy";

  core::globals().set("yTmBusy", now());
  run(0.14);
  EXPECT_FALSE(gui::testing::showsWaitPointer(area));
  EXPECT_NE(core::globals().get("yTmBusy").number(), 0);
  run(0.03);
  EXPECT_TRUE(gui::testing::showsWaitPointer(area));
  EXPECT_EQ(core::globals().get("yTmBusy").number(), 0);
}

TEST_F(TipEngineTest, BusySinceJustBeforeMidnightCountsAcrossMidnight) {
  core::globals().set("yMDI", Value(dialog));
  ticks_ = (86400 - 36000) * 100 - 5;  // 0.05 s before midnight
  core::globals().set("yTmBusy", now());
  run(0.2);  // the clock passes midnight
  EXPECT_LT(now(), 1.0);
  EXPECT_TRUE(gui::testing::showsWaitPointer(area));
}

TEST_F(TipEngineTest, AControlThatGoesWhileItsTipIsShownTakesTheTipWithItAndIsNotKept) {
  motion(weiter, {20, 15});
  run(1.3);
  ASSERT_EQ(shownTips().size(), 1u);

  // The window is destroyed by the program; the newest event still names the button.
  dialog->destroy();
  run(0.2);
  EXPECT_TRUE(shownTips().empty());
  EXPECT_FALSE(engine->tipIsShown());

  // Once nothing else holds the button, the engine does not keep it alive either.
  std::weak_ptr<gui::Control> gone = weiter;
  weiter.reset();
  zurueck.reset();
  area.reset();
  dialog.reset();
  queue->clear();
  EXPECT_TRUE(gone.expired());
  run(1.5);  // looks at nothing, remembers nothing that is gone
  EXPECT_TRUE(shownTips().empty());
}

TEST_F(TipEngineTest, AControlReleasedWhileItsTipIsShownEndsTheTipWithoutAFailure) {
  motion(weiter, {20, 15});
  run(1.3);
  ASSERT_EQ(shownTips().size(), 1u);
  std::weak_ptr<gui::Control> gone = weiter;
  dialog->destroy();
  weiter.reset();
  zurueck.reset();
  area.reset();
  dialog.reset();
  queue->clear();
  queue->post(gui::Event{gui::ev::kKeyboard, 13, {}, nullptr});  // the newest event names no control
  EXPECT_TRUE(gone.expired());
  run(0.2);
  EXPECT_TRUE(shownTips().empty());
}

TEST_F(TipEngineTest, TheOccupancyPlansLabelIsRewrittenFromThePlanAtEveryMove) {
  // The plan is the parent of the entry's parent: here the dialog around the drawing area.
  dialog->declareMember("Info_From_pos", Value(core::Callback([this](const std::vector<Value>& args) {
                          const bool holiday = args[0][1].integer() < 30;
                          dialog->set("PosUrl", Value());
                          dialog->set("Zimm", core::arr(core::arr(holiday ? "F" : "E")));
                          dialog->set("PosZimm", 1);
                          dialog->set("PosUrlTyp", "N");
                          return Value();
                        })));
  for (const char* member : {"PosUrl", "Zimm", "PosZimm", "PosUrlTyp"}) dialog->declareMember(member);
  auto plan = gui::Static::make(dialog);
  plan->create({10, 60}, {300, 40});
  tips::attachTipLabel(Value(plan), "", tips::kOriginPlan);

  motion(plan, {10, 20});
  run(1.3);
  EXPECT_EQ(shownTipLines(), std::vector<std::string>{"Ferien und Feiertage"});
  motion(plan, {40, 20});  // within 60 px, but the text changed: a new watch
  run(0.1);
  EXPECT_TRUE(shownTips().empty());
  run(1.2);
  EXPECT_EQ(shownTipLines(),
            (std::vector<std::string>{"Mit der Maus ziehen, um einen", "neuen Urlaub zu buchen"}));
  EXPECT_EQ(tips::tipLabelOf(plan)->getID(), "Mit der Maus ziehen, um einen\r\nneuen Urlaub zu buchen");
}

// A plan entry: a control whose class name marks it as one.
class PlanEntry : public gui::PushButton {
 public:
  static std::shared_ptr<PlanEntry> make(const Ref& parent) {
    return std::shared_ptr<PlanEntry>(new PlanEntry(parent));
  }
  std::string className() const override { return "zBelEintrag"; }

 private:
  explicit PlanEntry(const Ref& parent) : PushButton(parent, nullptr) {}
};

TEST_F(TipEngineTest, AbsolutePositionsAddUpTheWindowsUpToTheDesktop) {
  const Point abs = weiter->absolutePosition();
  EXPECT_EQ(tips::CALCABSOLUTEPOSITION({5, 7}, weiter), (Point{abs.x + 5, abs.y + 7}));
  EXPECT_EQ(tips::CALCABSOLUTEPOSITION({5, 7}, dialog), (Point{105, 107}));
  EXPECT_EQ(tips::CALCABSOLUTEPOSITION({5, 7}, nullptr), (Point{5, 7}));

  // A plan entry counts from the fifth window of its parent's Win list.
  auto entry = PlanEntry::make(dialog);
  entry->create({300, 100}, {20, 10});
  area->declareMember("Win", core::arr(Value(), Value(), Value(), Value(), Value(zurueck)));
  const Point fifth = zurueck->absolutePosition();
  EXPECT_EQ(tips::CALCABSOLUTEPOSITION({5, 7}, entry), (Point{fifth.x + 5, fifth.y + 7}));
}

}  // namespace
