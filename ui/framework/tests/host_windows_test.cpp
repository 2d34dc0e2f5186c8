// The status line, help hooks and list refresh against host windows built as the hotel
// application builds them: a main window with a status line of two named parts, a help window
// that shows topics, list windows that show a table.
#include <gtest/gtest.h>

#include "core/framework_globals.h"
#include "core/globals.h"
#include "core/object.h"
#include "data/clipcopy.h"
#include "platform/clock/clock.h"
#include "platform/gui/clipboard.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/host_windows.h"
#include "ui/framework/tests/framework_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace ui::framework;

namespace {

class HostWindowsTest : public framework_test::FrameworkTest {
 protected:
  // The main window (800 wide) with its status line.
  void mainWindowWithStatusLine() {
    framework_test::HostMainWindow host({20, 20}, {800, 500});
    main = host.main;
    status = host.status;
    icon = host.icon;
    text = host.text;
  }

  std::shared_ptr<gui::Dialog> main;
  gui::Control::Ref status, icon, text;
};

TEST_F(HostWindowsTest, AMessageShowsItsTextWithTheIconOfItsKind) {
  mainWindowWithStatusLine();
  struct Case {
    std::string text, kind;
    int icon;
  };
  const Case cases[] = {
      {"Datei nicht gefunden", "E", 150},
      {"Zimmer doppelt belegt", "W", 151},
      {"Rechnung gedruckt", "I", 152},
      {"Gast angelegt", "X", 152},  // another kind keeps the icon shown before
      {"Fehler beim Sichern", "E", 150},
      {"Weiter", "?", 150},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const double before = platform::clock::secondsSinceMidnight();
    XP_MESS(c.text, c.kind);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->position(), (gui::Point{0, 0}));
    EXPECT_EQ(status->size(), (gui::Size{800, 25}));
    EXPECT_EQ(t::shownText(text), c.text);
    EXPECT_EQ(text->size(), (gui::Size{700, 20}));
    EXPECT_EQ(icon->bitmapCaption(), c.icon);
    // and the operator sees it: red for errors, yellow for warnings, blue for information
    const std::uint32_t rgb = t::pixelAt(icon, {10, 4});
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    const bool seen = c.icon == 150   ? r > 150 && g < 100 && b < 100
                      : c.icon == 151 ? r > 150 && g > 100 && b < 80
                                      : b > 150 && r < 100;
    EXPECT_TRUE(seen) << std::hex << rgb;
    EXPECT_GE(status->cargo().number(), before - 1);  // the moment it was shown
  }
  // The default kind is information.
  XP_MESS("Fehler", "E");
  XP_MESS("Bereit");
  EXPECT_EQ(icon->bitmapCaption(), 152);
}

TEST_F(HostWindowsTest, AnEmptyMessageOnlyHidesTheLineAndWithoutAMainWindowNothingHappens) {
  mainWindowWithStatusLine();
  XP_MESS("Gast angelegt", "I");
  XP_MESS("", "E");
  EXPECT_FALSE(status->isVisible());
  EXPECT_EQ(t::shownText(text), "Gast angelegt");
  EXPECT_EQ(icon->bitmapCaption(), 152);
  core::globals().set("yMDI", Value());
  XP_MESS("Ohne Hauptfenster", "W");
  EXPECT_FALSE(status->isVisible());
  EXPECT_EQ(t::shownText(text), "Gast angelegt");
  core::globals().set("yMDI", Value(main));
  core::globals().set("oStatus", Value("kein Fenster"));
  XP_MESS("Ohne Statuszeile", "W");  // no object: nothing
}

TEST_F(HostWindowsTest, ACopyToTheClipboardIsConfirmedInTheStatusLineOrElseInABox) {
  mainWindowWithStatusLine();
  data::XCLIPCOPY("Zimmer 12", "Die Zimmernummer");
  EXPECT_EQ(gui::clipboardText(), "Zimmer 12");
  EXPECT_TRUE(status->isVisible());
  EXPECT_EQ(t::shownText(text), "Die Zimmernummer wurde in die Windows-Zwischenablage kopiert");
  EXPECT_EQ(icon->bitmapCaption(), 152);
  // A program without a status line: the message box, as without the framework.
  core::globals().set("oStatus", Value());
  const int boxes = t::boxesShown();
  t::MainRun run([] { data::XCLIPCOPY("Meier", "Der Name"); });
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Der Name wurde in die Windows-Zwischenablage kopiert");
  ASSERT_TRUE(t::pressBoxButton("OK"));
  EXPECT_EQ(run.wait().how, t::Outcome::How::Returned);
  EXPECT_EQ(t::boxesShown() - boxes, 1);
}

