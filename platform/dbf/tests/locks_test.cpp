// Record, file and share-mode locks between processes and between work areas of one process.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "core/failure.h"
#include "core/text.h"
#include "platform/dbf/locks.h"
#include "platform/dbf/table.h"
#include "platform/dbf/tests/child.h"
#include "platform/dbf/tests/test_util.h"

using namespace platform::dbf;
using dbf_test::TempDir;
using testing_support::holdInChild;

namespace {

struct Users {
  TempDir dir;
  std::filesystem::path dbf = dir / "user.dbf";
  Users() {
    Table::create(dbf, dbf_test::peopleFields());
    Table t(dbf, OpenOptions{true});
    dbf_test::addRows(t, {{"ANNA", 0}, {"BOB", 0}, {"ZOV_HG", 0}, {"MEIER", 0}, {"ZOV", 0}});
  }
};

// Who holds a lock on [offset, offset + length) of the file, seen by a fresh open of it.
bool lockedAt(const std::filesystem::path& p, std::uint64_t offset, std::uint64_t length) {
#ifdef _WIN32
  // Windows has no query: a lock is there when an exclusive one on the range is refused.
  HANDLE h = CreateFileW(p.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFULL);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD low = static_cast<DWORD>(length & 0xFFFFFFFFULL), high = static_cast<DWORD>(length >> 32);
  bool free = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, low, high, &o);
  if (free) UnlockFileEx(h, 0, low, high, &o);
  CloseHandle(h);
  return h != INVALID_HANDLE_VALUE && !free;
#else
  int fd = ::open(p.c_str(), O_RDWR);
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  int r = ::fcntl(fd, F_OFD_GETLK, &fl);
  ::close(fd);
  return r == 0 && fl.l_type != F_UNLCK;
#endif
}

}  // namespace

TEST(Locks, ARecordLockedByAnotherProcessCannotBeLocked) {
  Users u;
  auto child = holdInChild({u.dbf.string(), "shared", "r3", "r5"});
  Table t(u.dbf);
  std::vector<bool> got;
  for (std::uint32_t r = 1; r <= 5; ++r) got.push_back(t.lockRecord(r));
  EXPECT_EQ(got, (std::vector<bool>{true, true, false, true, false}));
  EXPECT_EQ(t.lockedRecords(), (std::vector<std::uint32_t>{1, 2, 4}));
  EXPECT_EQ(child->finish(), 0);  // the other program ends: its locks end with it
  EXPECT_TRUE(t.lockRecord(3));
  EXPECT_TRUE(t.lockRecord(5));
}

