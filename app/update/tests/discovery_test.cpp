// Finding the installation: directories tested by their files and their settings table
// ini.dbf (written by our own table engine), damaged tables, and the search of the usual places.
#include "app/update/discovery.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/object.h"
#include "core/text.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/testing/gui_testing.h"
#include "tests/support/installation.h"
#include "tests/support/temp_drives.h"

namespace gt = platform::gui::testing;
namespace stdfs = std::filesystem;
using core::Value;
using testing_support::IniRow;
using testing_support::InstallationLayout;
using testing_support::readHostFile;
using testing_support::TempDrives;
using testing_support::writeHostFile;

namespace {

// Holds the four members of a zDir record as plain strings; the defaulted == compares all four, so
// a whole result can be checked with a single EXPECT_EQ.
struct Found {
  std::string dir, vers, name, lAnd;
  bool operator==(const Found&) const = default;
};
// Lets gtest print a Found in a failure message as its four values in braces instead of as raw
// bytes.
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << "{" << f.dir << ", " << f.vers << ", " << f.name << ", " << f.lAnd << "}";
}

// Turns DIRINFO's answer into something comparable. A nil record becomes nullopt, so "no
// installation" compares equal to an empty expectation. Any other record must be of class zDir,
// and its Dir, Vers, Name and lAnd members are copied as text.
std::optional<Found> found(const Value& record) {
  if (record.isNil()) return std::nullopt;
  EXPECT_EQ(record.object()->className(), "zDir");
  return Found{core::memberOf(record, "Dir").text(), core::memberOf(record, "Vers").text(),
               core::memberOf(record, "Name").text(), core::memberOf(record, "lAnd").text()};
}

// Each test gets fresh drives from TempDrives, and TearDown resets the program state so that
// nothing one test sets carries over into the next.
class Discovery : public ::testing::Test {
 protected:
  void TearDown() override { gt::resetProgram(); }
  TempDrives drives;
};