// The help window: an object whose showHelpTopic shows a topic (here: records it).
std::shared_ptr<std::vector<std::string>> helpWindow() {
  auto topics = std::make_shared<std::vector<std::string>>();
  auto help = gui::Dialog::make();
  help->declareMember("showHelpTopic", Value(core::Callback([topics](const std::vector<Value>& a) {
                        topics->push_back(a.at(0).text());
                        return Value();
                      })));
  core::globals().set("oHelp", Value(help));
  return topics;
}

TEST_F(HostWindowsTest, HelpShowsTheTopicOfTheControlAsked) {
  const auto topics = helpWindow();
  const Value dlg = XDLG({}, "Gast", core::arr(400, 300, "F"));
  auto dialog = std::static_pointer_cast<gui::Dialog>(gui::requireControl(dlg));
  auto edit = gui::SingleLineEdit::make(dialog);
  edit->create({10, 10}, {100, 20});
  XHELP(dlg, "GAST_DIALOG");
  XHELP(Value(edit), "GAST_NAME");
  // What the keyboard dispatch does on F1: the control's help request with (NIL, NIL, obj).
  for (const gui::Control::Ref& c : std::vector<gui::Control::Ref>{dialog, dialog->drawingArea(), edit})
    c->get("helpRequest").call({Value(), Value(), Value(c)});
  EXPECT_EQ(*topics, (std::vector<std::string>{"GAST_DIALOG", "GAST_DIALOG", "GAST_NAME"}));
  EXPECT_EQ(edit->get("helpTopic").text(), "GAST_NAME");
  EXPECT_TRUE(edit->get("helpLink").isNil()) << "the tooltip's label is left alone";

  const Value fixed = XHELP1("ZIMMER");
  fixed.call({Value(), Value(), Value(edit)});
  EXPECT_EQ(topics->back(), "ZIMMER");
  // Without a help window nothing is shown, and nothing fails.
  core::globals().set("oHelp", Value());
  fixed.call({Value(), Value(), Value(edit)});
  EXPECT_EQ(topics->size(), 4u);
}

TEST_F(HostWindowsTest, HelpDropsAtMostTwoPendingEventsAndNeverWaits) {
  helpWindow();
  auto button = gui::PushButton::make(gui::requireControl(XDLG({}, "Gast", core::arr(300, 200, "F"))));
  button->create({10, 10}, {80, 23});
  gui::threadQueue()->clear();
  for (int i = 0; i < 3; ++i) button->postEvent(gui::ev::kUser + i);
  XHELP1("GAST").call({Value(), Value(), Value(button)});
  ASSERT_EQ(gui::threadQueue()->pending(), 1u);
  EXPECT_EQ(gui::nextEvent(0).code, gui::ev::kUser + 2);
  // Nothing pending: the help returns at once instead of waiting for the operator's next acts.
  t::MainRun run([] {
    gui::threadQueue()->clear();
    XHELP1("GAST").call({Value(), Value(), Value()});
  });
  EXPECT_EQ(run.wait(std::chrono::seconds(20)).how, t::Outcome::How::Returned);
}

// A list window of the host: a class whose name begins with "zList", showing a table.
class ZListWindow : public gui::Static {
 public:
  ZListWindow(const gui::Control::Ref& parent, const std::string& file, std::shared_ptr<int> refreshed)
      : gui::Static(parent, nullptr) {
    declareMember("file", Value(file));
    declareMember("refresh", Value(core::Callback([refreshed](const std::vector<Value>&) {
                    ++*refreshed;
                    return Value();
                  })));
  }
  std::string className() const override { return "zListGast"; }
};

TEST_F(HostWindowsTest, ListRefreshReachesTheListWindowsOfThatFile) {
  mainWindowWithStatusLine();
  auto gast = std::make_shared<int>(0), gastArchiv = std::make_shared<int>(0),
       zimmer = std::make_shared<int>(0);
  std::vector<std::shared_ptr<ZListWindow>> lists{std::make_shared<ZListWindow>(main, "GAST", gast),
                                                  std::make_shared<ZListWindow>(main, "GASTARCH", gastArchiv),
                                                  std::make_shared<ZListWindow>(main, "ZIMMER", zimmer)};
  for (auto& l : lists) l->create({0, 100}, {200, 100});
  XP_LISTREFRESH("GAST");  // non-exact: "GASTARCH" begins with it
  EXPECT_EQ(*gast, 1);
  EXPECT_EQ(*gastArchiv, 1);
  EXPECT_EQ(*zimmer, 0);
  XP_LISTREFRESH("ZIMMER");
  EXPECT_EQ(*zimmer, 1);
  XP_LISTREFRESH("BUCH");
  EXPECT_EQ(*gast + *gastArchiv + *zimmer, 3);
}

}  // namespace
