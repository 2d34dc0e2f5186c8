// Files are never half written and never written through a link: replacements are built beside
// the target and renamed over it, links in the way are replaced or removed themselves, the
// lock keeps a second program out, and the copy into a fresh directory takes names as given.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "platform/fs/fs.h"
#include "tests/support/child_process.h"
#include "tests/support/disk_full.h"
#include "tests/support/temp_drives.h"

namespace fs = platform::fs;
namespace stdfs = std::filesystem;
using testing_support::FileSizeLimit;
using testing_support::readHostFile;
using testing_support::TempDrives;
using testing_support::writeHostFile;

namespace {

// Collects the names of the direct entries of a host directory into a set. Tests compare the whole
// set, so a temporary or partial file left beside the target shows up as an extra name, and
// listing order plays no part.
std::set<std::string> namesIn(const stdfs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Each test gets fresh temporary drives. outside() is a file on D: that links on C: point to.
// Tests check it is neither changed nor created.
class FsSafeWrite : public ::testing::Test {
 protected:
  stdfs::path c() const { return drives.host('C'); }
  stdfs::path outside() const { return drives.host('D') / "outside.txt"; }
  TempDrives drives;
};

// A link at the target's name, to a file outside (or to nothing yet, dangling): what is written
// replaces the link; the outside stays as it was (or does not come to be).
TEST_F(FsSafeWrite, WritesReplaceALinkAndNeverFollowIt) {
  struct Case {
    const char* what;
    std::function<bool()> write;
    bool written;  // the target then holds "new"
  };
  // Source file for the copyFile and replaceFile cases.
  writeHostFile(c() / "new.txt", "new");
  const Case cases[] = {
      {"writeFile", [] { return fs::writeFile("C:\\ZOV\\zov.exe", "new"); }, true},
      {"writeFile synced", [] { return fs::writeFile("C:\\ZOV\\zov.exe", "new", fs::Sync::Yes); }, true},
      {"copyFile", [] { return fs::copyFile("C:\\new.txt", "C:\\ZOV\\zov.exe"); }, true},
      {"replaceFile",
       [] {
         return fs::copyFile("C:\\new.txt", "C:\\x.tmp") && fs::replaceFile("C:\\x.tmp", "C:\\ZOV\\zov.exe");
       },
       true},
      {"copyToNewFile refuses", [] { return fs::copyToNewFile("C:\\new.txt", "C:\\ZOV\\zov.exe"); }, false},
      {"deleteFile removes the link", [] { return fs::deleteFile("C:\\ZOV\\zov.exe"); }, false},
  };
  // Every case runs twice: once with the link pointing at an existing outside file, once with a
  // dangling link whose target must still not exist afterwards.
  for (bool dangling : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (dangling ? ", dangling link" : ", link to a file"));
      // Resets state between rounds. The outside file is recreated only for the non-dangling
      // round. Whatever sits at zov.exe is removed first, because create_symlink fails when the
      // name already exists.
      stdfs::remove(outside());
      if (!dangling) writeHostFile(outside(), "outside");
      stdfs::create_directories(this->c() / "ZOV");
      stdfs::remove(this->c() / "ZOV" / "zov.exe");
      stdfs::create_symlink(outside(), this->c() / "ZOV" / "zov.exe");

      const bool ok = c.write();
      const stdfs::path target = this->c() / "ZOV" / "zov.exe";
      // rfind(prefix, 0) == 0 is a starts-with test; only the "deleteFile removes the link" case
      // matches.
      const bool deleting = std::string(c.what).rfind("deleteFile", 0) == 0;
      // Written cases must leave a regular file holding "new" in place of the link. Deletion must
      // remove the link entry itself (symlink_status does not follow it). The refusing case must
      // leave the link as it was.
      if (c.written) {
        EXPECT_TRUE(ok);
        EXPECT_FALSE(stdfs::is_symlink(target));
        EXPECT_EQ(readHostFile(target), "new");
      } else if (deleting) {
        EXPECT_TRUE(ok);
        EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(target)));
      } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(stdfs::is_symlink(target));
      }
      if (dangling) {
        EXPECT_FALSE(stdfs::exists(outside())) << "nothing was created outside";
      } else {
        EXPECT_EQ(readHostFile(outside()), "outside");
      }
      // Only zov.exe may remain, or nothing after deletion. A replacement built beside the target
      // and not renamed over it would appear here as a second name.
      EXPECT_EQ(namesIn(this->c() / "ZOV"),
                deleting ? std::set<std::string>{} : std::set<std::string>{"zov.exe"})
          << "no temporary file left";
      // x.tmp is only made by the replaceFile case. Removing a missing path just returns false, so
      // this is harmless for the other cases.
      stdfs::remove(this->c() / "x.tmp");
    }
  }
}

