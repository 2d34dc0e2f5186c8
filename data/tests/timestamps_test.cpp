// Time stamps and the data directory's snapshots, on real files in temporary drives with a
// fixed clock.
#include "data/timestamps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "core/globals.h"
#include "core/text.h"
#include "data/hooks.h"
#include "platform/fs/fs.h"
#include "tests/support/temp_drives.h"

using core::Date;
using namespace core::literals;

namespace {

class Snapshots : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& g = core::globals();
    g.clear();
    g.declare("yDir_Sv", "C:\\DATEN");
    g.declare("yUser", "#~^#");
    g.declare("ycr", "\r\n");
    platform::fs::makeDir("C:\\DATEN\\");
    platform::fs::setCurrentDir("C:\\DATEN\\");
    // With this clock, XTIMEST() gives "20180710120000", which is also the name stamp of the
    // snapshot that XDIR_WRITE makes.
    setToday(Date::fromYmd(2018, 7, 10), "12:00:00");
    // Text and title are pushed together, so titles[i] is the title of messages[i].
    data::setMessageSink([this](const std::string& text, const std::string& title) {
      messages.push_back(text);
      titles.push_back(title);
    });
  }
  // The sink captures this fixture, so it and the clock are reset before the fixture is gone; a
  // later call must not reach a destroyed object.
  void TearDown() override {
    data::setClock({});
    data::setMessageSink({});
    core::globals().clear();
  }
  void setToday(Date d, std::string time) {
    // Date and time are captured by value, so every call returns the same moment until setToday is
    // called again.
    data::setClock([d, time] { return data::Now{d, time}; });
  }
  // A file in C:\DATEN\ last changed at the stamp's local time.
  void file(const std::string& name, const std::string& stamp, const std::string& bytes = "x") {
    auto p = drives.host("C:\\DATEN\\" + name);
    testing_support::writeHostFile(p, bytes);
    std::tm tm{};
    // The stamp is read as "YYYYMMDDhhmmss": "20180709101112" gives year 118, month index 6, day 9
    // and 10:11:12.
    tm.tm_year = std::stoi(stamp.substr(0, 4)) - 1900;
    tm.tm_mon = std::stoi(stamp.substr(4, 2)) - 1;
    tm.tm_mday = std::stoi(stamp.substr(6, 2));
    tm.tm_hour = std::stoi(stamp.substr(8, 2));
    tm.tm_min = std::stoi(stamp.substr(10, 2));
    tm.tm_sec = std::stoi(stamp.substr(12, 2));
    // A value of -1 lets mktime decide on daylight saving, so the stamp stays local wall time on
    // either side of the March and October changes.
    tm.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&tm));
    // The error_code overload is used so that a failure shows up in the assertion with its message
    // and is not thrown.
    std::error_code ec;
    std::filesystem::last_write_time(p, std::chrono::file_clock::from_sys(when), ec);
    ASSERT_FALSE(ec) << ec.message();
  }
  std::vector<std::string> snapshotNames() const {
    std::vector<std::string> names;
    for (const auto& e : platform::fs::listDir("C:\\DATEN\\Dir_*.txt", false)) names.push_back(e.name);
    return names;
  }

  // host() maps the program's drive paths, such as C:\DATEN\gast.dbf, to real files kept by this
  // member.
  testing_support::TempDrives drives;
  std::vector<std::string> messages, titles;
};

