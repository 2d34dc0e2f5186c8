// Exchanges with a loopback web service: what the server received in each mode, the success
// mark, the failures, the log, and master mode's test file.
#include "net/xml_exchange.h"

#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "net/http_log.h"
#include "net/tests/recorded_hooks.h"
#include "net/windows.h"
#include "platform/fs/fs.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/http/request.h"
#include "platform/http/testing.h"
#include "platform/thread/guard.h"
#include "platform/thread/thread.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"

using namespace core::literals;
using testing_support::HttpServer;
namespace gt = platform::gui::testing;

namespace {

// SetUp prepares the test thread itself as the program thread. It declares p2HTTPlog true so
// exchanges are logged, and yMaster false so no test-file question comes. Every exchange gets the
// XML answer <ok nr="1"/> unless a test sets another.
class Exchange : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::http::timeouts();
    platform::http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(1)});
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    core::globals().clear();
    core::globals().declare("p2HTTPlog", true);
    core::globals().declare("yMaster", false);
    platform::fs::makeDir("C:\\ZOV\\");
    platform::fs::setCurrentDir("C:\\ZOV\\");
    // With a fixed clock, every log file is named Log_20180502_152931_Send or _Ret, so log() can
    // find it by suffix alone.
    net::setLogClock([] { return net::LogTime{core::Date::fromYmd(2018, 5, 2), "15:29:31"}; });
    server.setResponse("/svc", 200, "<ok nr=\"1\"/>", "text/xml; charset=UTF-8");
    net::showInWindows();  // the question and the status caption, as the program shows them
  }
  void TearDown() override {
    net_testing::restoreDefaultHooks();
    net::setLogClock({});
    platform::http::setTimeouts(saved_);
    gt::resetProgram();
  }
  std::string url() const { return server.baseUrl() + "/svc"; }
  std::string log(const std::string& suffix) const {
    auto p = drives.host("C:\\ZOV\\HTTP_LOG\\Log_20180502_152931_" + suffix + ".txt");
    return std::filesystem::exists(p) ? testing_support::readHostFile(p) : "<none>";
  }
  std::string logged(const std::string& label, const std::string& u, const std::string& text) const {
    // This rebuilds a log file's text: "URL =", the URL, a rule of '=' as long as the URL, the
    // label with " =", then the text. For example, a 12-character URL gets 12 '=' signs.
    return "URL =\r\n" + u + "\r\n" + std::string(u.size(), '=') + "\r\n" + label + " =\r\n" + text;
  }

  testing_support::TempDrives drives;
  HttpServer server;
  platform::http::Timeouts saved_;
};

TEST_F(Exchange, XmlModePostsTheDocumentAsUtf8) {
  const std::string data =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gast><name>Müller</name></gast>"_w;
  net::ExchangeResult r;
  net::XHTTP_POST(url(), data, r);
  auto got = server.lastRequest("/svc");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->method, "POST");
  EXPECT_EQ(got->query, "");
  EXPECT_EQ(got->header("Content-Type"), "text/xml; charset=UTF-8");
  EXPECT_EQ(got->body, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><gast><name>M\xC3\xBCller</name></gast>");
  EXPECT_EQ(r.errorCode, 0);
  EXPECT_TRUE(r.success);
  EXPECT_EQ(r.answer, "<ok nr=\"1\"/>");
  EXPECT_TRUE(r.markFound);  // "<OK" in any case
  EXPECT_FALSE(r.getUsed);
  EXPECT_EQ(platform::errStat(), 0);
  // The Send log holds the data as given, before the UTF-8 conversion.
  EXPECT_EQ(log("Send"), logged("String", url(), data));
  EXPECT_EQ(log("Ret"), logged("Response", url(), "<ok nr=\"1\"/>"));
}

