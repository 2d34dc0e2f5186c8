// Numbers and dates as texts: the German number reader, zero-padded and full-precision
// number texts, date texts with and without the century, spans of the day over midnight.
#include <gtest/gtest.h>

#include "core/date_text.h"
#include "core/day_time.h"
#include "core/number_text.h"

using core::Date;

TEST(GermanNumber, ReadsOnlyWellFormedNumbers) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"0", 0},
      {"12", 12},
      {"1.234.567,89", 1234567.89},
      {"1234567,89", 1234567.89},
      {"  -12,5  ", -12.5},
      {"12,5-", -12.5},  // sign at the end, as accounts write it
      {"+7", 7},
      {"7+", 7},
      {",5", 0.5},
      {"999.999", 999999},
      {"4.3F", 0},  // not 43: a version text holds no number
      {"4.3", 0},   // a group after "." has three digits
      {"1.23,4", 0},
      {"1234.567", 0},  // a first group of more than three digits
      {".123", 0},
      {"12,", 0},
      {"12,3,4", 0},
      {"1,2.3", 0},
      {"- 5", 0},
      {"-5-", 0},
      {"--5", 0},
      {"1e5", 0},
      {"12.5", 0},  // a decimal point is no German number
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"12 34", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(core::XVAL1(c.text), c.value) << "'" << c.text << "'";
}

TEST(NumberTexts, ZeroPaddedAndFullPrecision) {
  EXPECT_EQ(core::YSTR1(5, 2), "05");
  EXPECT_EQ(core::YSTR1(12, 2), "12");
  EXPECT_EQ(core::YSTR1(2018, 4), "2018");
  EXPECT_EQ(core::YSTR1(7, 4), "0007");
  EXPECT_EQ(core::YSTR1(4.5, 2), "05");  // half away from zero
  EXPECT_EQ(core::YSTR1(-3, 3), "-03");
  EXPECT_EQ(core::YSTR1(123, 2), "**");

  EXPECT_EQ(core::fullNumberText(0), "0");
  EXPECT_EQ(core::fullNumberText(-0.0), "0");
  EXPECT_EQ(core::fullNumberText(42), "42");
  EXPECT_EQ(core::fullNumberText(-1.5), "-1.5");
  EXPECT_EQ(core::fullNumberText(0.1), "0.1");
  EXPECT_EQ(core::fullNumberText(1234567.891), "1234567.891");
  EXPECT_EQ(core::fullNumberText(12345678901234567890.0), "12345678901234567168");
  EXPECT_EQ(core::fullNumberText(0.000001), "0.000001");
}

TEST(DateTexts, CenturyIsAParameter) {
  const Date d = Date::fromYmd(2018, 5, 2);
  EXPECT_EQ(core::dateText(d), "02.05.2018");
  EXPECT_EQ(core::dateText(d, false), "02.05.18");
  EXPECT_EQ(core::dateText(Date()), "  .  .    ");
  EXPECT_EQ(core::dateText(Date(), false), "  .  .  ");
  // One call without the century leaves the next one with it unchanged.
  EXPECT_EQ(core::dateText(Date::fromYmd(1999, 12, 31), false), "31.12.99");
  EXPECT_EQ(core::dateText(Date::fromYmd(1999, 12, 31)), "31.12.1999");

  EXPECT_EQ(core::dateFromText("02.05.2018"), d);
  EXPECT_EQ(core::dateFromText(" 02.05.2018 "), d);
  EXPECT_TRUE(core::dateFromText("02.05.18").empty());
  EXPECT_EQ(core::dateFromText("02.05.18", false), d);
  EXPECT_EQ(core::dateFromText("02.05.2018", false), d);
  EXPECT_TRUE(core::dateFromText("31.02.2018").empty());
  EXPECT_TRUE(core::dateFromText("  .  .    ").empty());

  EXPECT_EQ(core::XDTOC6(d), "2018-05-02");
  EXPECT_EQ(core::XDTOC6(Date::fromYmd(33, 1, 9)), "0033-01-09");
  EXPECT_EQ(core::XDTOC6(Date()), "");
}

TEST(DayTime, SpansStayRightOverMidnight) {
  struct Case {
    double from, to, span;
  };
  const Case cases[] = {
      {100, 200, 100},         {0, 0, 0}, {86399, 1, 2},  // 23:59:59 -> 00:00:01
      {86300, 10.5, 110.5},                               // a status message shown before midnight
      {43200, 43200.15, 0.15},
  };
  for (const auto& c : cases) EXPECT_NEAR(core::secondsElapsed(c.from, c.to), c.span, 1e-9) << c.from;
}
