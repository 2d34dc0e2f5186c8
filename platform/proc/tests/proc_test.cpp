// Starting a program: a real child (record_args as zov.exe) records how it was started.
#include "platform/proc/proc.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

#include <chrono>
#include <thread>

#include "core/text.h"
#include "platform/fs/fs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drives.h"

namespace fs = platform::fs;
namespace stdfs = std::filesystem;
using platform::proc::startProgram;
using testing_support::ChildProcess;
using testing_support::readHostFile;
using testing_support::TempDrives;
using testing_support::writeHostFile;

namespace {

// Sets a variable of this process's environment, which the started programs inherit; an empty
// value removes it.
void setEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  if (value.empty())
    ::unsetenv(name);
  else
    ::setenv(name, value.c_str(), 1);
#endif
}

// A file this program holds open with a lock on all of it, through a handle a started program
// could inherit.
class InheritableLock {
 public:
  explicit InheritableLock(const stdfs::path& file) {
#ifdef _WIN32
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_ = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED at{};
    held_ =
        handle_ != INVALID_HANDLE_VALUE &&
        LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at);
#else
    fd_ = ::open(file.c_str(), O_RDWR);  // deliberately without O_CLOEXEC
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
#endif
  }
  ~InheritableLock() {
    release();
  }
  bool held() const {
    return held_;
  }
  void release() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
#else
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
#endif
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
  bool held_ = false;
};

class ProcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stdfs::create_directories(drives.host('C') / "zov");
    stdfs::copy_file(ZOV_RECORD_ARGS_EXE, drives.host('C') / "zov" / "zov.exe");
    record_ = drives.root() / "record.txt";
    go_ = drives.root() / "go.txt";
    setEnv("ZOV_RECORD_FILE", record_.string());
  }
  void TearDown() override {
    writeHostFile(go_, "");  // a program still waiting goes on and ends
    setEnv("ZOV_RECORD_FILE", "");
    setEnv("ZOV_RECORD_AFTER", "");
    setEnv("ZOV_DRIVE_C", "");
  }

  // The record of the started program, once it has written it; "" when it never came.
  std::string waitForRecord() {
    // Generous bound: only proves that the program was started at all.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stdfs::exists(record_) && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!stdfs::exists(record_)) return {};
    std::string text = readHostFile(record_);
    stdfs::remove(record_);
    return text;
  }

  // The programs started from now on wait for the go file before they record anything.
  void holdStartedPrograms() { setEnv("ZOV_RECORD_AFTER", go_.string()); }
  void letThemGo() { writeHostFile(go_, "go"); }

  TempDrives drives;
  stdfs::path record_, go_;
};

#ifdef _WIN32
// A Windows program gets one command line, not a list of arguments; the stand-in records what
// follows its own name there, and the code page in which it reads it (Windows-1252 as on the
// hotels' German PCs: each byte arrives as given).
const std::string kBlankParams = "acp=1252\ntail=[  ]\n";
#else
const std::string kBlankParams = "argc=2\nargv[1]=[ ]\n";
#endif

TEST_F(ProcTest, TheParameterStringArrivesAsOneArgument) {
  struct Case {
    std::string params;
    std::string args;  // as recorded
  };
#ifdef _WIN32
  std::string everyByte;
  for (int c = 0x20; c <= 0xFF; ++c) everyByte += static_cast<char>(c);
  const Case cases[] = {
      {" ", "acp=1252\ntail=[  ]\n"},
      {"", "acp=1252\ntail=[]\n"},
      {"/M \"C:\\ZOV\\\" two  blanks", "acp=1252\ntail=[ /M \"C:\\ZOV\\\" two  blanks]\n"},
      {"Gr\xFC\xDF"
       "e",
       "acp=1252\ntail=[ Gr\xFC\xDF"
       "e]\n"},
      {everyByte, "acp=1252\ntail=[ " + everyByte + "]\n"},
  };
  // Windows keeps the directory as it was given.
  std::string cwd = "cwd=C:\\ZOV\n";
#else
  const Case cases[] = {
      {" ", "argc=2\nargv[1]=[ ]\n"},
      {"", "argc=1\n"},
      {"/M \"C:\\ZOV\\\" two  blanks", "argc=2\nargv[1]=[/M \"C:\\ZOV\\\" two  blanks]\n"},
      {"Gr\xFC\xDF"
       "e",
       "argc=2\nargv[1]=[" +
           core::toUtf8("Gr\xFC\xDF"
                        "e") +
           "]\n"},
  };
  std::string cwd = "cwd=" + (drives.host('C') / "zov").string() + "\n";
#endif
  for (const auto& c : cases) {
    SCOPED_TRACE("[" + c.params + "]");
    ASSERT_TRUE(startProgram("C:\\ZOV\\ZOV.EXE", c.params, "C:\\ZOV\\"));
    EXPECT_EQ(waitForRecord(), cwd + c.args);
  }
}