// In form mode, the prefix is put before the data unchanged. The Content-Length of 13 is the 4
// bytes of "xml=" plus the 9 bytes of "a%3D1&b=2".
TEST_F(Exchange, FormModePostsPrefixAndData) {
  server.setResponse("/svc", 200, "==ok==\n\n", "text/plain");
  net::ExchangeResult r;
  net::ExchangeOptions o;
  o.modePrefix = "xml=";
  o.successMark = "==OK==";
  net::XHTTP_POST(url(), "a%3D1&b=2", r, o);
  auto got = server.lastRequest("/svc");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->method, "POST");
  EXPECT_EQ(got->header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(got->header("Content-Length"), "13");
  EXPECT_EQ(got->body, "xml=a%3D1&b=2");
  EXPECT_EQ(r.errorCode, 0);
  EXPECT_EQ(r.answer, "==ok==\n\n");
  // "==ok==\n\n" matches the "==OK==" mark once line feeds are dropped and case is ignored.
  EXPECT_TRUE(r.markFound);

  server.setResponse("/svc", 200, "==OK== und mehr", "text/plain");
  net::XHTTP_POST(url(), "x", r, o);
  // That mark must be the whole answer, so trailing words make it fail. success is untouched
  // because only a failed exchange clears it.
  EXPECT_FALSE(r.markFound);
  EXPECT_TRUE(r.success);
}

TEST_F(Exchange, GetModeSendsTheDataInTheUrlAndTakesTheBytes) {
  server.setResponse("/svc", 200, "M\xC3\xBCller <OK>", "text/plain; charset=utf-8");
  net::ExchangeResult r;
  net::ExchangeOptions o;
  o.modePrefix = "#GET#";
  // GET mode appends the data directly to the URL, so the data brings its own "?".
  net::XHTTP_POST(url(), "?gast=7&name=Meier", r, o);
  auto got = server.lastRequest("/svc");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->method, "GET");
  EXPECT_EQ(got->query, "gast=7&name=Meier");
  EXPECT_EQ(got->body, "");
  EXPECT_TRUE(r.getUsed);
  EXPECT_EQ(r.answer, "M\xC3\xBCller <OK>");  // the bytes as they came
  EXPECT_TRUE(r.markFound);
  EXPECT_EQ(log("Send"), logged("String", url(), "?gast=7&name=Meier"));

  // With utf8Answer set, the same bytes come back decoded, with ü as the single byte FC.
  o.utf8Answer = true;
  net::XHTTP_POST(url(), "?gast=8", r, o);
  EXPECT_EQ(r.answer, "M\xFCller <OK>");
  EXPECT_EQ(server.lastRequest("/svc")->query, "gast=8");
}

