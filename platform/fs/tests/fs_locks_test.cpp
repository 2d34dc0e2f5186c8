// A file that another program holds a lock on (on Windows also: holds open without sharing
// writes) is "in use": it cannot be deleted, renamed or replaced. The other program is a real
// child process.
#include <gtest/gtest.h>

#include <functional>

#include "platform/fs/fs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drives.h"

namespace fs = platform::fs;
namespace stdfs = std::filesystem;
using testing_support::readHostFile;
using testing_support::TempDrives;
using testing_support::writeHostFile;

namespace {

// Runs hold_lock on a host file and waits until it reports the lock; closing its input ends it.
class LockHolder {
 public:
  LockHolder(const stdfs::path& file, const std::string& kind)
      : child_(ZOV_HOLD_LOCK_EXE, {file.string(), kind}) {}
  bool locked() const { return child_.firstLine() == "locked"; }
  void release() { child_.finish(); }

 private:
  testing_support::ChildProcess child_;
};

class FsLocksTest : public ::testing::TestWithParam<const char*> {
 protected:
  TempDrives drives;
};

TEST_P(FsLocksTest, AFileLockedByAnotherProgramCannotBeReplaced) {
  stdfs::path host = drives.host('C') / "zov" / "zov-help.chm";
  writeHostFile(host, "old help");
  writeHostFile(drives.host('C') / "ums_43F" / "zov-help.chm", "new help");
  ASSERT_FALSE(fs::inUse("C:\\ZOV\\ZOV-HELP.CHM"));

  LockHolder holder(host, GetParam());
  ASSERT_TRUE(holder.locked());
  EXPECT_TRUE(fs::inUse("C:\\ZOV\\ZOV-HELP.CHM"));
  EXPECT_FALSE(fs::deleteFile("C:\\ZOV\\ZOV-HELP.CHM"));
  EXPECT_FALSE(fs::writeFile("C:\\ZOV\\ZOV-HELP.CHM", "replaced"));
  EXPECT_FALSE(fs::copyFile("C:\\UMS_43F\\zov-help.chm", "C:\\ZOV\\zov-help.chm"));
  EXPECT_FALSE(fs::rename("C:\\ZOV\\zov-help.chm", "C:\\ZOV\\old.chm"));
  EXPECT_FALSE(fs::rename("C:\\ZOV", "C:\\ZOV_OLD"));  // the directory holds a file in use
  EXPECT_FALSE(fs::removeTree("C:\\ZOV"));
  EXPECT_EQ(readHostFile(host), "old help");
  // Reading and copying away stay possible. On Windows an exclusive lock on a byte keeps
  // everybody else from reading that byte, so there this holds for the other kinds only.
#ifdef _WIN32
  const bool readable = std::string(GetParam()) != "write";
#else
  const bool readable = true;
#endif
  if (readable) {
    EXPECT_EQ(fs::readFile("C:\\ZOV\\zov-help.chm"), "old help");
    EXPECT_TRUE(fs::copyFile("C:\\ZOV\\zov-help.chm", "C:\\ums_43F\\backup.chm"));
  }

  holder.release();
  EXPECT_FALSE(fs::inUse("C:\\ZOV\\ZOV-HELP.CHM"));
  EXPECT_TRUE(fs::copyFile("C:\\UMS_43F\\zov-help.chm", "C:\\ZOV\\zov-help.chm"));
  EXPECT_EQ(readHostFile(host), "new help");
  EXPECT_TRUE(fs::deleteFile("C:\\ZOV\\ZOV-HELP.CHM"));
  EXPECT_TRUE(fs::removeTree("C:\\ZOV"));
}

// A write lock on the first byte, a read lock, and a record lock far beyond the end.
INSTANTIATE_TEST_SUITE_P(LockKinds, FsLocksTest, ::testing::Values("write", "read", "far"));
#ifdef _WIN32
// No lock at all: the file is open in another program that shares only reading, and the
// sharing rules of the system keep it in place.
INSTANTIATE_TEST_SUITE_P(SharingRules, FsLocksTest, ::testing::Values("open"));
#endif

#ifdef _WIN32
// A virus scanner or the indexer holds a file it has just seen for a moment (here a second
// program holds it for 300 ms): replacing, renaming, removing and the in-use test wait for it
// to let go instead of failing with "in use".
TEST(FsLocks, AFileHeldForAMomentIsTakenAfterwards) {
  TempDrives drives;
  const stdfs::path host = drives.host('C') / "zov" / "gast.dbf";
  writeHostFile(drives.host('C') / "ums_43F" / "gast.dbf", "new table");
  struct Step {
    const char* what;
    std::function<bool()> act;
    const char* left;  // what C:\ZOV\gast.dbf holds afterwards ("" when it is gone)
  };
  const Step steps[] = {
      {"in-use test", [] { return !fs::inUse("C:\\ZOV\\gast.dbf"); }, "old table"},
      {"copy over it", [] { return fs::copyFile("C:\\UMS_43F\\gast.dbf", "C:\\ZOV\\gast.dbf"); },
       "new table"},
      {"write over it", [] { return fs::writeFile("C:\\ZOV\\gast.dbf", "written"); }, "written"},
      {"rename it", [] { return fs::rename("C:\\ZOV\\gast.dbf", "C:\\ZOV\\gast.old"); }, ""},
      {"delete it", [] { return fs::deleteFile("C:\\ZOV\\gast.dbf"); }, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    writeHostFile(host, "old table");
    fs::deleteFile("C:\\ZOV\\gast.old");
    testing_support::ChildProcess scanner(ZOV_HOLD_LOCK_EXE, {host.string(), "scan", "300"});
    ASSERT_EQ(scanner.firstLine(), "locked");
    EXPECT_TRUE(step.act());
    if (*step.left)
      EXPECT_EQ(readHostFile(host), step.left);
    else
      EXPECT_FALSE(stdfs::exists(host));
  }
}
#endif

// A read-only file (a help file copied from a CD keeps the attribute) that another program
// holds is in use like any other.
TEST(FsLocks, AReadOnlyFileHeldByAnotherProgramIsInUse) {
  TempDrives drives;
  stdfs::path host = drives.host('C') / "zov" / "zov-help.chm";
  writeHostFile(host, "old help");
  const auto writable = stdfs::status(host).permissions();
  stdfs::permissions(host, stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write,
                     stdfs::perm_options::remove);
  EXPECT_FALSE(fs::inUse("C:\\ZOV\\ZOV-HELP.CHM"));
  {
    LockHolder holder(host, "read");
    ASSERT_TRUE(holder.locked());
    EXPECT_TRUE(fs::inUse("C:\\ZOV\\ZOV-HELP.CHM"));
    EXPECT_FALSE(fs::removeTree("C:\\ZOV"));
    holder.release();
  }
  EXPECT_FALSE(fs::inUse("C:\\ZOV\\ZOV-HELP.CHM"));
  stdfs::permissions(host, writable);
  EXPECT_EQ(readHostFile(host), "old help");
}

// A backup of an installation copies read-only files as they are; removing the backup takes
// them along, as the shell's RD /S /Q does.
TEST(FsLocks, RemoveTreeTakesReadOnlyFilesAlong) {
  TempDrives drives;
  stdfs::path dir = drives.host('C') / "ZOV_SICH_U43E";
  writeHostFile(dir / "zov-help.chm", "help");
  writeHostFile(dir / "sub" / "preise.txt", "prices");
  for (const auto& f : {dir / "zov-help.chm", dir / "sub" / "preise.txt"})
    stdfs::permissions(f, stdfs::perms::owner_write | stdfs::perms::group_write | stdfs::perms::others_write,
                       stdfs::perm_options::remove);
  EXPECT_TRUE(fs::removeTree("C:\\ZOV_SICH_U43E"));
  EXPECT_FALSE(stdfs::exists(dir));
}

TEST(FsLocks, RemoveTreeKeepsOnlyTheFileInUse) {
  TempDrives drives;
  stdfs::path dir = drives.host('C') / "ZOV_SICH_U43E";
  writeHostFile(dir / "a.dbf", "a");
  writeHostFile(dir / "sub" / "b.dbf", "b");
  writeHostFile(dir / "sub" / "locked.dbf", "locked");
  LockHolder holder(dir / "sub" / "locked.dbf", "write");
  ASSERT_TRUE(holder.locked());
  EXPECT_FALSE(fs::removeTree("C:\\ZOV_SICH_U43E"));
  EXPECT_FALSE(stdfs::exists(dir / "a.dbf"));
  EXPECT_FALSE(stdfs::exists(dir / "sub" / "b.dbf"));
  EXPECT_EQ(readHostFile(dir / "sub" / "locked.dbf"), "locked");
  holder.release();
  EXPECT_TRUE(fs::removeTree("C:\\ZOV_SICH_U43E"));
  EXPECT_FALSE(stdfs::exists(dir));
}

}  // namespace
