// Checking an entry field as it is left: the forms by Typ, the limits and their messages, the
// dates of birth, the required field, the field's own rule, the failed-field mark. "Today" is
// fixed at 15 June 2024.
#include <gtest/gtest.h>

#include <string>

#include "core/text.h"
#include "platform/gui/application.h"
#include "ui/fields/tests/field_fixture.h"
#include "ui/framework/focus.h"

namespace fieldtest {
namespace {

using namespace core::literals;

// One table row: the text set before the field is left, the expected result, the text shown
// afterwards, and the message shown in a box or on the status line.
struct ValCase {
  const char* name;
  FieldDescription desc;
  std::string typed;
  bool ok;
  std::string shown;      // what the field shows afterwards
  std::string box;        // the message box's text, "" for none
  std::string mess = "";  // the status line's message, "" for none
  // The icon is only compared when a status message is expected.
  int icon = 150;         // and its icon: 150 error, 151 warning
};

class ValidationTable : public FieldTest, public ::testing::WithParamInterface<ValCase> {};

// The text is set straight into the edit, without typing, and validate() answers any box with OK;
// the failed-field mark must be set exactly when validation fails.
TEST_P(ValidationTable, FieldShowsItsFormOrIsRejectedWithItsMessage) {
  const ValCase& c = GetParam();
  auto f = field(c.desc);
  f->setValue(Value(c.typed));
  // Clears the status line, so a message seen afterwards comes from this validation.
  ui::framework::XP_MESS("");
  const Outcome out = validate(f);
  EXPECT_EQ(out.ok, c.ok);
  EXPECT_EQ(textOf(f), c.shown);
  EXPECT_EQ(out.box, c.box);
  EXPECT_EQ(statusMessage(), c.mess);
  if (!c.mess.empty()) {
    EXPECT_EQ(statusIconShown(), c.icon);
  }
  EXPECT_EQ(ui::framework::failedField().isNil(), c.ok);
}

// Unlike the typing tests' helper, this one sets the range and leaves the format NIL.
FieldDescription desc(const char* typ, int length, int decim = 0, Value range = {}) {
  FieldDescription s;
  s.typ = typ;
  s.length = length;
  s.decim = decim;
  s.range = std::move(range);
  return s;
}

const std::string kInvalidDate = "Das angegebene Datum ist ungütig. - Bitte korrigieren !"_w;
const std::string kTooLarge = "Die eingegebene Zahl ist zu groß. Bitte korrigieren."_w;

// Numbers get their German form with decimals filled up ("1.234,5" to "1.234,50") and a trailing
// minus moved to the front. Length counts digits: 1234 is too large for 3, -99 fits. A range
// breach goes to the status line, not a box. N3 hours run 0 to 23 and N4 minutes 0 to 59, padded
// to two digits; N2 completes two digits against 2024: up to 24 gives 20xx (24 to 2024), above
// gives 19xx (25 to 1925, 60 to 1960).
INSTANTIATE_TEST_SUITE_P(
    Numbers, ValidationTable,
    ::testing::Values(ValCase{"GermanFormShownByYstr", desc("N", 6, 2), "1.234,5", true, "1.234,50", ""},
                      ValCase{"LengthThreeTooLarge", desc("N", 3), "1234", false, "1234", kTooLarge},
                      ValCase{"MinusNinetyNineFitsLengthThree", desc("N", 3), "-99", true, "-99", ""},
                      ValCase{"TrailingMinusIsTheSign", desc("N", 6), "12-", true, "-12", ""},
                      ValCase{"RangeOneToTwelve", desc("N", 6, 0, core::arr(1, 12)), "13", false, "13", "",
                              "Diese Zahl muss zwischen 1 und 12 liegen. Bitte korrigieren."},
                      ValCase{"RangeWithDecimals", desc("N", 6, 2, core::arr(0.5, 99.75)), "100", false,
                              "100", "", "Diese Zahl muss zwischen 0.5 und 99.75 liegen. Bitte korrigieren."},
                      ValCase{"N1ZeroEndsEmpty", desc("N1", 6), "0", true, "", ""},
                      ValCase{"N3TwentyFourRejected", desc("N3", 2), "24", false, "24",
                              "Diese Stundenangabe muss zwischen 0 und 23 liegen. Bitte korrigieren."},
                      ValCase{"N3TwentyThreeAccepted", desc("N3", 2), "23", true, "23", ""},
                      ValCase{"N3SevenWithLeadingZero", desc("N3", 2), "7", true, "07", ""},
                      ValCase{"N4SixtyRejected", desc("N4", 2), "60", false, "60",
                              "Diese Minutenangabe muss zwischen 0 und 59 liegen. Bitte korrigieren."},
                      // two digits: the sliding century of a date of birth (today is 2024)
                      ValCase{"N2TwoDigitsOfThePast", desc("N2", 4), "60", true, "1960", ""},
                      ValCase{"N2TwoDigitsOfThisYear", desc("N2", 4), "24", true, "2024", ""},
                      ValCase{"N2TwoDigitsOfNextYear", desc("N2", 4), "25", true, "1925", ""},
                      ValCase{"N2FourDigitsStay", desc("N2", 4), "1985", true, "1985", ""},
                      ValCase{"N2EmptyStaysEmpty", desc("N2", 4), "", true, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Overlong text is cut to its length with a box whose number takes three places, right-aligned: 5
// shows as "  5" and 100 as "100". Trailing blanks do not count toward the length and stay in the
// text.
INSTANTIATE_TEST_SUITE_P(
    Texts, ValidationTable,
    ::testing::Values(ValCase{"CutToLengthWithTheWidthThreeNumber", desc("C", 5), "abcdefg", true, "abcde",
                              "Die Eingabe wurde auf  5 Stellen gekürzt."_w},
                      ValCase{"LengthOfThreeDigitsFollowsTheWord", desc("C", 100), std::string(105, 'x'),
                              true, std::string(100, 'x'), "Die Eingabe wurde auf100 Stellen gekürzt."_w},
                      ValCase{"TrailingBlanksDoNotCount", desc("C", 5), "abc    ", true, "abc    ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Today is 15.06.2024.
INSTANTIATE_TEST_SUITE_P(
    Dates, ValidationTable,
    ::testing::Values(
        ValCase{"ShortFormRejectedThoughADate", desc("D", 6), "1.1.24", false, "1.1.24", "", kInvalidDate},
        ValCase{"NoDateAtAll", desc("D", 8), "31.13.2024", false, "31.13.2024", "", kInvalidDate},
        ValCase{"Before1900Rejected", desc("D", 8), "01.01.1899", false, "01.01.1899", "",
                "Das Datum darf nicht vor 1900 liegen"},
        ValCase{"FiveYearsAheadWarnedAndAccepted", desc("D", 8), "15.06.2029", true, "15.06.2029", "",
                "Das Datum liegt sehr weit in der Zukunft. Bitte prüfen !"_w, 151},
        ValCase{"ThreeYearsAheadWithoutWarning", desc("D", 8), "31.12.2027", true, "31.12.2027", ""},
        ValCase{"LengthSixShowsTwoYearDigits", desc("D", 6), "24.12.2024", true, "24.12.24", ""},
        ValCase{"EmptyDateIsNotChecked", desc("D", 6), "", true, "", ""},
        ValCase{"D1DayStillAheadThisYear", desc("D1", 8), "24.12", true, "24.12.2024", ""},
        ValCase{"D1TodayThisYear", desc("D1", 8), "15.06", true, "15.06.2024", ""},
        ValCase{"D1DayPassedNextYear", desc("D1", 8), "01.03", true, "01.03.2025", ""},
        ValCase{"D1LeapDayPassesTheProbeThenFailsInANonLeapYear", desc("D1", 8), "29.02", false, "29.02", "",
                kInvalidDate},
        ValCase{"D2YearAlone", desc("D2", 8), "1960", true, "  .  .1960", ""},
        ValCase{"D2WithoutYear", desc("D2", 8), "15.05.", true, "15.05.    ", ""},
        ValCase{"D2WithoutYearTwice", desc("D2", 8), "15.05.    ", true, "15.05.    ", ""},
        ValCase{"D2Year60IsLastCentury", desc("D2", 8), "15.5.60", true, "15.05.1960", ""},
        ValCase{"D2Year20IsThisCentury", desc("D2", 8), "15.5.20", true, "15.05.2020", ""},
        ValCase{"D2InvalidDay", desc("D2", 8), "31.02.1980", false, "31.02.1980", "",
                "Das eingegebene Geburtsdatum ist ungültig"_w},
        ValCase{"D2Before1900", desc("D2", 8), "1.1.1890", false, "1.1.1890", "",
                "Das Geburtsjahr darf nicht vor 1900 liegen"},
        ValCase{"D2Tomorrow", desc("D2", 8), "16.06.2024", false, "16.06.2024", "",
                "Das Geburtsjahr darf nicht in der Zukunft liegen"},
        ValCase{"D2DayAbove31", desc("D2", 8), "32.1.1980", false, "32.1.1980", "",
                "Der Tag darf nicht größer als 31 sein"_w},
        ValCase{"D3DayAndMonth", desc("D3", 4), "15.5", true, "15.05.", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// XSLE_VAL_GEB checks a date of birth in a string it changes in place and reports on the status
// line; an empty entry becomes the mask "  .  .    ", and any day or year after 15.06.2024 is
// rejected, "2025" and "16.6.24" alike.
TEST_F(FieldTest, DatesOfBirthInTheirFormOrRejected) {
  struct Case {
    std::string in;
    bool ok;
    std::string out;
    std::string mess;
  };
  const std::string future = "Das Geburtsjahr darf nicht in der Zukunft liegen";
  const Case cases[] = {
      {"1960", true, "  .  .1960", ""},
      {"15.05.", true, "15.05.    ", ""},
      {"15.5.60", true, "15.05.1960", ""},
      {"15.5.20", true, "15.05.2020", ""},
      {"15.06.2024", true, "15.06.2024", ""},
      {"", true, "  .  .    ", ""},
      {"31.02.1980", false, "31.02.1980", "Das eingegebene Geburtsdatum ist ungültig"_w},
      {"1.1.1890", false, "1.1.1890", "Das Geburtsjahr darf nicht vor 1900 liegen"},
      {"32.1.1980", false, "32.1.1980", "Der Tag darf nicht größer als 31 sein"_w},
      {"1.13.1980", false, "1.13.1980", "Der Monat darf nicht größer als 12 sein"_w},
      {"2025", false, "2025", future},
      {"16.6.24", false, "16.6.24", future},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    ui::framework::XP_MESS("");
    std::string text = c.in;
    EXPECT_EQ(ui::fields::XSLE_VAL_GEB(text), c.ok);
    EXPECT_EQ(text, c.out);
    EXPECT_EQ(statusMessage(), c.mess);
  }
}

// A bValid of 0 makes the field required; a text of blanks alone counts as empty and brings up a
// box.
TEST_F(FieldTest, ARequiredFieldMayNotStayEmpty) {
  FieldDescription s = desc("C", 20);
  s.bValid = Value(0);
  auto f = field(s);
  f->setValue(Value("   "));
  const Outcome out = validate(f);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.box, "Dieses Feld darf nicht leer bleiben");
  f->setValue(Value("Meier"));
  // Removes the mark left by the failure, so the second check starts with no failed field.
  ui::framework::clearFailedField();
  EXPECT_TRUE(validate(f).ok);
}

// The rule gets the control first and NIL second, and its result decides; the call is traced in
// yTrace[1] as eight characters of time of day and then the rule, and the trace keeps its 50
// entries.
TEST_F(FieldTest, TheFieldsOwnRuleDecidesAndIsTraced) {
  FieldDescription s = desc("C", 20);
  std::vector<std::string> seen;
  s.bValid = Value(core::Callback([&](const std::vector<Value>& a) {
    seen.push_back(gui::requireControl(a[0])->value().text());
    EXPECT_TRUE(a[1].isNil());
    return Value(seen.back() != "falsch");
  }));
  auto f = field(s);
  f->setValue(Value("falsch"));
  // The time is read before and after the validation, so the check holds when the clock moves on
  // during it.
  const std::string before = platform::clock::timeOfDay();
  EXPECT_FALSE(validate(f).ok);
  const std::string after = platform::clock::timeOfDay();
  const std::string line = core::globals().get("yTrace")[1].text();
  EXPECT_TRUE(line.substr(0, 8) == before || line.substr(0, 8) == after) << line;
  EXPECT_EQ(line.substr(8), "  Validate: {||...}");
  EXPECT_EQ(core::globals().get("yTrace").size(), 50u);
  ui::framework::clearFailedField();
  f->setValue(Value("richtig"));
  EXPECT_TRUE(validate(f).ok);
  EXPECT_EQ(seen, (std::vector<std::string>{"falsch", "richtig"}));
  // A callback that says nothing (NIL) accepts.
  gui::requireControl(Value(f))->set(
      "bValid", Value(core::Callback([](const std::vector<Value>&) { return Value(); })));
  EXPECT_TRUE(validate(f).ok);
}

// After a fails, the mark holds a and yFocus asks for a again; the next field left passes
// unchecked and clears the mark, and only the field after that is checked again.
TEST_F(FieldTest, AfterAFailureTheNextFieldPassesUncheckedAndTheOneAfterIsCheckedAgain) {
  auto a = field(desc("N3", 2), 0);
  auto b = field(desc("N3", 2), 1);
  a->setValue(Value("24"));
  b->setValue(Value("99"));
  EXPECT_FALSE(validate(a).ok);
  EXPECT_EQ(gui::asControl(ui::framework::failedField()), a);
  EXPECT_EQ(gui::asControl(core::globals().get("yFocus")), a);  // the focus is asked back

  const Outcome unchecked = validate(b);  // left while the focus goes back to a
  EXPECT_TRUE(unchecked.ok);
  EXPECT_EQ(unchecked.box, "");
  EXPECT_EQ(textOf(b), "99");
  EXPECT_TRUE(ui::framework::failedField().isNil());

  const Outcome checked = validate(b);
  EXPECT_FALSE(checked.ok);
  EXPECT_EQ(checked.box, "Diese Stundenangabe muss zwischen 0 und 23 liegen. Bitte korrigieren.");
}

// The same through the real focus: the operator types a wrong month and presses Tab; the field
// asks for the focus back, and the field that the focus passes through on the way is not checked.
TEST_F(FieldTest, TabbingAwayFromAWrongValueBringsTheFocusBack) {
  // A month field ranged 1 to 12; typing 13 and pressing Tab makes it fail as it loses the focus.
  FieldDescription month;
  month.typ = "N";
  month.length = 2;
  month.range = core::arr(1, 12);
  auto a = field(month, 0);
  FieldDescription hours;
  hours.typ = "N3";
  hours.length = 2;
  auto b = field(hours, 1);
  b->setValue(Value("99"));  // would fail if it were checked
  gui::requireControl(dlg)->toFront();
  a->setFocus();
  ASSERT_TRUE(handleUntil(gui::ev::kSetFocus, a));
  typeKeys(a, "13");

  // The focus-lost handler stores XSLE_VAL's result in lastValidation, so the result is read from
  // the real event.
  t::pressTab(a);
  ASSERT_TRUE(handleUntil(gui::ev::kKillFocus, a));
  EXPECT_EQ(lastValidation, false);
  EXPECT_EQ(gui::asControl(ui::framework::failedField()), a);
  ASSERT_EQ(gui::asControl(core::globals().get("yFocus")), a);

  ui::framework::XSETFOCUS();  // as the event loop applies the request after the event
  // As the focus returns to a, b loses it and passes unchecked, though "99" would fail as an hour.
  ASSERT_TRUE(handleUntil(gui::ev::kKillFocus, b));
  EXPECT_EQ(lastValidation, true);
  EXPECT_EQ(textOf(b), "99");
  EXPECT_TRUE(ui::framework::failedField().isNil());
  ASSERT_TRUE(t::waitUntil([&] { return a->hasFocus(); }));
  EXPECT_EQ(textOf(a), "13");  // the operator's text stays for correcting
}

// The failed field itself is checked every time it is left, failing until its text is corrected;
// "5" is then padded to "05".
TEST_F(FieldTest, TheFailedFieldItselfIsCheckedAgain) {
  auto a = field(desc("N3", 2));
  a->setValue(Value("24"));
  EXPECT_FALSE(validate(a).ok);
  EXPECT_FALSE(validate(a).ok);
  a->setValue(Value("5"));
  EXPECT_TRUE(validate(a).ok);
  EXPECT_EQ(textOf(a), "05");
}

// When the focus has gone to the close or help button, the cargo's Auswahl button or a button
// whose animate member is true, leaving the field checks nothing; a button with animate false gets
// the normal check.
TEST_F(FieldTest, LeavingForTheCloseHelpOrOwnSelectionButtonChecksNothing) {
  auto f = field(desc("N3", 2));
  f->setValue(Value("24"));
  Value cargo = f->cargo();
  auto button = [&](int bitmap, int x) {
    auto b = gui::PushButton::make(area);
    if (bitmap != 0)
      b->setBitmapCaption(bitmap);
    else
      b->setCaption("...");
    b->setTabStop(true);
    b->create({x, 10}, {30, 30});
    return b;
  };
  auto close = button(106, 10);
  auto help = button(140, 50);
  auto select = button(0, 90);
  core::setMember(cargo, "Auswahl", Value(select));
  auto animated = button(0, 130);
  animated->declareMember("animate", Value(true));  // as the button bar marks it
  auto other = button(105, 170);
  other->declareMember("animate", Value(false));
  gui::requireControl(dlg)->toFront();
  for (const auto& [target, checks] :
       {std::pair{close, false}, {help, false}, {select, false}, {animated, false}, {other, true}}) {
    target->setFocus();
    ASSERT_TRUE(t::waitUntil([&] { return target->hasFocus(); }));
    // Clears the mark before each pass, since after a failure the next validation would pass
    // unchecked.
    ui::framework::clearFailedField();
    const Outcome out = validate(f);
    EXPECT_EQ(out.ok, !checks) << target->bitmapCaption();
    EXPECT_EQ(out.box.empty(), !checks);
  }
}

// With editable false the box is left unchecked after XSLE_VALCHK is called with true; with
// editable true the rule is called with the value, NIL and the box.
TEST_F(FieldTest, CheckBoxFieldsPutBackWhenNotEditableElseAskTheirRule) {
  openDialog();
  auto box = gui::CheckBox::make(area);
  box->setCaption("Raucher");
  box->create({10, 10}, {100, 20});
  box->setValue(Value(true));
  ui::fields::XSLE_VALCHK(Value(true), Value(box), false, Value());
  EXPECT_FALSE(box->value().logical());
  std::vector<Value> args;
  const Value rule(core::Callback([&](const std::vector<Value>& a) {
    args = a;
    return Value();
  }));
  ui::fields::XSLE_VALCHK(Value(false), Value(box), true, rule);
  ASSERT_EQ(args.size(), 3u);
  EXPECT_FALSE(args[0].logical());
  EXPECT_TRUE(args[1].isNil());
  EXPECT_EQ(gui::asControl(args[2]), box);
}

// XSLE_EXEC_VAL runs only the field's own rule: a rule returning false gives false, while a field
// without one, and a value that is not a field, give true.
TEST_F(FieldTest, OwnValidationAloneForEnter) {
  FieldDescription s = desc("C", 20);
  s.bValid = Value(core::Callback([](const std::vector<Value>&) { return Value(false); }));
  auto f = field(s);
  EXPECT_FALSE(ui::fields::XSLE_EXEC_VAL(Value(f)).logical());
  auto plain = field(desc("C", 20), 1);
  EXPECT_TRUE(ui::fields::XSLE_EXEC_VAL(Value(plain)).logical());
  EXPECT_TRUE(ui::fields::XSLE_EXEC_VAL(Value("kein Feld")).logical());
}

// With yClickDate true, even a value that fails as an hour is accepted.
TEST_F(FieldTest, WhileACalendarIsOpenNothingIsChecked) {
  core::globals().set("yClickDate", true);
  auto f = field(desc("N3", 2));
  f->setValue(Value("24"));
  EXPECT_TRUE(validate(f).ok);
}

// Points are thousands separators and the comma is the decimal mark; the minus may stand at either
// end, surrounding blanks are ignored, and an empty text gives 0.
TEST(EnteredNumber, GermanFormWithTheSignAtEitherEnd) {
  EXPECT_EQ(ui::fields::enteredNumber("1.234,5"), 1234.5);
  EXPECT_EQ(ui::fields::enteredNumber("12-"), -12);
  EXPECT_EQ(ui::fields::enteredNumber("-12"), -12);
  EXPECT_EQ(ui::fields::enteredNumber(" 1.234 "), 1234);
  EXPECT_EQ(ui::fields::enteredNumber(""), 0);
}

}  // namespace
}  // namespace fieldtest
