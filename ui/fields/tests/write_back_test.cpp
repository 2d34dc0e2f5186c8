// Writing fields back: round trips into a program variable and into a table field under its
// record lock, the change indicator with Wert and Wert0, a shortened text counting as a
// change, and a field without a conversion never overwriting its variable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/failure.h"
#include "core/names.h"
#include "core/text.h"
#include "data/framework.h"
#include "fields_fixture.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/codes.h"
#include "tests/support/temp_drives.h"
#include "ui/fields/entry_field.h"
#include "ui/fields/field_validation.h"
#include "ui/fields/write_back.h"
#include "ui/framework/binding.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace dbf = platform::dbf;
using core::Value;
using namespace ui::fields;

namespace {

using WriteBackTest = FieldsTest;

Value indicatorOf(const Value& field) {
  Value indicator(-1);
  XP_GET(field, &indicator);
  return indicator;
}

// Sets the control's text directly, as if the operator had typed it, without key events.
void type(const Value& field, const std::string& text) {
  gui::requireControl(field)->setValue(text);
}

TEST_F(WriteBackTest, AProgramVariableMakesTheRoundTripWithWertAndWert0) {
  core::globals().declare("cName", "Meier");
  core::globals().declare("nBetrag", 1234.5);
  const Value name = XSLE(Value(area), "Name", core::arr("cName", "C", 20));
  const Value amount = XSLE(Value(area), "Betrag", core::arr("nBetrag", "N", 9, 2, true));
  EXPECT_EQ(indicatorOf(name).number(), 0);
  EXPECT_EQ(indicatorOf(amount).number(), 0);
  // XP_CHANGED1 on the dialog asks whether any field in it changed; right after building, none
  // has.
  EXPECT_FALSE(XP_CHANGED1(dlg));
  type(name, "Huber");
  // German number form: the dot groups thousands and the comma marks decimals, giving 2500.75.
  type(amount, "2.500,75");
  EXPECT_EQ(indicatorOf(name).number(), 1);
  EXPECT_EQ(indicatorOf(amount).number(), 1);
  EXPECT_EQ(core::globals().get("cName").text(), "Meier");  // the indicator writes nothing
  EXPECT_TRUE(XP_CHANGED(name));
  EXPECT_TRUE(XP_CHANGED1(dlg));
  XP_GET(name);
  // With true as the third argument, XP_GET also moves Wert0 to the written value. Called without
  // it, as for name, Wert0 keeps "Meier", so XP_CHANGED(name) stays true after the write.
  XP_GET(amount, nullptr, true);
  EXPECT_EQ(core::globals().get("cName").text(), "Huber");
  EXPECT_EQ(core::globals().get("nBetrag").number(), 2500.75);
  EXPECT_EQ(core::memberOf(gui::requireControl(name)->cargo(), "Wert").text(), "Huber");
  EXPECT_EQ(core::memberOf(gui::requireControl(name)->cargo(), "Wert0").text(), "Meier");  // not asked
  EXPECT_EQ(core::memberOf(gui::requireControl(amount)->cargo(), "Wert0").number(), 2500.75);
  EXPECT_TRUE(XP_CHANGED(name));
  EXPECT_FALSE(XP_CHANGED(amount));  // until the operator edits it again
  // The indicator compares the field with the variable, which now holds "Huber", so it reads 0
  // even though XP_CHANGED still reports a change.
  EXPECT_EQ(indicatorOf(name).number(), 0);
}

TEST_F(WriteBackTest, AShortenedTextIsAChange) {
  core::globals().declare("cText", "Abc");
  const Value f = XSLE(Value(area), "Text", core::arr("cText", "C", 10));
  // "Ab" against "Abc" differs in length alone, and it still counts as a change.
  type(f, "Ab");
  EXPECT_TRUE(XP_CHANGED(f));
  EXPECT_EQ(indicatorOf(f).number(), 1);
  XP_GET(f);
  EXPECT_EQ(core::globals().get("cText").text(), "Ab");
  // Trailing blanks are no change.
  type(f, "Ab   ");
  // The variable already holds "Ab" from the write above; the added blanks are ignored in the
  // comparison.
  EXPECT_EQ(indicatorOf(f).number(), 0);
}

TEST_F(WriteBackTest, AFieldWithoutAConversionNeverWritesNil) {
  core::globals().declare("lFlag", true);
  // A logical in a single-line edit: the binding has no conversion back.
  const Value f = XSLE(Value(area), "Flag", core::arr("lFlag", "L", 1), true, Value(), true, Value(), "L");
  ASSERT_EQ(gui::requireControl(f)->kind(), gui::Kind::SingleLineEdit);
  // With no conversion back from text to a logical, the indicator stays 0. XP_GET leaves lFlag as
  // the logical true rather than writing nil or text.
  type(f, "nein");
  EXPECT_EQ(indicatorOf(f).number(), 0);
  XP_GET(f);
  EXPECT_TRUE(core::globals().get("lFlag").isLogical());
  EXPECT_TRUE(core::globals().get("lFlag").logical());
  EXPECT_FALSE(XP_CHANGED(f));
}

TEST_F(WriteBackTest, WhatIsNoBoundFieldReportsUnchanged) {
  auto button = gui::PushButton::make(area);
  button->create({10, 10}, {80, 20});
  // Controls that are not bound fields, such as a push button and a static, report 0.
  EXPECT_EQ(indicatorOf(Value(button)).number(), 0);
  auto label = gui::Static::make(area);
  label->setCaption("Text");
  label->create({10, 40}, {80, 20});
  EXPECT_EQ(indicatorOf(Value(label)).number(), 0);
  // A variable that no longer exists cannot be tested.
  core::globals().declare("cWeg", "da");
  const Value f = XSLE(Value(area), "Weg", core::arr("cWeg", "C", 10));
  type(f, "anders");
  // Clearing the globals and declaring only the framework's own leaves cWeg undeclared. The
  // indicator then reads 0, and XP_GET does not create the variable again.
  core::globals().clear();
  core::declareFrameworkGlobals({});
  EXPECT_EQ(indicatorOf(f).number(), 0);
  XP_GET(f);  // and nothing is written
  EXPECT_FALSE(core::nameExists("cWeg"));
  // An unnamed field is never written, but its Wert0 is compared.
  const Value bare = XSLE(Value(area), "Zahl", Value(5));
  type(bare, "6");
  EXPECT_EQ(indicatorOf(bare).number(), 0);
  EXPECT_TRUE(XP_CHANGED(bare));
}

// A guest table in shared mode, the way the hotel's workstations open it.
class TableWriteBackTest : public FieldsTest {
 protected:
  void SetUp() override {
    FieldsTest::SetUp();
    data::initFramework("C:\\");
    core::globals().declare("yMDI", Value());
    core::globals().declare("Fo_Ari10", "10.Arial");
    const auto path = dbf::hostPath("C:\\gast", ".dbf");
    dbf::Table::create(path, {{"NAME", 'C', 20, 0},
                              {"BETRAG", 'N', 10, 2},
                              {"ANKUNFT", 'D', 8, 0},
                              {"GEBURT", 'C', 8, 0},
                              {"LAND", 'C', 2, 0}});
    {
      // The exclusive table closes at the end of this block, before dbf::use opens the file again
      // for the tests.
      dbf::Table table(path, {.exclusive = true});
      table.append();
      table.put("NAME", Value("Meier"));
      table.put("BETRAG", Value(412.5));
      table.put("ANKUNFT", Value(core::Date::fromYmd(2026, 12, 20)));
      table.put("GEBURT", Value("01021970"));
      table.put("LAND", Value("D"));
      table.commit();
    }
    dbf::use("gast", 0);
  }
  // Tables are closed and field access is reset before the base class tears down the dialog.
  void TearDown() override {
    dbf::closeAll();
    core::setFieldAccess({});
    FieldsTest::TearDown();
  }
  testing_support::TempDrives drives;
};

TEST_F(TableWriteBackTest, FieldsOfALockedRecordAreWrittenAndFoundAfterReopening) {
  const Value countries = core::arr("D ^~ Deutschland", "A ^~ \xD6sterreich", "CH ^~ Schweiz");
  // Field names are given as ALIAS->FIELD, in upper or lower case ("gast->land" too).
  const Value name = XSLE(Value(area), "Name", core::arr("GAST->NAME", "C", 20));
  const Value amount = XSLE(Value(area), "Betrag", core::arr("GAST->BETRAG", "N", 7, 2, true));
  const Value arrival = XSLE(Value(area), "Anreise", core::arr("GAST->ANKUNFT", "D"));
  // GEBURT is a character field of eight digits. The D2 field shows it as a date and writes it
  // back as digits: 24.12.1980 becomes "24121980".
  const Value born = XSLE(Value(area), "Geboren", core::arr("GAST->GEBURT", "D2", 8));
  // Each list item is "key ^~ text": the text is shown (D shows Deutschland) and the key is what
  // gets written.
  const Value land = XSLE(Value(area), "Land", core::arr("gast->land", "C", 2), true, countries);
  EXPECT_EQ(t::shownText(gui::requireControl(name)), "Meier");
  EXPECT_EQ(t::shownText(gui::requireControl(amount)), "412,50");
  EXPECT_EQ(t::shownText(gui::requireControl(born)), "01.02.1970");
  EXPECT_EQ(gui::requireControl(land)->value().text(), "Deutschland");
  for (const Value& f : {name, amount, arrival, born, land}) EXPECT_EQ(indicatorOf(f).number(), 0);

  type(name, "Meier-Huber");
  type(amount, "12.345,60");
  type(arrival, "24.12.2026");
  type(born, "24.12.1980");
  // Selecting item 3 selects "CH ^~ Schweiz", as the reopened table confirms with LAND = "CH".
  std::dynamic_pointer_cast<gui::ComboBox>(gui::requireControl(land))->selectItem(3);
  for (const Value& f : {name, amount, arrival, born, land}) EXPECT_EQ(indicatorOf(f).number(), 1);

  // Without the record lock the shared table refuses the write.
  EXPECT_THROW(XP_GET(name), core::RuntimeFailure);
  ASSERT_TRUE(dbf::current().lockRecord());
  // The third argument true also updates Wert0, so afterwards every field reports unchanged both
  // ways.
  for (const Value& f : {name, amount, arrival, born, land}) XP_GET(f, nullptr, true);
  for (const Value& f : {name, amount, arrival, born, land}) {
    EXPECT_EQ(indicatorOf(f).number(), 0);
    EXPECT_FALSE(XP_CHANGED(f));
  }
  // Wert holds the field as the table gives it back: padded to the field's width.
  EXPECT_EQ(core::memberOf(gui::requireControl(name)->cargo(), "Wert").text(),
            core::padRight("Meier-Huber", 20));
  dbf::current().commit();
  dbf::closeAll();

  // The table is reopened read-only after closeAll, so the values checked are the ones on disk.
  dbf::Table reopened(dbf::hostPath("C:\\gast", ".dbf"), {.readOnly = true});
  reopened.goTop();
  EXPECT_EQ(core::rtrim(reopened.get("NAME").text()), "Meier-Huber");
  EXPECT_EQ(reopened.get("BETRAG").number(), 12345.6);
  EXPECT_TRUE(reopened.get("ANKUNFT").date() == core::Date::fromYmd(2026, 12, 24));
  EXPECT_EQ(reopened.get("GEBURT").text(), "24121980");
  EXPECT_EQ(core::rtrim(reopened.get("LAND").text()), "CH");
}

TEST_F(TableWriteBackTest, AListFieldThatCannotBeTypedIntoWritesBackItsKey) {
  const Value countries = core::arr("D ^~ Deutschland", "A ^~ \xD6sterreich", "CH ^~ Schweiz");
  // false makes the list not typeable: only a key from the list can be chosen, and it still writes
  // back the key.
  const Value land = XSLE(Value(area), "Land", core::arr("gast->land", "C", 2), false, countries);
  EXPECT_EQ(t::shownText(gui::requireControl(land)), "Deutschland");
  EXPECT_EQ(indicatorOf(land).number(), 0);
  EXPECT_FALSE(XP_CHANGED(land));
  EXPECT_FALSE(ui::framework::XP_CHILD1(land, "CHANGED"));
  ASSERT_TRUE(dbf::current().lockRecord());
  XP_GET(land);
  EXPECT_EQ(t::shownText(gui::requireControl(land)), "Deutschland");
  // Setting the key from the program changes the shown text to that key's text, and the indicator
  // then reads 1.
  ui::framework::XP_SETDATA0(land, "CH");  // the program sets another key: its text is shown
  EXPECT_EQ(t::shownText(gui::requireControl(land)), "Schweiz");
  EXPECT_EQ(indicatorOf(land).number(), 1);
  XP_GET(land);
  dbf::current().commit();
  dbf::closeAll();
  dbf::Table reopened(dbf::hostPath("C:\\gast", ".dbf"), {.readOnly = true});
  reopened.goTop();
  EXPECT_EQ(reopened.get("LAND").text(), "CH");
}

}  // namespace

