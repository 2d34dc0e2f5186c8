// A missing file fetched from the update server behind a wait window.
#include "net/make_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "net/server.h"
#include "net/tests/recorded_hooks.h"
#include "platform/fs/fs.h"
#include "platform/http/request.h"
#include "platform/thread/thread.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"

using namespace core::literals;
using testing_support::HttpReply;
using testing_support::HttpRequestRecord;
using testing_support::HttpServer;
using testing_support::readHostFile;
using testing_support::writeHostFile;
namespace stdfs = std::filesystem;

namespace {

// Appended to the error text in the "Abbruch" box that a failure shows when the call is not
// silent.
const std::string kAbortLine = "\r\nDie Funktion muss daher abgebrochen werden.";

// Short timeouts of 2 s and 1 s keep failing requests quick. The update server URL points at the
// loopback server, so files are asked for under its /zov/program/ paths.
class MakeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::http::timeouts();
    // The previous timeouts are kept in saved_ and set back in TearDown, so later tests see them
    // unchanged.
    platform::http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(1)});
    net::setUpdateServerUrl(server.baseUrl());
    stdfs::create_directories(dataDir());
  }
  void TearDown() override { platform::http::setTimeouts(saved_); }
  stdfs::path dataDir() const { return drives.host('C') / "ZOV"; }

  // The defaults false and "unset" let a test tell whether XHTTP_MAKE_FILE wrote the error text at
  // all.
  struct Result {
    bool ok = false;
    std::string errorText = "unset";
    std::vector<net_testing::Shown> boxes;
    std::vector<std::string> waitWindows;
  };
  // XHTTP_MAKE_FILE in C:\ZOV\, with the boxes and wait windows it shows.
  Result make(const std::string& name, const std::string& subPath, bool silent) {
    Result r;
    // Hooks are installed fresh for each call, so boxes and wait windows from one make() never mix
    // with the next. The reset further down puts the default hooks back.
    shown = std::make_unique<net_testing::RecordedHooks>();
    // Each call gets a new ZTHREAD cargo; the run-time error test shows the fetch throws without
    // one.
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    core::globals().declare("ycr", "\r\n");
    platform::fs::setCurrentDir("C:\\ZOV\\");
    r.ok = net::XHTTP_MAKE_FILE(name, subPath, silent, &r.errorText);
    r.boxes = shown->messages();
    r.waitWindows = shown->waitTexts();
    // Checked after every call, failing ones included, because a window left open would stay on
    // the screen.
    EXPECT_EQ(shown->openWait(), "") << "no wait window is left standing";
    shown.reset();
    return r;
  }
  // The wait window standing now ("" for none), while make() runs.
  std::string openWait() const { return shown ? shown->openWait() : ""; }

  std::unique_ptr<net_testing::RecordedHooks> shown;

  testing_support::TempDrives drives;
  HttpServer server;
  platform::http::Timeouts saved_;
};

// The file exists as hilfe.txt while HILFE.TXT is asked for. It is found in both modes, no request
// is made, and the error text stays "unset".
TEST_F(MakeFile, AFileThatExistsIsTakenWithoutARequest) {
  writeHostFile(dataDir() / "hilfe.txt", "old help");
  for (bool silent : {false, true}) {
    const Result r = make("HILFE.TXT", "", silent);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.errorText, "unset") << "the error text is untouched";
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_TRUE(r.waitWindows.empty()) << "nothing to wait for";
  }
  EXPECT_EQ(server.totalRequests(), 0);
  EXPECT_EQ(readHostFile(dataDir() / "hilfe.txt"), "old help");
}

