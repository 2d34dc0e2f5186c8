// Guided typing, driven through the real edit one key at a time as the operator types: each
// key is handled by the program thread (XSLE_KEY) before the next one goes in.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/application.h"
#include "ui/fields/tests/field_fixture.h"

namespace fieldtest {
namespace {

// Each field is a real single-line edit whose key, focus-lost and focus-gained events are handled
// on this thread by XSLE_KEY, XSLE_VAL and XSLE_FOC, so what the tests read back is what the
// handlers left in the edit.
class TypingTest : public FieldTest {
 protected:
  // Only type, length, decimals and format are set; range and bValid stay NIL, so the cargo's
  // default range applies and no field rule runs unless a test adds one.
  FieldDescription desc(const char* typ, int length, int decim = 0, Value format = {}) {
    FieldDescription s;
    s.typ = typ;
    s.length = length;
    s.decim = decim;
    s.format = std::move(format);
    return s;
  }
  // Types the keys and returns how many of them were refused with a beep.
  int beepsWhileTyping(const gui::Control::Ref& f, const std::string& keys) {
    // The tone counter only grows, so its rise across the typing is the number of keys refused
    // with a beep.
    const int before = gui::tonesSounded();
    typeKeys(f, keys);
    return gui::tonesSounded() - before;
  }
};

// With length 8, typed digits get their points put in after day and month, so "24122024" shows as
// "24.12.2024"; a ninth digit beeps and changes nothing. Points typed by hand are taken too.
TEST_F(TypingTest, DateFieldsGetTheirPointsAndNoFifthYearDigit) {
  auto f = field(desc("D", 8));
  EXPECT_EQ(beepsWhileTyping(f, "24122024"), 0);
  EXPECT_EQ(textOf(f), "24.12.2024");
  EXPECT_EQ(beepsWhileTyping(f, "5"), 1);
  EXPECT_EQ(textOf(f), "24.12.2024");

  auto byHand = field(desc("D", 8), 1);
  EXPECT_EQ(beepsWhileTyping(byHand, "24.12.2024"), 0);
  EXPECT_EQ(textOf(byHand), "24.12.2024");
  auto letters = field(desc("D", 8), 2);
  EXPECT_EQ(beepsWhileTyping(letters, "1x.."), 2);  // a letter, and a point right after a point
  EXPECT_EQ(textOf(letters), "1.");
}

// Length 6 with 2 decimals: after "12,34" both decimals are filled, so a further "5" is refused,
// and a second comma is refused as well.
TEST_F(TypingTest, NumbersTakeOneCommaTheirDecimalsAndAMinusAtAnEnd) {
  auto f = field(desc("N", 6, 2));
  EXPECT_EQ(beepsWhileTyping(f, "12,34"), 0);
  EXPECT_EQ(beepsWhileTyping(f, "5"), 1);
  EXPECT_EQ(textOf(f), "12,34");
  auto commas = field(desc("N", 6, 2), 1);
  EXPECT_EQ(beepsWhileTyping(commas, "12,3,"), 1);
  EXPECT_EQ(textOf(commas), "12,3");

  struct Case {
    std::string keys;
    int beeps;
    std::string shown;
  };
  // A minus is taken only as the first or the last key; a second minus at either end beeps and is
  // dropped, and so is a letter between digits.
  const Case cases[] = {
      {"-12", 0, "-12"}, {"12-", 0, "12-"}, {"-12-", 1, "-12"}, {"12--", 1, "12-"}, {"1a2", 1, "12"},
  };
  // Each field gets its own row, since field() places row r at y = 250 - 30 * r.
  int row = 2;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    auto n = field(desc("N", 6, 2), row++);
    EXPECT_EQ(beepsWhileTyping(n, c.keys), c.beeps);
    EXPECT_EQ(textOf(n), c.shown);
  }
  // Not in the middle.
  auto middle = field(desc("N", 6, 2), row);
  typeKeys(middle, "12");
  // An empty mark inside "12" puts the caret between the digits, so a minus here would not be at
  // an end.
  static_cast<gui::SingleLineEdit&>(*middle).setMarked(2, 2);
  EXPECT_EQ(beepsWhileTyping(middle, "-"), 1);
  EXPECT_EQ(textOf(middle), "12");

  // With no decimals the comma itself is refused: "3," beeps once and leaves "3".
  auto whole = field(desc("N", 6, 0), row + 1);
  EXPECT_EQ(beepsWhileTyping(whole, "3,"), 1);
  EXPECT_EQ(textOf(whole), "3");
}

// Format true capitalizes the first letter, "A" every letter, and NIL leaves the text as typed.
TEST_F(TypingTest, CapitalsAsTheFieldAsksForThem) {
  auto first = field(desc("C", 20, 0, Value(true)));
  typeKeys(first, "meier");
  EXPECT_EQ(textOf(first), "Meier");
  auto all = field(desc("C", 20, 0, Value("A")), 1);
  typeKeys(all, "meier");
  EXPECT_EQ(textOf(all), "MEIER");
  auto plain = field(desc("C", 20), 2);
  typeKeys(plain, "meier");
  EXPECT_EQ(textOf(plain), "meier");

  // With format "V" the field's own rule is called after every key with the text so far in its
  // third argument: "a", then "ab".
  FieldDescription everyKey = desc("C", 20, 0, Value("V"));
  std::vector<std::string> heard;
  everyKey.bValid = Value(core::Callback([&](const std::vector<Value>& a) {
    heard.push_back(a[2].text());
    return Value();
  }));
  auto v = field(everyKey, 3);
  typeKeys(v, "ab");
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "ab"}));
}

// Up and Down step a date by one day across a year end and into a leap day, and a whole number by
// one, with points between thousands kept both ways ("1.000" down to "999"); 0 does not go below
// 0, and a field with decimals is left as it is.
TEST_F(TypingTest, ArrowsStepDatesAndWholeNumbers) {
  int validations = 0;
  // Wraps a description so its bValid only counts calls; every arrow press must call the rule
  // exactly once.
  auto counted = [&](FieldDescription s) {
    s.bValid = Value(core::Callback([&](const std::vector<Value>&) {
      ++validations;
      return Value();
    }));
    return s;
  };
  struct Case {
    FieldDescription desc;
    std::string start;
    int key;
    std::string shown;
  };
  const Case cases[] = {
      {desc("D", 8), "31.12.2023", gui::key::kUp, "01.01.2024"},
      {desc("D", 8), "01.01.2024", gui::key::kDown, "31.12.2023"},
      {desc("D", 6), "28.02.24", gui::key::kUp, "29.02.24"},
      {desc("N", 6), "0", gui::key::kDown, "0"},
      {desc("N", 6), "41", gui::key::kUp, "42"},
      {desc("N", 6), "1.234", gui::key::kUp, "1.235"},
      {desc("N", 6), "1.000", gui::key::kDown, "999"},
  };
  int row = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    // Rows repeat after eight, keeping each field inside the drawing area.
    auto f = field(counted(c.desc), row++ % 8);
    f->setValue(Value(c.start));
    const int before = validations;
    pressKey(f, c.key);
    EXPECT_EQ(textOf(f), c.shown);
    EXPECT_EQ(validations, before + 1);  // the field's rule hears the new value
  }
  auto decimals = field(desc("N", 6, 2), 0);
  decimals->setValue(Value("1,50"));
  pressKey(decimals, gui::key::kUp);
  EXPECT_EQ(textOf(decimals), "1,50");
}

// A D3 field of length 4 holds day and month with both their points.
TEST_F(TypingTest, DayAndMonthFieldTakesNothingAfterItsSecondPoint) {
  auto f = field(desc("D3", 4));
  EXPECT_EQ(beepsWhileTyping(f, "24.12."), 0);
  EXPECT_EQ(beepsWhileTyping(f, "1"), 0);  // dropped without a beep
  EXPECT_EQ(textOf(f), "24.12.");
}

// The focus goes to the first field and then to f, so f gets a real focus gain; XSLE_FOC then
// marks all of "Meier", which is (1, 6) for its five letters, and the next key replaces the whole
// text.
TEST_F(TypingTest, GainingTheFocusMarksTheWholeContent) {
  auto first = field(desc("C", 20));
  auto f = field(desc("C", 20), 1);
  f->setValue(Value("Meier"));
  // The dialog must be in front for setFocus to bring the focus events.
  gui::requireControl(dlg)->toFront();
  first->setFocus();
  ASSERT_TRUE(handleUntil(gui::ev::kSetFocus, first));
  f->setFocus();
  ASSERT_TRUE(handleUntil(gui::ev::kSetFocus, f));
  EXPECT_EQ(static_cast<gui::SingleLineEdit&>(*f).marked(), (std::pair<int, int>{1, 6}));
  typeKeys(f, "S");
  EXPECT_EQ(textOf(f), "S");
}

// Enter in a plain text field calls the field's own rule once.
TEST_F(TypingTest, EnterRunsTheFieldsOwnRule) {
  FieldDescription s = desc("C", 20);
  int calls = 0;
  s.bValid = Value(core::Callback([&](const std::vector<Value>&) {
    ++calls;
    return Value(true);
  }));
  auto f = field(s);
  pressKey(f, gui::key::kEnter);
  EXPECT_EQ(calls, 1);
}

TEST_F(TypingTest, PageKeysGoOnToTheDialog) {
  int pages = 0;
  // A key entry of caption, callback and key code; PageDown pressed in the field is not used by it
  // and reaches this entry, calling it once.
  openDialog(core::arr(core::arr("Weiter", Value(core::Callback([&](const std::vector<Value>&) {
                                   ++pages;
                                   return Value();
                                 })),
                                 gui::key::kPageDown)));
  auto f = field(desc("C", 20));
  pressKey(f, gui::key::kPageDown);
  EXPECT_EQ(pages, 1);
}

}  // namespace
}  // namespace fieldtest
