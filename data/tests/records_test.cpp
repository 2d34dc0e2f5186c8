// Record reuse on real tables with an index, and the copy to the clipboard.
#include "data/records.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/date.h"
#include "core/failure.h"
#include "core/text.h"
#include "data/clipcopy.h"
#include "data/open.h"
#include "data/tests/data_fixture.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/testing/gui_testing.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drives.h"

using namespace core::literals;
namespace dbf = platform::dbf;
using core::Value;

namespace {

// A table of guests with every field type and an index of the same name on the upper-case
// name, which orders empty names first.
void writeTable(const std::string& name, const std::vector<std::string>& names) {
  dbf::createTable(name, {{"NAME", 'C', 20, 0},
                          {"NR", 'N', 6, 0},
                          {"ANREISE", 'D', 8, 0},
                          {"STAMM", 'L', 1, 0},
                          {"NOTIZ", 'M', 10, 0}});
  dbf::UseOptions exclusive;
  exclusive.exclusive = true;
  dbf::use(name, 0, exclusive);
  int nr = 1;
  for (const auto& n : names) {
    dbf::current().append();
    dbf::current().put("NAME", Value(n));
    dbf::current().put("NR", Value(nr++));
    dbf::current().put("ANREISE", Value(core::Date::fromYmd(2026, 5, nr)));
    dbf::current().put("STAMM", Value(true));
    dbf::current().put("NOTIZ", Value("Zimmer mit Blick"));
  }
  dbf::current().createIndex(dbf::hostPath(name, ".ntx"), "UPPER(NAME)");
  dbf::closeArea();
}

// Deletes a record without emptying it (another program, or a plain delete): its key keeps
// its place in the index, so only a search record by record finds it.
void deleteKeepingData(std::uint32_t record) {
  dbf::Table& t = dbf::current();
  t.goTo(record);
  ASSERT_TRUE(t.lockRecord(record));
  t.markDeleted();
  t.unlockAll();
}

class RecordReuse : public ::testing::Test {
 protected:
  void SetUp() override {
    writeTable("C:\\gast", {"Meier", "Abel", "Zander"});
    writeTable("C:\\kat", {"Einzel", "Doppel", "Suite"});
  }
  void TearDown() override {
    dbf::closeAll();
    dbf::settings() = dbf::Settings{};
  }
  // Opens a table shared in a new area with its index, as the program does.
  static int open(const std::string& name, const std::string& alias = "") {
    dbf::UseOptions options;
    options.alias = alias;
    const int area = dbf::use(name, 0, options);
    dbf::orderListAdd(name);
    return area;
  }
  static bool isEmptyRecord() {
    dbf::Table& t = dbf::current();
    return t.get("NAME").text() == std::string(20, ' ') && t.get("NR").number() == 0 &&
           t.get("ANREISE").date().empty() && !t.get("STAMM").logical() && t.get("NOTIZ").text().empty();
  }
  static std::uint32_t recordOf(const std::string& guest) {
    dbf::Table& t = dbf::current();
    const std::uint32_t here = t.recNo();
    t.locate([&] { return core::rtrim(t.get("NAME").text()) == guest; });
    const std::uint32_t found = t.recNo();
    t.goTo(here);
    return found;
  }

