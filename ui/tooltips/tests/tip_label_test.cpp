// The tip label a control carries, and the occupancy plan's tip texts.
#include "ui/tooltips/tip_label.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/tooltips/plan_text.h"

namespace gui = platform::gui;
namespace tips = ui::tooltips;
using core::Value;
using namespace core::literals;

namespace {

// Shared fixture for the label tests; it has no SetUp, so each test builds its own windows.
class TipLabelTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // One test switches the toolkit's tooltips off, so they are switched back on here, before the
    // program reset, so that later tests that read hostTooltip do not inherit the switch.
    gui::setToolkitTooltips(true);
    gui::testing::resetProgram();
  }
};

TEST_F(TipLabelTest, ALabelHoldsItsTextAndOriginAsMembersAndIsAHelpLabel) {
  // The text given to make is the label's ID and is also kept in the member NID; without a second
  // argument the origin member cOrigin is "?".
  auto label = tips::zTipLabel::make("Weiter = Funktion ausführen"_w);
  EXPECT_EQ(label->className(), "zTipLabel");
  EXPECT_EQ(label->kind(), gui::Kind::HelpLabel);
  EXPECT_EQ(label->getID(), "Weiter = Funktion ausführen"_w);
  EXPECT_EQ(label->get("NID").text(), "Weiter = Funktion ausführen"_w);
  EXPECT_EQ(label->get("cOrigin").text(), "?");
  EXPECT_EQ(tips::zTipLabel::make("Plan", "BELPLAN5")->origin(), "BELPLAN5");
  EXPECT_EQ(tips::zTipLabel::nLangID(), 1);
  // The language ID is shared by all labels: setLanguage changes it, and initClass sets it back to
  // 1 and registers the class, so findClass finds it by name.
  tips::zTipLabel::setLanguage(2);
  EXPECT_EQ(tips::zTipLabel::nLangID(), 2);
  tips::zTipLabel::initClass();
  EXPECT_EQ(tips::zTipLabel::nLangID(), 1);
  EXPECT_NE(core::findClass("zTipLabel"), nullptr);
}

TEST_F(TipLabelTest, AttachingALabelGivesTheControlItsTipAndTheToolkitTheSameTooltip) {
  auto dialog = gui::Dialog::make();
  dialog->create({50, 50}, {300, 100});
  auto button = gui::PushButton::make(dialog);
  button->create({10, 10}, {80, 30});
  // attachTipLabel returns the very label object that the control keeps in its helpLink member,
  // checked with identical rather than by equal text.
  Value label = tips::attachTipLabel(Value(button), "Zurück"_w);
  EXPECT_TRUE(label.identical(button->get("helpLink")));
  ASSERT_NE(tips::tipLabelOf(button), nullptr);
  EXPECT_EQ(tips::tipLabelOf(button)->getID(), "Zurück"_w);
  EXPECT_EQ(gui::testing::hostTooltip(button), "Zurück"_w);

  // With a tip engine of its own the program switches the toolkit's tooltips off.
  gui::setToolkitTooltips(false);
  auto other = gui::PushButton::make(dialog);
  other->create({100, 10}, {80, 30});
  tips::attachTipLabel(Value(other), "Drucken");
  EXPECT_EQ(gui::testing::hostTooltip(other), "");
  EXPECT_EQ(tips::tipLabelOf(other)->getID(), "Drucken");

  // A control with no label attached gives nullptr, and attaching to a value that is not a control
  // throws RuntimeFailure.
  EXPECT_EQ(tips::tipLabelOf(dialog), nullptr);
  EXPECT_THROW(tips::attachTipLabel(Value("no control"), "x"), core::RuntimeFailure);
}

// One row of the table: a spot in the plan and the text that planTipText must give for it.
struct PlanCase {
  const char* name;
  tips::PlanSpot spot;
  std::string text;
};