TEST_F(ProcTest, TheProgramRunsInTheGivenDirectory) {
  stdfs::create_directories(drives.host('D') / "Daten");
#ifdef _WIN32
  const std::string daten = "cwd=D:\\DATEN\n", zov = "cwd=C:\\ZOV\n";
#else
  const std::string daten = "cwd=" + (drives.host('D') / "Daten").string() + "\n";
  const std::string zov = "cwd=" + (drives.host('C') / "zov").string() + "\n";
#endif
  ASSERT_TRUE(startProgram("c:\\zov\\zov.exe", " ", "D:\\DATEN"));
  EXPECT_EQ(waitForRecord(), daten + kBlankParams);

  fs::setCurrentDir("C:\\ZOV");  // no directory given: the current one
  ASSERT_TRUE(startProgram("ZOV.EXE", " ", ""));
  EXPECT_EQ(waitForRecord(), zov + kBlankParams);
}

#ifndef _WIN32
TEST_F(ProcTest, NoFinishedChildIsLeftBehind) {
  ASSERT_TRUE(startProgram("C:\\ZOV\\ZOV.EXE", " ", "C:\\ZOV"));
  ASSERT_FALSE(waitForRecord().empty());
  // The started program was never this process's child, so nothing remains to be reaped.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}
#endif

TEST_F(ProcTest, StartingDoesNotWaitAndNoOpenFileOrLockPassesOn) {
  writeHostFile(drives.host('C') / "zov" / "zov.ntx", "index");
  InheritableLock lock(drives.host('C') / "zov" / "zov.ntx");
  ASSERT_TRUE(lock.held());
  ASSERT_TRUE(fs::inUse("C:\\ZOV\\ZOV.NTX"));
  holdStartedPrograms();
  ASSERT_TRUE(startProgram("C:\\ZOV\\ZOV.EXE", " ", "C:\\ZOV"));
  lock.release();
  // The program runs on (it waits), and no handle of this program keeps the file busy there.
  EXPECT_FALSE(fs::inUse("C:\\ZOV\\ZOV.NTX"));
  EXPECT_TRUE(fs::deleteFile("C:\\ZOV\\ZOV.NTX"));
  EXPECT_FALSE(stdfs::exists(record_));
  letThemGo();
  EXPECT_NE(waitForRecord(), "");
}

TEST_F(ProcTest, TheProgramLivesOnAfterItsStarterEnds) {
  // The starter is a program of its own; elsewhere it finds drive C: through its environment.
  setEnv("ZOV_DRIVE_C", drives.host('C').string());
  holdStartedPrograms();
  {
    ChildProcess starter(ZOV_START_PROGRAM_EXE, {"C:\\ZOV\\ZOV.EXE", " ", "C:\\ZOV"});
    EXPECT_EQ(starter.firstLine(), "started");
    EXPECT_EQ(starter.waitExit(std::chrono::seconds(20)), 0);
  }
  EXPECT_FALSE(stdfs::exists(record_));
  letThemGo();
#ifdef _WIN32
  const std::string zov = "cwd=C:\\ZOV\n";
#else
  const std::string zov = "cwd=" + (drives.host('C') / "zov").string() + "\n";
#endif
  EXPECT_EQ(waitForRecord(), zov + kBlankParams);
}

#ifdef _WIN32
TEST_F(ProcTest, AJobThatLetsNothingLeaveStillStartsTheProgram) {
  ChildProcess starter(ZOV_START_PROGRAM_EXE, {"C:\\ZOV\\ZOV.EXE", " ", "C:\\ZOV", "closed"});
  EXPECT_EQ(starter.firstLine(), "started");
  EXPECT_EQ(waitForRecord(), "cwd=C:\\ZOV\n" + kBlankParams);
}
#endif

TEST_F(ProcTest, WhatCannotBeStartedReportsFalse) {
  writeHostFile(drives.host('C') / "zov" / "readme.txt", "not a program");
  writeHostFile(drives.host('C') / "zov" / "broken.exe", "neither ELF nor script");
  stdfs::permissions(drives.host('C') / "zov" / "broken.exe", stdfs::perms::owner_all);
  stdfs::create_directories(drives.host('C') / "zov" / "dir.exe");
  struct Case {
    std::string exe, dir;
  };
  const Case cases[] = {
      {"C:\\ZOV\\missing.exe", "C:\\ZOV"},
      {"C:\\ZOV\\readme.txt", "C:\\ZOV"},  // not runnable
      {"C:\\ZOV\\broken.exe", "C:\\ZOV"},  // runnable by its name, but no program inside
      {"C:\\ZOV\\dir.exe", "C:\\ZOV"},
      {"C:\\ZOV\\zov.exe", "C:\\MISSING"},
      {"C:\\ZOV\\zov.exe", "C:\\ZOV\\readme.txt"},
      {"Q:\\ZOV\\zov.exe", "C:\\ZOV"},
      {"", "C:\\ZOV"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exe + " in " + c.dir);
    EXPECT_FALSE(startProgram(c.exe, " ", c.dir));
  }
  EXPECT_FALSE(stdfs::exists(record_));
}

}  // namespace
