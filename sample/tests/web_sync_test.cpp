// The web service of the demo server and "Web-Abgleich" from the main window.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/text.h"
#include "net/server.h"
#include "net/xml_text.h"
#include "platform/gui/testing/gui_testing.h"
#include "sample/tests/sample_fixture.h"
#include "sample/web_service.h"
#include "tests/support/http_server.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace core::literals;
using namespace std::chrono_literals;

namespace {

TEST(SampleWebService, AnswersAGuestWithItsCustomerRecordAndRefusesOneWithoutName) {
  const core::Date day = core::Date::fromYmd(2026, 12, 12);
  const std::string answer = sample::guestSyncAnswer(
      "<gast>\r\n" + net::XXML_ELT("nr", Value(7)) + net::XXML_ELT("name", Value("Schäfer & Co"_w)) +
          net::XXML_ELT("vorname", Value("Tom")) + net::XXML_ELT("ort", Value("Kiel")) +
          net::XXML_ELT("umsatz", Value(60.5)) + "</gast>",
      day);
  EXPECT_EQ(answer,
            "<antwort>\r\n<OK/>\r\n<kundennr>ZOV-000007</kundennr>\r\n<stand>2026-12-12</stand>\r\n"
            "<punkte>6</punkte>\r\n<meldung>Gast Schäfer &amp; Co, Tom aus Kiel abgeglichen</meldung>\r\n"
            "</antwort>"_w);
  const std::string refused = sample::guestSyncAnswer("<gast><nr>3</nr><name> </name></gast>", day);
  EXPECT_EQ(refused.find("<OK"), std::string::npos);
  EXPECT_EQ(net::XXML_DET(refused, "meldung").text(), "Der Gast hat keinen Namen.");
}

class SampleWebSyncTest : public sample_testing::SampleProgramTest {
 protected:
  void SetUp() override {
    SampleProgramTest::SetUp();
    net::setUpdateServerUrl(server.baseUrl());
  }
  testing_support::HttpServer server;
};

TEST_F(SampleWebSyncTest, TheDialogShowsTheCurrentGuestAndTheLogSwitch) {
  core::globals().set("yGast", 7);
  t::MainRun run(runProgram);
  gui::Control::Ref main = waitForMainWindow();
  ASSERT_NE(main, nullptr);
  gui::Control::Ref sync = open(main, "Web-Abgleich", "Web-Abgleich");
  ASSERT_NE(sync, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return t::findByCaption(sync, "Protokoll") != nullptr; }));
  EXPECT_EQ(editTexts(sync),
            (std::vector<std::string>{"7", "Schäfer"_w, "Tom", "Kiel", "60,00", "", "", "", ""}))
      << "the guest of record 7, the answer's fields still empty";
  gui::Control::Ref log = t::findByCaption(sync, "Protokoll");
  EXPECT_FALSE(log->value().logicalOr(true));
  t::click(log);
  ASSERT_TRUE(t::waitUntil([] { return core::globals().get("p2HTTPlog").logicalOr(false); }));
  t::closeWindow(sync);
  ASSERT_TRUE(t::waitUntil([&] { return !sync->isCreated(); }));
  t::closeWindow(main);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
}

}  // namespace
