// The web service of the demo server and "Web-Abgleich" from the main window.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/text.h"
#include "net/server.h"
#include "net/xml_text.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "platform/gui/testing/gui_testing.h"
#include "sample/tests/demo_service.h"
#include "sample/tests/sample_fixture.h"
#include "sample/web_service.h"
#include "tests/support/http_server.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace core::literals;
using namespace std::chrono_literals;

namespace {

// These tests call the service's answer functions directly, with no window and no HTTP server.
TEST(SampleWebService, AnswersAGuestWithItsCustomerRecordAndRefusesOneWithoutName) {
  // A fixed day keeps the answer's stand element predictable; the answer writes it year first with
  // dashes.
  const core::Date day = core::Date::fromYmd(2026, 12, 12);
  // The name contains an ampersand so the test can check that it is escaped when the answer's
  // message repeats it.
  const std::string answer = sample::guestSyncAnswer(
      "<gast>\r\n" + net::XXML_ELT("nr", Value(7)) + net::XXML_ELT("name", Value("Schäfer & Co"_w)) +
          net::XXML_ELT("vorname", Value("Tom")) + net::XXML_ELT("ort", Value("Kiel")) +
          net::XXML_ELT("umsatz", Value(60.5)) + "</gast>",
      day);
  // Guest number 7 becomes the customer number ZOV-000007, zero-padded to six digits, and the
  // name's ampersand comes back as &amp; inside meldung.
  EXPECT_EQ(answer,
            "<antwort>\r\n<OK/>\r\n<kundennr>ZOV-000007</kundennr>\r\n<stand>2026-12-12</stand>\r\n"
            "<punkte>6</punkte>\r\n<meldung>Gast Schäfer &amp; Co, Tom aus Kiel abgeglichen</meldung>\r\n"
            "</antwort>"_w);
  // A name made only of a blank counts as no name: the answer has no OK mark, and meldung gives
  // the reason.
  const std::string refused = sample::guestSyncAnswer("<gast><nr>3</nr><name> </name></gast>", day);
  EXPECT_EQ(refused.find("<OK"), std::string::npos);
  EXPECT_EQ(net::XXML_DET(refused, "meldung").text(), "Der Gast hat keinen Namen.");
}

TEST(SampleWebService, TheCustomerStatusAndTheArrivalReport) {
  EXPECT_EQ(sample::guestStatusAnswer("nr=7"),
            "<status><OK/><kunde nr=\"ZOV-000007\" seit=\"2017-04-01\" stufe=\"Gold\"/></status>");
  // The number is still found when other form fields come before it; numbers 7 and 12 give a
  // different since-date and level, and the number is the only input that differs.
  EXPECT_EQ(sample::guestStatusAnswer("x=1&nr=12"),
            "<status><OK/><kunde nr=\"ZOV-000012\" seit=\"2022-04-01\" stufe=\"Silber\"/></status>");
  // An empty nr gives only a meldung, with no OK mark.
  EXPECT_EQ(sample::guestStatusAnswer("nr="), "<status><meldung>Keine Gastnummer</meldung></status>");
  // A departure on the arrival day is accepted; a departure before arrival or a missing arrival is
  // refused; any action other than anreise, or nr=0, gives "kein Gast".
  const std::pair<const char*, const char*> reports[] = {
      {"aktion=anreise&nr=7&anreise=2026-12-07&abreise=2026-12-08", "==OK=="},
      {"aktion=anreise&nr=7&anreise=2026-12-07&abreise=2026-12-07", "==OK=="},
      {"aktion=anreise&nr=7&anreise=2026-12-07&abreise=2026-12-06", "FEHLER: Tage fehlen"},
      {"aktion=anreise&nr=7&anreise=&abreise=2026-12-08", "FEHLER: Tage fehlen"},
      {"aktion=abreise&nr=7&anreise=2026-12-07&abreise=2026-12-08", "FEHLER: kein Gast"},
      {"aktion=anreise&nr=0&anreise=2026-12-07&abreise=2026-12-08", "FEHLER: kein Gast"},
  };
  // Streaming the form into the failure message identifies which case failed.
  for (const auto& [form, answer] : reports) EXPECT_EQ(sample::arrivalReportAnswer(form), answer) << form;
}

// As in the help fixture, but serveWebService also installs the demo service's answers, so
// requests get real replies unless a test replaces one with setResponse.
class SampleWebSyncTest : public sample_testing::SampleProgramTest {
 protected:
  void SetUp() override {
    SampleProgramTest::SetUp();
    net::setUpdateServerUrl(server.baseUrl());
    sample_testing::serveWebService(server);
  }
  testing_support::HttpServer server;
};

TEST_F(SampleWebSyncTest, TheDialogShowsTheCurrentGuestAndTheLogSwitch) {
  // This is set before the program starts, so the dialog opens on guest 7; the test and the
  // program thread share the globals.
  core::globals().set("yGast", 7);
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  gui::Control::Ref sync = open(main, "Web-Abgleich", "Web-Abgleich");
  ASSERT_NE(sync, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(sync, "Protokoll") != nullptr; }));
  // There are eleven edits: the guest's five fields, then the answer's six, which stay empty until
  // something is sent; the revenue is shown with a decimal comma.
  EXPECT_EQ(editTexts(sync),
            (std::vector<std::string>{"7", "Schäfer"_w, "Tom", "Kiel", "60,00", "", "", "", "", "", ""}))
      << "the guest of record 7, the answer's fields still empty";
  gui::Control::Ref log = t::findByCaption(sync, "Protokoll");
  // logicalOr(true) makes a missing value fail the check, so the switch must really hold false.
  EXPECT_FALSE(log->value().logicalOr(true));
  t::click(log);
  // Waiting for the global keeps the test from sending before logging is on; the last test shows
  // that no log folder appears while the switch is off.
  ASSERT_TRUE(t::waitUntil([] { return core::globals().get("p2HTTPlog").logicalOr(false); }));

  // Sent: the answer's fields are filled, and the exchange is in the log.
  t::click(t::findByCaption(sync, "Absenden"));
  // The bonus points are the answer's last field to be filled.
  ASSERT_TRUE(t::waitUntil([&] { return editTexts(sync).at(7) == "6"; })) << statusLine();
  // After the exchange, field 5 holds the customer number, field 6 today's date, field 7 the
  // points and field 8 the service's message; fields 9 and 10 are filled only by the status
  // request.
  EXPECT_EQ(editTexts(sync), (std::vector<std::string>{"7", "Schäfer"_w, "Tom", "Kiel", "60,00", "ZOV-000007",
                                                       platform::clock::today().toText(), "6",
                                                       "Gast Schäfer, Tom aus Kiel abgeglichen"_w, "", ""}));
  EXPECT_TRUE(t::waitUntil([] { return statusLine() == "Gast Schäfer abgeglichen"_w; })) << statusLine();
  const auto sent = server.lastRequest(sample::kGuestSyncPath);
  ASSERT_TRUE(sent.has_value());
  // The body goes out UTF-8 encoded, and umsatz is written as 60, a number, not the 60,00 that the
  // field shows.
  EXPECT_EQ(sent->body,
            core::toUtf8("<gast>\r\n<nr>7</nr>\r\n<name>Schäfer</name>\r\n<vorname>Tom</vorname>\r\n"
                         "<ort>Kiel</ort>\r\n<umsatz>60</umsatz>\r\n</gast>"_w));
  // One exchange writes two log files; the test expects the one ending in _Ret.txt, which holds
  // the response, first in the listing.
  const auto logs = platform::fs::listDir(kDir + "HTTP_LOG\\Log_*.txt", false);
  ASSERT_EQ(logs.size(), 2u);
  const std::string url = server.baseUrl() + sample::kGuestSyncPath;
  // Each log starts with the URL and a row of '=' as long as the URL; a 30-character URL gets 30
  // of them.
  const std::string head = "URL =\r\n" + url + "\r\n" + std::string(url.size(), '=') + "\r\n";
  EXPECT_TRUE(core::endsWith(logs[0].name, "_Ret.txt"));
  // Only the start of the response log is compared, because the rest of the answer includes the
  // current date.
  EXPECT_TRUE(core::startsWith(platform::fs::readFile(kDir + "HTTP_LOG\\" + logs[0].name),
                               head + "Response =\r\n<antwort>\r\n<OK/>"));
  EXPECT_EQ(platform::fs::readFile(kDir + "HTTP_LOG\\" + logs[1].name),
            head +
                "String =\r\n<gast>\r\n<nr>7</nr>\r\n<name>Schäfer</name>\r\n<vorname>Tom</vorname>\r\n"
                "<ort>Kiel</ort>\r\n<umsatz>60</umsatz>\r\n</gast>"_w);

  t::click(iconButton(sync, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !sync->isCreated(); }));
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