TEST_F(Discovery, ADirectoryIsAnInstallationWithItsFilesAndEveryValue) {
  // The house name comes in two parts. Part 1 "Hotel Alpen   " and part 2 "hof" are expected to
  // give "Hotel Alpenhof", so part 1 loses its trailing blanks before part 2 is appended.
  const std::vector<IniRow> standard = {{"p1gvers", 1, "4.3F"},
                                        {"p1name", 1, "Hotel Alpen   "},
                                        {"p1name", 2, "hof"},
                                        {"p3land", 1, "01.12.2026"}};
  struct Case {
    const char* what;
    std::vector<IniRow> ini;
    // These say whether the layout writes gast.dbf and zov.exe; an installation needs both, so
    // every case has them unless it says otherwise.
    bool gast = true, zovExe = true;
    std::optional<Found> expected;  // Dir is the directory tested
  };
  // The expectations show the rules. The version, house name and p3land rows must all be there,
  // and a blank p3land counts as missing. A key that begins with p1gvers also matches, and the
  // first such row wins, giving 4.4A over 4.3F. Keys ignore case and rows may come in any order.
  // Deleted rows are skipped and NUL padding is dropped. Part 2 of the name alone is enough, but
  // part 3 alone is not.
  const Case cases[] = {
      {"complete", standard, true, true, Found{"", "4.3F", "Hotel Alpenhof", "01.12.2026"}},
      {"no gast.dbf", standard, false, true, std::nullopt},
      {"no zov.exe", standard, true, false, std::nullopt},
      {"no p3land row", {{"p1gvers", 1, "4.3F"}, {"p1name", 1, "Hotel"}}, true, true, std::nullopt},
      {"empty p3land",
       {{"p1gvers", 1, "4.3F"}, {"p1name", 1, "Hotel"}, {"p3land", 1, "   "}},
       true,
       true,
       std::nullopt},
      {"no version", {{"p1name", 1, "Hotel"}, {"p3land", 1, "x"}}, true, true, std::nullopt},
      {"no house name",
       {{"p1gvers", 1, "4.3F"}, {"p1name", 3, "Hotel"}, {"p3land", 1, "x"}},
       true,
       true,
       std::nullopt},
      {"a longer key matches, the first row wins",
       {{"p1gversion", 1, "4.4A"}, {"p1gvers", 1, "4.3F"}, {"p1name", 1, "Hotel"}, {"p3land", 1, "x"}},
       true,
       true,
       Found{"", "4.4A", "Hotel", "x"}},
      {"keys in capitals, parts in any order",
       {{"P3LAND", 1, "02.01.2027"},
        {"P1NAME", 2, "hof"},
        {"P1GVERS", 1, "4.3G"},
        {"P1NAME", 1, "Hotel Alpen "}},
       true,
       true,
       Found{"", "4.3G", "Hotel Alpenhof", "02.01.2027"}},
      {"deleted rows do not count",
       {{"p1gvers", 1, "4.1A", true},
        {"p1gvers", 1, "4.3F"},
        {"p1name", 1, "Altes Haus", true},
        {"p1name", 1, "Hotel"},
        {"p3land", 1, "x"}},
       true,
       true,
       Found{"", "4.3F", "Hotel", "x"}},
      {"text fields padded with NUL bytes by another tool",
       {{"p1gvers", 1, std::string("4.3F") + std::string(56, '\0')},
        {"p1name", 1, std::string("Hotel") + std::string(55, '\0')},
        {"p3land", 1, "x"}},
       true,
       true,
       Found{"", "4.3F", "Hotel", "x"}},
      {"the only version row deleted",
       {{"p1gvers", 1, "4.3F", true}, {"p1name", 1, "Hotel"}, {"p3land", 1, "x"}},
       true,
       true,
       std::nullopt},
      {"only the second name part",
       {{"p1gvers", 1, "4.3F"}, {"p1name", 2, "hof"}, {"p3land", 1, "x"}},
       true,
       true,
       Found{"", "4.3F", "hof", "x"}},
  };
  // Numbering the cases gives each one its own C:\CASEn\, so no file written for an earlier case
  // can affect a later one.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    InstallationLayout layout;
    layout.dir = "C:\\CASE" + std::to_string(++n) + "\\";
    layout.withGast = c.gast;
    layout.withZovExe = c.zovExe;
    writeInstallation(layout);
    writeIni(layout.dir, c.ini);
    std::optional<Found> expected = c.expected;
    // The table cannot know the directory, so it is filled in here. Case 1, for example, expects
    // Dir "C:\CASE1\".
    if (expected) expected->dir = layout.dir;
    EXPECT_EQ(found(app::DIRINFO(layout.dir)), expected);
    // DIRINFO must leave no table open after any outcome, including every rejection.
    EXPECT_FALSE(platform::dbf::used()) << "the settings table is closed again";
  }
}

TEST_F(Discovery, ADamagedSettingsTableIsNoInstallationAndNoMessage) {
  InstallationLayout layout;
  layout.dir = "C:\\ZOV\\";
  writeInstallation(layout);
  const stdfs::path ini = drives.host('C') / "ZOV" / "ini.dbf";
  const std::string good = readHostFile(ini);
  // The offsets patched below lie in the first 12 bytes of the dBASE header. The size check makes
  // sure the table written by the engine is longer than that header.
  ASSERT_GT(good.size(), 64u);
  std::string bigHeader = good;
  // The header length sits in bytes 8 and 9, little-endian. FF 7F gives 32767, far past the end of
  // the file.
  bigHeader[8] = '\xFF';  // header length beyond the end of the file
  bigHeader[9] = '\x7F';
  std::string manyRecords = good;
  // The record count sits in bytes 4 to 7, little-endian. FF FF FF 0F gives 268435455 records.
  manyRecords[4] = manyRecords[5] = manyRecords[6] = '\xFF';  // more records than the file holds
  manyRecords[7] = '\x0F';
  std::string noRecordLength = good;
  noRecordLength[10] = noRecordLength[11] = '\0';
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"more records than bytes", manyRecords},
      {"records without length", noRecordLength},
      {"cut inside the last record", good.substr(0, good.size() - 30)},
      {"empty", ""},
      {"cut inside the header", good.substr(0, 10)},
      {"cut inside the field list", good.substr(0, 48)},
      {"garbage", std::string(600, '\xFF')},
      {"header length beyond the end", bigHeader},
  };
  // The box count is taken first so the test can prove that not one damaged case showed a message.
  const int boxes = gt::boxesShown();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeHostFile(ini, c.bytes);
    EXPECT_TRUE(app::DIRINFO("C:\\ZOV\\").isNil());
    EXPECT_FALSE(platform::dbf::used());
  }
  EXPECT_EQ(gt::boxesShown(), boxes);
  // The same directory with its table mended is an installation again.
  writeHostFile(ini, good);
  EXPECT_FALSE(app::DIRINFO("C:\\ZOV\\").isNil());
}