TEST(PlanTipText, TheFirstMatchingRowGivesTheText) {
  const std::string details = "\r\nDoppelklick für die Details"_w;
  const std::string heading = "Belegung von \"Meier\"\r\n";
  // The rows show which rule wins: a holiday row "F" beats a booking, trailing blanks in the name
  // are cut from the heading ("Meier  " gives "Meier"), a blank invoice number counts as none, the
  // heading appears only with a booking, and an unknown type "X" gives "".
  const PlanCase cases[] = {
      {"holiday row wins over everything", {true, "Meier", "G", "R1", "F", "S"}, "Ferien und Feiertage"},
      {"free spot", {false, "", "", "", "Z", "N"}, "Mit der Maus ziehen, um einen\r\nneuen Urlaub zu buchen"},
      {"several bookings",
       {true, "Meier", "G", "", "Z", "M"},
       "Hier liegen mehrere Buchungen übereinander"_w},
      {"allotment", {true, "Meier", "K", "R1", "Z", "V"}, "Doppelklick, um das Kontingent zu bearbeiten"},
      {"closed booking",
       {true, "Meier  ", "G", "R1", "Z", "V"},
       heading + "Abgeschlossene Buchung;" + details},
      {"invoice written",
       {true, "Meier", "", "R1", "Z", "V"},
       heading + "Rechnung bereits erstellt;" + details},
      {"blank invoice number is none",
       {true, "Meier", "", "   ", "Z", "V"},
       heading + "Mit der Maus ziehen, um den\r\nAnreisetag zu verändern"_w},
      {"departure",
       {true, "Meier", "", "", "Z", "B"},
       heading + "Mit der Maus ziehen, um den\r\nAbreisetag zu verändern"_w},
      {"middle",
       {true, "Meier", "", "", "Z", "S"},
       heading + "Mit der Maus ziehen, um die\r\nBuchung zu verschieben"},
      {"middle without booking has no heading",
       {false, "", "", "", "Z", "S"},
       "Mit der Maus ziehen, um die\r\nBuchung zu verschieben"},
      {"anything else", {true, "Meier", "", "", "Z", "X"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(tips::planTipText(c.spot), c.text) << c.name;
}

TEST(PlanTipText, ThePlanIsAskedForThePositionAndItsMembersAreRead) {
  const auto& bookingClass = core::defineClass("TipTestBooking", {"cName", "cUStatus", "cURechNr"});
  const auto& planClass =
      core::defineClass("TipTestPlan", {"Info_From_pos", "PosUrl", "Zimm", "PosZimm", "PosUrlTyp"});
  core::ObjectRef plan = planClass.create();
  Value asked;
  plan->set(
      "Info_From_pos",
      Value(core::Callback([&, weak = std::weak_ptr<core::Object>(plan)](const std::vector<Value>& args) {
        auto self = weak.lock();
        // Value arrays count from 1 here, so asked[1] is the position given to askPlan and
        // asked[2] is "TMZU".
        asked = core::arr(args[0], args[1]);
        core::ObjectRef booking = bookingClass.create();
        booking->set("cName", "Schulz   ");
        booking->set("cUStatus", "");
        booking->set("cURechNr", "");
        self->set("PosUrl", Value(booking));
        // PosZimm 2 picks the second row of Zimm, so the spot's room type is "D"; PosUrlTyp "B"
        // selects the departure text.
        self->set("Zimm", core::arr(core::arr("E", 101), core::arr("D", 102)));
        self->set("PosZimm", 2);
        self->set("PosUrlTyp", "B");
        return Value();
      })));
  tips::PlanSpot spot = tips::askPlan(Value(plan), {35, 7});
  ASSERT_TRUE(asked.isArray());
  EXPECT_EQ(asked[1][1].integer(), 35);
  EXPECT_EQ(asked[1][2].integer(), 7);
  EXPECT_EQ(asked[2].text(), "TMZU");
  EXPECT_TRUE(spot.booking);
  EXPECT_EQ(spot.roomType, "D");
  EXPECT_EQ(tips::planTipText(spot),
            "Belegung von \"Schulz\"\r\nMit der Maus ziehen, um den\r\nAbreisetag zu verändern"_w);

  // A plan that answers with nothing of use gives no text rather than a failure.
  core::ObjectRef silent = planClass.create();
  // A plan whose callback was never set, or an empty Value instead of a plan, gives "" without
  // throwing.
  EXPECT_EQ(tips::planTipText(tips::askPlan(Value(silent), {1, 1})), "");
  EXPECT_EQ(tips::planTipText(tips::askPlan(Value(), {1, 1})), "");
}

}  // namespace
