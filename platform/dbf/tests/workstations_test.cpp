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
#include "platform/dbf/ntx.h"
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

namespace {

// A guest table of `records` rows with MEIER in rows 5 and 9, the others G<n>, indexed on
// UPPER(ID); then what a writer killed in a key change leaves: row 5 renamed SCHULZ with its
// old entry {MEIER, 5} still in the index.
struct CutOffRename {
  TempDir dir;
  std::filesystem::path dbf = dir / "gast.dbf";
  std::filesystem::path ntx = dir / "gast.ntx";
  explicit CutOffRename(std::uint32_t records) {
    Table::create(dbf, dbf_test::peopleFields());
    Table t(dbf, OpenOptions{true});
    std::vector<std::pair<std::string, int>> rows;
    for (std::uint32_t r = 1; r <= records; ++r)
      rows.emplace_back(r == 5 || r == 9 ? "MEIER" : "G" + std::to_string(r), static_cast<int>(r));
    dbf_test::addRows(t, rows);
    t.createIndex(ntx, "UPPER(ID)");
    t.goTo(5);
    t.put("ID", core::Value("SCHULZ"));
    t.commit();
    t.close();
    Table bare(dbf, OpenOptions{true, true});
    NtxIndex raw(ntx, bare.header(), true, true);
    raw.insert({"MEIER     ", 5});
    raw.commit();
  }
  bool entryLeft() {
    Table bare(dbf, OpenOptions{false, true});
    NtxIndex raw(ntx, bare.header(), false, false);
    return raw.holds({IndexEntry{"MEIER     ", 5}}).front();
  }
};

// Every record once in the walk; the seek for MEIER finds the live MEIER in row 9.
void expectWholeOrder(Table& t, std::uint32_t records) {
  std::vector<int> seen(records + 1, 0);
  std::uint32_t walked = 0;
  for (t.goTop(); !t.eof(); t.skip(1), ++walked) ++seen[t.recNo()];
  EXPECT_EQ(walked, records);
  EXPECT_EQ(seen[5], 1) << "row 5 shown " << seen[5] << " times";
  ASSERT_TRUE(t.seek(core::Value("MEIER")));
  EXPECT_EQ(t.recNo(), 9u);
  EXPECT_TRUE(t.seek(core::Value("SCHULZ")));
  EXPECT_EQ(t.recNo(), 5u);
}

}  // namespace

// Nobody holds row 5: the entry is what a killed writer left, at every table size. It is
// taken out (at opening up to 2,000 rows, where it is met above) and the table reads whole.
TEST(Workstations, AStaleEntryNobodyWritesIsMendedAtEverySize) {
  for (std::uint32_t records : {1500u, 2001u, 2500u, 25000u}) {
    SCOPED_TRACE(std::to_string(records) + " records");
    CutOffRename table(records);
    try {
      Table t(table.dbf);
      t.orderListAdd(table.ntx);
      expectWholeOrder(t, records);
    } catch (const core::RuntimeFailure& e) {
      ADD_FAILURE() << "refused: " << e.what();
    }
    EXPECT_FALSE(table.entryLeft());
  }
}

// Another workstation holds row 5 while it changes it: the entry is its change in flight. The
// reader passes over it and leaves it to the writer.
TEST(Workstations, AnEntryOfARowBeingChangedIsPassedOverAndLeftAlone) {
  for (std::uint32_t records : {1500u, 2500u}) {
    SCOPED_TRACE(std::to_string(records) + " records");
    CutOffRename table(records);
    auto writer = holdInChild({table.dbf.string(), "shared", "r5"});
    {
      Table t(table.dbf);
      t.orderListAdd(table.ntx);
      expectWholeOrder(t, records);
    }
    EXPECT_TRUE(table.entryLeft());
    EXPECT_EQ(writer->finish(), 0);
  }
}

// Another workstation changes one key so often that the index's 16-bit counter comes round to
// the value a reader last saw. The reader does not take its cached pages for current.
TEST(Workstations, AReaderWhoseCounterCameRoundDoesNotTrustItsPages) {
  TempDir dir;
  const auto dbf = dir / "gast.dbf";
  const auto ntx = dir / "gast.ntx";
  Table::create(dbf, dbf_test::peopleFields());
  {
    Table t(dbf, OpenOptions{true});
    dbf_test::addRows(t, {{"ANNA", 1}, {"BOB", 2}, {"CARL", 3}});
    t.createIndex(ntx, "UPPER(ID)");
  }
  Table reader(dbf);
  reader.orderListAdd(ntx);
  ASSERT_TRUE(reader.seek(core::Value("BOB")));
  testing_support::Child writer(
      {testing_support::lockHolderPath(), dbf.string(), "wrap", ntx.string(), "2", "BOB", "BERT", "BRUNO"});
  ASSERT_EQ(writer.readLine(), "ready");
  const std::string line = writer.readLine();
  ASSERT_EQ(line.rfind("wrapped ", 0), 0u) << line;
  ASSERT_EQ(writer.finish(), 0);
  const std::string now = line.substr(8);
  ASSERT_TRUE(reader.seek(core::Value(now)));
  EXPECT_EQ(reader.recNo(), 2u);
  EXPECT_EQ(idOf(reader), now);
  EXPECT_FALSE(reader.seek(core::Value("BOB")));
  std::vector<std::string> order;
  for (reader.goTop(); !reader.eof(); reader.skip(1)) order.push_back(idOf(reader));
  EXPECT_EQ(order, (std::vector<std::string>{"ANNA", now, "CARL"}));
}