TEST_F(Discovery, ASettingsTableWithoutTheRunningNumberIsNoInstallation) {
  InstallationLayout layout;
  layout.dir = "C:\\ZOV\\";
  writeInstallation(layout);
  // A table of another program under the same name: key and value, but no field lfnr.
  namespace dbf = platform::dbf;
  // Replaces the ini.dbf that writeInstallation wrote with a table that has only FNAME and DATA
  // columns.
  dbf::createTable(layout.dir + "ini.dbf", {{"FNAME", 'C', 10, 0}, {"DATA", 'C', 60, 0}});
  dbf::UseOptions exclusive;
  exclusive.exclusive = true;
  // The table is opened exclusively so the rows can be appended and committed before DIRINFO reads
  // the file.
  dbf::use(layout.dir + "ini.dbf", 0, exclusive);
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"p1gvers", "4.3F"}, {"p1name", "Hotel"}, {"p3land", "01.12.2026"}}) {
    dbf::current().append();
    dbf::current().put("FNAME", key);
    dbf::current().put("DATA", value);
  }
  dbf::current().commit();
  // The area is closed so that no table is in use when DIRINFO runs; the used() check after the
  // call would otherwise test nothing.
  dbf::closeArea();
  const int boxes = gt::boxesShown();
  // All three needed values are present in the rows, so the missing lfnr field alone is what makes
  // this no installation.
  EXPECT_TRUE(app::DIRINFO(layout.dir).isNil());
  EXPECT_FALSE(platform::dbf::used());
  EXPECT_EQ(gt::boxesShown(), boxes);
}

TEST_F(Discovery, TheUsualPlacesAreSearchedDriveByDrive) {
  // Installations on C, D and G in usual places. The D path is written in lower case.
  for (const char* dir : {"D:\\programme\\zov\\", "C:\\ZOV\\", "G:\\Programme1\\ZOV\\"}) {
    InstallationLayout layout;
    layout.dir = dir;
    writeInstallation(layout);
  }
  // Neither counts: no gast.dbf; not a usual place.
  InstallationLayout noGast;
  noGast.dir = "E:\\ZOV1\\";
  noGast.withGast = false;
  writeInstallation(noGast);
  InstallationLayout elsewhere;
  elsewhere.dir = "C:\\Hotel\\ZOV\\";
  writeInstallation(elsewhere);
  // Unmapping F shows that a drive which is not there is skipped without stopping the search.
  platform::fs::unmapDrive('F');  // a drive that does not exist holds none

  const Value all = app::FINDDIR();
  ASSERT_TRUE(all.isArray());
  std::vector<std::string> dirs;
  for (const auto& r : all.elements()) dirs.push_back(core::memberOf(r, "Dir").text());
  // Results come drive by drive, C before D before G. The D entry is reported as
  // "D:\Programme\ZOV\", not with the lower case it was written in.
  EXPECT_EQ(dirs, (std::vector<std::string>{"C:\\ZOV\\", "D:\\Programme\\ZOV\\", "G:\\Programme1\\ZOV\\"}));
  // The second entry is the one on D; its name is joined from the settings that the default layout
  // writes.
  EXPECT_EQ(core::memberOf(all.elements()[1], "Name").text(), "Hotel Alpenhof");
}

TEST_F(Discovery, NoInstallationAnywhereGivesAnEmptyList) {
  // With no installation anywhere, the result is still an array, just an empty one, never nil.
  const Value all = app::FINDDIR();
  ASSERT_TRUE(all.isArray());
  EXPECT_TRUE(all.elements().empty());
}

}  // namespace
