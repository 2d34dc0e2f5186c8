// What only the Linux host has: the drive table (drives mapped to host folders, from host
// variables outside tests, Z: as the host's root), the running program file found through /proc,
// a full disk made by the file size limit, the run permission of program files, and host names
// that differ only in letter case side by side.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "core/failure.h"
#include "core/text.h"
#include "platform/fs/fs.h"
#include "tests/support/disk_full.h"
#include "tests/support/random_bytes.h"
#include "tests/support/temp_drives.h"

namespace fs = platform::fs;
namespace stdfs = std::filesystem;
using testing_support::FileSizeLimit;
using testing_support::randomBytes;
using testing_support::readHostFile;
using testing_support::TempDrives;
using testing_support::writeHostFile;

namespace {

class FsDriveTable : public ::testing::Test {
 protected:
  TempDrives drives;
};

TEST_F(FsDriveTable, AnUnmappedDriveHoldsNoFiles) {
  EXPECT_FALSE(fs::driveRoot('Q').has_value());
  EXPECT_FALSE(fs::toHost("Q:\\x.txt").has_value());
  EXPECT_FALSE(fs::fileExists("Q:\\x.txt"));
  EXPECT_FALSE(fs::dirExists("Q:\\"));
  EXPECT_FALSE(fs::writeFile("Q:\\x.txt", "x"));
  EXPECT_FALSE(fs::makeDir("Q:\\dir"));
  EXPECT_TRUE(fs::listDir("Q:\\*.*", true).empty());
  EXPECT_THROW(fs::readFile("Q:\\x.txt"), core::RuntimeFailure);

  fs::unmapDrive('D');
  writeHostFile(drives.host('D') / "x.txt", "hidden away");
  EXPECT_FALSE(fs::fileExists("D:\\x.txt"));
  fs::mapDrive('D', drives.host('D'));
  EXPECT_TRUE(fs::fileExists("D:\\x.txt"));
}

// A name that exists with the same bytes wins over one that differs in case only.
TEST_F(FsDriveTable, TheNameWithTheSameBytesWinsOverOneInOtherCase) {
  writeHostFile(drives.host('C') / "twice" / "a.txt", "lower");
  writeHostFile(drives.host('C') / "twice" / "A.TXT", "upper");
  EXPECT_EQ(fs::readFile("C:\\TWICE\\a.txt"), "lower");
  EXPECT_EQ(fs::readFile("C:\\TWICE\\A.TXT"), "upper");
}

TEST_F(FsDriveTable, HostPathsMapToTheDriveWithTheLongestRoot) {
  fs::mapDrive('E', drives.host('C') / "inner");  // a drive inside another drive's folder
  EXPECT_EQ(fs::fromHost(drives.host('C') / "ZOV" / "ini.dbf"), "C:\\ZOV\\ini.dbf");
  EXPECT_EQ(fs::fromHost(drives.host('C') / "inner" / "x"), "E:\\x");
  EXPECT_EQ(fs::fromHost(drives.host('D')), "D:\\");
  EXPECT_EQ(fs::fromHost("/usr/bin"), "Z:\\usr\\bin");
  EXPECT_EQ(fs::fromHost("/"), "Z:\\");
  EXPECT_EQ(fs::toHost("Z:\\usr\\bin"), stdfs::path("/usr/bin"));
  EXPECT_EQ(fs::fromHost(drives.host('C') / ("Gr" + core::toUtf8("\xFC\xDF") + "e.txt")),
            "C:\\Gr\xFC\xDF"
            "e.txt");
}

TEST_F(FsDriveTable, DrivesComeFromHostVariablesOutsideTests) {
  stdfs::path h = drives.root() / "from-variable";
  stdfs::create_directories(h);
  ::setenv("ZOV_DRIVE_H", h.c_str(), 1);
  fs::resetDrives();
  ::unsetenv("ZOV_DRIVE_H");
  EXPECT_EQ(fs::driveRoot('H'), h);
  EXPECT_EQ(fs::driveRoot('Z'), stdfs::path("/"));
  EXPECT_FALSE(fs::driveRoot('C').has_value());
  ASSERT_TRUE(fs::writeFile("H:\\ini.dbf", "data"));
  EXPECT_EQ(readHostFile(h / "ini.dbf"), "data");
}

TEST_F(FsDriveTable, ProgramPathIsTheRunningFileUnlessSet) {
  std::string own = fs::programPath();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(fs::toHost(own), stdfs::read_symlink("/proc/self/exe"));
  fs::setProgramPath("C:\\ZOV\\UPDATE\\zovupd.exe");
  EXPECT_EQ(fs::programPath(), "C:\\ZOV\\UPDATE\\zovupd.exe");
  fs::setProgramPath("");
  EXPECT_EQ(fs::programPath(), own);
}

// Lowers the largest file this process may write, as a full disk would stop it.
TEST_F(FsDriveTable, AFullDiskLeavesNoPartFile) {
  const std::string big = randomBytes(1 << 20, 1);
  writeHostFile(drives.host('C') / "src.bin", big);
  {
    FileSizeLimit limit(64 * 1024);
    EXPECT_FALSE(fs::writeFile("C:\\part.bin", big));
    EXPECT_FALSE(fs::copyFile("C:\\src.bin", "C:\\copy.bin"));
  }
  EXPECT_FALSE(stdfs::exists(drives.host('C') / "part.bin"));
  EXPECT_FALSE(stdfs::exists(drives.host('C') / "copy.bin"));
  EXPECT_TRUE(fs::writeFile("C:\\part.bin", big));  // room again: it works
}

TEST_F(FsDriveTable, ProgramFilesStayRunnableAfterWriteAndCopy) {
  ASSERT_TRUE(fs::writeFile("C:\\ums_43F\\..\\zov.exe",
                            "\x7F"
                            "ELF"));
  EXPECT_EQ(::access((drives.host('C') / "zov.exe").c_str(), X_OK), 0);
  ASSERT_TRUE(fs::makeDir("C:\\ZOV"));
  ASSERT_TRUE(fs::copyFile("C:\\zov.exe", "C:\\ZOV\\ZOV.EXE"));
  EXPECT_EQ(::access((drives.host('C') / "ZOV" / "ZOV.EXE").c_str(), X_OK), 0);
  ASSERT_TRUE(fs::writeFile("C:\\notes.txt", "text"));
  EXPECT_NE(::access((drives.host('C') / "notes.txt").c_str(), X_OK), 0);
}

}  // namespace
