// "Hilfe laden" from the main window: the help text fetched once from the demo web service and
// kept in the data directory, or the reason it could not be.
#include <gtest/gtest.h>

#include "core/text.h"
#include "net/server.h"
#include "platform/fs/fs.h"
#include "platform/gui/testing/gui_testing.h"
#include "sample/tests/sample_fixture.h"
#include "sample/web_service.h"
#include "tests/support/http_server.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using namespace core::literals;
using namespace std::chrono_literals;

namespace {

// Each test starts from the demo data written by the base SetUp and points the program's web
// requests at a local HTTP server, which lives exactly as long as the test.
class SampleHelpFetchTest : public sample_testing::SampleProgramTest {
 protected:
  void SetUp() override {
    SampleProgramTest::SetUp();
    // This must run after the base SetUp and before the program starts, so the help request goes
    // to this server; the server is a member, already built before SetUp, so its base URL is known
    // here.
    net::setUpdateServerUrl(server.baseUrl());
  }
  testing_support::HttpServer server;
};

// The help window is opened twice: the first round fetches the text, and the second must read the
// stored file, which the request count of 1 at the end proves.
TEST_F(SampleHelpFetchTest, FetchedOnceThenReadFromTheDataDirectory) {
  server.setResponse(sample::kHelpPath, 200, sample::guestListHelpText(), "text/plain");
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  for (int round = 1; round <= 2; ++round) {
    gui::Control::Ref help = open(main, "Hilfe laden", "Hilfe zur Gästeliste"_w);
    ASSERT_NE(help, nullptr) << "round " << round;
    gui::Control::Ref page;
    // The page edit can appear after its window, so the search is repeated until it is found; if
    // the wait fails, the assertion stops the test before page is read.
    ASSERT_TRUE(t::waitUntil([&] {
      auto pages =
          t::findAll(help, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::MultiLineEdit; });
      page = pages.empty() ? nullptr : pages.front();
      return page != nullptr;
    }));
    EXPECT_EQ(page->value().textOr(""), sample::guestListHelpText());
    t::closeWindow(help);
    // Waiting until the window is gone keeps the next round's search by title from finding this
    // closing window.
    ASSERT_TRUE(t::waitUntil([&] { return !help->isCreated(); }));
  }
  EXPECT_EQ(server.requestCount(sample::kHelpPath), 1) << "the second time the file is there";
  EXPECT_EQ(platform::fs::readFile(kDir + "GAESTE.HLP"), sample::guestListHelpText())
      << "stored under its own name";
  EXPECT_FALSE(t::openBox().has_value()) << "no message on the way";
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

// No response is set for the help path, and the test expects that single fetch to fail: the
// message box appears, nothing is written to the data directory, and no help window opens.
TEST_F(SampleHelpFetchTest, NotOnTheServerTheOperatorReadsWhyAndNoWindowOpens) {
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(main, "Hilfe laden") != nullptr; }));
  t::click(t::findByCaption(main, "Hilfe laden"));
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Abbruch");
  EXPECT_EQ(box->text,
            "Die Datei GAESTE.HLP konnte nicht aus dem Internet geladen werden.\r\n"
            "Die Funktion muss daher abgebrochen werden.");
  ASSERT_TRUE(t::pressBoxButton("OK"));
  ASSERT_TRUE(t::waitUntil([] {
    // The status line is expected to carry the box's first sentence as an error once OK is
    // pressed.
    return statusLine() == "Die Datei GAESTE.HLP konnte nicht aus dem Internet geladen werden." &&
           statusKind() == "E";
  })) << statusLine();
  EXPECT_EQ(server.requestCount(sample::kHelpPath), 1);
  EXPECT_FALSE(platform::fs::fileExists(kDir + "GAESTE.HLP"));
  // The short timeout is enough to show that no help window follows the refusal.
  EXPECT_EQ(t::waitForWindow("Hilfe zur Gästeliste"_w, 300ms), nullptr);
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace
