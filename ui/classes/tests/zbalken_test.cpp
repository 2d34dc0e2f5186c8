// zBalken: the geometry of the progress window with and without value lines, and what
// progress shows.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/object.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/classes/zbalken.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using ui::classes::ZBalken;

namespace {

// Before each test the globals yMDI (nil) and Fo_Ari10 are declared for the bar to find, and the
// owner is an 800 by 600 dialog whose size the expected positions below are computed from.
class ZBalkenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::globals().declare("yMDI", Value());
    core::globals().declare("Fo_Ari10", "10.Arial");
    owner = gui::Dialog::make();
    owner->create({0, 0}, {800, 600});
  }
  void TearDown() override { t::resetProgram(); }

  gui::Control::Ref member(const std::shared_ptr<ZBalken>& b, const char* name) {
    return gui::requireControl(b->get(name));
  }
  // Returns {-1, -1} when no control in the drawing area carries that caption, so a missing static
  // fails the comparison instead of being dereferenced as null.
  gui::Point staticAt(const std::shared_ptr<ZBalken>& b, const std::string& text) {
    gui::Control::Ref c = t::findByCaption(b->drawingArea(), text);
    return c ? c->position() : gui::Point{-1, -1};
  }

  std::shared_ptr<gui::Dialog> owner;
};

// One window layout: lines are the value-line texts, height the expected window height, and labels
// and captions hold one position per line in the order of aText.
struct GeometryCase {
  std::vector<std::string> lines;
  int height;
  gui::Point bar, percent, percentSign;
  std::vector<gui::Point> labels, captions;
};

class ZBalkenGeometryTest : public ZBalkenTest, public ::testing::WithParamInterface<GeometryCase> {};

// Each value line adds 25 to the height and moves the bar, percentage and sign down by the same
// amount: no lines gives height 130 and the bar at y 50, two lines give 180 and y 100. The first
// line's label stands lowest (y 49), the second above it (y 24).
INSTANTIATE_TEST_SUITE_P(Lines, ZBalkenGeometryTest,
                         ::testing::Values(GeometryCase{{}, 130, {30, 50}, {130, 24}, {200, 20}, {}, {}},
                                           GeometryCase{{"G\xE4ste", "Rechnungen"},
                                                        180,
                                                        {30, 100},
                                                        {130, 74},
                                                        {200, 70},
                                                        {{20, 49}, {20, 24}},
                                                        {{100, 45}, {100, 20}}}));

TEST_P(ZBalkenGeometryTest, PlacesBarPercentageAndValueLines) {
  const GeometryCase& g = GetParam();
  Value texts = Value::array();
  for (const auto& l : g.lines) texts.elements().push_back(Value(l));
  auto bar = ZBalken::make(Value(owner), "Rechnungslauf", texts);
  EXPECT_EQ(bar->className(), "zBalken");
  EXPECT_EQ(bar->size(), (gui::Size{400, g.height}));
  const gui::Point o = owner->position();  // centred on the owner where it stands
  // Worked for no lines: x = 0 + (800 - 400) / 2 - 4 = 196 and y = 0 + (600 - 130) / 2 - 25 = 210;
  // for two lines y = (600 - 180) / 2 - 25 = 185.
  EXPECT_EQ(bar->position(), (gui::Point{o.x + (800 - 400) / 2 - 4, o.y + (600 - g.height) / 2 - 25}));
  EXPECT_TRUE(bar->isModal());
  EXPECT_EQ(t::shownText(bar), "Rechnungslauf");
  EXPECT_EQ(member(bar, "oFrame")->position(), g.bar);
  EXPECT_EQ(member(bar, "oFrame")->size(), (gui::Size{330, 25}));
  EXPECT_EQ(member(bar, "oBlock")->position(), g.bar);
  EXPECT_EQ(member(bar, "oBlock")->size(), (gui::Size{20, 25}));
  EXPECT_EQ(member(bar, "oPercent")->position(), g.percent);
  EXPECT_EQ(member(bar, "oPercent")->size(), (gui::Size{60, 15}));
  EXPECT_EQ(staticAt(bar, "%"), g.percentSign);
  const Value labels = bar->get("aText");
  ASSERT_EQ(labels.size(), g.lines.size());
  for (std::size_t k = 0; k < g.lines.size(); ++k) {
    // aText is indexed from 1, so label k + 1 belongs to line k.
    EXPECT_EQ(gui::requireControl(labels[k + 1])->position(), g.labels[k]);
    EXPECT_EQ(gui::requireControl(labels[k + 1])->size(), (gui::Size{70, 15}));
    EXPECT_EQ(staticAt(bar, g.lines[k]), g.captions[k]);
  }
}

// The window system may place the owner a few pixels off the requested point, so the expectation
// is built from the owner's actual position, not from 300 and 200.
TEST_F(ZBalkenTest, StandsCentredOnAnOwnerThatIsNotAtTheCorner) {
  owner->setPosition({300, 200});
  const gui::Point o = owner->position();
  EXPECT_NEAR(o.x, 300, 5);
  EXPECT_NEAR(o.y, 200, 5);
  auto bar = ZBalken::make(Value(owner), "Lauf", Value::array());
  EXPECT_EQ(bar->position(), (gui::Point{o.x + (800 - 400) / 2 - 4, o.y + (600 - 130) / 2 - 25}));
}

// share is the fraction done, blockWidth the expected width of oBlock in pixels, and percent the
// caption, right-aligned in three places.
struct ProgressCase {
  double share;
  int blockWidth;
  const char* percent;
};

class ZBalkenProgressTest : public ZBalkenTest, public ::testing::WithParamInterface<ProgressCase> {};

INSTANTIATE_TEST_SUITE_P(Shares, ZBalkenProgressTest,
                         ::testing::Values(ProgressCase{0, 0, "  0"}, ProgressCase{0.5, 165, " 50"},
                                           ProgressCase{0.333, 109, " 33"}, ProgressCase{1, 330, "100"},
                                           // beyond the frame: the block stops at its edges
                                           ProgressCase{1.5, 330, "150"}, ProgressCase{-0.2, 0, "-20"}));

TEST_P(ZBalkenProgressTest, SizesTheBlockAndWritesPercentageAndValues) {
  auto bar = ZBalken::make(Value(owner), "Lauf", core::arr("G\xE4ste", "Summe"));
  // The number 17 is shown as "17", and the text is shown as it stands.
  bar->progress(GetParam().share, core::arr(17, "1.234,50"));
  EXPECT_EQ(member(bar, "oBlock")->size(), (gui::Size{GetParam().blockWidth, 25}));
  EXPECT_EQ(member(bar, "oPercent")->caption(), GetParam().percent);
  const Value labels = bar->get("aText");
  EXPECT_EQ(t::shownText(gui::requireControl(labels[1])), "17");
  EXPECT_EQ(t::shownText(gui::requireControl(labels[2])), "1.234,50");
  // Fewer values than lines: the others show blank.
  bar->progress(GetParam().share, core::arr(18));
  EXPECT_EQ(t::shownText(gui::requireControl(labels[1])), "18");
  // The second label's earlier "1.234,50" is cleared, not kept.
  EXPECT_EQ(gui::requireControl(labels[2])->caption(), "");
}

}  // namespace
