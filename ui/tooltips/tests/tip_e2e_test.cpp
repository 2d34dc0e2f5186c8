// The tip engine as the product runs it: its own thread, the real clock, the newest event of the
// thread that made it, and the operator's mouse moved over a real push button.
#include <gtest/gtest.h>

#include "platform/gui/testing/gui_testing.h"
#include "ui/tooltips/tests/shown_tips.h"
#include "ui/tooltips/tip_engine.h"
#include "ui/tooltips/tip_label.h"

namespace gui = platform::gui;
namespace tips = ui::tooltips;
using core::Value;
using gui::Point;
using namespace std::chrono_literals;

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
  tips::attachTipLabel(Value(ok),
                       "Speichern und schlie\xDF"
                       "en\r\n(Taste Enter)");

  tips::zTipEngine engine;  // made here: this thread's windows are the ones it watches
  engine.start("Tooltips");

  const Point inButton{30, 12};
  const Point abs = ok->absolutePosition();
  gui::testing::moveMouseOnDesktop({abs.x + inButton.x, abs.y + inButton.y});
  ASSERT_TRUE(gui::testing::waitUntil([] { return tips::testing::shownTips().size() == 1; }, 5s));

  auto tip = tips::testing::shownTips().front();
  EXPECT_EQ(tip->absolutePosition(), (Point{abs.x + inButton.x + 6, abs.y + inButton.y - 40}));
  const gui::TipDrawing drawn = tip->drawn();
  ASSERT_EQ(drawn.lines.size(), 2u);
  EXPECT_EQ(drawn.lines[0], (gui::TipLine{{4, 20},
                                          "Speichern und schlie\xDF"
                                          "en"}));
  EXPECT_EQ(drawn.lines[1], (gui::TipLine{{4, 4}, "(Taste Enter)"}));
  EXPECT_EQ(tip->size().width, gui::textSize("10.Arial",
                                             "Speichern und schlie\xDF"
                                             "en")
                                       .width +
                                   8);

  gui::testing::click(ok);
  EXPECT_TRUE(gui::testing::waitUntil([] { return tips::testing::shownTips().empty(); }, 5s));
  engine.stop();
}

}  // namespace
