// The calendar of the date fields: the month grid, taking a day into a field, turning the
// month, and yClickDate set while it is open and cleared however it ends.
#include <gtest/gtest.h>

#include <atomic>

#include "core/failure.h"
#include "fields_fixture.h"
#include "platform/gui/codes.h"
#include "platform/thread/thread.h"
#include "ui/classes/classes.h"
#include "ui/fields/click_date.h"
#include "ui/fields/entry_field.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace ui::fields;
using namespace std::chrono_literals;

namespace {

// December 2026 starts on a Tuesday, so slot 0 is empty and day 1 sits in slot 1. Slots after the
// month's last day hold 0.
TEST(MonthGrid, StartsOnMondayAndEndsWithTheMonth) {
  const auto dec = monthGrid(2026, 12);  // 1 December 2026 is a Tuesday
  EXPECT_EQ(dec[0], 0);
  EXPECT_EQ(dec[1], 1);
  EXPECT_EQ(dec[31], 31);
  EXPECT_EQ(dec[32], 0);
  const auto feb = monthGrid(2027, 2);  // a Monday, 28 days
  EXPECT_EQ(feb[0], 1);
  EXPECT_EQ(feb[27], 28);
  EXPECT_EQ(feb[28], 0);
  EXPECT_EQ(monthGrid(2028, 2)[29], 29);  // a leap year; 1 February 2028 is a Tuesday
  EXPECT_EQ(monthTitle(2026, 3), "M\xE4rz 2026");
}

TEST(MonthGrid, FieldTextsGiveTheirDate) {
  EXPECT_TRUE(dateOfFieldText("24.12.2026") == core::Date::fromYmd(2026, 12, 24));
  // A text without points is read as ddmmyyyy, and a blank text gives an empty date.
  EXPECT_TRUE(dateOfFieldText("24121980") == core::Date::fromYmd(1980, 12, 24));
  EXPECT_TRUE(dateOfFieldText("  ").empty());
}

class ClickDateTest : public FieldsTest {
 protected:
  // Opens the calendar for a field as the program thread "Main" does and waits for it.
  gui::Control::Ref open(const Value& field, bool modifiable) {
    // CLICKDATE runs on its own program thread with a ZTHREAD cargo, while the test thread drives
    // the window.
    run = std::make_unique<t::MainRun>([this, field, modifiable] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      try {
        result = CLICKDATE(gui::requireControl(field)->value().text(), Value(), field, Value(), modifiable);
      } catch (const core::RuntimeFailure&) {
        failed = true;
      }
      // The fallback is true, so an absent yClickDate counts as still open; only an explicit false
      // passes the later checks.
      openAfterwards = core::globals().getOr("yClickDate", Value()).logicalOr(true);
    });
    return t::waitForWindow("Kalender");
  }
  std::unique_ptr<t::MainRun> run;
  Value result;
  std::atomic<bool> failed{false};
  std::atomic<bool> openAfterwards{true};
};

TEST_F(ClickDateTest, AClickOnADayTakesItIntoTheFieldAndCloses) {
  // A D2 field of length 8 holding "24121980", which the calendar opens at December 1980.
  const Value f = XSLE(Value(area), "Geboren", core::arr(Value("x"), "D2", 8, 0, Value(), "24121980"), true);
  const gui::Control::Ref calendar = open(f, true);
  ASSERT_TRUE(calendar);
  EXPECT_TRUE(core::globals().get("yClickDate").logical());
  ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(calendar, "Dezember 1980") != nullptr; }));
  // ">" turns the calendar to the next month.
  t::click(t::findByCaption(calendar, ">"));
  ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(calendar, "Januar 1981") != nullptr; }));
  t::click(t::findByCaption(calendar, "7"));
  EXPECT_EQ(run->wait(10s).how, t::Outcome::How::Returned);
  EXPECT_FALSE(calendar->isCreated());
  EXPECT_TRUE(result.isDate() && result.date() == core::Date::fromYmd(1981, 1, 7));
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "07.01.1981");
  EXPECT_FALSE(openAfterwards);
}

TEST_F(ClickDateTest, AFieldThatMayNotChangeKeepsItsDate) {
  // A field that may not be changed: the calendar still returns a date, but the field keeps its
  // text.
  const Value f = XSLE(Value(area), "Anreise", core::arr(Value("x"), "D2", 8, 0, Value(), "24121980"), false);
  const gui::Control::Ref calendar = open(f, false);
  ASSERT_TRUE(calendar);
  ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(calendar, "3") != nullptr; }));
  t::click(t::findByCaption(calendar, "3"));
  EXPECT_EQ(run->wait(10s).how, t::Outcome::How::Returned);
  EXPECT_TRUE(result.isDate());
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "24.12.1980");
}

TEST_F(ClickDateTest, TheCloseButtonLeavesWithoutAChoice) {
  const Value f = XSLE(Value(area), "Anreise", core::arr(Value("x"), "D2", 8, 0, Value(), "24121980"), true);
  const gui::Control::Ref calendar = open(f, true);
  ASSERT_TRUE(calendar);
  // Closing the window gives NIL and leaves the field as it was.
  t::closeWindow(calendar);
  EXPECT_EQ(run->wait(10s).how, t::Outcome::How::Returned);
  EXPECT_TRUE(result.isNil());
  EXPECT_EQ(t::shownText(gui::requireControl(f)), "24.12.1980");
  EXPECT_FALSE(openAfterwards);
}

TEST_F(ClickDateTest, AFailureWhileOpenStillClearsTheMark) {
  const Value f = XSLE(Value(area), "Anreise", core::arr(Value("x"), "D2", 8, 0, Value(), "24121980"), true);
  // A handler of the program's that fails while the calendar's loop runs.
  auto failing = std::make_shared<gui::Control::Ref>();
  const gui::Control::Ref calendar = [&] {
    run = std::make_unique<t::MainRun>([this, f, failing] {
      // Its own window, so that its events come to this thread.
      auto window = gui::Dialog::make();
      window->create({600, 10}, {100, 60});
      auto button = gui::PushButton::make(window);
      button->setHandler(gui::ev::kActivate, Value(core::Callback([](const std::vector<Value>&) -> Value {
                           throw core::RuntimeFailure("kaputt");
                         })));
      button->create({10, 10}, {50, 20});
      *failing = button;
      try {
        result = CLICKDATE("24.12.1980", Value(), f, Value(), true);
      } catch (const core::RuntimeFailure&) {
        failed = true;
      }
      openAfterwards = core::globals().getOr("yClickDate", Value()).logicalOr(true);
    });
    return t::waitForWindow("Kalender");
  }();
  ASSERT_TRUE(calendar);
  EXPECT_TRUE(core::globals().get("yClickDate").logical());
  (*failing)->postEvent(gui::ev::kActivate);
  EXPECT_EQ(run->wait(10s).how, t::Outcome::How::Returned);
  // The failure reaches the caller of CLICKDATE, yet the flag is cleared and the calendar is gone.
  EXPECT_TRUE(failed);
  EXPECT_FALSE(openAfterwards);
  EXPECT_FALSE(core::globals().get("yClickDate").logical());
  EXPECT_FALSE(calendar->isCreated());  // no calendar left on the screen
}

}  // namespace
