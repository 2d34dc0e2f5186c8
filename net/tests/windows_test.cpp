// The downloads' boxes and wait window as the operator sees them, once the program has handed
// them to its windows (net::showInWindows, as the updater and the sample program do).
#include "net/windows.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/globals.h"
#include "core/text.h"
#include "net/http_download.h"
#include "net/make_file.h"
#include "net/server.h"
#include "net/tests/recorded_hooks.h"
#include "platform/fs/fs.h"
#include "platform/gui/control.h"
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
namespace stdfs = std::filesystem;
namespace gt = platform::gui::testing;
namespace gui = platform::gui;

namespace {

// Each test gets temporary drives and a loopback HTTP server. SetUp shortens the HTTP timeouts and
// points the update server at the loopback server, so the on-demand fetch below asks it for
// /zov/program/hilfe/preise.txt. It also creates C:\ZOV on the host side and wires net's boxes and
// wait window to the windows.
class NetInWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // saved_ lets TearDown put the caller's timeouts back. The short values keep a failing request
    // from stalling a test for long.
    saved_ = platform::http::timeouts();
    platform::http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(1)});
    net::setUpdateServerUrl(server.baseUrl());
    // The fetched file is written into C:\ZOV\, which asProgram makes current, so the folder has
    // to exist on the host drive first.
    stdfs::create_directories(drives.host('C') / "ZOV");
    // Without this wiring no box or wait window reaches the desktop, and waitForBox and
    // waitWindowShows would find nothing.
    net::showInWindows();
  }
  void TearDown() override {
    // The hooks go back to their defaults so this fixture's window wiring does not carry over into
    // other tests.
    net_testing::restoreDefaultHooks();
    platform::http::setTimeouts(saved_);
    gt::resetProgram();
  }
  // The work as the program thread, in C:\ZOV\.
  static std::function<void()> asProgram(std::function<void()> work) {
    return [work] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      core::globals().declare("ycr", "\r\n");
      platform::fs::setCurrentDir("C:\\ZOV\\");
      work();
    };
  }

  testing_support::TempDrives drives;
  HttpServer server;
  platform::http::Timeouts saved_;
};

// The wait window, found by its text.
bool waitWindowShows(const std::string& text) {
  // A match needs a visible static control with exactly this caption anywhere under the desktop.
  // Once the window is closed, the result is false.
  return !gt::findAll(gui::desktop(), [&](const gui::Control::Ref& c) {
            return c->kind() == gui::Kind::Static && c->caption() == text && c->isVisible();
          }).empty();
}

TEST_F(NetInWindows, AShortSplitFileShowsItsLengthErrorInABox) {
  // The only part served is one the download rejects for its length, so XHTTP_READ_FILE shows a
  // box instead of returning data.
  server.setResponse("/zov/program/zov.exeD/part.001", 200, "0000000005ABC");
  std::string result = "unset";
  gt::MainRun run(
      asProgram([&] { result = net::XHTTP_READ_FILE(server.baseUrl() + "/zov/program/zov.exe"); }));
  // While the box is open, the program thread is blocked inside it. The run can return only after
  // OK is pressed.
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Längenfehler beim Download der Datei "_w + server.baseUrl() + "/zov/program/zov.exe");
  EXPECT_FALSE(box->question);
  // An empty owner title means the box is shown without any window of the program as its owner.
  EXPECT_EQ(box->ownerTitle, "") << "over no window of the program's";
  EXPECT_TRUE(gt::pressBoxButton("OK"));
  EXPECT_EQ(run.wait().how, gt::Outcome::How::Returned);
  // The "unset" start value shows that the failed read really returned an empty string.
  EXPECT_EQ(result, "");
}

// The handler runs while the program thread waits for the response, so the wait window can be
// checked in the middle of the request.
TEST_F(NetInWindows, TheOnDemandFetchStandsBehindAWaitWindowAndItsFailureIsABox) {
  // The window shows the name as given, "Preise.TXT", while the server is asked for the lower-case
  // path.
  const std::string waitText = "Die benötigte Datei "_w + "Preise.TXT wird aus dem Internet\r\ngeladen.";
  bool windowSeen = false;
  server.setHandler("/zov/program/hilfe/preise.txt", [&](const HttpRequestRecord&) {
    windowSeen = gt::waitUntil([&] { return waitWindowShows(waitText); }, std::chrono::seconds(5));
    HttpReply reply;
    reply.body = "Zimmerpreise 2026\r\n";
    return reply;
  });
  bool ok = false;
  gt::MainRun fetched(asProgram([&] { ok = net::XHTTP_MAKE_FILE("Preise.TXT", "hilfe/"); }));
  EXPECT_EQ(fetched.wait().how, gt::Outcome::How::Returned);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(windowSeen) << "the wait window stands while the request runs";
  EXPECT_FALSE(waitWindowShows(waitText)) << "and is closed afterwards";
  EXPECT_EQ(readHostFile(drives.host('C') / "ZOV" / "Preise.TXT"), "Zimmerpreise 2026\r\n");

  // No response or handler is set for fehlt.txt, so this fetch fails.
  gt::MainRun missing(asProgram([&] { ok = net::XHTTP_MAKE_FILE("fehlt.txt"); }));
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Abbruch");
  EXPECT_EQ(box->text,
            "Die Datei fehlt.txt konnte nicht aus dem Internet geladen werden.\r\n"
            "Die Funktion muss daher abgebrochen werden.");
  // This is checked while the box is still open, which proves the wait window closed before the
  // box appeared.
  EXPECT_FALSE(waitWindowShows("Die benötigte Datei "_w + "fehlt.txt wird aus dem Internet\r\ngeladen."))
      << "the wait window is gone before the box comes";
  EXPECT_TRUE(gt::pressBoxButton("OK"));
  EXPECT_EQ(missing.wait().how, gt::Outcome::How::Returned);
  EXPECT_FALSE(ok);
}

}  // namespace
