// A download's file on disk: whole or not at all, and never written through a link.
#include "platform/http/staged_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif
#include <filesystem>

#include "tests/support/temp_drives.h"

namespace http = platform::http;
namespace stdfs = std::filesystem;
using testing_support::readHostFile;
using testing_support::TempDrives;
using testing_support::writeHostFile;

namespace {

std::vector<std::string> namesIn(const stdfs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class StagedFileTest : public ::testing::Test {
 protected:
  stdfs::path dir() const { return drives.host('C') / "ums_43G"; }
  void SetUp() override { stdfs::create_directories(dir()); }
  TempDrives drives;
};

// While it is written, the file shows the program's visible temporary name beside the target
// (a name with a leading dot is hidden only on Linux and under Wine, not on Windows).
TEST_F(StagedFileTest, TheFileBeingWrittenShowsTheProgramsTemporaryName) {
  http::StagedFile file(dir() / "zov.exe");
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(file.append("MZ"));
  const auto names = namesIn(dir());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("~zov~zov.exe.", 0), 0u) << names[0];
  EXPECT_EQ(names[0].substr(names[0].size() - 4), ".tmp") << names[0];
  EXPECT_TRUE(file.commit());
  EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"zov.exe"});
}

TEST_F(StagedFileTest, TheFileTakesItsPlaceOnlyWhenWhole) {
  const stdfs::path target = dir() / "a.dll";
  writeHostFile(target, "old a.dll");
  {
    http::StagedFile file(target);
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(file.append("new "));
    EXPECT_TRUE(file.append("a.dll and more"));
    EXPECT_EQ(file.size(), 18u);
    EXPECT_TRUE(file.truncate(9));  // a part that was no data is taken back
    EXPECT_EQ(file.size(), 9u);
    EXPECT_EQ(readHostFile(target), "old a.dll") << "replaced before it was whole";
    EXPECT_TRUE(file.append("!"));
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(readHostFile(target), "new a.dll!");
  EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"a.dll"});

  {
    http::StagedFile dropped(target);
    ASSERT_TRUE(dropped.ok());
    EXPECT_TRUE(dropped.append("half"));
  }  // never committed
  EXPECT_EQ(readHostFile(target), "new a.dll!");
  EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"a.dll"}) << "the unfinished file was left behind";
}

#ifndef _WIN32  // symbolic links need a privilege on Windows (tests/windows_skips.txt)
TEST_F(StagedFileTest, ALinkAtTheTargetIsReplacedNotFollowed) {
  const stdfs::path elsewhere = drives.host('D') / "zov.exe";
  writeHostFile(elsewhere, "the real program");
  const stdfs::path target = dir() / "zov.exe";
  stdfs::create_symlink(elsewhere, target);
  http::StagedFile file(target, true);
  ASSERT_TRUE(file.ok());
  EXPECT_TRUE(file.append("MZ new"));
  EXPECT_TRUE(file.commit());
  EXPECT_EQ(readHostFile(elsewhere), "the real program");
  EXPECT_FALSE(stdfs::is_symlink(target));
  EXPECT_EQ(readHostFile(target), "MZ new");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u) << "a program file may be run";
}
#endif

TEST_F(StagedFileTest, WhatCannotBeCreatedOrWrittenIsNeverCommitted) {
  http::StagedFile nowhere(dir() / "unter" / "c.dll");  // a folder that nothing made
  EXPECT_FALSE(nowhere.ok());
  EXPECT_FALSE(nowhere.append("x"));
  EXPECT_FALSE(nowhere.commit());
  EXPECT_FALSE(stdfs::exists(dir() / "unter"));

  // A directory has taken the name by the time the file is whole.
  {
    http::StagedFile file(dir() / "b.dll");
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(file.append("new b.dll"));
    stdfs::create_directories(dir() / "b.dll" / "inside");
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"b.dll"});
}

#ifndef _WIN32  // the file size limit is Linux's (tests/windows_skips.txt)
TEST_F(StagedFileTest, WhatTheDiskCannotTakeIsNeverCommitted) {
  // A file size limit stands for a full disk.
  const stdfs::path target = dir() / "c.dll";
  writeHostFile(target, "old c.dll");
  {
    http::StagedFile file(target);
    ASSERT_TRUE(file.ok());
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool appended = file.append(std::string(10000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(appended);
    EXPECT_FALSE(file.ok());
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(readHostFile(target), "old c.dll");
  EXPECT_EQ(namesIn(dir()), std::vector<std::string>{"c.dll"});
}
#endif

}  // namespace