TEST(Locks, LocksLieAtTheClipperOffsets) {
  Users u;
  auto child = holdInChild({u.dbf.string(), "shared", "r5"});
  EXPECT_TRUE(lockedAt(u.dbf, 1'000'000'005, 1));
  EXPECT_FALSE(lockedAt(u.dbf, 1'000'000'004, 1));
  EXPECT_FALSE(lockedAt(u.dbf, 1'000'000'006, 1));
  EXPECT_FALSE(lockedAt(u.dbf, 1'000'000'000, 1));
  child->finish();
  auto fileLock = holdInChild({u.dbf.string(), "shared", "file"});
  EXPECT_TRUE(lockedAt(u.dbf, 1'000'000'001, 1));
  EXPECT_TRUE(lockedAt(u.dbf, 1'999'999'999ULL + 1, 1));
  EXPECT_FALSE(lockedAt(u.dbf, 2'000'000'001ULL, 1));
  EXPECT_FALSE(lockedAt(u.dbf, 1'000'000'000, 1));
}

TEST(Locks, FileAndRecordLocksExcludeEachOther) {
  Users u;
  {
    auto child = holdInChild({u.dbf.string(), "shared", "file"});
    Table t(u.dbf);
    EXPECT_FALSE(t.lockRecord(1));
    EXPECT_FALSE(t.lockFile());
  }
  auto child = holdInChild({u.dbf.string(), "shared", "r2"});
  Table t(u.dbf);
  EXPECT_FALSE(t.lockFile());
  EXPECT_TRUE(t.lockRecord(1));
}

TEST(Locks, TwoWorkAreasOfOneProcessConflictLikeTwoPrograms) {
  Users u;
  Table a(u.dbf), b(u.dbf);
  ASSERT_TRUE(a.lockRecord(2));
  EXPECT_TRUE(a.lockRecord(2)) << "a lock already held is held";
  EXPECT_FALSE(b.lockRecord(2));
  EXPECT_TRUE(b.lockRecord(3));
  EXPECT_FALSE(a.lockFile()) << "b holds record 3";
  a.unlockRecord(2);
  EXPECT_TRUE(b.lockRecord(2));
  b.close();  // closing ends every lock of the table
  EXPECT_TRUE(a.lockRecord(2));
  EXPECT_TRUE(a.lockFile());
  Table c(u.dbf);
  EXPECT_FALSE(c.lockRecord(4));
  a.unlockAll();
  EXPECT_TRUE(c.lockRecord(4));
}

TEST(Locks, ExclusiveOpeningIsAShareModeOthersSee) {
  Users u;
  {
    auto child = holdInChild({u.dbf.string(), "exclusive"});
    EXPECT_THROW(Table(u.dbf), core::RuntimeFailure);
    EXPECT_THROW(Table(u.dbf, OpenOptions{false, true}), core::RuntimeFailure);
    EXPECT_THROW(Table(u.dbf, OpenOptions{true}), core::RuntimeFailure);
  }
  {
    auto child = holdInChild({u.dbf.string(), "readonly"});
    EXPECT_THROW(Table(u.dbf, OpenOptions{true}), core::RuntimeFailure);
    Table shared(u.dbf);
    EXPECT_TRUE(shared.lockRecord(1));
  }
  Table first(u.dbf, OpenOptions{true});
  EXPECT_THROW(Table(u.dbf, OpenOptions{true}), core::RuntimeFailure);
  EXPECT_THROW(Table(u.dbf), core::RuntimeFailure);
  first.close();
  Table again(u.dbf, OpenOptions{true});
  EXPECT_TRUE(again.lockRecord(1));
}

TEST(Locks, ARecordLockedByAReadOnlyOpenerStillBlocksWriters) {
  Users u;
  auto child = holdInChild({u.dbf.string(), "readonly", "r2"});
  Table t(u.dbf);
  EXPECT_FALSE(t.lockRecord(2));
  EXPECT_TRUE(t.lockRecord(1));
}

TEST(Locks, TakingALockReadsWhatOthersWroteSoNoChangeIsLost) {
  Users u;
  Table a(u.dbf), b(u.dbf);
  a.goTo(1);
  EXPECT_EQ(a.get("ID").text(), "ANNA      ");
  ASSERT_TRUE(b.lockRecord(1));
  b.goTo(1);
  b.put("NR", core::Value(41));
  b.unlockRecord(1);
  ASSERT_TRUE(a.lockRecord(1));
  EXPECT_EQ(a.get("NR").number(), 41) << "the buffer was read again under the lock";
  a.put("NR", core::Value(a.get("NR").number() + 1));
  a.unlockAll();
  b.goTo(1);
  EXPECT_EQ(b.get("NR").number(), 42);
}

TEST(Locks, AppendsOfTwoOpenersNeverOverwriteEachOther) {
  Users u;
  Table a(u.dbf), b(u.dbf);
  auto child = holdInChild({u.dbf.string(), "shared", "append=3"});
  for (int i = 0; i < 5; ++i) {
    Table& t = i % 2 ? b : a;
    t.append();
    t.put("ID", core::Value(std::string(i % 2 ? "b" : "a") + std::to_string(i)));
    t.unlockAll();
  }
  EXPECT_EQ(child->finish(), 0);
  Table check(u.dbf, OpenOptions{false, true});
  EXPECT_EQ(check.recCount(), 13u);
  std::vector<std::string> ids;
  for (check.goTo(6); !check.eof(); check.skip(1)) ids.push_back(core::rtrim(check.get("ID").text()));
  EXPECT_EQ(ids, (std::vector<std::string>{"child1", "child2", "child3", "a0", "b1", "a2", "b3", "a4"}));
}

// Another xBase program knows nothing of the share-mode byte, but takes and tests record locks.
TEST(Locks, AnExclusiveOpenExcludesOtherProgramsRecordLocksBothWays) {
  Users u;
  OsFile other(u.dbf, OsFile::Mode::ReadWrite);
  {
    Table t(u.dbf, OpenOptions{true});
    EXPECT_FALSE(other.tryLock(locks::record(1), 1, true));
    EXPECT_FALSE(other.tryLock(locks::record(900), 1, true));
    EXPECT_TRUE(lockedAt(u.dbf, locks::kFileStart, locks::kFileLength));
  }
  EXPECT_TRUE(other.tryLock(locks::record(4), 1, true));
  EXPECT_THROW(Table(u.dbf, OpenOptions{true}), core::RuntimeFailure);
  other.unlock(locks::record(4), 1);
  EXPECT_NO_THROW(Table(u.dbf, OpenOptions{true}));
}

// A forward walk reads records ahead; what it locks, it reads again when it uses it.
TEST(Locks, RecordsReadAheadAreReadAgainOnceLocked) {
  TempDir dir;
  const auto dbf = dir / "walk.dbf";
  Table::create(dbf, dbf_test::peopleFields());
  {
    Table t(dbf, OpenOptions{true});
    for (int i = 1; i <= 40; ++i) dbf_test::addRows(t, {{"R" + std::to_string(i), i}});
  }
  Table a(dbf), b(dbf);
  a.goTop();
  while (a.recNo() < 10) a.skip(1);  // the walk has read ahead beyond record 12 by now
  for (std::uint32_t r : {10u, 12u}) {
    ASSERT_TRUE(b.lockRecord(r));
    b.goTo(r);
    b.put("NR", core::Value(100 + static_cast<int>(r)));
    b.unlockRecord(r);
  }
  ASSERT_TRUE(a.lockRecord(10));  // the current record
  EXPECT_EQ(a.get("NR").number(), 110);
  ASSERT_TRUE(a.lockRecord(12));  // one ahead
  a.skip(1);
  a.skip(1);
  EXPECT_EQ(a.recNo(), 12u);
  EXPECT_EQ(a.get("NR").number(), 112);
  a.put("NR", core::Value(a.get("NR").number() + 1));
  a.unlockAll();
  b.goTo(12);
  EXPECT_EQ(b.get("NR").number(), 113);
}

namespace {

// While this workstation checks an index against the table, another one appends a record
// right after the check has counted the records: the check judges the records it counted and
// never reads past them (a read past them once wrote beyond the end of its key list).
TEST(Locks, ARecordAppendedDuringTheIndexCheckIsNotReadPastTheCount) {
  TempDir dir;
  const auto dbf = dir / "guests.dbf";
  const auto ntx = dir / "guests.ntx";
  Table::create(dbf, {{"ID", 'C', 10, 0}});
  {
    Table t(dbf, OpenOptions{true});
    for (const char* id : {"Adam", "Berg", "Cordes"}) {
      t.append();
      t.put("ID", core::Value(id));
    }
    t.commit();
    t.createIndex(ntx, "UPPER(ID)");
  }
  Table checking(dbf);
  Table other(dbf);  // the other workstation, without the index
  // Counts read by the opening: the first record's sample, the check, then any later one.
  int counts = 0;
  Table::setCountObserver([&] {
    if (++counts != 3) return;
    other.append();
    other.put("ID", core::Value("Dahl"));
    other.commit();
    other.unlockAll();
  });
  EXPECT_NO_THROW(checking.orderListAdd(ntx));
  Table::setCountObserver({});
  EXPECT_GE(counts, 2) << "the check read the count";
  EXPECT_TRUE(checking.seek(core::Value("BERG")));
  EXPECT_EQ(core::rtrim(checking.get("ID").text()), "Berg");
}

}  // namespace
