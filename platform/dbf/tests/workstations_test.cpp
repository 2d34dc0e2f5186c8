// Several workstations on one data folder: real processes that write while this one reads.
// What a reader shows must be what the others committed, whatever it read before.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tests/child.h"
#include "platform/dbf/tests/test_util.h"

using namespace platform::dbf;
using dbf_test::TempDir;
using testing_support::holdInChild;

namespace {

// Twenty rooms, all "frei", numbered 1..20, with an index on the number.
struct Rooms {
  TempDir dir;
  std::filesystem::path dbf = dir / "zimmer.dbf";
  std::filesystem::path ntx = dir / "zimmer.ntx";
  Rooms() {
    Table::create(dbf, dbf_test::peopleFields());
    Table t(dbf, OpenOptions{true});
    for (int r = 1; r <= 20; ++r) dbf_test::addRows(t, {{"frei", r}});
    t.createIndex(ntx, "NR");
  }
};

std::string idOf(Table& t) {
  return core::rtrim(t.get("ID").text());
}

}  // namespace

// A reader that walked rooms 1 to 12 and then only reads: another workstation books rooms 5 and 9
// and closes; whichever way the reader jumps to room 9 next, it shows it booked.
TEST(Workstations, AReaderSeesACommittedChangeOnItsNextJump) {
  const std::vector<std::pair<const char*, std::function<void(Table&)>>> jumps{
      {"goTo", [](Table& t) { t.goTo(9); }},
      {"seek",
       [](Table& t) {
         t.setOrder(1);
         ASSERT_TRUE(t.seek(core::Value(9)));
       }},
      {"goBottom, three back",
       [](Table& t) {
         t.goBottom();
         t.skip(-11);
       }},
      {"a new walk",
       [](Table& t) {
         t.goTop();
         t.skip(8);
       }},
  };
  for (const auto& [what, jump] : jumps) {
    SCOPED_TRACE(what);
    Rooms rooms;
    Table reader(rooms.dbf);
    reader.orderListAdd(rooms.ntx);
    reader.setOrder(0);
    std::vector<std::string> seen;
    for (reader.goTop(); reader.recNo() < 12; reader.skip(1)) seen.push_back(idOf(reader));
    ASSERT_EQ(seen.size(), 11u);
    auto writer = holdInChild({rooms.dbf.string(), "shared", "r5", "set=ID=belegt", "r9", "set=ID=belegt"});
    ASSERT_EQ(writer->finish(), 0);
    jump(reader);
    EXPECT_EQ(reader.recNo(), 9u);
    EXPECT_EQ(idOf(reader), "belegt");
  }
}

// 400 guests; the last 20 carry the 20 surnames for good, two other workstations keep giving
// the others one of the same surnames (so a seek lands first on guests that change). Every seek for a surname
// finds a guest of that name.
TEST(Workstations, SeeksForKeysThatAlwaysExistNeverMissWhileTwoWritersRename) {
  const std::vector<std::string> names{
      "ADLER",   "BAUER",   "BECKER", "FISCHER", "HOFFMANN", "KLEIN",  "KOCH",  "KRAUSE", "LANGE",  "MEIER",
      "MUELLER", "RICHTER", "SCHMID", "SCHULZ",  "SCHWARZ",  "WAGNER", "WEBER", "WOLF",   "ZIMMER", "ZORN"};
  TempDir dir;
  const auto dbf = dir / "gast.dbf";
  const auto ntx = dir / "gast.ntx";
  Table::create(dbf, dbf_test::peopleFields());
  {
    Table t(dbf, OpenOptions{true});
    for (int r = 0; r < 400; ++r)
      dbf_test::addRows(t, {{names[static_cast<std::size_t>(r) % names.size()], r}});
    t.createIndex(ntx, "UPPER(ID)");
  }
  Table reader(dbf);
  reader.orderListAdd(ntx);
  reader.setOrder(0);  // the reader has looked through most of the guests before
  for (reader.goTop(); reader.recNo() < 300; reader.skip(1)) {
  }
  reader.setOrder(1);
  std::vector<std::unique_ptr<testing_support::Child>> writers;
  for (const char* seed : {"11", "12"}) {
    std::vector<std::string> args{
        testing_support::lockHolderPath(), dbf.string(), "rename", seed, "1500", "1", "380", ntx.string()};
    args.insert(args.end(), names.begin(), names.end());
    writers.push_back(std::make_unique<testing_support::Child>(args));
    ASSERT_EQ(writers.back()->readLine(), "ready");
  }
  std::mt19937 rng(7);
  long seeks = 0, misses = 0, wrong = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until) {
    const std::string& name = names[rng() % names.size()];
    ++seeks;
    if (!reader.seek(core::Value(name)))
      ++misses;
    else if (idOf(reader) != name)
      ++wrong;
  }
  for (auto& w : writers) {
    EXPECT_NE(w->readLine().find("renamed "), std::string::npos);
    EXPECT_EQ(w->finish(), 0);
  }
  EXPECT_GT(seeks, 100);
  EXPECT_EQ(misses, 0) << "of " << seeks << " seeks";
  EXPECT_EQ(wrong, 0) << "of " << seeks << " seeks";
}