TEST_F(MakeFile, FetchedFromTheSubPathInLowerCaseAndStoredUnderTheGivenName) {
  const std::string waitText = "Die benötigte Datei "_w + "Preise.TXT wird aus dem Internet\r\ngeladen.";
  std::string standing = "no request";
  // The request path is /zov/program/ plus subPath plus the name in lower case: "hilfe/" and
  // "Preise.TXT" give /zov/program/hilfe/preise.txt. The wait text keeps the name as passed.
  server.setHandler("/zov/program/hilfe/preise.txt", [&](const HttpRequestRecord&) {
    // Captured inside the handler, so it shows what stood while the request was running.
    standing = openWait();
    HttpReply reply;
    reply.body = "Zimmerpreise 2026\r\n";
    return reply;
  });
  const Result r = make("Preise.TXT", "hilfe/", false);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(standing, waitText) << "the wait window stands while the request runs";
  EXPECT_EQ(r.waitWindows, std::vector<std::string>{waitText}) << "once, and is closed afterwards (make)";
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(server.requestCount("/zov/program/hilfe/preise.txt"), 1);
  EXPECT_EQ(readHostFile(dataDir() / "Preise.TXT"), "Zimmerpreise 2026\r\n");
  std::vector<std::string> names;
  // Exactly one entry, stored under the name as passed, with nothing else left in the folder.
  for (const auto& e : stdfs::directory_iterator(dataDir())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Preise.TXT"}) << "the name as passed";
}

TEST_F(MakeFile, FailuresAreReportedOrKeptSilent) {
  // Where the file cannot be stored: a folder of that name stands in the current directory.
  stdfs::create_directories(dataDir() / "ordner.txt");
  // ordner.txt is served but cannot be stored. leer.txt comes with an empty body and counts as not
  // loaded, the same message as fehlt.txt, which the server does not have.
  server.setResponse("/zov/program/ordner.txt", 200, "content");
  server.setResponse("/zov/program/leer.txt", 200, "");
  struct Case {
    const char* name;
    bool silent;
    std::string error;
  };
  // A non-silent failure shows one wait window and one "Abbruch" box with the error plus
  // kAbortLine. A silent one shows neither but still fills errorText.
  const Case cases[] = {
      {"fehlt.txt", false, "Die Datei fehlt.txt konnte nicht aus dem Internet geladen werden."},
      {"fehlt.txt", true, "Die Datei fehlt.txt konnte nicht aus dem Internet geladen werden."},
      {"leer.txt", true, "Die Datei leer.txt konnte nicht aus dem Internet geladen werden."},
      {"ordner.txt", false, "Die Datei ordner.txt kann nicht gespeichert werden."},
      {"ordner.txt", true, "Die Datei ordner.txt kann nicht gespeichert werden."},
  };
  for (const Case& c : cases) {
    const Result r = make(c.name, "", c.silent);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.errorText, c.error) << c.name;
    EXPECT_EQ(r.waitWindows.size(), c.silent ? 0u : 1u) << c.name;
    if (c.silent) {
      EXPECT_TRUE(r.boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(r.boxes.size(), 1u) << c.name;
      EXPECT_EQ(r.boxes[0].title, "Abbruch");
      EXPECT_EQ(r.boxes[0].text, c.error + kAbortLine);
    }
  }
  EXPECT_FALSE(stdfs::exists(dataDir() / "fehlt.txt"));
  EXPECT_FALSE(stdfs::exists(dataDir() / "leer.txt"));
  // The folder that stood in the way is left as it was.
  EXPECT_TRUE(stdfs::is_directory(dataDir() / "ordner.txt"));
}

// A run-time error inside the fetch goes on to the program's error handling; the wait window
// does not stay behind on the screen. Here the thread lacks its zThread cargo, so the fetch's
// first look at the error state fails.
TEST_F(MakeFile, ARunTimeErrorInTheFetchClosesTheWaitWindow) {
  // Set up by hand, because make() would install a cargo; here the cargo is emptied to force the
  // failure.
  shown = std::make_unique<net_testing::RecordedHooks>();
  platform::thread::cargo() = core::Value();
  core::globals().declare("ycr", "\r\n");
  platform::fs::setCurrentDir("C:\\ZOV\\");
  // The exception leaves shown installed, so the next lines can check that the window was opened
  // once and closed all the same.
  EXPECT_THROW(net::XHTTP_MAKE_FILE("hilfe.txt", "", false), core::RuntimeFailure);
  EXPECT_EQ(shown->waitTexts().size(), 1u);
  EXPECT_EQ(shown->openWait(), "");
  EXPECT_FALSE(stdfs::exists(dataDir() / "hilfe.txt"));
}

#ifndef _WIN32  // the full disk comes from Linux's file size limit (tests/windows_skips.txt)
TEST_F(MakeFile, AFileTheDiskDoesNotTakeWholeIsNotLeftBehind) {
  server.setResponse("/zov/program/gross.txt", 200, std::string(100000, 'G'));
  // A file size limit stands for a full disk.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // A 4096-byte soft limit, far below the 100000-byte body, so the write fails partway through.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Result r = make("gross.txt", "", true);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorText, "Die Datei gross.txt kann nicht gespeichert werden.");
  // An empty folder means the partly written file was removed.
  EXPECT_TRUE(stdfs::is_empty(dataDir())) << "no partial file";
  // The next call fetches again instead of taking a broken file.
  EXPECT_TRUE(make("gross.txt", "", true).ok);
  EXPECT_EQ(stdfs::file_size(dataDir() / "gross.txt"), 100000u);
  // Two requests, one from the failed run and one from the retry: nothing from the first write was
  // reused.
  EXPECT_EQ(server.requestCount("/zov/program/gross.txt"), 2);
}
#endif

}  // namespace