TEST_F(Snapshots, StampsAndTheirDifferences) {
  EXPECT_EQ(data::XTIMEST(Date::fromYmd(2018, 5, 2), "15:29:31"), "20180502152931");
  EXPECT_EQ(data::XTIMEST(), "20180710120000");  // today and now of the clock
  // An empty Date stands for the clock's day, and a missing time stands for the clock's time.
  EXPECT_EQ(data::XTIMEST(Date(), "08:01:02"), "20180710080102");
  EXPECT_EQ(data::XTIMEST(Date::fromYmd(2018, 5, 2)), "20180502120000");

  struct Case {
    std::string a, b;
    double diff;
  };
  // Each difference is a minus b in seconds. An empty stamp counts as 19000101000000, so "" minus
  // 19000101010000 gives -3600.
  const Case cases[] = {
      {"20180101000001", "20180101000000", 1},
      {"20180101000000", "20171231235959", 1},
      {"20180502152931", "20180502142931", 3600},
      {"19000101000000", "", 0},
      {"19000102000010", "", 86410},
      {"", "19000101010000", -3600},
      {"20180301000000", "20180228000000", 86400},
  };
  for (const auto& c : cases) EXPECT_EQ(data::XTSDIFF(c.a, c.b), c.diff) << c.a << " - " << c.b;
  EXPECT_EQ(data::XTIMEABS(""), 0);
  // The absolute value counts seconds from 1900-01-01 00:00:00. That is 118 years of 365 days plus
  // 29 leap days, 43099 days in all.
  EXPECT_EQ(data::XTIMEABS("20180101000000"), 43099.0 * 86400);
}

TEST_F(Snapshots, LastSundayOfTheChangeMonths) {
  setToday(Date::fromYmd(2018, 7, 10), "12:00:00");
  // The year is taken from the clock. The month argument picks the month whose last Sunday is
  // returned.
  EXPECT_EQ(data::XDIR_READ_SW("03"), Date::fromYmd(2018, 3, 25));
  EXPECT_EQ(data::XDIR_READ_SW("10"), Date::fromYmd(2018, 10, 28));
  setToday(Date::fromYmd(2020, 1, 1), "12:00:00");
  EXPECT_EQ(data::XDIR_READ_SW("03"), Date::fromYmd(2020, 3, 29));
  EXPECT_EQ(data::XDIR_READ_SW("10"), Date::fromYmd(2020, 10, 25));
  setToday(Date::fromYmd(2015, 6, 1), "12:00:00");
  EXPECT_EQ(data::XDIR_READ_SW("05"), Date::fromYmd(2015, 5, 31));  // a Sunday itself
}

TEST_F(Snapshots, WritingKeepsOnlyTheNewSnapshot) {
  file("gast.dbf", "20180709101112");
  // The blank is part of the file on disk, yet the snapshot line below lists the name without it.
  file("Zimmer.DBF ", "20180101000000");  // trailing blanks are not part of the name
  file("Dir_20180101000000.txt", "20180101000000", "User = alt\r\n");
  file("dir_20170101000000.TXT", "20170101000000", "User = alt\r\n");
  data::XDIR_WRITE();
  // Both older snapshots are gone whatever the case of their names, and both are still listed as
  // files in the new one.
  ASSERT_EQ(snapshotNames(), std::vector<std::string>{"Dir_20180710120000.txt"});
  EXPECT_EQ(testing_support::readHostFile(drives.host("C:\\DATEN\\Dir_20180710120000.txt")),
            "User = #~^#\r\n"
            "dir_20170101000000.TXT\t20170101000000\r\n"  // in the listing's order
            "Dir_20180101000000.txt\t20180101000000\r\n"
            "gast.dbf\t20180709101112\r\n"
            "Zimmer.DBF\t20180101000000\r\n");
  EXPECT_EQ(messages.size(), 0u);
}