namespace {

// The records of a table file as they stand on disk (the header's date of the last change left
// out).
std::string recordBytes(const std::filesystem::path& path) {
  // The whole file is read as bytes; a file shorter than 12 bytes gives an empty result.
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() < 12) return {};
  const auto byte = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(file[i]));
  };
  // Bytes 8 and 9 hold the header length, low byte first. Since << binds tighter than |, 0xA1 and
  // 0x00 give 161. Everything from there on is the records.
  return file.substr(byte(8) | byte(9) << 8);
}

// A guest of the last century as the hotel's tables hold him: dates that fields of six digits
// show with two-digit years, a year, and an amount with more decimals than its field shows.
class OldRecordTest : public FieldsTest {
 protected:
  void SetUp() override {
    FieldsTest::SetUp();
    data::initFramework("C:\\");
    path = dbf::hostPath("C:\\altgast", ".dbf");
    dbf::Table::create(
        path,
        {{"ANKUNFT", 'D', 8, 0}, {"ERSTBESUCH", 'D', 8, 0}, {"JAHR", 'N', 4, 0}, {"PREIS", 'N', 10, 3}});
    {
      dbf::Table table(path, {.exclusive = true});
      table.append();
      // The record holds dates from 1995 and 1920, a four-digit year, and a price with three
      // decimals. Fields narrower than the stored values show all of these.
      table.put("ANKUNFT", Value(core::Date::fromYmd(1995, 3, 12)));
      table.put("ERSTBESUCH", Value(core::Date::fromYmd(1920, 12, 31)));
      table.put("JAHR", Value(1998));
      table.put("PREIS", Value(12.345));
      table.commit();
    }
    dbf::use("altgast", 0);
  }
  void TearDown() override {
    dbf::closeAll();
    core::setFieldAccess({});
    FieldsTest::TearDown();
  }
  testing_support::TempDrives drives;
  std::filesystem::path path;
};

