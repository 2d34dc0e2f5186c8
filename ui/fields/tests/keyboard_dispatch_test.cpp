// The keyboard dispatch of a framework dialog: help, hot keys, the dialog's key entries behind
// the validation of the focused field, and the trace of what ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/day_time.h"
#include "ui/fields/tests/field_fixture.h"
#include "ui/framework/keyboard.h"

namespace fieldtest {
namespace {

// Every action the tests build records its name in ran, in the order the actions run, and leaves
// the arguments of its latest call in args. Tests compare ran against the exact expected sequence,
// so an action that runs twice, or in the wrong order, fails the comparison.
class DispatchTest : public FieldTest {
 protected:
  // An action that notes its name in ran.
  Value action(const std::string& name) {
    // The callback captures this, so ran and args must outlive any dialog entry that may still
    // call it. args is overwritten on each call.
    return Value(core::Callback([this, name](const std::vector<Value>& a) {
      ran.push_back(name);
      args = a;
      return Value();
    }));
  }
  // A key entry is the three-element array {caption, action, key}; openDialog takes an array of
  // these.
  static Value entry(const char* caption, Value act, int key) {
    return core::arr(caption, std::move(act), key);
  }

  // XDLG_KEY on a thread of its own, answering a message box; returns the box's text.
  std::string dispatch(int key, const Value& obj) {
    // XDLG_KEY runs on a thread of its own because a message box it opens blocks that call until
    // the box is answered. The loop below polls every 20 ms and presses OK on any open box, which
    // lets the call return.
    auto run = std::async(std::launch::async, [key, obj] { ui::framework::XDLG_KEY(key, Value(), obj); });
    // Holds the text of the last box seen. It stays "" when no box opened, which is what the tests
    // compare against for "no message".
    std::string box;
    while (run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
      if (auto open = t::openBox()) {
        box = open->text;
        t::pressBoxButton("OK");
      }
    }
    // Rethrows on this thread anything XDLG_KEY threw on its own thread.
    run.get();
    return box;
  }

  // Index 1 holds the newest trace line. In the hot key test the global action runs before the
  // entry, and the entry's line is at 1 while the hot key's is at 2.
  static std::string newestTrace() { return core::globals().get("yTrace")[1].text(); }