// A disk that fills up while the new bytes are written leaves the old file whole.
TEST_F(FsSafeWrite, AFullDiskLeavesTheOldFileWhole) {
  // The content is four times the 64 KiB limit set below, so every write in the block runs out
  // part way through.
  const std::string big(256 * 1024, 'n');
  // big.bin is written before the limit takes effect, so the copy source is complete.
  writeHostFile(c() / "big.bin", big);
  writeHostFile(c() / "ZOV" / "zov.exe", "old program");
  {
    // The limit holds only inside this block; the checks after it read the files without it.
    FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(fs::writeFile("C:\\ZOV\\zov.exe", big));
    EXPECT_FALSE(fs::copyFile("C:\\big.bin", "C:\\ZOV\\zov.exe"));
    EXPECT_FALSE(fs::copyToNewFile("C:\\big.bin", "C:\\ZOV\\neu.exe", fs::Sync::Yes));
  }
  EXPECT_EQ(readHostFile(c() / "ZOV" / "zov.exe"), "old program");
  EXPECT_EQ(namesIn(c() / "ZOV"), std::set<std::string>{"zov.exe"}) << "no part file is left";
}

// replaceFile refuses when the target is a directory, when the source is missing, and while
// another program holds the target. It succeeds once nobody holds it.
TEST_F(FsSafeWrite, ReplacingNeedsAFileNobodyHoldsAndNoDirectory) {
  writeHostFile(c() / "ZOV" / "readme.txt", "old");
  writeHostFile(c() / "ZOV" / "~zov~readme.txt", "new");
  stdfs::create_directories(c() / "ZOV" / "daten");
  EXPECT_FALSE(fs::replaceFile("C:\\ZOV\\~zov~readme.txt", "C:\\ZOV\\daten"));
  EXPECT_FALSE(fs::replaceFile("C:\\ZOV\\fehlt.txt", "C:\\ZOV\\readme.txt"));
  {
    testing_support::ChildProcess holder(testing_support::holdLockExe(),
                                         {(c() / "ZOV" / "readme.txt").string(), "write"});
    ASSERT_EQ(holder.firstLine(), "locked");
    EXPECT_FALSE(fs::replaceFile("C:\\ZOV\\~zov~readme.txt", "C:\\ZOV\\readme.txt"));
    EXPECT_EQ(readHostFile(c() / "ZOV" / "readme.txt"), "old");
  }
  // Both names are given in upper case while the host names are lower case. They resolve without
  // regard to case, and the result takes the target name as given. The source name disappears.
  EXPECT_TRUE(fs::replaceFile("C:\\ZOV\\~ZOV~README.TXT", "C:\\ZOV\\README.TXT"));
  EXPECT_EQ(namesIn(c() / "ZOV"), (std::set<std::string>{"daten", "README.TXT"})) << "the name as given";
  EXPECT_EQ(readHostFile(c() / "ZOV" / "README.TXT"), "new");

  // The temporary name puts "~zov~" before the file name in the same directory. isTempName
  // recognises that prefix in either case.
  EXPECT_EQ(fs::tempNameFor("C:\\ZOV\\readme.txt"), "C:\\ZOV\\~zov~readme.txt");
  EXPECT_TRUE(fs::isTempName("~ZOV~readme.txt"));
  EXPECT_FALSE(fs::isTempName("readme.txt"));
}

