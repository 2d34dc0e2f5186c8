// A writer killed at random moments: a second process appends records, changes their keys and
// deletes and recalls them in a loop and is ended at once (SIGKILL; on Windows
// TerminateProcess), as a power cut or a killed task ends ZOV. After each kill the indexes hold
// at most the one record that was in flight less or more; the next workstation's opening mends
// that in place, and the indexes are then whole (every key agrees with its record, every record
// once in every walk, every seek hits) without ever being rebuilt.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "core/failure.h"
#include "core/text.h"
#include "platform/dbf/ntx.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tests/child.h"
#include "platform/dbf/tests/test_util.h"

using namespace platform::dbf;

namespace {

struct IndexFile {
  std::filesystem::path path;
  const char* expression;
};

// Starts the churning writer, lets it run, and kills it.
void churnAndKill(const std::filesystem::path& dbf, const std::vector<IndexFile>& indexes, unsigned seed,
                  int runMs) {
  std::vector<std::string> args{testing_support::lockHolderPath(), dbf.string(), "churn",
                                std::to_string(seed)};
  for (const auto& i : indexes) args.push_back(i.path.string());
  testing_support::Child writer(args);
  ASSERT_EQ(writer.readLine(), "ready") << "the writer did not start";
  std::this_thread::sleep_for(std::chrono::milliseconds(runMs));
  ASSERT_TRUE(writer.kill()) << "the writer ended before it was killed";
}

}  // namespace

// Tables that start empty and tables above 2,000 records, where the check at opening looks
// only at the last records.
class Crash : public ::testing::TestWithParam<int> {};

TEST_P(Crash, AWriterKilledAtRandomMomentsLeavesIndexesThatAreMendedWhole) {
  dbf_test::TempDir dir;
  const auto dbf = dir / "guests.dbf";
  Table::create(dbf, {{"ID", 'C', 10, 0}, {"NR", 'N', 8, 0}});
  const std::vector<IndexFile> indexes{{dir / "guests.ntx", "UPPER(ID)"}, {dir / "guest_nr.ntx", "NR"}};
  {
    Table t(dbf, OpenOptions{true});
    for (int r = 0; r < GetParam(); ++r) {
      t.append();
      t.put("ID", core::Value("s" + std::to_string(r)));
      t.put("NR", core::Value(r));
    }
    for (const auto& i : indexes) t.createIndex(i.path, i.expression);
  }
  std::vector<std::filesystem::path> rebuilt;
  Table::setRebuildNotice([&](const std::filesystem::path& p) { rebuilt.push_back(p); });
  std::mt19937 rng(20260101 + static_cast<unsigned>(GetParam()));
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    churnAndKill(dbf, indexes, static_cast<unsigned>(rng()), 5 + static_cast<int>(rng() % 60));
    if (HasFatalFailure()) break;
    {
      Table t(dbf, OpenOptions{true});
      const std::uint32_t records = t.recCount();
      for (const auto& i : indexes) {  // the tree as it is on disk, not compared with the table
        NtxIndex raw(i.path, t.header(), false, true);
        const std::uint64_t keys = raw.count();
        EXPECT_LE(keys, records + 1ULL) << i.expression << ": keys written twice";
        EXPECT_GE(keys + 1, records) << i.expression << ": keys lost beyond the record in flight";
      }
    }
    {  // the next workstation: opening mends what the writer left, and every key then agrees
      Table t(dbf);
      try {
        for (const auto& i : indexes) t.orderListAdd(i.path);
        EXPECT_TRUE(t.repairIndexes().empty());
      } catch (const core::RuntimeFailure& e) {
        ADD_FAILURE() << "refused: " << e.what();
        break;
      }
    }
    Table t(dbf, OpenOptions{true});
    const std::uint32_t records = t.recCount();
    for (const auto& i : indexes) {
      SCOPED_TRACE(i.expression);
      t.orderListClear();
      t.orderListAdd(i.path);
      std::set<std::uint32_t> seen;
      for (t.goTop(); !t.eof(); t.skip(1)) EXPECT_TRUE(seen.insert(t.recNo()).second) << t.recNo();
      EXPECT_EQ(seen.size(), records);
      for (std::uint32_t r = 1 + rng() % 50; r <= records; r += 1 + rng() % 50) {
        t.goTo(r);
        const core::Value key = t.keyValue();
        ASSERT_TRUE(t.seek(key)) << "record " << r;
        bool hit = false;
        auto same = [&](const core::Value& v) {
          return key.isText() ? v.isText() && v.text() == key.text()
                              : v.isNumber() && v.number() == key.number();
        };
        for (; !t.eof() && same(t.keyValue()) && !hit; t.skip(1)) hit = t.recNo() == r;
        EXPECT_TRUE(hit) << "record " << r;
      }
    }
  }
  Table::setRebuildNotice({});
  EXPECT_TRUE(rebuilt.empty()) << "a killed writer left a damaged index";
}

INSTANTIATE_TEST_SUITE_P(TableSizes, Crash, ::testing::Values(0, 2500));