  std::vector<std::string> ran;
  std::vector<Value> args;
};

TEST_F(DispatchTest, EnterOnOkWithAnInvalidFieldRunsNothingEscapeRunsCancelAtOnce) {
  openDialog(core::arr(entry("OK", action("ok"), gui::key::kEnter),
                       entry("Abbruch", action("cancel"), gui::key::kEscape)));
  FieldDescription hours;
  hours.typ = "N3";
  hours.length = 2;
  auto f = field(hours);
  f->setValue(Value("24"));
  // The dialog is brought to the front and the field is focused, so the dispatch has this field as
  // the focused one to check. Focus arrives asynchronously, hence the wait.
  gui::requireControl(dlg)->toFront();
  f->setFocus();
  ASSERT_TRUE(t::waitUntil([&] { return f->hasFocus(); }));

  // An N3 field of length 2 refuses 24 with the hour message, and no entry runs for Enter.
  EXPECT_EQ(dispatch(gui::key::kEnter, dlg),
            "Diese Stundenangabe muss zwischen 0 und 23 liegen. Bitte korrigieren.");
  EXPECT_TRUE(ran.empty());

  ui::framework::clearFailedField();
  EXPECT_EQ(dispatch(gui::key::kEscape, dlg), "");  // no check on the way out
  EXPECT_EQ(ran, (std::vector<std::string>{"cancel"}));
  // The cancel action receives four arguments, and every one of them is the dialog itself.
  ASSERT_EQ(args.size(), 4u);
  for (const auto& a : args) EXPECT_EQ(gui::asControl(a), gui::asControl(dlg));

  f->setValue(Value("7"));
  gui::requireControl(dlg)->toFront();
  f->setFocus();  // as the event loop applies the field's request for the focus
  ASSERT_TRUE(t::waitUntil([&] { return f->hasFocus(); }));
  EXPECT_EQ(dispatch(gui::key::kEnter, dlg), "");
  EXPECT_EQ(ran, (std::vector<std::string>{"cancel", "ok"}));
  // The two-digit N3 field shows 7 with a leading zero, as 07.
  EXPECT_EQ(textOf(f), "07");
}

TEST_F(DispatchTest, EscapePressedOnTheDialogReachesItsCancelEntry) {
  openDialog(core::arr(entry("Abbruch", action("cancel"), gui::key::kEscape)));
  gui::Control::Ref dialog = gui::requireControl(dlg);
  // Unlike dispatch, this sends Escape as a keyboard event, and handleUntil processes events until
  // that event reaches the dialog.
  t::pressProgramKey(dialog, gui::key::kEscape);
  ASSERT_TRUE(handleUntil(gui::ev::kKeyboard, dialog));
  EXPECT_EQ(ran, (std::vector<std::string>{"cancel"}));
}

TEST_F(DispatchTest, F1RunsOnlyTheHelp) {
  openDialog(core::arr(entry("Hilfe", action("entry"), gui::key::kF1)));
  // The helpRequest member takes F1 before the dialog's own F1 entry, which never runs.
  gui::requireControl(dlg)->declareMember("helpRequest", action("help"));
  dispatch(gui::key::kF1, dlg);
  EXPECT_EQ(ran, (std::vector<std::string>{"help"}));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_TRUE(args[0].isNil());
  EXPECT_EQ(gui::asControl(args[2]), gui::asControl(dlg));
}

TEST_F(DispatchTest, HotKeysRunOnlyOnceTheHostHasStartedAndBeforeTheDialogsEntry) {
  openDialog(core::arr(entry("Index", action("entry"), gui::key::kF12)));
  core::setHotKey(gui::key::kF12, action("global"));
  // Registering the hot key adds exactly one element to yFixKey.
  EXPECT_EQ(core::globals().get("yFixKey").size(), 1u);

  dispatch(gui::key::kF12, dlg);
  // Before yinit is true the registered hot key is skipped and only the dialog's entry runs.
  EXPECT_EQ(ran, (std::vector<std::string>{"entry"}));

  core::globals().set("yinit", true);
  ran.clear();
  const std::string before = platform::clock::timeOfDay();
  dispatch(gui::key::kF12, dlg);
  const std::string after = platform::clock::timeOfDay();
  EXPECT_EQ(ran, (std::vector<std::string>{"global", "entry"}));
  const Value trace = core::globals().get("yTrace");
  const std::string entryLine = trace[1].text();
  const std::string hotKeyLine = trace[2].text();
  // The first 8 characters are the time of day. The clock may turn a second during the dispatch,
  // so either reading is accepted.
  for (const auto& line : {entryLine, hotKeyLine})
    EXPECT_TRUE(line.substr(0, 8) == before || line.substr(0, 8) == after) << line;
  EXPECT_EQ(hotKeyLine.substr(8), "     65659 {||...}");
  EXPECT_EQ(entryLine.substr(8), "  Dialog     {||...}");
  // After two dispatches the trace still has 50 elements, so its length is fixed.
  EXPECT_EQ(trace.size(), 50u);

  // Setting the hot key to nil removes it from yFixKey again.
  core::setHotKey(gui::key::kF12, Value());
  EXPECT_EQ(core::globals().get("yFixKey").size(), 0u);
  ran.clear();
  dispatch(gui::key::kF12, dlg);
  EXPECT_EQ(ran, (std::vector<std::string>{"entry"}));
}

TEST_F(DispatchTest, OnlyTheFirstEntryForAKeyRuns) {
  // Both entries use the same key; only the first one in the array runs.
  openDialog(core::arr(entry("Eins", action("first"), 65650), entry("Zwei", action("second"), 65650)));
  dispatch(65650, dlg);
  EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
}

TEST_F(DispatchTest, F10OnTheMainWindowEndsOnceTheHostHasStarted) {
  openDialog(core::arr(entry("Menue", action("menu"), gui::key::kF10)));
  // The dialog is made the main window (yMDI). Once yinit is true, F10 no longer runs the menu
  // entry, so ran stays at one element.
  core::globals().set("yMDI", dlg);
  dispatch(gui::key::kF10, dlg);
  EXPECT_EQ(ran, (std::vector<std::string>{"menu"}));
  core::globals().set("yinit", true);
  dispatch(gui::key::kF10, dlg);
  EXPECT_EQ(ran, (std::vector<std::string>{"menu"}));
}

TEST_F(DispatchTest, WithoutKeyEntriesOnlyHelpAndHotKeysRun) {
  openDialog();
  gui::Control::Ref dialog = gui::requireControl(dlg);
  // A nil cargo removes the dialog's key entries. Enter then runs nothing, while F12 still reaches
  // the hot key and F1 still reaches help.
  dialog->setCargo(Value());
  core::globals().set("yinit", true);
  core::setHotKey(gui::key::kF12, action("global"));
  dialog->declareMember("helpRequest", action("help"));
  dispatch(gui::key::kEnter, dlg);
  dispatch(gui::key::kF12, dlg);
  dispatch(gui::key::kF1, dlg);
  EXPECT_EQ(ran, (std::vector<std::string>{"global", "help"}));
}

TEST_F(DispatchTest, AStatusMessageOlderThanAHundredSecondsIsHidden) {
  openDialog();
  auto status = gui::Static::make(area);
  status->setCaption("Gespeichert");
  status->create({0, 0}, {200, 20});
  core::globals().set("oStatus", Value(status));
  const double now = platform::clock::secondsSinceMidnight();
  struct Case {
    bool init;
    double age;
    bool visible;
  };
  for (const Case& c : {Case{true, 50, true}, Case{false, 150, true}, Case{true, 150, false}}) {
    SCOPED_TRACE(c.age);
    // Each case starts visible, so only the dispatch can hide the status line.
    status->show();
    // The cargo holds the time the message was shown, in seconds since midnight. A stamp before
    // midnight wraps by one day: with now = 30 and age 50, the stamp is -20 + 86400 = 86380.
    status->setCargo(Value(now - c.age < 0 ? now - c.age + 86400 : now - c.age));
    core::globals().set("yinit", c.init);
    dispatch(gui::key::kEnter, dlg);
    // A message 150 s old is hidden only when yinit is true; at 50 s it stays visible.
    EXPECT_EQ(status->isVisible(), c.visible);
  }
}

}  // namespace
}  // namespace fieldtest
