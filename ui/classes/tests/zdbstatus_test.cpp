// Saving and restoring the work areas, on tables written by our engine.
#include "ui/classes/zdbstatus.h"

#include <gtest/gtest.h>

#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "tests/support/temp_drives.h"

namespace dbf = platform::dbf;
using ui::classes::ZDBSTATUS;

namespace {

// Each table gets ten rows, where row i has NR 11 - i, so record order and the NR index
// (STR(NR,5)) run in opposite directions. A second index on NAME is also built.
class DBStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fs::makeDir("C:\\ZOV\\");
    platform::fs::setCurrentDir("C:\\ZOV\\");
    for (const char* name : {"gast", "zimmer", "buch"}) {
      dbf::createTable(name, {{"NR", 'N', 5, 0}, {"NAME", 'C', 10, 0}});
      dbf::use(name, 1, {true, false, ""});
      for (int i = 1; i <= 10; ++i) {
        dbf::current().append();
        dbf::current().put("NR", core::Value(11 - i));
        dbf::current().put("NAME", core::Value(std::string(name) + std::to_string(i)));
      }
      dbf::createIndex(std::string(name) + "_nr", "STR(NR,5)");
      dbf::createIndex(std::string(name) + "_na", "NAME");
      dbf::closeArea();
    }
  }
  void TearDown() override { dbf::closeAll(); }
  // Order 1 is the NR index and 2 the NAME index. Setting order 0 leaves the table in record order
  // until a test picks one.
  void open(const char* name, int area) {
    dbf::use(name, area);
    dbf::orderListAdd(std::string(name) + "_nr");
    dbf::orderListAdd(std::string(name) + "_na");
    dbf::current().setOrder(0);
  }
  // Joins the 1-based array with spaces, showing NIL for each entry that is nil.
  static std::string show(const core::Value& a) {
    std::string s;
    for (std::size_t i = 1; i <= a.size(); ++i) s += (i > 1 ? " " : "") + core::toDisplayText(a[i]);
    return s;
  }
  testing_support::TempDrives drives;
};

// The snapshot holds nineteen entries per array, one per area from 1 to 19, and nil for each area
// with no table open.
TEST_F(DBStatus, SnapshotOfAreasThreeAndSeven) {
  open("gast", 3);
  dbf::current().goTo(4);
  dbf::current().setOrder(2);
  open("zimmer", 7);
  dbf::current().goTo(9);
  dbf::current().setOrder(1);
  dbf::select(3);
  core::Value s = ZDBSTATUS().create();
  EXPECT_EQ(core::memberOf(s, "Alias").text(), "gast");
  EXPECT_EQ(show(core::memberOf(s, "RecNo")),
            "NIL NIL 4 NIL NIL NIL 9 NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL");
  EXPECT_EQ(show(core::memberOf(s, "OrdNo")),
            "NIL NIL 2 NIL NIL NIL 1 NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL NIL");
  EXPECT_EQ(dbf::selected(), 3);  // the snapshot leaves the current area
  EXPECT_EQ(s.object()->className(), "zDBStatus");

  // Move everything, open a table in an area that was empty, and restore.
  dbf::current().setOrder(1);
  dbf::current().goBottom();
  dbf::select(7);
  dbf::current().setOrder(0);
  dbf::current().goTo(2);
  open("buch", 5);
  dbf::current().goTo(6);
  // Area 5 was empty at the snapshot, so restore leaves its table open, at row 6 and order 0.
  ui::classes::restore(s);
  EXPECT_EQ(dbf::selected(), 3);
  EXPECT_EQ(dbf::tableIn(3)->recNo(), 4u);
  EXPECT_EQ(dbf::tableIn(3)->order(), 2);
  EXPECT_EQ(dbf::tableIn(7)->recNo(), 9u);
  EXPECT_EQ(dbf::tableIn(7)->order(), 1);
  EXPECT_EQ(dbf::tableIn(5)->recNo(), 6u);  // opened after the snapshot: left where it is
  EXPECT_EQ(dbf::tableIn(5)->order(), 0);
  // The restored order reads on from the restored row: gast row 4 has NR 7, row 5 has NR 6.
  dbf::select(3);
  dbf::current().setOrder(1);
  dbf::current().skip(1);
  EXPECT_EQ(dbf::current().get("NR").number(), 8);
}

// With no table open, Alias is empty but RecNo still has nineteen entries. Restore then opens
// nothing and keeps area 5 selected.
TEST_F(DBStatus, NoTableOpenAtAll) {
  dbf::select(5);
  core::Value s = ZDBSTATUS().create();
  EXPECT_EQ(core::memberOf(s, "Alias").text(), "");
  EXPECT_EQ(core::memberOf(s, "RecNo").size(), 19u);
  EXPECT_EQ(dbf::selected(), 5);
  ui::classes::restore(s);
  EXPECT_EQ(dbf::selected(), 5);
  EXPECT_TRUE(dbf::usedAreas().empty());
}

// Area 20 lies outside the nineteen saved entries, so restore leaves its table at row 1, where it
// was moved after the snapshot.
TEST_F(DBStatus, AreasBeyondNineteenAreNotCovered) {
  open("gast", 20);
  dbf::current().goTo(5);
  core::Value s = ZDBSTATUS().create();
  dbf::current().goTo(1);
  ui::classes::restore(s);
  EXPECT_EQ(dbf::selected(), 20);
  EXPECT_EQ(dbf::tableIn(20)->recNo(), 1u);
}

}  // namespace
