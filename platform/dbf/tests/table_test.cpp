// Moving through a table, hiding records, searching and changing: the xBase rules.
#include <gtest/gtest.h>

#include <set>

#include "core/failure.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tests/test_util.h"
#ifndef _WIN32
#include "tests/support/disk_full.h"
#endif

using namespace platform::dbf;
using dbf_test::TempDir;

namespace {

// Five people; Bob (2) and Dora (4) are deleted.
struct Five {
  TempDir dir;
  // The table gets this object's address through OpenOptions, so a test that changes f.settings,
  // such as hideDeleted, changes how the open table walks without reopening it.
  Settings settings;
  // Members are destroyed in reverse order, so the table is closed before the temporary directory
  // that holds its files goes away.
  std::unique_ptr<Table> t;
  Five() {
    Table::create(dir / "people.dbf", dbf_test::peopleFields());
    // Opened with the first flag set; the shared-table test below shows that without it every
    // change first needs a lock.
    t = std::make_unique<Table>(dir / "people.dbf", OpenOptions{true, false, &settings});
    dbf_test::addRows(*t, {{"Anna", 1}, {"Bob", 2}, {"Cleo", 3}, {"Dora", 4}, {"Emil", 5}});
    for (std::uint32_t r : {2u, 4u}) {
      t->goTo(r);
      t->markDeleted();
    }
    // Marking the two records leaves the table on record 4, so each test starts from record 1.
    t->goTop();
  }
};

// The record number, eof and bof are checked together because each move must set all three.
struct State {
  std::uint32_t recNo;
  bool eof, bof;
};

void expectState(const Table& t, State s, const std::string& where) {
  EXPECT_EQ(t.recNo(), s.recNo) << where;
  EXPECT_EQ(t.eof(), s.eof) << where;
  EXPECT_EQ(t.bof(), s.bof) << where;
}

}  // namespace

TEST(Table, PositioningFollowsTheXBaseRules) {
  Five f;
  Table& t = *f.t;
  expectState(t, {1, false, false}, "top");
  // With hideDeleted off, the deleted records 2 and 4 count as steps like any other record.
  EXPECT_EQ(t.skip(-1), 0);
  expectState(t, {1, false, true}, "before the top: stays on the first record, bof");
  EXPECT_EQ(t.skip(2), 2);
  expectState(t, {3, false, false}, "skip 2");
  // From record 3 only two steps are possible, 3 to 5; the move onto the phantom record past the
  // end is not counted, so the result is 2, not 3.
  EXPECT_EQ(t.skip(10), 2);
  expectState(t, {6, true, false}, "past the end: record count + 1");
  // On the phantom record a character field reads as blanks of its full width, 10 here.
  EXPECT_EQ(t.get("ID").text(), std::string(10, ' '));
  EXPECT_EQ(t.skip(1), 0);
  expectState(t, {6, true, false}, "stays past the end");
  EXPECT_EQ(t.skip(-1), -1);
  expectState(t, {5, false, false}, "back from the end: the last record");
  EXPECT_EQ(t.skip(-10), -4);  // 5 -> 1, then the beginning
  expectState(t, {1, false, true}, "far back");
  t.goBottom();
  expectState(t, {5, false, false}, "bottom");
  t.goTo(3);
  expectState(t, {3, false, false}, "goto 3");
  t.goTo(0);
  expectState(t, {6, true, false}, "goto 0: past the end");
  t.goTo(99);
  expectState(t, {6, true, false}, "goto 99");
  EXPECT_EQ(t.recCount(), 5u);
}

TEST(Table, HiddenDeletedRecordsAndFiltersAreSkipped) {
  Five f;
  Table& t = *f.t;
  f.settings.hideDeleted = true;
  std::vector<std::uint32_t> seen;
  // With hideDeleted on, records 2 and 4 are stepped over.
  for (t.goTop(); !t.eof(); t.skip(1)) seen.push_back(t.recNo());
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, 3, 5}));
  t.goTo(2);  // going to a record by number shows it whatever it is
  EXPECT_EQ(t.recNo(), 2u);
  EXPECT_TRUE(t.deleted());
  EXPECT_EQ(t.skip(1), 1);
  EXPECT_EQ(t.recNo(), 3u);

  t.setFilter("NR >= 3");
  seen.clear();
  // Walking backwards, record 4 is still hidden as deleted and 1 fails the filter, leaving 5 and
  // 3.
  for (t.goBottom(); !t.bof(); t.skip(-1)) seen.push_back(t.recNo());
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{5, 3}));
  t.setFilter(std::function<bool()>([&] { return t.get("NR").number() == 1; }));
  t.goTop();
  EXPECT_EQ(t.recNo(), 1u);
  EXPECT_EQ(t.skip(1), 0);
  EXPECT_TRUE(t.eof());
  t.setFilter("NR > 100");
  t.goTop();
  EXPECT_TRUE(t.eof());
  // When no record passes, the table is at the end and the beginning at once.
  EXPECT_TRUE(t.bof());
  t.setFilter(std::function<bool()>{});
  f.settings.hideDeleted = false;
  t.goTop();
  EXPECT_EQ(t.skip(4), 4);
}