// For "==OK==", the answer without form feeds and line feeds must, trimmed and upper-cased, equal
// the mark. Any other mark is a case-insensitive substring search, so "OK" alone does not contain
// "<OK".
TEST_F(Exchange, TheSuccessMark) {
  struct Case {
    std::string answer, mark;
    bool found;
  };
  const Case cases[] = {
      {"<OK/>", "<OK", true},
      {"bla <ok> bla", "<OK", true},
      {"<Ok", "<OK", true},
      {"OK", "<OK", false},
      {"", "<OK", false},
      {"<status>fertig</status>", "fertig", true},
      {"==OK==", "==OK==", true},
      {"==ok==\n\n", "==OK==", true},
      {"\f  ==Ok==\n  ", "==OK==", true},
      {"\r\n==OK==\r\n", "==OK==", false},  // carriage returns stay
      {"==OK== ja", "==OK==", false},
      {"<p>==OK==</p>", "==OK==", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(net::markIn(c.answer, c.mark), c.found) << c.answer << " / " << c.mark;
}

// The first exchange succeeds so that its answer and mark are still in r when the refused exchange
// runs.
TEST_F(Exchange, NoAnswerIsNeverASuccess) {
  net::ExchangeResult r;
  net::XHTTP_POST(url(), "<a/>", r);
  ASSERT_TRUE(r.markFound);
  net::XHTTP_POST("http://127.0.0.1:1/svc", "<a/>", r);  // refused
  EXPECT_EQ(r.errorCode, 3);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.answer, "<ok nr=\"1\"/>");  // still the previous answer, and logged as it stands
  EXPECT_FALSE(r.markFound);              // but it is not this exchange's
  EXPECT_EQ(platform::errStat(), 0);
  // The Ret log pairs the new URL with the stale answer.
  EXPECT_EQ(log("Ret"), logged("Response", "http://127.0.0.1:1/svc", "<ok nr=\"1\"/>"));
}

TEST_F(Exchange, WithoutTheHttpComponentNothingIsSentAndNothingFound) {
  net::ExchangeResult r;
  net::XHTTP_POST(url(), "<a/>", r);
  ASSERT_TRUE(r.markFound);
  const int before = server.totalRequests();
  {
    // While noComponent is in scope, creating a request fails. The exchange ends as one without an
    // answer and nothing reaches the server.
    platform::http::testing::RequestCreationFails noComponent;
    net::XHTTP_POST(url(), "<b/>", r);
  }
  EXPECT_EQ(r.errorCode, 3);
  EXPECT_FALSE(r.success);
  EXPECT_FALSE(r.markFound);
  EXPECT_EQ(server.totalRequests(), before);
  EXPECT_EQ(platform::errStat(), 0);
}

// Every case stops with error code 1 before a request is made. Empty data is caught in every mode,
// and the well-formedness check applies only when there is no prefix.
TEST_F(Exchange, NothingToSend) {
  struct Case {
    std::string data;
    std::optional<std::string> prefix;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"", "xml="},
      {"", "#GET#"},
      {"<gast><name>Meier</gast>", std::nullopt},  // not well formed: a server could not read it
      {"<gast>A & B</gast>", std::nullopt},
      {"kein XML", std::nullopt},
  };
  for (const auto& c : cases) {
    net::ExchangeResult r{0, false, "alt", false, false};
    net::ExchangeOptions o;
    o.modePrefix = c.prefix;
    net::XHTTP_POST(url(), c.data, r, o);
    EXPECT_EQ(r.errorCode, 1) << c.data;
    EXPECT_FALSE(r.success) << c.data;  // the other results keep their values
    EXPECT_EQ(r.answer, "alt") << c.data;
    EXPECT_FALSE(r.markFound) << c.data;
  }
  EXPECT_EQ(server.totalRequests(), 0);
  // The Send log is written before the data is checked, so the last case's data stands in it.
  // There is no Ret log because these exchanges return before logging one.
  EXPECT_EQ(log("Send"), logged("String", url(), "kein XML"));
  EXPECT_EQ(log("Ret"), "<none>");
}

// Test.xml sits in the current folder and yMaster is on, so every exchange asks first. XHTTP_POST
// runs on a MainRun thread because the question box blocks it until a button is pressed.
TEST_F(Exchange, MasterModeMaySendTheTestFile) {
  testing_support::writeHostFile(drives.host("C:\\ZOV\\Test.xml"), "<test>aus der Datei</test>");
  core::globals().set("yMaster", true);
  struct Case {
    std::string answer, sent, caption;
  };
  const Case cases[] = {
      {"Ja", "<test>aus der Datei</test>", "Versand der Testdatei c:\\Test.xml"},
      {"Nein", "<gast>ZOV</gast>", "Status"},
  };
  for (const auto& c : cases) {
    // The status dialog's caption changes only when the test file is sent. With "Nein" it keeps
    // "Status".
    auto status = platform::gui::Dialog::make();
    status->setCaption("Status");
    net::ExchangeResult r;
    gt::MainRun run([&] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      net::ExchangeOptions o;
      o.status = core::Value(status);
      net::XHTTP_POST(url(), "<gast>ZOV</gast>", r, o);
    });
    auto box = gt::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "TEST.xml senden ?");
    EXPECT_EQ(box->text, "Datei TEST.xml versenden ?\r\nNein => es werden die Daten aus ZOV versandt");
    ASSERT_TRUE(gt::pressBoxButton(c.answer));
    ASSERT_EQ(run.wait().how, gt::Outcome::How::Returned);
    EXPECT_EQ(server.lastRequest("/svc")->body, c.sent);
    EXPECT_EQ(status->caption(), c.caption);
    EXPECT_TRUE(r.markFound);
  }
  core::globals().set("yMaster", false);  // not master: no question
  net::ExchangeResult r;
  net::XHTTP_POST(url(), "<gast>ZOV</gast>", r);
  EXPECT_EQ(server.lastRequest("/svc")->body, "<gast>ZOV</gast>");
  EXPECT_EQ(gt::openBox(), std::nullopt);
}

}  // namespace
