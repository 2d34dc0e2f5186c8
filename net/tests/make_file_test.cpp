// A missing file fetched from the update server behind a wait window.
#include "net/make_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "core/globals.h"
#include "core/text.h"
#include "net/server.h"
#include "platform/fs/fs.h"
#include "platform/gui/testing/gui_testing.h"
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
namespace gt = platform::gui::testing;
namespace gui = platform::gui;

namespace {

const std::string kAbortLine = "\r\nDie Funktion muss daher abgebrochen werden.";

class MakeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::http::timeouts();
    platform::http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(1)});
    net::setUpdateServerUrl(server.baseUrl());
    stdfs::create_directories(dataDir());
  }
  void TearDown() override {
    platform::http::setTimeouts(saved_);
    gt::resetProgram();
  }
  stdfs::path dataDir() const { return drives.host('C') / "ZOV"; }

  struct Result {
    bool ok = false;
    std::string errorText = "unset";
    std::vector<gt::BoxView> boxes;
  };
  // XHTTP_MAKE_FILE as the program thread, in C:\ZOV\; every box it shows is read and closed.
  Result make(const std::string& name, const std::string& subPath, bool silent) {
    Result r;
    gt::MainRun run([&] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      core::globals().declare("ycr", "\r\n");
      platform::fs::setCurrentDir("C:\\ZOV\\");
      r.ok = net::XHTTP_MAKE_FILE(name, subPath, silent, &r.errorText);
    });
    while (run.running()) {
      if (auto box = gt::waitForBox(std::chrono::milliseconds(200))) {
        r.boxes.push_back(*box);
        gt::pressBoxButton("OK");
      }
    }
    EXPECT_EQ(run.wait().how, gt::Outcome::How::Returned);
    return r;
  }

  testing_support::TempDrives drives;
  HttpServer server;
  platform::http::Timeouts saved_;
};

// The wait window, found by its text while the request runs.
bool waitWindowShows(const std::string& text) {
  return !gt::findAll(gui::desktop(), [&](const gui::Control::Ref& c) {
            return c->kind() == gui::Kind::Static && c->caption() == text && c->isVisible();
          }).empty();
}

TEST_F(MakeFile, AFileThatExistsIsTakenWithoutARequest) {
  writeHostFile(dataDir() / "hilfe.txt", "old help");
  for (bool silent : {false, true}) {
    const Result r = make("HILFE.TXT", "", silent);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.errorText, "unset") << "the error text is untouched";
    EXPECT_TRUE(r.boxes.empty());
  }
  EXPECT_EQ(server.totalRequests(), 0);
  EXPECT_EQ(readHostFile(dataDir() / "hilfe.txt"), "old help");
}

TEST_F(MakeFile, FetchedFromTheSubPathInLowerCaseAndStoredUnderTheGivenName) {
  const std::string waitText = "Die benötigte Datei "_w + "Preise.TXT wird aus dem Internet\r\ngeladen.";
  bool windowSeen = false;
  server.setHandler("/zov/program/hilfe/preise.txt", [&](const HttpRequestRecord&) {
    windowSeen = gt::waitUntil([&] { return waitWindowShows(waitText); }, std::chrono::seconds(5));
    HttpReply reply;
    reply.body = "Zimmerpreise 2026\r\n";
    return reply;
  });
  const Result r = make("Preise.TXT", "hilfe/", false);
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(windowSeen) << "the wait window stands while the request runs";
  EXPECT_FALSE(waitWindowShows(waitText)) << "and is closed afterwards";
  EXPECT_TRUE(r.boxes.empty());
  EXPECT_EQ(server.requestCount("/zov/program/hilfe/preise.txt"), 1);
  EXPECT_EQ(readHostFile(dataDir() / "Preise.TXT"), "Zimmerpreise 2026\r\n") << "the name as passed";
  EXPECT_FALSE(stdfs::exists(dataDir() / "preise.txt"));
}

TEST_F(MakeFile, FailuresAreReportedOrKeptSilent) {
  // Where the file cannot be stored: a folder of that name stands in the current directory.
  stdfs::create_directories(dataDir() / "ordner.txt");
  server.setResponse("/zov/program/ordner.txt", 200, "content");
  server.setResponse("/zov/program/leer.txt", 200, "");
  struct Case {
    const char* name;
    bool silent;
    std::string error;
  };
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
  EXPECT_TRUE(stdfs::is_directory(dataDir() / "ordner.txt"));
}

TEST_F(MakeFile, AFileTheDiskDoesNotTakeWholeIsNotLeftBehind) {
  server.setResponse("/zov/program/gross.txt", 200, std::string(100000, 'G'));
  // A file size limit stands for a full disk.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const Result r = make("gross.txt", "", true);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.errorText, "Die Datei gross.txt kann nicht gespeichert werden.");
  EXPECT_TRUE(stdfs::is_empty(dataDir())) << "no partial file";
  // The next call fetches again instead of taking a broken file.
  EXPECT_TRUE(make("gross.txt", "", true).ok);
  EXPECT_EQ(stdfs::file_size(dataDir() / "gross.txt"), 100000u);
  EXPECT_EQ(server.requestCount("/zov/program/gross.txt"), 2);
}

}  // namespace