// A link to a directory reports as Link, not Directory. makeDir refuses it, and removeTree removes
// only the link and leaves the linked folder's content alone. After that, makeDir can create a
// real directory at the name.
TEST_F(FsSafeWrite, ADirectoryLinkIsRemovedItselfAndIsNoDirectoryToMake) {
  writeHostFile(drives.host('D') / "fremd" / "zov.exe", "someone else's");
  stdfs::create_directories(c() / "ZOV");
  stdfs::create_directory_symlink(drives.host('D') / "fremd", c() / "ZOV" / "ums_43G");
  EXPECT_EQ(fs::entryKind("C:\\ZOV\\ums_43G"), fs::EntryKind::Link);
  EXPECT_FALSE(fs::makeDir("C:\\ZOV\\ums_43G")) << "a link is no directory of ours";
  EXPECT_TRUE(fs::removeTree("C:\\ZOV\\ums_43G"));
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(c() / "ZOV" / "ums_43G")));
  EXPECT_EQ(readHostFile(drives.host('D') / "fremd" / "zov.exe"), "someone else's");
  EXPECT_TRUE(fs::makeDir("C:\\ZOV\\ums_43G"));
  EXPECT_EQ(fs::entryKind("C:\\ZOV\\ums_43G"), fs::EntryKind::Directory);

  // A dangling link is removed by removeTree too; symlink_status sees it even though exists() on
  // its target would not.
  stdfs::create_symlink(c() / "nowhere", c() / "ZOV" / "dangling");
  EXPECT_TRUE(fs::removeTree("C:\\ZOV\\dangling"));
  EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(c() / "ZOV" / "dangling")));
}

// The tree holds a file link and a link to the whole of D:. Removing the tree must not descend
// into D:, so keep.txt survives. The tree is named in lower case while the host folder is in mixed
// case.
TEST_F(FsSafeWrite, RemoveTreeRemovesLinksInsideAndNeverWhatTheyPointTo) {
  const stdfs::path t = c() / "ZOV" / "ZOV_SICH_U43E_2017_01_03";
  writeHostFile(t / "ini.dbf", "x");
  writeHostFile(drives.host('D') / "keep.txt", "outside");
  stdfs::create_symlink(drives.host('D') / "keep.txt", t / "link-to-outside");
  stdfs::create_directory_symlink(drives.host('D'), t / "dirlink-to-outside");
  EXPECT_TRUE(fs::removeTree("C:\\ZOV\\zov_sich_u43e_2017_01_03"));
  EXPECT_FALSE(stdfs::exists(t));
  EXPECT_EQ(readHostFile(drives.host('D') / "keep.txt"), "outside");
}

TEST_F(FsSafeWrite, EntryKindsAndSync) {
  writeHostFile(c() / "ZOV" / "a.txt", "a");
  stdfs::create_symlink(c() / "ZOV" / "a.txt", c() / "ZOV" / "link.txt");
  // syncFile succeeds only for a regular file and syncDir only for a directory. A link to a file
  // counts as neither, the same as a missing path, so neither call follows links.
  struct Case {
    const char* path;
    fs::EntryKind kind;
    bool fileSyncs, dirSyncs;
  };
  const Case cases[] = {
      {"C:\\ZOV\\A.TXT", fs::EntryKind::File, true, false},
      {"C:\\ZOV", fs::EntryKind::Directory, false, true},
      {"C:\\ZOV\\link.txt", fs::EntryKind::Link, false, false},
      {"C:\\ZOV\\fehlt.txt", fs::EntryKind::None, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fs::entryKind(c.path), c.kind);
    EXPECT_EQ(fs::syncFile(c.path), c.fileSyncs);
    EXPECT_EQ(fs::syncDir(c.path), c.dirSyncs);
  }
}

