// The table layer's boxes as the operator sees them, once the program has handed them to its
// windows (data::showInWindows, as the updater and the sample program do).
#include "data/windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/hooks.h"
#include "data/open.h"
#include "platform/dbf/ntx.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/thread.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"

using namespace core::literals;
namespace dbf = platform::dbf;
namespace gt = platform::gui::testing;

namespace {

class DataInWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fs::makeDir("C:\\ZOV\\");
    data::showInWindows();
  }
  void TearDown() override {
    data::setMessageSink({});
    dbf::Table::setRebuildNotice({});
    gt::resetProgram();
  }
  // The work as the program thread, in C:\ZOV\ with the product's catalogue.
  static std::function<void()> asProgram(std::function<void()> work) {
    return [work] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      core::globals().declare("aDBFiles", data::XDBFILES());
      core::globals().declare("yinderr", false);
      core::globals().declare("ycr", "\r\n");
      platform::fs::setCurrentDir("C:\\ZOV\\");
      work();
      dbf::closeAll();
    };
  }
  std::filesystem::path host(const std::string& name) const { return drives.host('C') / "ZOV" / name; }

  testing_support::TempDrives drives;
};

// The guest table with its two indexes; the name index then points every name at the next
// guest's record, as an index left beside a table put back from an older backup.
void writeGuestsWithAShiftedIndex(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  dbf::Table::create(dir / "gast.dbf", {{"NAME", 'C', 20, 0}, {"NR", 'N', 6, 0}});
  {
    dbf::Table t(dir / "gast.dbf", dbf::OpenOptions{true});
    for (std::size_t i = 0; i < names.size(); ++i) {
      t.append();
      t.put("NAME", core::Value(names[i]));
      t.put("NR", core::Value(static_cast<int>(i + 1)));
    }
    t.createIndex(dir / "gast.ntx", "UPPER(NAME)");
    t.createIndex(dir / "gast_nr.ntx", "NR");
  }
  std::vector<dbf::IndexEntry> shifted;
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string key = core::upper(names[i]);
    key.resize(20, ' ');
    shifted.push_back({key, static_cast<std::uint32_t>((i + 1) % names.size() + 1)});
  }
  dbf::NtxIndex::create(dir / "gast.ntx", {"UPPER(NAME)", false, false}, {'C', 20, 0}, shifted);
}

// Opened exclusively, the table's damaged index is rebuilt from its records: the operator
// learns which index it was, and the index then finds every guest.
TEST_F(DataInWindows, AnIndexRebuiltFromItsTableIsNamedInABox) {
  writeGuestsWithAShiftedIndex(host(""), {"Meier", "Abel", "Zander", "Huber"});
  std::vector<std::string> found;
  bool indexesFailed = true;
  gt::MainRun run(asProgram([&] {
    dbf::UseOptions exclusive;
    exclusive.exclusive = true;
    dbf::use("gast", 0, exclusive);
    data::XOPEN_IDX("gast");
    indexesFailed = core::globals().get("yinderr").logical();
    dbf::Table& t = dbf::current();
    for (const char* name : {"ABEL", "HUBER", "MEIER", "ZANDER"})
      if (t.seek(core::Value(name))) found.push_back(core::rtrim(t.get("NAME").text()));
  }));
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text,
            "Index C:\\ZOV\\gast.ntx war besch\xE4"
            "digt und wurde neu aufgebaut.");
  EXPECT_FALSE(box->question);
  EXPECT_TRUE(gt::pressBoxButton("OK"));
  EXPECT_EQ(run.wait().how, gt::Outcome::How::Returned);
  EXPECT_FALSE(gt::openBox().has_value()) << "one box: the number index was sound";
  EXPECT_FALSE(indexesFailed);
  EXPECT_EQ(found, (std::vector<std::string>{"Abel", "Huber", "Meier", "Zander"}));
}

}  // namespace
