// The entry field's description before any window exists: completion in place, the kind
// derivation, the " ^~ " lists, the geometry of a row and the edit buffer.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/text.h"
#include "ui/fields/field_description.h"

using core::Value;
using namespace ui::fields;

namespace {

TEST(FieldDescription, ABareValueBecomesAnUnnamedDescriptionOfItsType) {
  // A bare 5 expands to seven elements: no name, type N, length 6, 0 decimals, a nil element 5,
  // the value and alignment L.
  const Value d = completeDescription(Value(5));
  ASSERT_EQ(d.size(), 7u);
  EXPECT_TRUE(d[1].isNil());
  EXPECT_EQ(d[2].text(), "N");
  EXPECT_EQ(d[3].number(), 6);
  EXPECT_EQ(d[4].number(), 0);
  EXPECT_TRUE(d[5].isNil());
  EXPECT_EQ(d[6].number(), 5);
  EXPECT_EQ(d[7].text(), "L");
}

TEST(FieldDescription, ANamedDescriptionIsCompletedInPlaceFromTheVariable) {
  // Trailing blanks in the variable's content stay in element 6.
  core::globals().declare("cName", "Meier     ");
  const Value given = core::arr("cName", "C", 20);
  const Value d = completeDescription(given);
  // identical means the same array object came back.
  EXPECT_TRUE(d.identical(given));  // the caller's array, completed
  ASSERT_EQ(given.size(), 7u);
  EXPECT_EQ(given[3].number(), 20);
  EXPECT_EQ(given[6].text(), "Meier     ");
  EXPECT_EQ(given[7].text(), "L");
  // A given alignment stays.
  const Value right = core::arr(Value(), "N", 7, 2, true, 12.5, "R");
  completeDescription(right);
  EXPECT_EQ(right[7].text(), "R");
  // Clears the globals so the declared variable does not reach other tests.
  core::globals().clear();
}

struct LengthCase {
  Value value;
  const char* type;  // nullptr: from the value
  int length;
};
class DefaultLength : public ::testing::TestWithParam<LengthCase> {};
TEST_P(DefaultLength, FollowsTheType) {
  const LengthCase& c = GetParam();
  // Length, decimals and element 5 are nil, so completeDescription chooses the length itself.
  const Value d = core::arr(Value(), c.type ? Value(c.type) : Value(), Value(), Value(), Value(), c.value);
  completeDescription(d);
  EXPECT_EQ(d[3].number(), c.length) << d[2].text();
}
// A C text gets its own length, 6; D2 gets 6 though its text has 8 characters; an empty date 6, a
// logical 1 and N4 6.
INSTANTIATE_TEST_SUITE_P(
    Types, DefaultLength,
    ::testing::Values(LengthCase{Value("Abcdef"), nullptr, 6}, LengthCase{Value("2412"), "D3", 4},
                      LengthCase{Value("24122026"), "D2", 6}, LengthCase{Value(core::Date()), nullptr, 6},
                      LengthCase{Value(true), nullptr, 1}, LengthCase{Value(3), "N4", 6}));

// One row of the kind table: a given kind or none, type, selection source, modifiable flag and the
// derived kind.
struct KindCase {
  const char* given;  // nullptr: not given
  const char* type;
  Value select;
  bool modifiable;
  const char* kind;
};
class KindDerivation : public ::testing::TestWithParam<KindCase> {};
TEST_P(KindDerivation, FollowsTheSelectionSource) {
  const KindCase& c = GetParam();
  // The given kind goes in as a Value so nil can mean that none was given.
  EXPECT_EQ(deriveKind(c.given ? Value(c.given) : Value(), c.type, c.select, c.modifiable), c.kind);
}
const Value kList = core::arr("A ^~ Alpha", "B");
// A range or list that may not change falls back to L and D, a callback gives P or Q, an empty
// list still gives C, and a given R or R3 overrides the list.
INSTANTIATE_TEST_SUITE_P(
    Table, KindDerivation,
    ::testing::Values(KindCase{nullptr, "M", core::arr(1, 9), true, "M"},  // type M first
                      KindCase{nullptr, "C", Value(), true, "L"},          // no selection
                      KindCase{nullptr, "C", Value(), false, "L"},
                      KindCase{nullptr, "L", Value(true), true, "J"},        // a logical
                      KindCase{nullptr, "N", core::arr(1, 12), true, "S"},   // a range
                      KindCase{nullptr, "N", core::arr(1, 12), false, "L"},  // ... not modifiable
                      KindCase{nullptr, "C", kList, true, "C"},              // a list
                      KindCase{nullptr, "C", kList, false, "D"},             // ... not modifiable
                      KindCase{nullptr, "C", Value::array(), true, "C"},     // an empty list
                      KindCase{nullptr, "C",
                               Value(core::Callback([](const std::vector<Value>&) { return Value(); })), true,
                               "P"},
                      KindCase{nullptr, "C",
                               Value(core::Callback([](const std::vector<Value>&) { return Value(); })),
                               false, "Q"},
                      KindCase{nullptr, "C", Value(7), true, "L"},  // no kind fits a number
                      KindCase{"R", "C", kList, true, "R1"},        // "R" alone is R1
                      KindCase{"R3", "C", kList, true, "R3"}, KindCase{"X", "L", Value(), true, "X"}));

TEST(FieldDescription, ListTextsBecomeKeyAndTextRowsInPlace) {
  // The third text has blanks around key and text, and 40 characters of text.
  const Value list =
      core::arr("A ^~ Alpha", "B", "  K1 ^~   " + std::string(40, 'x') + "  ", core::arr("Z", "Zulu"));
  // convertList replaces each element of the same array with a key and text pair.
  convertList(list);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1][1].text(), "A");
  EXPECT_EQ(list[1][2].text(), "Alpha");
  EXPECT_EQ(list[2][1].text(), "B");
  // A text without the separator serves as both key and text.
  EXPECT_EQ(list[2][2].text(), "B");
  // Blanks around the key are trimmed.
  EXPECT_EQ(list[3][1].text(), "K1");
  EXPECT_EQ(list[3][2].text(), std::string(30, 'x'));  // at most 30 characters
  EXPECT_EQ(list[4][2].text(), "Zulu");                // a row stays a row
  // Only " ^~ " with its blanks separates.
  const Value tight = core::arr("A^~Alpha");
  convertList(tight);
  EXPECT_EQ(tight[1][1].text(), "A^~Alpha");
}