// The lock conflicts with every other opening of the file, in another program and in this one,
// and ends with its object.
TEST_F(FsSafeWrite, OneLockAtATime) {
  stdfs::create_directories(c() / "ZOV");
  {
    auto first = fs::lockExclusive("C:\\ZOV\\zovupd.lck");
    ASSERT_TRUE(first);
    // The same file named in another case is refused within this process as well.
    EXPECT_FALSE(fs::lockExclusive("C:\\ZOV\\ZOVUPD.LCK")) << "a second updater in this process";
    EXPECT_TRUE(fs::inUse("C:\\ZOV\\zovupd.lck"));
  }
  EXPECT_FALSE(fs::inUse("C:\\ZOV\\zovupd.lck"));
  {
    testing_support::ChildProcess other(testing_support::holdLockExe(),
                                        {(c() / "ZOV" / "zovupd.lck").string(), "write"});
    ASSERT_EQ(other.firstLine(), "locked");
    EXPECT_FALSE(fs::lockExclusive("C:\\ZOV\\zovupd.lck")) << "another program holds it";
  }
  // The returned lock is a temporary, so it is released at the end of this statement.
  EXPECT_TRUE(fs::lockExclusive("C:\\ZOV\\zovupd.lck"));
  stdfs::create_symlink(outside(), c() / "ZOV" / "link.lck");
  EXPECT_FALSE(fs::lockExclusive("C:\\ZOV\\link.lck"));
  EXPECT_FALSE(stdfs::exists(outside()));
}

// The source is named "C:\\zov" and the destination "sich", both in a case other than on disk.
// listDir without directories leaves out SICH itself, so only the three files are copied, each
// under exactly the name the listing gave.
TEST_F(FsSafeWrite, CopyIntoANewDirectoryTakesEveryNameAsGiven) {
  writeHostFile(c() / "ZOV" / "Gast.DBF", "guests");
  writeHostFile(c() / "ZOV" / "zov.exe", "program");
  writeHostFile(c() / "ZOV" /
                    "gr\xC3\xBC\xC3\x9F"
                    "e.txt",
                "umlauts");  // "grüße.txt" on the host
  ASSERT_TRUE(fs::makeDir("C:\\ZOV\\SICH"));
  fs::CopyIntoNewDir copy("C:\\zov", "C:\\ZOV\\sich");
  ASSERT_TRUE(copy.ready());
  for (const auto& e : fs::listDir("C:\\ZOV\\*.*", false)) EXPECT_TRUE(copy.copy(e.name)) << e.name;
  EXPECT_EQ(namesIn(c() / "ZOV" / "SICH"), (std::set<std::string>{"Gast.DBF", "zov.exe",
                                                                  "gr\xC3\xBC\xC3\x9F"
                                                                  "e.txt"}));
  EXPECT_EQ(readHostFile(c() / "ZOV" / "SICH" / "Gast.DBF"), "guests");
  // Only the owner execute bit of the copy is checked; the mask drops every other permission bit.
  EXPECT_EQ(stdfs::status(c() / "ZOV" / "SICH" / "zov.exe").permissions() & stdfs::perms::owner_exec,
            stdfs::perms::owner_exec);
  // A name already present in the destination is refused, as is a source that does not exist.
  EXPECT_FALSE(copy.copy("Gast.DBF")) << "never over a file that is there";
  EXPECT_FALSE(copy.copy("fehlt.txt"));
  stdfs::create_symlink(outside(), c() / "ZOV" / "SICH" / "readme.txt");
  writeHostFile(c() / "ZOV" / "readme.txt", "readme");
  EXPECT_FALSE(copy.copy("readme.txt")) << "never through a link";
  EXPECT_FALSE(stdfs::exists(outside()));

  // ready() is false when the destination directory does not exist.
  EXPECT_FALSE(fs::CopyIntoNewDir("C:\\ZOV", "C:\\fehlt").ready());
}

}  // namespace
