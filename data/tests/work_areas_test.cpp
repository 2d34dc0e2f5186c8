// Names that resolve to fields of open tables, written by our engine, and closing every area.
#include "data/work_areas.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/globals.h"
#include "data/framework.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "tests/support/temp_drives.h"

namespace dbf = platform::dbf;

namespace {

// Area 1 holds gast with one record (Meier, 7) and area 2 holds zimmer with one record (101). Area
// 2 stays selected after SetUp, and initFramework runs after the globals are cleared, so its
// variables are present.
class FieldNames : public ::testing::Test {
 protected:
  void SetUp() override {
    core::globals().clear();
    platform::fs::makeDir("C:\\ZOV\\");
    platform::fs::setCurrentDir("C:\\ZOV\\");
    dbf::createTable("gast", {{"NAME", 'C', 20, 0}, {"NR", 'N', 5, 0}});
    dbf::createTable("zimmer", {{"NR", 'N', 4, 0}, {"FREI", 'L', 1, 0}});
    dbf::use("gast", 1, {true, false, ""});
    dbf::current().append();
    dbf::current().put("NAME", core::Value("Meier"));
    dbf::current().put("NR", core::Value(7));
    dbf::use("zimmer", 2, {true, false, ""});
    dbf::current().append();
    dbf::current().put("NR", core::Value(101));
    data::initFramework();
  }
  void TearDown() override {
    dbf::closeAll();
    // Clears the field access after the areas close, so no later test resolves names against these
    // tables.
    core::setFieldAccess({});
    core::globals().clear();
  }
  testing_support::TempDrives drives;
};

// Names resolve to an alias field first, then to a field of the current area, then to a variable,
// without regard to case. An alias lacking the field, an unknown alias and an undeclared name all
// give "U".
TEST_F(FieldNames, AliasFieldThenCurrentAreaThenVariable) {
  core::globals().declare("NAME", "Variable");
  core::globals().declare("nZahl", 3);
  dbf::select(2);  // zimmer is current
  // Character fields come back blank-padded to their width of 20.
  EXPECT_EQ(core::readName("gast->name").text(), "Meier               ");
  EXPECT_EQ(core::readName("NR").number(), 101);  // the current area's field
  EXPECT_EQ(core::readName("GAST->NR").number(), 7);
  EXPECT_EQ(core::readName("NAME").text(), "Variable");  // zimmer has no NAME
  EXPECT_EQ(core::typeOfName("FREI"), "L");
  EXPECT_EQ(core::typeOfName("nZahl"), "N");
  // FREI exists only in zimmer; a named alias does not fall back to other areas.
  EXPECT_EQ(core::typeOfName("GAST->FREI"), "U");
  EXPECT_EQ(core::typeOfName("KASSE->NR"), "U");
  EXPECT_EQ(core::typeOfName("nNichts"), "U");

  core::writeName("gast->NAME", "Schulz");
  // The lower-case "nr" reaches zimmer's field NR, not a variable.
  core::writeName("nr", 102);
  core::writeName("nZahl", 4);
  EXPECT_EQ(dbf::tableIn(1)->get("NAME").text(), "Schulz              ");
  EXPECT_EQ(dbf::tableIn(2)->get("NR").number(), 102);
  EXPECT_EQ(core::globals().get("nZahl").number(), 4);
  EXPECT_EQ(dbf::selected(), 2);  // resolving moves no area
  dbf::select(1);
  EXPECT_EQ(core::readName("NR").number(), 7);             // now gast's
  EXPECT_EQ(core::readName("yDir_Sv").text(), "C:\\ZOV");  // the framework's variables are there
}

TEST_F(FieldNames, CloseAllEmptiesEveryArea) {
  data::XDBCLOSEALL();
  EXPECT_TRUE(dbf::usedAreas().empty());
  // Once the areas are closed, an alias field no longer resolves.
  EXPECT_EQ(core::typeOfName("gast->NAME"), "U");
}

}  // namespace