TEST_F(OldRecordTest, ShownLeftAndSavedUnchangedItKeepsEveryByte) {
  const std::string before = recordBytes(path);
  struct Shown {
    Value field;
    std::string text;
  };
  const Shown fields[] = {
      {XSLE(Value(area), "Anreise", core::arr("ALTGAST->ANKUNFT", "D", 6)), "12.03.95"},
      {XSLE(Value(area), "Erster Besuch", core::arr("ALTGAST->ERSTBESUCH", "D", 6)), "31.12.20"},
      {XSLE(Value(area), "Jahr", core::arr("ALTGAST->JAHR", "N2", 4)), "1998"},
      {XSLE(Value(area), "Preis", core::arr("ALTGAST->PREIS", "N", 7, 2, true)), "12,35"},
  };
  for (const Shown& f : fields) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(t::shownText(gui::requireControl(f.field)), f.text);
    EXPECT_EQ(indicatorOf(f.field).number(), 0);
    EXPECT_FALSE(XP_CHANGED(f.field));
    // Validation as the operator leaves the field keeps both the shown text and the CHANGED mark
    // as they were.
    EXPECT_TRUE(XSLE_VAL(f.field));  // the operator passes through it
    EXPECT_EQ(t::shownText(gui::requireControl(f.field)), f.text);
    EXPECT_FALSE(ui::framework::XP_CHILD1(f.field, "CHANGED"));
  }
  ASSERT_TRUE(dbf::current().lockRecord());
  for (const Shown& f : fields) XP_GET(f.field);
  dbf::current().commit();
  dbf::closeAll();
  // The bytes match, so nothing was rewritten by any field: 1920 stayed 1920 rather than following
  // the shown 20, and 12.345 was not rounded to 12.35.
  EXPECT_EQ(recordBytes(path), before);
}