namespace {

// G1..Gn indexed on UPPER(ID), the index written from the given record numbers of each key.
struct Restored {
  TempDir dir;
  std::filesystem::path dbf = dir / "gast.dbf";
  std::filesystem::path ntx = dir / "gast.ntx";
  Restored(std::uint32_t records, const std::function<std::uint32_t(std::uint32_t)>& entryOf) {
    Table::create(dbf, dbf_test::peopleFields());
    Table t(dbf, OpenOptions{true});
    std::vector<std::pair<std::string, int>> rows;
    std::vector<IndexEntry> entries;
    for (std::uint32_t r = 1; r <= records; ++r) {
      rows.emplace_back(key(r), static_cast<int>(r));
      entries.push_back({key(r) + std::string(10 - key(r).size(), ' '), entryOf(r)});
    }
    dbf_test::addRows(t, rows);
    NtxIndex::create(ntx, {"UPPER(ID)", false, false}, {'C', 10, 0}, entries);
  }
  static std::string key(std::uint32_t r) { return "G" + std::to_string(r); }
};

}  // namespace

// An index whose record numbers are shifted by one (the table restored from an older backup)
// is refused, by this workstation and by another one, at every size.
TEST(Workstations, AShiftedIndexIsCaught) {
  for (std::uint32_t records : {100u, 25000u}) {
    SCOPED_TRACE(std::to_string(records) + " records");
    Restored table(records, [&](std::uint32_t r) { return r % records + 1; });
    Table t(table.dbf);
    EXPECT_TRUE(dbf_test::refusedAsDamaged([&] { t.orderListAdd(table.ntx); }));
    testing_support::Child other(
        {testing_support::lockHolderPath(), table.dbf.string(), "dump", table.ntx.string()});
    const std::string said = other.readLine();
    EXPECT_EQ(said.rfind("error: Index " + table.ntx.string() +
                             " besch\xE4"
                             "digt: ",
                         0),
              0u)
        << said;
    EXPECT_EQ(other.finish(), 1);
  }
}

// Two records whose entries changed places: refused at opening where every key is compared,
// and caught by the first seek that lands on one of them where only the last rows are.
TEST(Workstations, SwappedEntriesAreCaughtWhereTheyAreRead) {
  for (std::uint32_t records : {100u, 25000u}) {
    SCOPED_TRACE(std::to_string(records) + " records");
    Restored table(records, [](std::uint32_t r) { return r == 3 ? 7 : r == 7 ? 3 : r; });
    Table t(table.dbf);
    EXPECT_TRUE(dbf_test::refusedAsDamaged([&] {
      t.orderListAdd(table.ntx);
      t.seek(core::Value(Restored::key(7)));
    }));
  }
}

// The explicit repair compares every key at any size: what a killed writer left is mended in
// place in shared mode; a damaged index is raised there, and rebuilt (and announced) when the
// table is open exclusively.
TEST(Workstations, TheRepairCallMendsLeftoversAndRebuildsADamagedIndexWhenExclusive) {
  std::vector<std::filesystem::path> announced;
  Table::setRebuildNotice([&](const std::filesystem::path& p) { announced.push_back(p); });
  {
    CutOffRename table(2500);
    Table t(table.dbf);
    t.orderListAdd(table.ntx);
    EXPECT_TRUE(table.entryLeft()) << "not met at opening";
    EXPECT_TRUE(t.repairIndexes().empty());
    EXPECT_FALSE(table.entryLeft());
  }
  Restored table(25000, [](std::uint32_t r) { return r == 3 ? 7 : r == 7 ? 3 : r; });
  {
    Table t(table.dbf);
    t.orderListAdd(table.ntx);
    EXPECT_THROW(t.repairIndexes(), DamagedIndex);
  }
  {
    Table t(table.dbf, OpenOptions{true});
    t.orderListAdd(table.ntx);
    EXPECT_EQ(t.repairIndexes(), (std::vector<std::filesystem::path>{table.ntx}));
  }
  EXPECT_EQ(announced, (std::vector<std::filesystem::path>{table.ntx}));
  Table t(table.dbf);
  t.orderListAdd(table.ntx);
  ASSERT_TRUE(t.seek(core::Value(Restored::key(7))));
  EXPECT_EQ(t.recNo(), 7u);
  EXPECT_NO_THROW(t.repairIndexes());
  Table::setRebuildNotice({});
}