struct GeometryCase {
  const char* kind;
  int rows;
  Value height;  // element 3 of the description
  int extra;
  int widthAdjust;
};
class RowGeometry : public ::testing::TestWithParam<GeometryCase> {};
TEST_P(RowGeometry, ExtraHeightAndWidth) {
  const GeometryCase& c = GetParam();
  const Value d = core::arr("x", "C", c.height, 0, Value(), "", "L");
  // The row list is only counted, so an array of the given size stands for that many rows.
  const FieldGeometry g = fieldGeometry(c.kind, d, Value::arrayOf(static_cast<std::size_t>(c.rows)));
  EXPECT_EQ(g.extraHeight, c.extra);
  EXPECT_EQ(g.widthAdjust, c.widthAdjust);
}
// C adds 200 whatever its row count, R3 adds nothing, the memo adds 60 and S narrows the field by
// 15 for its buttons.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RowGeometry,
    ::testing::Values(GeometryCase{"L", 0, Value(10), 0, 0}, GeometryCase{"C", 3, Value(10), 200, 0},
                      GeometryCase{"R0", 3, Value(10), 70, 0}, GeometryCase{"R1", 4, Value(10), 90, 0},
                      GeometryCase{"R2", 3, Value(10), 40, 0}, GeometryCase{"R3", 3, Value(10), 0, 0},
                      GeometryCase{"M", 0, Value(80), 60, 0}, GeometryCase{"S", 0, Value(10), 0, -15}));

TEST(FieldDescription, AMemoTakesItsHeightFromElementThreeAndClearsIt) {
  const Value d = core::arr("x", "M", 80, 0, Value(), "", "L");
  // 80 pixels less the 20 of a one-line row gives 60 extra; element 3 is emptied once read.
  EXPECT_EQ(fieldGeometry("M", d, Value()).extraHeight, 60);
  EXPECT_TRUE(d[3].isNil());
}

TEST(FieldDescription, BufferLengthLeavesRoomForCommaAndSeparators) {
  // Arguments are type, kind, length, decimals and current length; -1 means the kind has no
  // buffer.
  EXPECT_EQ(bufferLength("N", "L", 9, 2, 0), 14);  // 9 + 2 + comma + two separators
  EXPECT_EQ(bufferLength("N", "L", 6, 0, 0), 7);
  // Three integer digits need no separator, so 3 stays 3, while 6 digits get one and make 7.
  EXPECT_EQ(bufferLength("N", "L", 3, 0, 0), 3);
  EXPECT_EQ(bufferLength("N1", "S", 4, 1, 0), 7);
  EXPECT_EQ(bufferLength("N", "R1", 9, 2, 0), -1);  // radio groups have no buffer
  EXPECT_EQ(bufferLength("C", "L", 20, 0, 0), 20);
  EXPECT_EQ(bufferLength("C", "L", 20, 0, 30), 30);  // never shorter than it is
  EXPECT_EQ(bufferLength("D", "L", 6, 0, 0), -1);
}

struct TextCase {
  const char* kind;
  const char* type;
  Value value;
  int length;
  int decimals;
  Value p1000;
  const char* shown;
};
class InitialText : public ::testing::TestWithParam<TextCase> {};
TEST_P(InitialText, ByType) {
  const TextCase& c = GetParam();
  // The value goes into element 6 and the separator flag into element 5.
  const Value d = core::arr("x", c.type, c.length, c.decimals, c.p1000, c.value, "L");
  EXPECT_EQ(initialText(c.kind, c.type, d).text(), c.shown);
}
// C drops trailing blanks except in R1, zero in N1 and N2 shows empty, N3 and N4 pad with zeros to
// the length, blank D2 gives empty text and blank D3 one blank.
INSTANTIATE_TEST_SUITE_P(
    Types, InitialText,
    ::testing::Values(TextCase{"L", "C", Value("Meier   "), 8, 0, Value(), "Meier"},
                      TextCase{"L", "N", Value(1234567.5), 9, 2, Value(true), "1.234.567,50"},
                      TextCase{"L", "N", Value(1234.5), 9, 2, Value(false), "1234,50"},
                      TextCase{"L", "N1", Value(0), 6, 0, Value(), ""},
                      TextCase{"L", "N2", Value(0), 4, 0, Value(), ""},
                      TextCase{"L", "N2", Value(2026), 4, 0, Value(), "2026"},
                      TextCase{"L", "N3", Value(7), 2, 0, Value(), "07"},
                      TextCase{"L", "N4", Value(5), 2, 0, Value(), "05"},
                      TextCase{"L", "D2", Value("24121980"), 8, 0, Value(), "24.12.1980"},
                      TextCase{"L", "D2", Value("        "), 8, 0, Value(), ""},
                      TextCase{"L", "D3", Value("2412"), 4, 0, Value(), "24.12."},
                      TextCase{"L", "D3", Value("    "), 4, 0, Value(), " "},
                      TextCase{"R1", "C", Value("B  "), 1, 0, Value(), "B  "}));

}  // namespace