TEST(Table, LocateFindsTheFirstRecordGoingForward) {
  Five f;
  Table& t = *f.t;
  EXPECT_TRUE(t.locate([&] { return t.get("NR").number() > 2; }));
  EXPECT_EQ(t.recNo(), 3u);
  EXPECT_TRUE(t.found());
  // With the second argument true the search starts at the current record and includes it: it
  // stays on 3, while after the skip below it finds 4, not 3.
  EXPECT_TRUE(t.locate([&] { return t.get("NR").number() > 2; }, true));
  EXPECT_EQ(t.recNo(), 3u);
  t.skip(1);
  // Record 4 is deleted but matches, since hideDeleted is off here.
  EXPECT_TRUE(t.locate([&] { return t.get("NR").number() > 2; }, true));
  EXPECT_EQ(t.recNo(), 4u);
  EXPECT_FALSE(t.locate([&] { return t.get("ID").text() == "Nobody    "; }));
  EXPECT_TRUE(t.eof());
  EXPECT_FALSE(t.found());
}

TEST(Table, PackDropsDeletedRecordsAndRebuildsTheIndexes) {
  Five f;
  Table& t = *f.t;
  t.createIndex(f.dir / "id.ntx", "UPPER(ID)");
  t.pack();
  EXPECT_EQ(t.recCount(), 3u);
  std::vector<std::string> ids;
  for (t.goTop(); !t.eof(); t.skip(1)) ids.push_back(t.get("ID").text());
  EXPECT_EQ(ids, (std::vector<std::string>{"Anna      ", "Cleo      ", "Emil      "}));
  EXPECT_TRUE(t.seek(core::Value("EMIL")));
  // Emil was record 5; pack renumbers the survivors 1 to 3, and the rebuilt index already points
  // at the new numbers.
  EXPECT_EQ(t.recNo(), 3u);
  t.close();
  std::string b = dbf_test::readBytes(f.dir / "people.dbf");
  // A 193-byte header (32 bytes, five 32-byte field descriptors and a terminator), three 33-byte
  // records (one flag byte plus 32 bytes of fields) and the closing 0x1A byte.
  EXPECT_EQ(b.size(), 193u + 3 * 33 + 1);
  // The header's record count starts at byte 4.
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(b.back(), 0x1A);
}

TEST(Table, ZapEmptiesTableAndIndexes) {
  Five f;
  Table& t = *f.t;
  t.createIndex(f.dir / "id.ntx", "UPPER(ID)");
  t.zap();
  EXPECT_EQ(t.recCount(), 0u);
  EXPECT_TRUE(t.eof());
  EXPECT_TRUE(t.bof());
  dbf_test::addRows(t, {{"Neu", 1}});
  // The index stays attached after zap, so a row added afterwards is keyed and found.
  EXPECT_TRUE(t.seek(core::Value("NEU")));
}

TEST(Table, SharedTablesNeedALockBeforeAChange) {
  TempDir dir;
  Table::create(dir / "people.dbf", dbf_test::peopleFields());
  {
    Table t(dir / "people.dbf", OpenOptions{true});
    dbf_test::addRows(t, {{"Anna", 1}, {"Bob", 2}});
  }
  // Default options open the table shared, where every change needs a lock.
  Table t(dir / "people.dbf");
  t.goTo(1);
  EXPECT_THROW(t.put("NR", core::Value(9)), core::RuntimeFailure);
  EXPECT_THROW(t.markDeleted(), core::RuntimeFailure);
  EXPECT_THROW(t.pack(), core::RuntimeFailure);
  ASSERT_TRUE(t.lockRecord());
  t.put("NR", core::Value(9));
  t.unlockRecord(1);  // the change is written before the lock ends
  EXPECT_FALSE(t.isLocked(1));
  t.append();  // a new record comes locked
  EXPECT_TRUE(t.isLocked(3));
  t.put("ID", core::Value("Cleo"));
  // A file lock covers records that were never locked one by one, such as record 2.
  ASSERT_TRUE(t.lockFile());
  EXPECT_TRUE(t.isLocked(2));
  t.goTo(2);
  t.markDeleted();
  t.unlockAll();
  t.close();

  // The second flag opens the table read-only, so put and append both throw; a fresh open stands
  // on record 1.
  Table check(dir / "people.dbf", OpenOptions{false, true});
  EXPECT_EQ(check.get("NR").number(), 9);
  check.goTo(2);
  EXPECT_TRUE(check.deleted());
  check.goTo(3);
  EXPECT_EQ(check.get("ID").text(), "Cleo      ");
  EXPECT_THROW(check.put("ID", core::Value("x")), core::RuntimeFailure);
  EXPECT_THROW(check.append(), core::RuntimeFailure);
}

