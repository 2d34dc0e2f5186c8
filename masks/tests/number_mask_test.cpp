// Masks and the German number display, and the value diagnostic's box.
#include "masks/number_mask.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/date.h"
#include "masks/show_value.h"
#include "platform/gui/testing/gui_testing.h"

namespace gt = platform::gui::testing;

TEST(NumberMask, MasksByDigitsDecimalsAndSeparator) {
  struct Case {
    int n, d;
    std::string separator, mask;
  };
  const Case cases[] = {
      {7, 2, ",", "@E 9,999,999.99"},      {3, 0, ",", "@E 999"},   {10, 0, ",", "@E 9,999,999,999"},
      {13, 0, ",", "@E 9999,999,999,999"},  // the places beyond nine form one group
      {6, 1, "", "@E 999999.9"},           {4, 0, ",", "@E 9,999"}, {1, 3, ",", "@E 9.999"},
      {9, 0, ",", "@E 999,999,999"},       {0, 2, ",", "@E .99"},
  };
  for (const auto& c : cases) EXPECT_EQ(masks::YNMASK(c.n, c.d, c.separator), c.mask) << c.n << "," << c.d;
  EXPECT_EQ(masks::YNMASK(5), "@E 99,999");
}

TEST(NumberMask, GermanDisplayOfNumbers) {
  struct Case {
    double value;
    int n, d;
    core::Value separator;
    std::string shown;
  };
  const Case cases[] = {
      {1234567.891, 7, 2, ",", "1.234.567,89"},
      {5, 3, 0, ",", "  5"},
      {123.5, 6, 1, false, "   123,5"},
      {123.5, 6, 1, true, "    123,5"},
      {1234, 6, 0, core::Value(), "  1.234"},  // NIL: the default separator
      {1.005, 1, 2, ",", "1,01"},              // half up, though 1.005 is a little less in binary
      {2.675, 1, 2, ",", "2,68"},
      {0.125, 1, 2, ",", "0,13"},
      {0.994, 1, 2, ",", "0,99"},
      {9.995, 1, 2, ",", "****"},  // rounds to 10,00: one place too few
      {999.5, 4, 0, ",", "1.000"},
      {0, 3, 2, ",", "  0,00"},
      {0.5, 0, 2, ",", ",50"},
      {12, 7, 0, ",", "       12"},  // empty leading groups are blanks, separators too
      {1234, 7, 0, ",", "    1.234"},
      {1000000, 7, 0, ",", "1.000.000"},
      {-12.5, 4, 1, ",", "  -12,5"},
      {-123.5, 4, 1, ",", " -123,5"},   // the sign takes the blank separator place
      {-1234.5, 4, 1, ",", "-******"},  // every place holds a digit: no room for the sign
      {-1234.5, 4, 1, "", "-*****"},
      {-1234.5, 5, 1, ",", "-1.234,5"},
      {-0.001, 3, 2, ",", "  0,00"},  // no negative zero
      {-5, 1, 0, ",", "-"},           // the sign does not fit: stars keep it
      {12345, 3, 0, ",", "***"},      // never the last three digits "345"
      {-12345, 3, 0, ",", "-**"},
      {1234567890123.0, 10, 0, ",", "*************"},
      {9999999999.0, 10, 0, ",", "9.999.999.999"},
      // No number at all (a division by zero upstream) fits no mask either.
      {std::numeric_limits<double>::quiet_NaN(), 4, 2, ",", "********"},
      {std::numeric_limits<double>::infinity(), 4, 2, ",", "********"},
      {-std::numeric_limits<double>::infinity(), 4, 2, ",", "-*******"},
      {std::numeric_limits<double>::infinity(), 3, 0, false, "***"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(masks::YSTR(c.value, c.n, c.d, c.separator), c.shown) << c.value << " " << c.n << "," << c.d;
  EXPECT_EQ(masks::YSTR(42, 3), " 42");
}

TEST(ValueDiagnostic, ShowsTheValueInABox) {
  auto run = [](core::Value v) {
    gt::MainRun main([v] { masks::XW(v); });
    auto box = gt::waitForBox();
    std::string text = box ? box->text : "<no box>";
    gt::pressBoxButton("OK");
    EXPECT_EQ(main.wait().how, gt::Outcome::How::Returned);
    return text;
  };
  core::Value nested = core::arr(1, "Meier", core::arr(core::Date::fromYmd(2018, 5, 2), true));
  EXPECT_EQ(run(nested), "{1, Meier, {02.05.2018, .T.}}");
  EXPECT_EQ(run(12.5), "12.5");
  core::Value self = core::Value::array();
  self.elements().push_back(self);  // an array that holds itself still shows
  EXPECT_EQ(run(self), "{{{{{{{{{...}}}}}}}}}");
  self.elements().clear();
}
