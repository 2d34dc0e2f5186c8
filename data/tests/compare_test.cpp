// Equality, greater-or-equal and the conversions of texts to dates and numbers.
#include "data/compare.h"

#include <gtest/gtest.h>

#include "core/globals.h"

using core::arr;
using core::Date;
using core::Value;

namespace {

// Each test starts and ends with no globals. yDate0 is declared as the empty date because XTODATE
// returns it for blank text.
class Compare : public ::testing::Test {
 protected:
  void SetUp() override {
    core::globals().clear();
    core::globals().declare("yDate0", Date());
  }
  void TearDown() override { core::globals().clear(); }
};

TEST_F(Compare, Equality) {
  struct Case {
    Value a, b;
    bool equal;
  };
  const Date d = Date::fromYmd(2018, 5, 2);
  // Texts compare by "begins with", so "AB " equals "AB" but not the other way round, and an empty
  // second text matches any first text.
  const Case cases[] = {
      {"ABC", "AB", true},
      {"AB", "ABC", false},
      {"AB", "", true},
      {"", "AB", false},
      {"AB ", "AB", true},  // trailing blanks of the first text are ignored
      {"AB", "AB ", false},
      {1, "1", false},  // different types
      {1, 1.0, true},
      {1, 2, false},
      {d, d, true},
      {d, d + 1, false},
      {true, true, true},
      {true, false, false},
      {Value(), Value(), true},
      {Value(), "", false},
      {arr(1, "ABC", arr(d, true)), arr(1, "AB", arr(d, true)), true},  // nested, element-wise
      {arr(1, "ABC", arr(d, true)), arr(1, "AB", arr(d, false)), false},
      {arr(1, 2), arr(1, 2, 3), false},
      {arr(), arr(), true},
      {arr(1), 1, false},
  };
  // The message names both values, so a failing case can be found in the table.
  for (const auto& c : cases)
    EXPECT_EQ(data::XEQ(c.a, c.b), c.equal) << core::toDisplayText(c.a) << " / " << core::toDisplayText(c.b);
}

TEST_F(Compare, NumberConversion) {
  struct Case {
    Value in;
    Value out;  // NIL: no number
  };
  // "-0" yields zero, and its minus sign is not a zero mark, so it gives NIL. "0%" loses its sign
  // and becomes 0.
  const Case cases[] = {
      {12.5, 12.5},
      {"12%", 0.12},
      {" 12 % ", 0.12},
      {"1.234,5", 1234.5},
      {"-3", -3},
      {"0,00", 0},
      {"0", 0},
      {"000.000", 0},
      {"", 0},
      {"   ", 0},
      {"abc", Value()},
      {"4.3F", Value()},  // a version text is no number
      {"-0", Value()},
      {"0%", 0},
      {Date::fromYmd(2018, 5, 2), Value()},
      {true, Value()},
      {Value(), Value()},
  };
  for (const auto& c : cases) {
    Value got = data::XTONUM(c.in);
    // The type letter is asserted first, so a wrong type stops the test before a number is read.
    // Numbers are compared with a floating tolerance because 12 / 100 need not equal the literal
    // 0.12 exactly.
    ASSERT_EQ(got.typeLetter(), c.out.typeLetter()) << core::toDisplayText(c.in);
    if (got.isNumber()) {
      EXPECT_DOUBLE_EQ(got.number(), c.out.number()) << core::toDisplayText(c.in);
    }
  }
}

TEST_F(Compare, DateConversion) {
  const Date d = Date::fromYmd(2018, 3, 12);
  struct Case {
    Value in;
    Value out;
  };
  // The six-digit form "12.03.18" is read as 2018. "31.02.2018" is no date, so it gives NIL.
  const Case cases[] = {
      {d, d},         {"12.03.2018", d},       {" 12.03.2018 ", d},     {"", Date()},  // yDate0
      {"  ", Date()}, {"31.02.2018", Value()}, {"2018-03-12", Value()}, {"abc", Value()},
      {12, Value()},  {Value(), Value()},      {"12.03.18", d},
  };
  for (const auto& c : cases) {
    Value got = data::XTODATE(c.in);
    ASSERT_EQ(got.typeLetter(), c.out.typeLetter()) << core::toDisplayText(c.in);
    if (got.isDate()) {
      EXPECT_EQ(got.date(), c.out.date()) << core::toDisplayText(c.in);
    }
  }
  // yDate0 is read on each call, so changing it changes what a blank text gives.
  core::globals().set("yDate0", Date::fromYmd(1900, 1, 1));
  EXPECT_EQ(data::XTODATE("").date(), Date::fromYmd(1900, 1, 1));
}

TEST_F(Compare, GreaterOrEqual) {
  struct Case {
    Value a, b;
    bool ge;
  };
  // Both sides are tried as dates first, then as numbers, e.g. "12%" and "0,2" become 0.12 and
  // 0.2. Two empty texts both become yDate0 and compare equal.
  const Case cases[] = {
      {"x", Value(), true},  // anything and nothing
      {Value(), Value(), true},
      {Value(), "x", false},
      {"10", "9", true},  // as numbers, where the texts would say false
      {"9", "10", false},
      {"1.000,5", "999", true},
      {"12.03.2018", "01.04.2018", false},  // as dates
      {"01.04.2018", "12.03.2018", true},
      {"12%", "0,2", false},
      {"abc", "abd", false},
      {"abd", "abc", true},
      {"abc", "10", true},  // only one is a number: as texts
      {5, 5, true},
      {4, 5, false},
      {Date::fromYmd(2018, 1, 2), Date::fromYmd(2018, 1, 1), true},
      {"", "", true},
      {5, "4", true},       // different types: as texts "5" and "4"
      {10, "9", false},     // "10" < "9" as texts
      {true, false, true},  // ".T." >= ".F."
  };
  for (const auto& c : cases)
    EXPECT_EQ(data::XGE(c.a, c.b), c.ge) << core::toDisplayText(c.a) << " >= " << core::toDisplayText(c.b);
}

}  // namespace