TEST(Table, StructureAndFieldsByName) {
  Five f;
  Table& t = *f.t;
  ASSERT_EQ(t.fields().size(), 5u);
  const char* types = "CNNDL";
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(t.fields()[i].type, types[i]);
  // Field indexes count from 0 and names match in any letter case: BETRAG is the third field.
  EXPECT_EQ(t.fieldIndex("betrag"), 2);
  EXPECT_EQ(t.fieldIndex("nosuch"), -1);
  t.goTo(1);
  t.put("datum", core::Value(core::Date::fromYmd(2020, 2, 29)));
  t.put("Betrag", core::Value(3.14159));
  t.put("ok", core::Value(true));
  EXPECT_EQ(t.get("DATUM").date(), core::Date::fromYmd(2020, 2, 29));
  // The value is rounded to the field's two decimals when stored, so 3.14159 reads back as 3.14.
  EXPECT_DOUBLE_EQ(t.get("BETRAG").number(), 3.14);
  EXPECT_TRUE(t.get("OK").logical());
  EXPECT_THROW(t.get("nosuch"), core::RuntimeFailure);
  // TRIM drops the padding of "Anna" and STR(1,2) gives " 1", together "Anna 1".
  EXPECT_EQ(t.evaluate("TRIM(ID)+STR(NR,2)").text(), "Anna 1");
}

TEST(Table, ACommitHandsTableMemoAndIndexFilesToTheDisk) {
  TempDir dir;
  Table::create(dir / "t.dbf", {{"ID", 'C', 10, 0}, {"NOTIZ", 'M', 10, 0}});
  Table t(dir / "t.dbf", OpenOptions{true});
  t.append();
  t.put("ID", core::Value("a"));
  t.createIndex(dir / "t.ntx", "ID");
  std::set<std::string> synced;
  // The observer is global, so it is cleared again below to keep it from reaching later tests.
  platform::dbf::OsFile::setSyncObserver(
      [&](const std::filesystem::path& p) { synced.insert(p.filename().string()); });
  t.goTo(1);
  t.put("NOTIZ", core::Value("Stammgast"));
  t.put("ID", core::Value("b"));
  t.commit();
  platform::dbf::OsFile::setSyncObserver({});
  // One commit hands over all three files: the table, its memo file and the index.
  EXPECT_EQ(synced, (std::set<std::string>{"t.dbf", "t.dbt", "t.ntx"}));
}

#ifndef _WIN32
// The disk fills up while the memo of a new guest is written: the append raises and leaves no
// row behind, in either share mode, so that trying again gives one guest and not two.
TEST(Table, AnAppendThatRaisedLeavesNoRow) {
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    TempDir dir;
    const auto dbf = dir / "gast.dbf";
    Table::create(dbf, {{"ID", 'C', 10, 0}, {"NR", 'N', 5, 0}, {"NOTIZ", 'M', 10, 0}});
    {
      Table t(dbf, OpenOptions{true});
      t.append();
      t.put("ID", core::Value("MEIER"));
      t.put("NOTIZ", core::Value(std::string(6000, 'm')));
      t.createIndex(dir / "gast.ntx", "ID");
    }
    const auto dbt = dir / "gast.dbt";
    {
      Table t(dbf, OpenOptions{exclusive});
      t.orderListAdd(dir / "gast.ntx");
      {
        // The size limit leaves only 100 bytes of room in the memo file, too little for the
        // 2000-byte note; it is lifted when this scope ends.
        testing_support::FileSizeLimit full(std::filesystem::file_size(dbt) + 100);
        t.append();
        t.put("ID", core::Value("SCHULZ"));
        t.put("NR", core::Value(2));
        EXPECT_THROW(t.put("NOTIZ", core::Value(std::string(2000, 'n'))), core::RuntimeFailure);
      }
      // The row that failed is gone: the table stands past its end and still counts one record.
      EXPECT_TRUE(t.eof());
      EXPECT_EQ(t.recCount(), 1u);
      t.append();  // the caller tries again
      t.put("ID", core::Value("SCHULZ"));
      t.put("NR", core::Value(2));
      t.put("NOTIZ", core::Value(std::string(2000, 'n')));
    }
    // A fresh shared open of the index shows that it holds no key for the failed append and
    // exactly one for the retry.
    Table t(dbf);
    t.orderListAdd(dir / "gast.ntx");
    std::vector<std::string> ids;
    for (t.goTop(); !t.eof(); t.skip(1)) ids.push_back(t.get("ID").text());
    EXPECT_EQ(ids, (std::vector<std::string>{"MEIER     ", "SCHULZ    "}));
    EXPECT_EQ(t.recCount(), 2u);
  }
}
#endif