TEST_F(OldRecordTest, TwoDigitYearsTypedOrSteppedStayInTheWindowOfThisYear) {
  const Value arrival = XSLE(Value(area), "Anreise", core::arr("ALTGAST->ANKUNFT", "D", 6));
  const Value year = XSLE(Value(area), "Jahr", core::arr("ALTGAST->JAHR", "N2", 4));
  const auto arrivalShown = [&] { return t::shownText(gui::requireControl(arrival)); };
  const auto arrivalValue = [&] { return ui::framework::XP_GETCONV(arrival).date(); };

  // The typed 98 is taken as 1998, not 2098.
  type(arrival, "31.12.98");
  EXPECT_TRUE(XSLE_VAL(arrival));
  EXPECT_EQ(arrivalShown(), "31.12.98");
  EXPECT_EQ(arrivalValue(), core::Date::fromYmd(1998, 12, 31));
  // Up steps the date by one day, from 31.12.98 into 1999; settle lets the key be handled before
  // the check.
  t::pressProgramKey(gui::requireControl(arrival), gui::key::kUp);
  settle();
  EXPECT_EQ(arrivalShown(), "01.01.99");
  EXPECT_EQ(arrivalValue(), core::Date::fromYmd(1999, 1, 1));
  // Two Downs step back two days, from 01.01.99 to 30.12.98.
  t::pressProgramKey(gui::requireControl(arrival), gui::key::kDown);
  t::pressProgramKey(gui::requireControl(arrival), gui::key::kDown);
  settle();
  EXPECT_EQ(arrivalShown(), "30.12.98");
  EXPECT_EQ(arrivalValue(), core::Date::fromYmd(1998, 12, 30));

  // A two-digit year typed into the four-wide N2 field is shown as 1998.
  type(year, "98");
  EXPECT_TRUE(XSLE_VAL(year));
  EXPECT_EQ(t::shownText(gui::requireControl(year)), "1998");
}

}  // namespace