TEST_F(SampleWebSyncTest, TheCustomerStatusByGetAndTheArrivalAsFormData) {
  core::globals().set("yGast", 7);
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  gui::Control::Ref sync = open(main, "Web-Abgleich", "Web-Abgleich");
  ASSERT_NE(sync, nullptr);
  // Waiting for all eleven edits makes sure the fields the answer fills exist before any button is
  // used.
  ASSERT_TRUE(t::waitUntil(
      [&] { return t::findByCaption(sync, "Kundenstand") != nullptr && editTexts(sync).size() == 11; }));

  // The status: a GET with the guest's number; the answer's attributes in the fields.
  t::click(t::findByCaption(sync, "Kundenstand"));
  // The level is the last field awaited; fields 5, 9 and 10 come from the kunde element's nr, seit
  // and stufe attributes, and seit, sent year first, is shown day first with dots.
  ASSERT_TRUE(t::waitUntil([&] { return editTexts(sync).at(10) == "Gold"; })) << statusLine();
  EXPECT_EQ(editTexts(sync)[5], "ZOV-000007");
  EXPECT_EQ(editTexts(sync)[9], "01.04.2017") << "the attribute read as a date";
  EXPECT_TRUE(t::waitUntil([] { return statusLine() == "Kundenstand von Schäfer abgefragt"_w; }))
      << statusLine();
  auto asked = server.lastRequest(sample::kGuestStatusPath);
  ASSERT_TRUE(asked.has_value());
  // The status request carries only the guest number in the query and has no body.
  EXPECT_EQ(asked->method, "GET");
  EXPECT_EQ(asked->query, "nr=7");

  // The arrival: form data with the guest's days, answered by the bare mark.
  t::click(t::findByCaption(sync, "Melden"));
  ASSERT_TRUE(t::waitUntil([] { return statusLine() == "Anreise von Schäfer am 07.12.2026 gemeldet"_w; }))
      << statusLine();
  auto reported = server.lastRequest(sample::kArrivalReportPath);
  ASSERT_TRUE(reported.has_value());
  EXPECT_EQ(reported->method, "POST");
  // The days come from guest 7's stay, as form data that arrivalReportAnswer accepts, as its first
  // test case shows.
  EXPECT_EQ(reported->body, "aktion=anreise&nr=7&anreise=2026-12-07&abreise=2026-12-08");
  EXPECT_EQ(reported->header("Content-Type"), "application/x-www-form-urlencoded");

  // A refusal: the service's words in the message field, a warning in the status line.
  server.setResponse(sample::kArrivalReportPath, 200, "FEHLER: Haus belegt", "text/plain");
  t::click(t::findByCaption(sync, "Melden"));
  ASSERT_TRUE(t::waitUntil([] {
    return statusLine() == "Der Web-Dienst hat die Anreise nicht angenommen" && statusKind() == "W";
  })) << statusLine();
  EXPECT_EQ(editTexts(sync)[8], "FEHLER: Haus belegt");
  t::click(iconButton(sync, 106));
  ASSERT_TRUE(t::waitUntil([&] { return !sync->isCreated(); }));
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

TEST_F(SampleWebSyncTest, NoAnswerAndARefusalAreToldInTheStatusLine) {
  // Guest 2 is used here; neither check below depends on the guest's data.
  core::globals().set("yGast", 2);
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  gui::Control::Ref sync = open(main, "Web-Abgleich", "Web-Abgleich");
  ASSERT_NE(sync, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(sync, "Absenden") != nullptr; }));
  // Even with status 200, an answer without the OK element counts as a refusal and leaves the
  // customer number empty.
  server.setResponse(sample::kGuestSyncPath, 200, "<antwort><meldung>Dienst gesperrt</meldung></antwort>",
                     "text/xml");
  t::click(t::findByCaption(sync, "Absenden"));
  ASSERT_TRUE(t::waitUntil([] {
    return statusLine() == "Der Web-Dienst hat den Abgleich abgelehnt" && statusKind() == "W";
  })) << statusLine();
  EXPECT_EQ(editTexts(sync)[8], "Dienst gesperrt");
  EXPECT_EQ(editTexts(sync)[5], "") << "no customer number without the success mark";
  // With the server stopped, the next send gets no answer at all, which is reported as an error
  // rather than as a warning.
  server.stop();
  t::click(t::findByCaption(sync, "Absenden"));
  ASSERT_TRUE(t::waitUntil([] {
    return statusLine() == "Der Web-Dienst hat nicht geantwortet" && statusKind() == "E";
  })) << statusLine();
  // The log switch is never clicked in this test, so neither exchange creates the log folder.
  EXPECT_FALSE(platform::fs::fileExists(kDir + "HTTP_LOG")) << "no log while Protokoll is off";
  t::closeWindow(sync);
  ASSERT_TRUE(t::waitUntil([&] { return !sync->isCreated(); }));
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace
