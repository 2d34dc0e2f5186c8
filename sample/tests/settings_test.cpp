// The sample program's settings dialog driven through its real widgets, and refused while
// another running program holds the settings.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/text.h"
#include "platform/dbf/table.h"
#include "platform/dbf/workarea.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/thread.h"
#include "sample/guest_register.h"
#include "sample/tests/sample_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"
#include "ui/framework/host_windows.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace dbf = platform::dbf;
using core::Value;
using namespace std::chrono_literals;

namespace {

class SampleSettingsTest : public sample_testing::SampleProgramTest {
 protected:
  // The settings dialog opened from the main window, as the operator does it.
  static void openFromMainWindow() {
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    sample::openMainWindow();
    sample::openSettings();
  }
};

TEST_F(SampleSettingsTest, TheOperatorChangesTheTownAndTheSettingsTableHoldsIt) {
  t::MainRun run(openFromMainWindow);
  gui::Control::Ref dialog = t::waitForWindow("Einstellungen");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return iconButton(dialog, 105) != nullptr && dialog->isVisible(); }));
  const auto edits =
      t::findAll(dialog, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::SingleLineEdit; });
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(t::shownText(edits[0]), "Hotel Alpenhof");
  EXPECT_EQ(t::shownText(edits[1]), "Oberstdorf");
  EXPECT_NE(t::findByCaption(dialog, "Ort"), nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return edits[0]->hasFocus(); })) << "the first field has the focus";
  auto ort = std::static_pointer_cast<gui::SingleLineEdit>(edits[1]);
  t::pressTab(edits[0]);
  ASSERT_TRUE(t::waitUntil([&] { return ort->hasFocus(); }));
  ort->setMarked(1, 100);
  t::typeText(ort, "Lindau");
  EXPECT_EQ(t::shownText(ort), "Lindau");
  t::click(iconButton(dialog, 105));
  ASSERT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
  EXPECT_FALSE(dialog->isCreated());
  EXPECT_EQ(stored("P1ORT"), "Lindau");
  EXPECT_EQ(stored("P1NAME"), "Hotel Alpenhof");
  EXPECT_EQ(stored("P1ZIMMER"), "24");
  // The claim was released: another program can claim the settings now.
  testing_support::ChildProcess other(ZOV_CLAIM_SETTINGS, {drives.host(kDir).string(), sample::kSettingsSet});
  EXPECT_EQ(other.firstLine(), "claimed");
}

// "Sichern" writes the settings and gives the set free while the dialog still shows them: another
// workstation may claim them at once, and this dialog only shows them from then on.
TEST_F(SampleSettingsTest, SichernGivesTheSettingsFreeWhileTheDialogStaysOpen) {
  t::MainRun run(openFromMainWindow);
  gui::Control::Ref dialog = t::waitForWindow("Einstellungen");
  ASSERT_NE(dialog, nullptr);
  std::vector<gui::Control::Ref> edits;
  ASSERT_TRUE(t::waitUntil([&] {
    edits =
        t::findAll(dialog, [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::SingleLineEdit; });
    return iconButton(dialog, 100) != nullptr && edits.size() == 2 && edits[0]->hasFocus();
  }));
  auto name = std::static_pointer_cast<gui::SingleLineEdit>(edits[0]);
  name->setMarked(1, 100);
  t::typeText(name, "Haus Alpenrose");
  ASSERT_TRUE(t::waitUntil([&] { return t::shownText(name) == "Haus Alpenrose"; }));
  {
    testing_support::ChildProcess other(ZOV_CLAIM_SETTINGS,
                                        {drives.host(kDir).string(), sample::kSettingsSet});
    EXPECT_EQ(other.firstLine(), "refused") << "claimed while the dialog is open";
  }
  t::click(iconButton(dialog, 100));
  ASSERT_TRUE(t::waitUntil([] {
    return statusLine() == "Einstellungen gesichert und f\xFCr andere Arbeitspl\xE4tze freigegeben";
  })) << statusLine();
  EXPECT_TRUE(dialog->isCreated());
  EXPECT_EQ(stored("P1NAME"), "Haus Alpenrose");
  EXPECT_FALSE(name->editable()) << "only shown from now on";
  EXPECT_FALSE(iconButton(dialog, 100)->isEnabled());
  testing_support::ChildProcess other(ZOV_CLAIM_SETTINGS, {drives.host(kDir).string(), sample::kSettingsSet});
  EXPECT_EQ(other.firstLine(), "claimed") << "free for the other workstation, the dialog still open";
  // Closed unchanged since, without a question.
  const int boxes = t::boxesShown();
  t::click(iconButton(dialog, 106));
  ASSERT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
  EXPECT_EQ(t::boxesShown(), boxes);
  EXPECT_FALSE(dialog->isCreated());
}

TEST_F(SampleSettingsTest, ASecondRunningCopyIsRefusedWithAMessage) {
  testing_support::ChildProcess first(ZOV_CLAIM_SETTINGS, {drives.host(kDir).string(), sample::kSettingsSet});
  ASSERT_EQ(first.firstLine(), "claimed");
  t::MainRun run(openFromMainWindow);
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Die Einstellungen werden gerade an einem anderen Arbeitsplatz bearbeitet.");
  EXPECT_EQ(box->title, "Einstellungen");
  ASSERT_TRUE(t::pressBoxButton("OK"));
  ASSERT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
  EXPECT_EQ(stored("P1ORT"), "Oberstdorf");
  // The status line says so, with the warning icon.
  const Value line = core::globals().get("oStatus");
  EXPECT_EQ(t::shownText(gui::requireControl(ui::framework::childByName(line, 2))),
            "Einstellungen an einem anderen Arbeitsplatz in Arbeit");
  EXPECT_EQ(gui::requireControl(ui::framework::childByName(line, 1))->bitmapCaption(), 151);
  // After the first copy ends, this one gets the settings.
  first.finish();
  t::MainRun again(openFromMainWindow);
  gui::Control::Ref dialog = t::waitForWindow("Einstellungen");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return iconButton(dialog, 106) != nullptr && dialog->isVisible(); }));
  t::click(iconButton(dialog, 106));
  EXPECT_EQ(again.wait(20s).how, t::Outcome::How::Returned);
}

// F12 is the register's application-wide hot key: from a framework dialog it opens the help
// index, and the dialog's own keys go on working.
TEST_F(SampleSettingsTest, F12OpensTheHelpIndexFromTheSettingsDialog) {
  t::MainRun run(openFromMainWindow);
  gui::Control::Ref dialog = t::waitForWindow("Einstellungen");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(t::waitUntil([&] { return iconButton(dialog, 106) != nullptr; }));
  t::pressProgramKey(dialog, gui::key::kF12);
  gui::Control::Ref index = t::waitForWindow("Hilfe-Index");
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(t::waitUntil([&] { return t::findByCaption(index, "G\xE4stekarte") != nullptr; }));
  const std::string traced = core::globals().get("yTrace")[1].text();
  EXPECT_EQ(traced.substr(8), "     65659 {||...}");
  t::pressProgramKey(dialog, gui::key::kEscape);
  EXPECT_EQ(run.wait(20s).how, t::Outcome::How::Returned);
  EXPECT_FALSE(dialog->isCreated());
}

}  // namespace
