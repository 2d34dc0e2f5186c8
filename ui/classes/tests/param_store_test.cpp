// The parameter store between running programs: a claim is a lock on the set's marker row of
// the settings table, seen by every other program on the same files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/framework.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/thread/thread.h"
#include "tests/support/child_process.h"
#include "tests/support/installation.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"
#include "ui/classes/param_store.h"
#include "ui/classes/zdialog.h"

namespace dbf = platform::dbf;
using core::Value;
using testing_support::ChildProcess;
using namespace ui::classes;

namespace {

class ParamStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    platform::fs::makeDir("C:\\ZOV\\");
    testing_support::writeIni("C:\\ZOV\\", {{"P1NAME", 1, "Hotel Alpen"}, {"P1ORT", 1, "Bonn"}});
    {
      dbf::Table t(dbf::hostPath("C:\\ZOV\\ini", ".dbf"));
      t.createIndex(dbf::hostPath("C:\\ZOV\\ini", ".ntx"), "FNAME");
    }
    platform::fs::setCurrentDir("C:\\ZOV\\");
    data::initFramework();
    core::globals().declare("aDBFiles", data::XDBFILES());
    cargo = newDialogCargo();
  }
  void TearDown() override {
    dbf::closeAll();
    core::globals().clear();
  }

  std::string hostDir() const { return drives.host("C:\\ZOV\\").string(); }
  std::unique_ptr<ChildProcess> claimer(const std::string& id, std::vector<std::string> more = {}) {
    std::vector<std::string> args{hostDir(), id};
    args.insert(args.end(), more.begin(), more.end());
    return std::make_unique<ChildProcess>(ZOV_CLAIM_SETTINGS, args);
  }
  // The marker rows of the settings table as stored.
  int markerRows(const std::string& key) {
    dbf::Table t(dbf::hostPath("C:\\ZOV\\ini", ".dbf"), {.readOnly = true});
    int n = 0;
    for (t.goTop(); !t.eof(); t.skip(1))
      if (core::rtrim(t.get("FNAME").text()) == key) ++n;
    return n;
  }

  testing_support::TempDrives drives;
  Value cargo;
};

TEST_F(ParamStoreTest, ASecondProgramIsRefusedWhileTheFirstHoldsTheSetAndClaimsItAfterRelease) {
  auto other = claimer("abc ");
  ASSERT_EQ(other->firstLine(), "claimed");
  EXPECT_EQ(markerRows("ENQ_ABC"), 1);  // trimmed and in capitals
  EXPECT_FALSE(Par_Enq(cargo, "ABC"));
  EXPECT_EQ(core::memberOf(cargo, "cPar_QID").text(), "ABC");
  other->finish();
  EXPECT_TRUE(Par_Enq(cargo));          // the identifier given before
  EXPECT_EQ(markerRows("ENQ_ABC"), 1);  // found again, not appended again
  // Now this program holds it.
  EXPECT_EQ(claimer("ABC")->firstLine(), "refused");
  EXPECT_TRUE(Par_Deq(cargo));
  EXPECT_TRUE(core::memberOf(cargo, "cEnq_WA").isNil());
  EXPECT_EQ(claimer("ABC")->firstLine(), "claimed");
}

TEST_F(ParamStoreTest, ReleaseWithoutAClaimIsFalseAndAnEmptyIdentifierClaimsNothing) {
  EXPECT_FALSE(Par_Deq(cargo));
  EXPECT_FALSE(Par_Enq(cargo));
  EXPECT_TRUE(core::memberOf(cargo, "cEnq_WA").isNil());
}

TEST_F(ParamStoreTest, ASetWhoseNameBeginsAnotherOneGetsItsOwnMarkerRow) {
  auto longer = claimer("ABCD");
  ASSERT_EQ(longer->firstLine(), "claimed");
  EXPECT_TRUE(Par_Enq(cargo, "ABC"));  // ABCD held elsewhere is no claim on ABC
  EXPECT_EQ(markerRows("ENQ_ABC"), 1);
  EXPECT_EQ(markerRows("ENQ_ABCD"), 1);
  EXPECT_EQ(claimer("ABC")->firstLine(), "refused");
  longer->finish();
  // A blank identifier is none: the set claimed before is claimed again.
  EXPECT_TRUE(Par_Enq(cargo, " "));
  EXPECT_EQ(core::memberOf(cargo, "cPar_QID").text(), "ABC");
}

TEST_F(ParamStoreTest, ANamedParameterIsReadAndWrittenOnlyInItsOwnRow) {
  core::setMember(cargo, "aPar_Nam", core::arr("P1"));
  core::globals().declare("P1", "nur P1");
  EXPECT_TRUE(Par_Read(cargo));  // P1NAME and P1ORT begin with P1, but P1 has no row
  EXPECT_EQ(core::globals().get("P1").text(), "nur P1");
  EXPECT_TRUE(Par_Upd(cargo));
  dbf::closeAll();
  core::globals().declare("P1NAME", "");
  core::setMember(cargo, "aPar_Nam", core::arr("P1NAME", "P1"));
  core::globals().set("P1", "");
  EXPECT_TRUE(Par_Read(cargo));
  EXPECT_EQ(core::globals().get("P1NAME").text(), "Hotel Alpen");
  EXPECT_EQ(core::globals().get("P1").text(), "nur P1");
}

TEST_F(ParamStoreTest, ARepeatedClaimLeavesNoLockedAreaBehind) {
  // The other program claims twice with one cargo and releases once: nothing may stay locked.
  auto other = claimer("DOPPELT", {"twice"});
  ASSERT_EQ(other->firstLine(), "claimed");
  EXPECT_TRUE(Par_Enq(cargo, "DOPPELT"));
  // The same here: one open claim area after two claims.
  const auto areasBefore = dbf::usedAreas().size();
  EXPECT_TRUE(Par_Enq(cargo, "DOPPELT"));
  EXPECT_EQ(dbf::usedAreas().size(), areasBefore);
}

TEST_F(ParamStoreTest, TwoProgramsClaimingANewSetAtOnceGiveExactlyOneClaim) {
  for (int round = 0; round < 5; ++round) {
    const std::string id = "NEU" + std::to_string(round);
    const auto barrier = drives.root() / ("go" + id);
    const auto r1 = drives.root() / ("r1" + id), r2 = drives.root() / ("r2" + id);
    auto a = claimer(id, {"barrier=" + barrier.string(), "result=" + r1.string()});
    auto b = claimer(id, {"barrier=" + barrier.string(), "result=" + r2.string()});
    ASSERT_EQ(a->firstLine(), "ready");
    ASSERT_EQ(b->firstLine(), "ready");
    std::ofstream(barrier).put('x');
    for (int i = 0; i < 6000 && !(std::filesystem::exists(r1) && std::filesystem::exists(r2)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(r1) && std::filesystem::exists(r2));
    const std::string one = testing_support::readHostFile(r1), two = testing_support::readHostFile(r2);
    EXPECT_EQ((one == "claimed") + (two == "claimed"), 1) << one << " / " << two;
    EXPECT_FALSE(Par_Enq(cargo, id));  // and this third one is refused while it holds
  }
}

TEST_F(ParamStoreTest, TwoProgramsThatBothMissTheMarkerRowAddItOnceAndContendForIt) {
  // Held at the steps of their first claim in this order: both miss the marker row, A adds it
  // and stops there; then B goes on while A still stands after adding.
  const auto root = drives.root();
  auto file = [&](const std::string& name) { return (root / name).string(); };
  auto waitForFile = [](const std::string& f, int tenMs = 6000) {
    for (int i = 0; i < tenMs && !std::filesystem::exists(f); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(f);
  };
  auto go = [](const std::string& f) { std::ofstream(f + ".go").put('x'); };
  auto a = claimer("ZWEI", {"steps=" + file("a"), "result=" + file("ra")});
  auto b = claimer("ZWEI", {"steps=" + file("b"), "result=" + file("rb")});
  ASSERT_TRUE(waitForFile(file("a.missing")));
  ASSERT_TRUE(waitForFile(file("b.missing")));
  go(file("a.missing"));
  ASSERT_TRUE(waitForFile(file("a.appended")));
  go(file("b.missing"));
  // B must wait for A's turn: it neither adds a row of its own nor claims A's row before A
  // has. Give it the time to run ahead where it could.
  EXPECT_FALSE(waitForFile(file("b.appended"), 100)) << "B added a second marker row";
  go(file("b.appended"));
  EXPECT_FALSE(std::filesystem::exists(file("rb"))) << "B decided while A was adding the row";
  go(file("a.appended"));
  ASSERT_TRUE(waitForFile(file("ra")));
  ASSERT_TRUE(waitForFile(file("rb")));
  EXPECT_EQ(markerRows("ENQ_ZWEI"), 1);
  EXPECT_EQ(testing_support::readHostFile(root / "ra"), "claimed");
  EXPECT_EQ(testing_support::readHostFile(root / "rb"), "refused");
  EXPECT_FALSE(Par_Enq(cargo, "ZWEI"));
  a->finish();
  EXPECT_TRUE(Par_Enq(cargo, "ZWEI"));  // the row A held is the set's marker for everyone
}

TEST_F(ParamStoreTest, ReadAndUpdateMoveTheNamedParametersThroughTheSettingsTable) {
  EXPECT_FALSE(Par_Read(cargo));
  EXPECT_FALSE(Par_Upd(cargo));
  core::setMember(cargo, "aPar_Nam", core::arr("P1NAME", "P1ORT", "P1ZIMMER"));
  core::globals().declare("P1NAME", "");
  core::globals().declare("P1ORT", "");
  core::globals().declare("P1ZIMMER", 12);
  EXPECT_TRUE(Par_Read(cargo));
  EXPECT_EQ(core::globals().get("P1NAME").text(), "Hotel Alpen");
  EXPECT_EQ(core::globals().get("P1ORT").text(), "Bonn");
  EXPECT_EQ(core::globals().get("P1ZIMMER").number(), 12);  // no row: unchanged
  core::globals().set("P1ORT", "K\xF6ln");
  core::globals().set("P1ZIMMER", 40);
  EXPECT_TRUE(Par_Upd(cargo));
  dbf::closeAll();
  core::globals().set("P1ORT", "");
  core::globals().set("P1ZIMMER", 0);
  EXPECT_TRUE(Par_Read(cargo));
  EXPECT_EQ(core::globals().get("P1ORT").text(), "K\xF6ln");
  EXPECT_EQ(core::globals().get("P1ZIMMER").number(), 40);
}

}  // namespace