TEST_F(Snapshots, OlderFilesAreReportedOnce) {
  struct Case {
    std::string name;
    std::string recorded, current;
    bool reported;
  };
  // Only a file more than 3600 s older than recorded is reported. Newer files, the three named
  // logs and tables, and vanished files never are.
  const Case cases[] = {
      {"stunde.dbf", "20180709120000", "20180709110000", false},  // exactly 3600 s: clock change
      {"sekunde.dbf", "20180709120000", "20180709105959", true},  // 3601 s older
      {"minute.dbf", "20180709120000", "20180709115900", true},
      {"neuer.dbf", "20180709120000", "20180709130000", false},  // newer: never
      {"gleich.dbf", "20180709120000", "20180709120000", false},
      {"Error.log", "20180709120000", "20170101000000", false},  // these change on their own
      {"INI_GAST.dbf", "20180709120000", "20170101000000", false},
      {"joblog.txt", "20180709120000", "20170101000000", false},
      {"weg.dbf", "20180709120000", "", false},  // gone since
  };
  std::string snapshot = "User = #~^#\r\n";
  std::string expected;
  for (const auto& c : cases) {
    snapshot += c.name + "\t" + c.recorded + "\r\n";
    if (!c.current.empty()) file(c.name, c.current);
    // In the report the name is followed by three blanks and a tab, then the recorded stamp and
    // the current stamp.
    if (c.reported) expected += c.name + "   \t" + c.recorded + "\t" + c.current + "\r\n";
  }
  // This line has no tab and must be skipped without a message.
  snapshot += "a line without a tab\r\n";
  file("Dir_20180709120000.txt", "20180709120000", snapshot);
  // Were this older snapshot compared, stunde.dbf would be reported, so only the newest snapshot
  // counts.
  file("Dir_20180601000000.txt", "20180601000000",
       "User = x\r\nstunde.dbf\t20190101000000\r\n");  // older one

  data::XDIR_READ();
  // All reported files go into one message, not one message each.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(titles[0], "Inkonsistente Dateien");
  EXPECT_EQ(messages[0],
            "Achtung:\r\n"
            "Die folgenden Datein sind derzeit auf einem älteren Stand als sie zuletzt von ZOV hinterlassen "
            "wurden:\r\n"_w
            "\r\n"
            "Datei    \t\tLetzter Timestamp\tDerzeitige Sicht\r\n" +
                std::string(70, '-') + "\r\n" + expected +
                "\r\n"
                "Dieser Zustand der Inkonsistenz kann zu schweren Fehlern im Programm führen.\r\n"_w
                "Bitte klären Sie die Ursache hierfür und treffen Sie die nötigen Maßnahmen."_w);
}

TEST_F(Snapshots, NothingToCompareOrNothingOlder) {
  // When there is no snapshot at all, the read simply finds nothing to compare.
  data::XDIR_READ();  // no snapshot at all
  file("gast.dbf", "20180709120000");
  file("Dir_20180709120000.txt", "20180709120000", "User = #~^#\r\ngast.dbf\t20180709120000\r\n");
  data::XDIR_READ();
  EXPECT_EQ(messages.size(), 0u);
}

TEST_F(Snapshots, TheClockChangeAllowance) {
  struct Case {
    Date today;
    std::string iniChanged;
    bool warned;
  };
  // gast.dbf is a year older than recorded, far beyond 3600 s, so only the allowance decides each
  // case. There is no warning on the change day or after it while Ini.dbf dates from before that
  // day; there is a warning before the change day and in months without a change.
  const Case cases[] = {
      {Date::fromYmd(2018, 4, 10), "20180320100000", false},  // Ini.dbf from before the change day
      {Date::fromYmd(2018, 4, 10), "20180326100000", true},   // Ini.dbf from after it
      {Date::fromYmd(2018, 3, 25), "20180324100000", false},  // on the change day itself
      {Date::fromYmd(2018, 3, 24), "20180301100000", true},   // before it
      {Date::fromYmd(2018, 11, 2), "20181001100000", false},  // the October change
      {Date::fromYmd(2018, 7, 10), "20180101100000", true},   // no change in July
      {Date::fromYmd(2018, 1, 10), "20170101100000", true},
  };
  for (const auto& c : cases) {
    messages.clear();
    setToday(c.today, "12:00:00");
    // All three files are written again on every pass, so no case depends on what an earlier pass
    // left behind.
    file("Ini.dbf", c.iniChanged);
    file("gast.dbf", "20170101000000");
    file("Dir_20180101000000.txt", "20180101000000", "User = #~^#\r\ngast.dbf\t20180101000000\r\n");
    data::XDIR_READ();
    EXPECT_EQ(messages.size(), c.warned ? 1u : 0u) << c.today.toText() << " " << c.iniChanged;
  }
  messages.clear();
  // On 10 April the first case passed without a warning; with Ini.dbf gone, the same date warns.
  std::filesystem::remove(drives.host("C:\\DATEN\\Ini.dbf"));
  setToday(Date::fromYmd(2018, 4, 10), "12:00:00");
  data::XDIR_READ();
  EXPECT_EQ(messages.size(), 1u);  // without Ini.dbf there is no allowance
}

}  // namespace
