// The tip engine as the product runs it: its own thread, the real clock, the newest event of the
// thread that made it, and the operator's mouse moved over a real push button.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "core/object.h"
#include "core/text.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/guard.h"
#include "platform/thread/thread.h"
#include "tests/support/temp_drives.h"
#include "ui/tooltips/testing/shown_tips.h"
#include "ui/tooltips/tip_engine.h"
#include "ui/tooltips/tip_label.h"

namespace gui = platform::gui;
namespace tips = ui::tooltips;
using core::Value;
using gui::Point;
using namespace std::chrono_literals;
using namespace core::literals;

namespace {

class TipEngineEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    gui::setToolkitTooltips(true);
    gui::testing::resetProgram();
  }
};

TEST_F(TipEngineEndToEnd, TheMouseRestingOnAButtonBringsItsTipAndAClickTakesItAway) {
  gui::setToolkitTooltips(false);
  auto dialog = gui::Dialog::make();
  dialog->setCaption("Gast bearbeiten");
  dialog->create({120, 140}, {360, 120});
  auto ok = gui::PushButton::make(dialog);
  ok->setCaption("OK");
  ok->create({20, 15}, {90, 30});
  tips::attachTipLabel(Value(ok), "Speichern und schließen\r\n(Taste Enter)"_w);

  tips::zTipEngine engine;  // made here: this thread's windows are the ones it watches
  engine.start("Tooltips");

  const Point inButton{30, 12};
  const Point abs = ok->absolutePosition();
  // From the bare dialog onto the button: the toolkit drops a move to where the mouse is.
  gui::testing::moveMouseOnDesktop({abs.x + 200, abs.y + 80});
  gui::testing::moveMouseOnDesktop({abs.x + inButton.x, abs.y + inButton.y});
  ASSERT_TRUE(gui::testing::waitUntil([] { return tips::testing::shownTips().size() == 1; }, 5s));

  auto tip = tips::testing::shownTips().front();
  EXPECT_EQ(tip->absolutePosition(), (Point{abs.x + inButton.x + 6, abs.y + inButton.y - 40}));
  const gui::TipDrawing drawn = tip->drawn();
  ASSERT_EQ(drawn.lines.size(), 2u);
  EXPECT_EQ(drawn.lines[0], (gui::TipLine{{4, 20}, "Speichern und schließen"_w}));
  EXPECT_EQ(drawn.lines[1], (gui::TipLine{{4, 4}, "(Taste Enter)"}));
  EXPECT_EQ(tip->size().width, gui::textSize("10.Arial", "Speichern und schließen"_w).width + 8);
  // The engine only looked: the mouse's move is still waiting for this thread.
  EXPECT_GE(gui::threadQueue()->pending(), 1u);

  gui::testing::click(ok);
  EXPECT_TRUE(gui::testing::waitUntil([] { return tips::testing::shownTips().empty(); }, 5s));
  engine.stop();
}

TEST_F(TipEngineEndToEnd, ATipGoesWhenTheMouseLeavesTheProgramStraightFromTheButton) {
  auto dialog = gui::Dialog::make();
  dialog->setCaption("Gast bearbeiten");
  dialog->create({120, 140}, {360, 120});
  auto ok = gui::PushButton::make(dialog);
  ok->setCaption("OK");
  ok->create({20, 15}, {90, 30});
  tips::attachTipLabel(Value(ok), "Speichern");
  tips::zTipEngine engine;
  engine.start("Tooltips");

  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"out of the window", [&] { gui::testing::mouseLeavesWindow(dialog); }},
      {"another program activated", [] { gui::testing::programDeactivated(); }},
  };
  const Point abs = ok->absolutePosition();
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // From the bare dialog onto the button, a little elsewhere each time.
    gui::testing::moveMouseOnDesktop({abs.x + 200, abs.y + 80});
    gui::testing::moveMouseOnDesktop({abs.x + 30 + ++step, abs.y + 12});
    ASSERT_TRUE(gui::testing::waitUntil([] { return tips::testing::shownTips().size() == 1; }, 5s));
    c.leave();  // no move on the button tells it: the last one still stands
    EXPECT_TRUE(gui::testing::waitUntil([] { return tips::testing::shownTips().empty(); }, 5s));
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(tips::testing::shownTips().empty()) << "and it does not come back by itself";
  }
  engine.stop();
}

TEST_F(TipEngineEndToEnd, WhileTheEngineRunsTheToolkitShowsNoTooltipOfItsOwn) {
  auto dialog = gui::Dialog::make();
  dialog->create({120, 140}, {360, 120});
  auto made = [&](int x, const std::string& tip) {
    auto b = gui::PushButton::make(dialog);
    b->setCaption("Knopf");
    b->create({x, 15}, {90, 30});
    tips::attachTipLabel(Value(b), tip);
    return b;
  };
  auto before = made(20, "Speichern");
  ASSERT_EQ(gui::testing::hostTooltip(before), "Speichern") << "a program without the engine";

  auto engine = std::make_unique<tips::zTipEngine>();
  engine->start("Tooltips");
  EXPECT_TRUE(gui::testing::waitUntil([&] { return gui::testing::hostTooltip(before).empty(); }, 5s))
      << "a control that had one loses it";
  auto during = made(120, "Drucken");
  EXPECT_EQ(gui::testing::hostTooltip(during), "") << "a control made while it runs gets none";

  engine->stop();
  engine.reset();
  EXPECT_EQ(gui::testing::hostTooltip(before), "Speichern") << "back when the engine ends";
  EXPECT_EQ(gui::testing::hostTooltip(during), "Drucken");
}

// The engine's thread as the product starts it, opening a table of its own in between.
class TableOpeningEngine : public tips::zTipEngine {
 public:
  ~TableOpeningEngine() override { stop(); }
  std::atomic<bool> started{false};
  std::string cargoClass;
  long errStatAtStart = -1;
  std::size_t areasOpen = 0;
  std::size_t areasLeftAtEnd = 99;

 protected:
  void atStart() override {
    zTipEngine::atStart();
    cargoClass = platform::thread::cargo().object()->className();
    errStatAtStart = platform::errStat();
    platform::dbf::createTable("C:\\TIPS", {{"NAME", 'C', 10, 0}});
    platform::dbf::use("C:\\TIPS");
    areasOpen = platform::dbf::usedAreas().size();
    started = true;
  }
  void atEnd() override {
    zTipEngine::atEnd();
    areasLeftAtEnd = platform::dbf::usedAreas().size();
  }
};

TEST_F(TipEngineEndToEnd, TheEnginesThreadGetsAThreadCargoAndClosesItsTablesWhenItEnds) {
  testing_support::TempDrives drives;
  TableOpeningEngine engine;
  engine.start("Tooltips");
  ASSERT_TRUE(gui::testing::waitUntil([&] { return engine.started.load(); }, 5s));
  engine.stop();
  EXPECT_EQ(engine.cargoClass, "zThread");
  EXPECT_EQ(engine.errStatAtStart, 0);
  EXPECT_EQ(engine.areasOpen, 1u);
  EXPECT_EQ(engine.areasLeftAtEnd, 0u);
}

}  // namespace
