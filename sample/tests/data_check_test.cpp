// "Datenbestand prüfen": the newest snapshot of the data directory's file times against the
// times the files have now.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "core/text.h"
#include "data/timestamps.h"
#include "platform/fs/fs.h"
#include "platform/gui/testing/gui_testing.h"
#include "sample/data_check.h"
#include "sample/tests/sample_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using namespace core::literals;
using namespace std::chrono_literals;

namespace {

// The fixture adds one helper to the sample program's fixture; both tests work on files under
// kDir.
class SampleDataCheckTest : public sample_testing::SampleProgramTest {
 protected:
  // Sets a file of the data directory back in time, as a restored backup does.
  void makeOlder(const std::string& name, std::chrono::seconds by) {
    const auto host = drives.host(kDir + name);
    // The file's host modification time goes back by `by`. A negative `by` moves it forward
    // instead: -1h makes ini.dbf an hour newer than recorded.
    std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) - by);
  }
};

TEST_F(SampleDataCheckTest, TheListShowsWhichFilesAreOlderThanRecorded) {
  // Files that change on their own: never a restore, whatever their times.
  const char* const ownChanges[] = {"ERROR.LOG", "INI_ALT.DBF", "joblog.txt"};
  // These files are written before the snapshot at 37, so the snapshot records their times.
  // Setting them back afterwards still has to report "eigen" rather than "älter".
  for (const char* name : ownChanges)
    ASSERT_TRUE(platform::fs::writeFile(kDir + name, "13.12.2026 02:24:12\r\n"));
  // The times are recorded here, before any of them is changed, so each change made afterwards
  // differs from the snapshot. gast.dbf set back 2h reads "älter". A shift of exactly 1h
  // (gast_nr.ntx) reads "Uhrzeit", while 1h + 1s (ini.ntx) reads "älter" again.
  data::XDIR_WRITE();
  makeOlder("gast.dbf", 2h);
  makeOlder("ini.dbf", -1h);
  makeOlder("gast_nr.ntx", 1h);  // the clock was put back: no restore
  makeOlder("ini.ntx", 1h + 1s);
  for (const char* name : ownChanges) makeOlder(name, 2h);
  // The file is deleted after the snapshot holds it, so the list reports it as "fehlt".
  platform::fs::deleteFile(kDir + "anmeld.dbf");
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  gui::Control::Ref check = open(main, "Daten prüfen"_w, "Datenbestand prüfen"_w);
  ASSERT_NE(check, nullptr);
  // The test waits for more than one row, so it reads the list only once it is filled and not
  // while it is still being built.
  const auto list =
      firstListWhen(check, [](const ui::browse::ZBrowse& l) { return l.shownRows().size() > 1; });
  ASSERT_TRUE(list);
  const auto rows = trimmed(list->shownRows());
  std::map<std::string, std::string> finding;
  // Column 0 holds the file name and column 3 the finding; columns 1 and 2 hold the two times
  // checked below.
  for (const auto& r : rows) finding[r.at(0)] = r.at(3);
  EXPECT_EQ(finding["gast.dbf"], "älter"_w);
  EXPECT_EQ(finding["ini.dbf"], "neuer");
  EXPECT_EQ(finding["anmeld.dbf"], "fehlt");
  EXPECT_EQ(finding["gast.ntx"], "");
  EXPECT_EQ(finding["gast_nr.ntx"], "Uhrzeit");
  EXPECT_EQ(finding["ini.ntx"], "älter"_w) << "one second more than the clock's hour";
  for (const char* name : ownChanges) EXPECT_EQ(finding[name], "eigen") << name;
  // The times as the operator reads them: DD.MM.YYYY HH:MM:SS.
  for (const auto& r : rows) {
    for (const std::string& time : {r.at(1), r.at(2)}) {
      if (time.empty()) continue;
      // In "DD.MM.YYYY HH:MM:SS" the 19 characters put the dots at 2 and 5 and the colons at 13
      // and 16. For example, "13.12.2026 02:24:12" passes.
      EXPECT_TRUE(time.size() == 19 && time[2] == '.' && time[5] == '.' && time[13] == ':' && time[16] == ':')
          << r.at(0) << ": " << time;
    }
  }
  // The check window is gone before the main window closes. The program's run must then return
  // within 20s.
  t::closeWindow(check);
  ASSERT_TRUE(t::waitUntil([&] { return !check->isCreated(); }));
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace

namespace {

TEST_F(SampleDataCheckTest, RecordedThenARestoredFileIsReportedInTheWarning) {
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  gui::Control::Ref check = open(main, "Daten prüfen"_w, "Datenbestand prüfen"_w);
  ASSERT_NE(check, nullptr);
  // This caption shows that no snapshot exists yet, so "Festhalten" below writes the first one.
  ASSERT_TRUE(
      t::waitUntil([&] { return t::findByCaption(check, "Noch kein Stand festgehalten") != nullptr; }));
  std::shared_ptr<ui::browse::ZBrowse> list = lists(check).front();
  EXPECT_TRUE(t::waitUntil([&] { return !list->isVisible(); })) << "no blank row standing for an empty list";
  t::click(t::findByCaption(check, "Festhalten"));
  ASSERT_TRUE(t::waitUntil([&] { return list->shownRows().size() >= 5; }));
  EXPECT_EQ(column(list->shownRows(), 3), std::vector<std::string>(list->shownRows().size(), ""))
      << "nothing changed yet";
  // Exactly one Dir_*.txt snapshot is expected, and its name appears in the window's caption.
  const auto snapshots = platform::fs::listDir(kDir + "Dir_*.txt", false);
  ASSERT_EQ(snapshots.size(), 1u);
  EXPECT_NE(t::findByCaption(check, "Festgehaltener Stand: " + snapshots[0].name), nullptr);

  // The guest table as an older copy puts it back: the check warns and the list says which.
  const std::string recorded = [&] {
    const std::string text = platform::fs::readFile(kDir + snapshots[0].name);
    // The 9 characters skipped are "gast.dbf" and its tab. The next 14 characters are taken as the
    // time this snapshot recorded for that file.
    const auto at = text.find("gast.dbf\t");
    return text.substr(at + 9, 14);
  }();
  makeOlder("gast.dbf", 2h);
  // The current time is formatted by data::XTIMEST from the directory listing taken after
  // makeOlder, so it matches the "Derzeitige Sicht" column of the warning. It is empty if the file
  // is not listed.
  const std::string now = [&] {
    for (const auto& e : platform::fs::listDir(kDir + "gast.dbf", false))
      return data::XTIMEST(e.date, e.time);
    return std::string();
  }();
  t::click(t::findByCaption(check, "Prüfen"_w));
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Inkonsistente Dateien");
  EXPECT_EQ(box->text,
            "Achtung:\r\n"
            "Die folgenden Datein sind derzeit auf einem älteren Stand als sie zuletzt von ZOV "
            "hinterlassen wurden:\r\n\r\n"
            "Datei    \t\tLetzter Timestamp\tDerzeitige Sicht\r\n"_w +
                std::string(70, '-') + "\r\ngast.dbf   \t" + recorded + "\t" + now +
                "\r\n\r\n"
                "Dieser Zustand der Inkonsistenz kann zu schweren Fehlern im Programm führen.\r\n"
                "Bitte klären Sie die Ursache hierfür und treffen Sie die nötigen Maßnahmen."_w);
  ASSERT_TRUE(t::pressBoxButton("OK"));
  ASSERT_TRUE(t::waitUntil([] { return statusLine() == "Datenbestand geprüft"_w; })) << statusLine();
  const auto rows = trimmed(list->shownRows());
  // After the check only gast.dbf is flagged; every other row keeps an empty finding.
  for (const auto& r : rows) EXPECT_EQ(r[3], r[0] == "gast.dbf" ? "älter"_w : "") << r[0];
  t::click(iconButton(check, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !check->isCreated(); }));
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace
