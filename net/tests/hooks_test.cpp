// What the downloads and the exchange show when no window layer is wired: the standard error
// output, and No to a question.
#include "net/hooks.h"

#include <gtest/gtest.h>

#include "core/text.h"
#include "net/tests/recorded_hooks.h"

using namespace core::literals;

namespace {

class NetHooks : public ::testing::Test {
 protected:
  void SetUp() override { net_testing::restoreDefaultHooks(); }
  void TearDown() override { net_testing::restoreDefaultHooks(); }
};

TEST_F(NetHooks, WithoutWindowsTheTextsGoToStandardErrorAndAQuestionIsAnsweredNo) {
  ::testing::internal::CaptureStderr();
  net::showMessage(
      "Die Datei fehlt.txt kann nicht gespeichert werden.\r\nDie Funktion muss daher abgebrochen werden.",
      "Abbruch");
  net::showMessage("Längenfehler beim Download der Datei "_w + "http://x/zov.exe");
  const std::function<void()> close = net::showWaitWindow("Die benötigte Datei "_w + "a.txt wird geladen.");
  ASSERT_TRUE(close) << "the caller may always close what it was shown";
  close();
  net::showStatus(core::Value("status"), "Versand der Testdatei c:\\Test.xml");
  const bool yes = net::askYesNo("Datei TEST.xml versenden ?", "TEST.xml senden ?");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Abbruch: Die Datei fehlt.txt kann nicht gespeichert werden.\r\nDie Funktion muss daher "
            "abgebrochen werden.\n"
            "Längenfehler beim Download der Datei "_w +
                "http://x/zov.exe\n" + "Die benötigte Datei "_w + "a.txt wird geladen.\n" +
                "Versand der Testdatei c:\\Test.xml\n");
  EXPECT_FALSE(yes) << "nobody to answer: the safe No";
}

TEST_F(NetHooks, SetHooksGetTheExactTextsAndAnEmptyOneRestoresTheDefault) {
  std::vector<std::string> got;
  net::setMessageSink(
      [&](const std::string& text, const std::string& title) { got.push_back(title + "|" + text); });
  net::setQuestion([&](const std::string& text, const std::string& title) {
    got.push_back(title + "?" + text);
    return true;
  });
  net::setWaitWindow([&](const std::string& text) -> std::function<void()> {
    got.push_back("wait " + text);
    return [&] { got.push_back("closed"); };
  });
  net::setStatusCaption([&](const core::Value& status, const std::string& text) {
    got.push_back(status.textOr("?") + "=" + text);
  });
  net::showMessage("Längenfehler"_w);
  EXPECT_TRUE(net::askYesNo("Datei TEST.xml versenden ?", "TEST.xml senden ?"));
  net::showWaitWindow("Bitte warten")();
  net::showStatus(core::Value("status"), "Versand");
  EXPECT_EQ(got, (std::vector<std::string>{"|Längenfehler"_w, "TEST.xml senden ??Datei TEST.xml versenden ?",
                                           "wait Bitte warten", "closed", "status=Versand"}));

  net::setMessageSink({});
  net::setQuestion({});
  ::testing::internal::CaptureStderr();
  net::showMessage("wieder", "Abbruch");
  EXPECT_FALSE(net::askYesNo("frei ?", "Frage"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Abbruch: wieder\n");
  EXPECT_EQ(got.size(), 5u) << "the removed hooks are no longer called";
}

}  // namespace
