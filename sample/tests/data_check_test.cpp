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

class SampleDataCheckTest : public sample_testing::SampleProgramTest {
 protected:
  // Sets a file of the data directory back in time, as a restored backup does.
  void makeOlder(const std::string& name, std::chrono::seconds by) {
    const auto host = drives.host(kDir + name);
    std::filesystem::last_write_time(host, std::filesystem::last_write_time(host) - by);
  }
};

TEST_F(SampleDataCheckTest, TheListShowsWhichFilesAreOlderThanRecorded) {
  data::XDIR_WRITE();
  makeOlder("gast.dbf", 2h);
  makeOlder("ini.dbf", -1h);
  platform::fs::deleteFile(kDir + "anmeld.dbf");
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  gui::Control::Ref check = open(main, "Datenbestand prüfen"_w, "Datenbestand prüfen"_w);
  ASSERT_NE(check, nullptr);
  std::shared_ptr<ui::browse::ZBrowse> list;
  ASSERT_TRUE(t::waitUntil([&] {
    auto found = lists(check);
    list = found.empty() ? nullptr : found.front();
    return list && list->shownRows().size() > 1;
  }));
  const auto rows = trimmed(list->shownRows());
  std::map<std::string, std::string> finding;
  for (const auto& r : rows) finding[r.at(0)] = r.at(3);
  EXPECT_EQ(finding["gast.dbf"], "älter"_w);
  EXPECT_EQ(finding["ini.dbf"], "neuer");
  EXPECT_EQ(finding["anmeld.dbf"], "fehlt");
  EXPECT_EQ(finding["gast.ntx"], "");
  t::closeWindow(check);
  ASSERT_TRUE(t::waitUntil([&] { return !check->isCreated(); }));
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace
