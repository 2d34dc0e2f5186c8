/*
 * Tests the Date type and the parsing of typed dates. It covers day.month.year texts and compact
 * yyyymmdd texts, day arithmetic, and weekday numbering. It also checks the blank empty date and
 * how two-digit years are placed around a reference year.
 */
#include <gtest/gtest.h>

#include "core/date.h"
#include "core/date_text.h"

using core::Date;

TEST(Dates, TextFormsAndArithmetic) {
  Date d = Date::fromYmd(2018, 5, 2);
  EXPECT_EQ(d.toText(), "02.05.2018");
  EXPECT_EQ(d.dtos(), "20180502");
  EXPECT_EQ(Date::fromDtos("20180502"), d);
  EXPECT_EQ(Date::fromText("02.05.2018"), d);
  EXPECT_EQ((d + 30).toText(), "01.06.2018");
  // The day before 1 March in the leap year 2016 is 29 February.
  EXPECT_EQ((Date::fromYmd(2016, 3, 1) - 1).toText(), "29.02.2016");
  // Subtracting two dates counts days: from 1 January to 31 December 2018 is 364.
  EXPECT_EQ(Date::fromYmd(2018, 12, 31) - Date::fromYmd(2018, 1, 1), 364);
}

TEST(Dates, DayOfWeekCountsFromSunday) {
  EXPECT_EQ(Date::fromYmd(2018, 3, 25).dow(), 1);   // a Sunday
  EXPECT_EQ(Date::fromYmd(2018, 3, 31).dow(), 7);   // a Saturday
  EXPECT_EQ(Date::fromYmd(2026, 12, 11).dow(), 6);  // a Friday
}

TEST(Dates, EmptyAndInvalidDates) {
  EXPECT_TRUE(Date().empty());
  EXPECT_EQ(Date().dtos(), "        ");
  EXPECT_EQ(Date().toText(), "  .  .    ");
  EXPECT_EQ(Date().dow(), 0);
  // Day arithmetic on the empty date stays empty and does not produce a real date.
  EXPECT_TRUE((Date() + 5).empty());
  for (const char* bad : {"20180230", "2018050", "abcdefgh", "        ", "20181302"})
    EXPECT_TRUE(Date::fromDtos(bad).empty()) << bad;
  for (const char* bad : {"31.04.2018", "1.1.2018", "", "xx.yy.zzzz"})
    EXPECT_TRUE(Date::fromText(bad).empty()) << bad;
  // The empty date sorts before any real date.
  EXPECT_LT(Date(), Date::fromYmd(1900, 1, 1));
}

TEST(Dates, TypedDatesTakeOneDigitPartsAndTwoDigitYearsInTheSlidingWindow) {
  struct Case {
    const char* typed;
    int year, month, day;  // 0: the empty date
  };
  const Case cases[] = {
      {"12.03.95", 1995, 3, 12}, {"31.12.98", 1998, 12, 31},     {"01.01.26", 2026, 1, 1},
      {"01.01.27", 1927, 1, 1},  {"29.02.00", 2000, 2, 29},      {"1.1.2024", 2024, 1, 1},
      {"1.12.24", 2024, 12, 1},  {" 24.12.2026 ", 2026, 12, 24}, {"24.12.026", 0, 0, 0},
      {"24.12", 0, 0, 0},        {"31.04.2026", 0, 0, 0},        {"124.1.2026", 0, 0, 0},
      {"1.1.2.2026", 0, 0, 0},   {"aa.bb.cc", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // 2026 is the reference year. As the cases show, 95 becomes 1995, 26 becomes 2026 and 27
    // becomes 1927.
    const core::Date d = core::dateFromTyping(c.typed, 2026);
    if (c.year == 0)
      EXPECT_TRUE(d.empty()) << c.typed;
    else
      EXPECT_EQ(d, Date::fromYmd(c.year, c.month, c.day)) << c.typed;
  }
  EXPECT_EQ(core::fullYear(26, 2026), 2026);
  EXPECT_EQ(core::fullYear(27, 2026), 1927);
  EXPECT_EQ(core::fullYear(0, 2026), 2000);
}