  testing_support::TempDrives drives;
};

TEST_F(RecordReuse, ADeletedGuestsRecordComesBackEmptyAndLocked) {
  open("C:\\gast");
  dbf::Table& t = dbf::current();
  const std::uint32_t meier = recordOf("Meier");
  ASSERT_TRUE(data::XRDEL(Value(), Value(static_cast<double>(meier)), true));
  EXPECT_TRUE(t.deleted());
  EXPECT_TRUE(isEmptyRecord());
  EXPECT_FALSE(t.isLocked(meier)) << "the lock XRDEL took is released";
  const std::uint32_t before = t.recCount();

  data::XRNEW();
  EXPECT_EQ(t.recNo(), meier) << "the same record";
  EXPECT_FALSE(t.deleted());
  EXPECT_TRUE(isEmptyRecord());
  EXPECT_TRUE(t.isLocked(meier)) << "handed out locked";
  EXPECT_EQ(t.recCount(), before) << "the table did not grow";
  EXPECT_EQ(t.order(), 1) << "the index order as before";
  EXPECT_TRUE(dbf::settings().hideDeleted);
  EXPECT_FALSE(dbf::settings().exact);
  t.put("NAME", Value("Neumann"));
  t.unlockAll();

  // With no deleted record at the top of the index a new record is appended.
  data::XRNEW();
  EXPECT_EQ(t.recNo(), before + 1);
  EXPECT_FALSE(t.deleted());
}

TEST_F(RecordReuse, ARecordDeletedAnotherWayIsEmptiedWhenReused) {
  open("C:\\kat", "KAT");
  dbf::Table& t = dbf::current();
  deleteKeepingData(3);  // the old data is still there
  // KAT is searched record by record: the deleted record is found where it is.
  data::XRNEW();
  EXPECT_EQ(t.recNo(), 3u);
  EXPECT_FALSE(t.deleted());
  EXPECT_TRUE(isEmptyRecord()) << "no field of the deleted category stays";
}

TEST_F(RecordReuse, OtherTablesLookOnlyAtTheFirstRecordOfTheirIndex) {
  open("C:\\gast");
  dbf::Table& t = dbf::current();
  const std::uint32_t zander = recordOf("Zander");
  ASSERT_TRUE(t.lockRecord(zander));
  t.goTo(zander);
  t.markDeleted();  // deleted, but its key is still Zander: not at the top of the index
  t.unlockAll();
  data::XRNEW();
  EXPECT_EQ(t.recNo(), 4u) << "appended";
}

TEST_F(RecordReuse, ADeletedRecordLockedElsewhereIsNotTaken) {
  open("C:\\gast");
  dbf::Table& t = dbf::current();
  const std::uint32_t abel = recordOf("Abel");
  ASSERT_TRUE(data::XRDEL(Value(), Value(static_cast<double>(abel)), true));
  testing_support::ChildProcess other(
      testing_support::holdLockExe(),
      testing_support::recordLockArgs(dbf::hostPath("C:\\gast", ".dbf").string(), abel));
  ASSERT_FALSE(other.firstLine().empty()) << "the other workstation holds the record";
  data::XRNEW();
  EXPECT_EQ(t.recNo(), 4u) << "a new record instead";
  EXPECT_TRUE(t.isLocked(4));
  t.goTo(abel);
  EXPECT_TRUE(t.deleted()) << "the held record stays deleted";
  other.finish();
}

TEST_F(RecordReuse, DeletingWorksOnTheNamedAreaAndKeepsTheSelection) {
  const int gast = open("C:\\gast");
  const int kat = open("C:\\kat", "KAT");
  ASSERT_EQ(dbf::selected(), kat);
  ASSERT_TRUE(data::XRDEL(Value("gast"), Value(2), true));
  EXPECT_EQ(dbf::selected(), kat) << "the area that was current";
  EXPECT_TRUE(dbf::tableIn(gast)->deleted()) << "record 2 of gast";
  dbf::Table& k = dbf::current();
  k.goTo(2);
  EXPECT_FALSE(k.deleted()) << "KAT's record 2 is untouched";
  EXPECT_EQ(core::rtrim(k.get("NAME").text()), "Doppel");

  struct Case {
    Value alias, recNo;
    bool lock;
  };
  const Case refused[] = {{Value("fehlt"), Value(1), true}, {Value("gast"), Value(99), true}};
  for (const Case& c : refused) {
    EXPECT_FALSE(data::XRDEL(c.alias, c.recNo, c.lock)) << c.alias.text() << "/" << c.recNo.number();
    EXPECT_EQ(dbf::selected(), kat);
  }
  EXPECT_EQ(dbf::tableIn(gast)->recCount(), 3u) << "nothing appended or deleted";
}

TEST_F(RecordReuse, ACallersLockStaysAndNoLockIsTakenWithoutBeingAsked) {
  open("C:\\gast");
  dbf::Table& t = dbf::current();
  ASSERT_TRUE(t.lockRecord(1));
  ASSERT_TRUE(data::XRDEL(Value(), Value(1), true));
  EXPECT_TRUE(t.isLocked(1)) << "the caller's lock";
  ASSERT_TRUE(data::XRDEL(Value(), Value(1), false));
  EXPECT_TRUE(t.isLocked(1));
  t.unlockAll();
  EXPECT_THROW(data::XRDEL(Value(), Value(2), false), core::RuntimeFailure)
      << "without a lock the shared table refuses the write";
  t.goTo(2);
  EXPECT_FALSE(t.isLocked(2));
}

TEST_F(RecordReuse, HowEverItEndsDeletedRecordsAreHiddenComparisonIsNonExactAndTheOrderIsTheCallers) {
  struct Case {
    const char* table;
    const char* alias;
    int orderBefore;
    bool readOnly;  // the append fails
  };
  const Case cases[] = {
      {"C:\\gast", "", 0, false},    // XRNEW looks at the first index
      {"C:\\kat", "KAT", 1, false},  // XRNEW walks in record order
      {"C:\\gast", "", 0, true},
      {"C:\\kat", "KAT", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + (c.readOnly ? " read-only" : ""));
    dbf::settings() = dbf::Settings{};
    dbf::UseOptions options;
    options.alias = c.alias;
    options.readOnly = c.readOnly;
    dbf::use(c.table, 0, options);
    dbf::orderListAdd(c.table);
    dbf::Table& t = dbf::current();
    t.setOrder(c.orderBefore);
    if (c.readOnly) {
      EXPECT_THROW(data::XRNEW(), core::RuntimeFailure) << "a read-only table takes no record";
    } else {
      data::XRNEW();
      EXPECT_EQ(t.recNo(), 4u) << "appended";
      t.unlockAll();
    }
    EXPECT_TRUE(dbf::settings().hideDeleted);
    EXPECT_FALSE(dbf::settings().exact);
    EXPECT_EQ(t.order(), c.orderBefore);
    dbf::closeArea();
  }
}

// The tables that are searched record by record, opened as the program opens them: through
// the catalogue under its lower-case names ("kat"), and ANMELD, which the catalogue does not
// hold, in a free area.
class ReuseInCatalogueTables : public DataTest {};

TEST_F(ReuseInCatalogueTables, TheFiveSearchedTablesFindADeletedRecordAnywhereWhateverTheCaseOfTheirAlias) {
  struct Case {
    std::string table;
    std::optional<int> area;  // none: the catalogue's
    bool searched;
  };
  const Case cases[] = {
      {"anmeld", 0, true},
      {"extra", std::nullopt, true},
      {"brief_v", std::nullopt, true},
      {"kat", std::nullopt, true},
      {"kur", std::nullopt, true},
      {"gast", std::nullopt, false},  // the others look only at the top of their first index
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    writeTable(c.table, {"Einzel", "Suite", "Doppel"});
    const std::string alias = data::XOPEN1(c.table, c.area);
    ASSERT_FALSE(alias.empty());
    ASSERT_NE(alias, core::upper(alias)) << "opened under a lower-case alias";
    dbf::Table& t = dbf::current();
    if (c.area) dbf::orderListAdd(c.table);  // outside the catalogue: its index by name
    ASSERT_EQ(t.orderCount(), 1);
    deleteKeepingData(2);  // "Suite": neither first in the index nor first in the table

    data::XRNEW();
    EXPECT_EQ(t.recNo(), c.searched ? 2u : 4u);
    EXPECT_EQ(t.recCount(), c.searched ? 3u : 4u) << (c.searched ? "the table did not grow" : "appended");
    EXPECT_FALSE(t.deleted());
    dbf::closeArea();
  }
}

TEST(ClipCopy, TextOnTheClipboardAndTheConfirmation) {
  std::vector<std::string> shown;
  data::setStatusMessage(
      [&](const std::string& text, const std::string& kind) { shown.push_back(kind + ":" + text); });
  data::XCLIPCOPY("Name\tOrt\r\nM\xFCller\tK\xF6ln", "");
  EXPECT_EQ(platform::gui::clipboardText(), "Name\tOrt\r\nM\xFCller\tK\xF6ln")
      << "CR LF and the umlauts kept";
  EXPECT_TRUE(shown.empty()) << "no description: silent";
  data::XCLIPCOPY("x", "Die Liste");
  EXPECT_EQ(platform::gui::clipboardText(), "x");
  EXPECT_EQ(shown, (std::vector<std::string>{"I:Die Liste wurde in die Windows-Zwischenablage kopiert"}));
  data::setStatusMessage({});
}

}  // namespace
