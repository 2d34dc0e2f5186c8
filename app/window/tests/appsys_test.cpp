// The main window, the program's ends (XERR, XQUIT) and the step texts (XWRITE), with real
// windows and the sequence running on its own program thread.
#include <gtest/gtest.h>

#include "app/window/appsys.h"

#include <cstdint>

#include "app/window/dialogs.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"

using namespace core::literals;
namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using Outcome = t::Outcome;

namespace {

// TearDown calls resetProgram after each test, because these tests create windows and set oDlg and
// yMDI.
class AppsysTest : public ::testing::Test {
 protected:
  void TearDown() override { t::resetProgram(); }
};

// The program thread's loop: fetch the next event and let its object handle it.
[[noreturn]] void eventLoop() {
  // Never returns: the run ends only when the program ends, for example through XQUIT from the
  // close handler.
  for (;;) gui::handleEvent(gui::nextEvent());
}

TEST_F(AppsysTest, MainWindowIsCentredOnTheDesktopAndStoredInOdlgAndYmdi) {
  app::APPSYS();
  const auto desk = gui::desktopSize();
  auto window = gui::requireControl(core::globals().get("oDlg"));
  EXPECT_EQ(window->kind(), gui::Kind::Dialog);
  EXPECT_EQ(t::shownText(window), "Neue ZOV-Version einspielen");
  EXPECT_EQ(window->size(), (gui::Size{520, 260}));
  EXPECT_EQ(window->position(), (gui::Point{(desk.width - 520) / 2, (desk.height - 260) / 2}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(core::globals().get("yMDI").identical(core::globals().get("oDlg")));
  EXPECT_EQ(gui::appWindow(), window);
  // drawingAreaHeight goes through the dialog's drawing area, which here has the window's full
  // 260.
  EXPECT_EQ(app::drawingAreaHeight(core::globals().get("oDlg")), 260);
}

// The program icon is our own drawing (a tile with a transparent rim), the same in the main
// window, the selection dialogs and the boxes; not the numbered placeholder.
TEST_F(AppsysTest, TheMainWindowTheDialogsAndTheBoxesShowTheProgramIcon) {
  app::APPSYS();
  auto main = gui::requireControl(core::globals().get("oDlg"));
  const auto icon = t::windowIconPixels(main, 32);
  ASSERT_EQ(icon.size(), 32u * 32u);
  // The top byte of each ARGB word is alpha, so zero in the first pixel means a transparent
  // corner.
  EXPECT_EQ(icon.front() >> 24, 0u) << "the corner is transparent";
  int blue = 0;
  int green = 0;
  for (std::uint32_t argb : icon) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // A pixel counts only with a clear lead over the other channels: (40, 80, 200) is blue, since
    // 200 exceeds both 100 and 100.
    if (b > r + 60 && b > g + 20) ++blue;
    if (g > r + 60 && g > b + 40) ++green;
  }
  EXPECT_GT(blue, 150) << "the blue tile";
  EXPECT_GT(green, 30) << "the green badge";

  // The dialog, and a box raised on a program thread, must carry exactly the same pixels as the
  // main window.
  auto dialog = gui::requireControl(app::UPD_DLG(core::arr(430, 215)));
  EXPECT_EQ(t::windowIconPixels(dialog, 32), icon);
  t::MainRun run([] { gui::messageBox("Hinweis"); });
  ASSERT_TRUE(t::waitForBox().has_value());
  EXPECT_EQ(t::openBoxIconPixels(32), icon);
  t::pressBoxButton("OK");
  // Returned, not Ended: a plain box ends nothing.
  EXPECT_EQ(run.wait().how, Outcome::How::Returned);
}

TEST_F(AppsysTest, TheCloseButtonOfTheMainWindowQuitsWithoutAMessage) {
  const int boxesBefore = t::boxesShown();
  // The window is made on the program thread, which then handles its events until the close ends
  // the run.
  t::MainRun run([] {
    app::APPSYS();
    eventLoop();
  });
  auto window = t::waitForWindow("Neue ZOV-Version einspielen");
  ASSERT_TRUE(window);
  // Before installationChanging, the close handler calls XQUIT, hence code 0, an empty reason and
  // no new box.
  t::closeWindow(window);
  const Outcome end = run.wait();
  EXPECT_EQ(end.how, Outcome::How::Ended) << end.describe();
  EXPECT_EQ(end.exitCode, 0);
  EXPECT_EQ(end.reason, "");
  EXPECT_EQ(t::boxesShown(), boxesBefore);
}

TEST_F(AppsysTest, XerrWithAnEmptyMessageEndsWithoutABox) {
  const int boxesBefore = t::boxesShown();
  // runAsMain waits for the end; the inconsistency flag by itself brings no box.
  const Outcome end = t::runAsMain([] { app::XERR("", true); });
  EXPECT_EQ(end.how, Outcome::How::Ended) << end.describe();
  EXPECT_EQ(end.exitCode, 1);
  EXPECT_EQ(end.reason, "");
  EXPECT_EQ(t::boxesShown(), boxesBefore);
  EXPECT_FALSE(t::openBox().has_value());
}

TEST_F(AppsysTest, XerrShowsTheAbbruchBoxAndEndsWhenItIsConfirmed) {
  const std::string ycr = "\r\n";
  const std::string message = "Die Datei >> C:\\ZOV\\zov.exe <<" + ycr + "kann nicht geschrieben werden.";
  struct Case {
    bool inconsistent;
    std::string text;
  };
  // The advice follows after a blank line only when inconsistent is true.
  const Case cases[] = {
      {false, message + ycr + ycr + "Der Update muss abgebrochen werden."},
      {true, message + ycr + ycr + "Der Update muss abgebrochen werden." + ycr + ycr +
                 "ZOV kann eventuell nicht mehr gestartet werden." + ycr +
                 "In diesem Fall müssen Sie die Datensicherung zurückholen,"_w + ycr +
                 "die unmittelbar zuvor automatisch in einem Unterverzeichnis" + ycr +
                 "des ZOV-Verzeichnisses erstellt wurde."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.inconsistent ? "with advice" : "without advice");
    // The reference capture is fine because run.wait() below returns before c goes out of scope.
    t::MainRun run([&] { app::XERR(message, c.inconsistent); });
    auto box = t::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Abbruch");
    EXPECT_EQ(box->text, c.text);
    EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
    // The box holds the program thread that raised it.
    EXPECT_TRUE(run.running());
    ASSERT_TRUE(t::pressBoxButton("OK"));
    const Outcome end = run.wait();
    EXPECT_EQ(end.how, Outcome::How::Ended) << end.describe();
    EXPECT_EQ(end.exitCode, 1);
    // The whole box text becomes the reason for the end.
    EXPECT_EQ(end.reason, c.text);
  }
}

TEST_F(AppsysTest, XquitEndsAtOnceWithCodeZero) {
  const Outcome end = t::runAsMain([] {
    app::XQUIT();
    // Reached only if XQUIT returns.
    ADD_FAILURE() << "XQUIT returned";
  });
  EXPECT_EQ(end.how, Outcome::How::Ended) << end.describe();
  EXPECT_EQ(end.exitCode, 0);
}

TEST_F(AppsysTest, XwriteWritesStepTextsSizedToTheirTextInTheDrawingArea) {
  // Declared so that XWRITE reads these font names from the globals instead of using its
  // fallbacks.
  core::globals().declare("Fo_Ari10", "10.Arial");
  core::globals().declare("Fo_Ari10F", "10.Arial Fett");
  app::APPSYS();
  const Value window = core::globals().get("oDlg");
  const std::string first = "Schritt 1 von 3: Allgemeine Prüfungen"_w;
  // Bold picks Fo_Ari10F, declared above as 10.Arial Fett.
  app::XWRITE(window, core::arr(10, 220), first, true);
  app::XWRITE(window, core::arr(10, 185), "normal");
  auto area = std::dynamic_pointer_cast<gui::Dialog>(gui::requireControl(window))->drawingArea();
  auto texts = area->children();
  // Exactly the two labels: APPSYS itself puts nothing into the drawing area, and no hint exists
  // while closing is allowed.
  ASSERT_EQ(texts.size(), 2u);
  struct Case {
    gui::Control::Ref control;
    std::string caption;
    gui::Point pos;
    std::string font;
    bool bold;
  };
  const Case cases[] = {{texts[0], first, {10, 220}, "10.Arial Fett", true},
                        {texts[1], "normal", {10, 185}, "10.Arial", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(t::shownText(c.control), c.caption);
    EXPECT_EQ(c.control->position(), c.pos);
    EXPECT_EQ(c.control->font(), c.font);
    EXPECT_TRUE(c.control->isVisible());
    const auto host = t::hostFont(c.control);
    EXPECT_EQ(host.bold, c.bold);
    // Both 10-point fonts come out at 13 pixels on the host.
    EXPECT_EQ(host.pixelSize, 13);
    EXPECT_GT(c.control->size().height, 10);
  }
  // Sized to the text: the longer text is the wider one.
  EXPECT_GT(texts[0]->size().width, 3 * texts[1]->size().width);
}

TEST_F(AppsysTest, ShowMainWindowShowsTheHiddenMainWindowAgain) {
  app::APPSYS();
  auto window = gui::requireControl(core::globals().get("oDlg"));
  // Hidden directly, so the test shows that showMainWindow makes oDlg visible again; the focus is
  // not checked.
  window->hide();
  ASSERT_FALSE(window->isVisible());
  app::showMainWindow();
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
