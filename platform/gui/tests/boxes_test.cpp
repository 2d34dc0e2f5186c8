// Message and confirmation boxes and the file-open dialog, raised from program threads and
// answered by the test: each blocks only the thread that raised it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <thread>

#include "core/text.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/program.h"
#include "platform/thread/thread.h"
#include "tests/support/temp_drives.h"

using namespace core::literals;
namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using Outcome = t::Outcome;

namespace {

// Every test ends with resetProgram; the loops below also call it between runs.
class BoxesTest : public ::testing::Test {
 protected:
  void TearDown() override { t::resetProgram(); }
};

TEST_F(BoxesTest, ConfirmationFromAProgramThreadIsAnsweredOnThatThread) {
  // The box text breaks its lines with CR LF.
  const std::string ycr = "\r\n";
  const std::string text = "ZOV ist noch aktiv. " + ycr + "Bitte schließen Sie ZOV    "_w + ycr + ycr +
                           "Ist ZOV jetzt geschlossen ?";
  struct Case {
    const char* press;
    bool withCancel;
    int answer;
  };
  // Each case names the button to press and the answer confirmBox must return; withCancel adds a
  // third button.
  const Case cases[] = {
      {"Ja", false, gui::kYes},
      {"Nein", false, gui::kNo},
      {"Abbrechen", true, gui::kCancel},
      {"Ja", true, gui::kYes},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press);
    int answer = 0;
    std::thread::id askedOn;
    // The body records the answer and the thread it ran on, which leaves the test thread free to
    // answer the box.
    t::MainRun run([&] {
      answer = gui::confirmBox(text, "Bitte ZOV schließen"_w, c.withCancel);
      askedOn = std::this_thread::get_id();
    });
    auto box = t::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Bitte ZOV schließen"_w);
    EXPECT_EQ(box->text, text);
    EXPECT_TRUE(box->question);
    EXPECT_EQ(box->buttons.size(), c.withCancel ? 3u : 2u);
    // The box holds Main inside confirmBox, so the run has not finished yet.
    EXPECT_TRUE(run.running());
    ASSERT_TRUE(t::pressBoxButton(c.press));
    const Outcome end = run.wait();
    EXPECT_EQ(end.how, Outcome::How::Returned) << end.describe();
    EXPECT_EQ(answer, c.answer);
    // The box was raised and answered on Main, not on the test thread.
    EXPECT_NE(askedOn, std::this_thread::get_id());
  }
}

TEST_F(BoxesTest, ClosingTheBoxAnswersCancelOrNo) {
  // Closing the box without pressing a button gives No for a two-button box and Cancel when a
  // cancel button exists.
  for (const bool withCancel : {false, true}) {
    SCOPED_TRACE(withCancel);
    int answer = 0;
    t::MainRun run([&] { answer = gui::confirmBox("Weiter ?", "Frage", withCancel); });
    ASSERT_TRUE(t::waitForBox().has_value());
    ASSERT_TRUE(t::closeBox());
    EXPECT_EQ(run.wait().how, Outcome::How::Returned);
    EXPECT_EQ(answer, withCancel ? gui::kCancel : gui::kNo);
  }
}

// The default button the box shows is the one Enter presses.
TEST_F(BoxesTest, EnterPressesTheDefaultButton) {
  // shown is the label the box must mark as default; answer is what Enter must produce.
  struct Case {
    bool withCancel;
    int defaultAnswer;  // 0: a message box
    const char* shown;
    int answer;
  };
  const Case cases[] = {
      {false, gui::kYes, "Ja", gui::kYes},
      {false, gui::kNo, "Nein", gui::kNo},
      {true, gui::kNo, "Nein", gui::kNo},
      {true, gui::kCancel, "Abbrechen", gui::kCancel},
      {false, 0, "OK", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    int answer = -1;
    t::MainRun run([&] {
      if (c.defaultAnswer == 0) {
        gui::messageBox("Gespeichert", "Hinweis");
        // messageBox returns no answer, so 0 stands for its OK.
        answer = 0;
      } else {
        // Value() passes no owner; the last argument picks the default answer.
        answer = gui::confirmBox("Weiter ?", "Frage", c.withCancel, Value(), c.defaultAnswer);
      }
    });
    auto box = t::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->defaultButton, c.shown);
    ASSERT_TRUE(t::pressBoxKey(gui::key::kEnter));
    EXPECT_EQ(run.wait().how, Outcome::How::Returned);
    EXPECT_EQ(answer, c.answer);
  }
}

TEST_F(BoxesTest, AMessageBoxBlocksOnlyItsCaller) {
  std::atomic<int> redraws{0};
  std::atomic<bool> stop{false};
  auto window = gui::Dialog::make();
  window->create({0, 0}, {300, 100});
  auto label = gui::Static::make(window);
  label->create({10, 10}, {100, 20});
  t::MainRun run([&] {
    // Another program thread keeps working with the windows while the box is open.
    platform::thread::start("Nebenher", [&] {
      while (!stop) {
        label->setCaption(std::to_string(redraws.load()));
        ++redraws;
        platform::thread::sleepHundredths(1);
      }
    });
    gui::messageBox(
        "Bitte wählen Sie im nachfolgendem Fenster das richtige Verzeichnis aus\r"_w
        "und machen Sie einen Doppelklick auf die Datei INI.DBF.");
  });
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  // No title was given and no app window is set, so the title stays empty.
  EXPECT_EQ(box->title, "");
  EXPECT_EQ(box->buttons, std::vector<std::string>{"OK"});
  const int before = redraws.load();
  // Five more rounds while the box is open show that the other thread is not blocked.
  ASSERT_TRUE(t::waitUntil([&] { return redraws.load() >= before + 5; }));
  // The test thread, too, goes on using the windows.
  auto other = gui::Dialog::make();
  other->create({50, 50}, {100, 100});
  // A window made on the test thread still shows while the box is open.
  EXPECT_TRUE(other->isVisible());
  EXPECT_TRUE(run.running());
  ASSERT_TRUE(t::pressBoxButton("OK"));
  EXPECT_EQ(run.wait().how, Outcome::How::Returned);
  stop = true;
}

TEST_F(BoxesTest, ABoxOverAnOwnerWindow) {
  auto owner = gui::Dialog::make();
  owner->create({100, 100}, {400, 300});
  int answer = 0;
  // The owner window is passed as the fourth argument.
  t::MainRun run([&] { answer = gui::confirmBox("Umbau ?", "Trotz Umbau weiter ?", false, Value(owner)); });
  ASSERT_TRUE(t::waitForBox().has_value());
  ASSERT_TRUE(t::pressBoxButton("Nein"));
  EXPECT_EQ(run.wait().how, Outcome::How::Returned);
  EXPECT_EQ(answer, gui::kNo);
}

TEST_F(BoxesTest, AProgramThatEndsWhileItsBoxIsOpenTakesTheBoxAlong) {
  t::MainRun run([] { gui::messageBox("Nie beantwortet"); });
  ASSERT_TRUE(t::waitForBox().has_value());
  // The body never returns, so after 100 ms times patience, wait reports Hung and stops the
  // program's threads.
  const Outcome end = run.wait(std::chrono::milliseconds(100));
  EXPECT_EQ(end.how, Outcome::How::Hung);
  // With the run stopped, the open box disappears as well.
  EXPECT_TRUE(t::waitUntil([] { return !t::openBox().has_value(); }));
}

TEST_F(BoxesTest, WhileABoxIsOpenTheProgramsOtherWindowsTakeNoInput) {
  auto window = gui::Dialog::make();
  window->create({100, 100}, {300, 200});
  auto button = gui::PushButton::make(window);
  button->setCaption("Beenden");
  button->create({10, 10}, {100, 25});
  auto edit = gui::SingleLineEdit::make(window);
  edit->create({10, 50}, {100, 20});
  // Drops earlier events, so pressesOfButton counts only this test's clicks.
  gui::threadQueue()->clear();
  // Counts kActivate events from the button, reading until 20 ms pass with no event.
  auto pressesOfButton = [&] {
    int n = 0;
    for (gui::Event e = gui::nextEvent(20); e.code != gui::ev::kNone; e = gui::nextEvent(20))
      if (e.code == gui::ev::kActivate && e.obj == button) ++n;
    return n;
  };
  t::MainRun run([&] { gui::messageBox("Bitte warten", "", Value(window)); });
  auto box = t::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->ownerTitle, "") << "the box stands over its owner, which has no title";
  t::click(button);
  t::typeText(edit, "abc");
  // While the box is open, the click and the typed text reach neither control.
  EXPECT_EQ(pressesOfButton(), 0) << "the click behind the box went nowhere";
  EXPECT_EQ(core::toDisplayText(edit->value()), "");
  EXPECT_TRUE(run.running());
  ASSERT_TRUE(t::pressBoxButton("OK"));
  EXPECT_EQ(run.wait().how, Outcome::How::Returned);
  // Without the box the window takes its input again.
  t::click(button);
  t::typeText(edit, "abc");
  // Now exactly one activation arrives, and the edit holds the text.
  EXPECT_EQ(pressesOfButton(), 1);
  EXPECT_EQ(core::toDisplayText(edit->value()), "abc");
}

TEST_F(BoxesTest, AWindowClosedWhileItsThreadWaitsInABoxRunsItsCloseHandler) {
  // In each case the test closes the window while Main waits in the box.
  struct Case {
    const char* name;
    bool handlerEnds;  // the handler ends the program (as XQUIT) or refuses to close
  };
  for (const Case& c : {Case{"ends the run", true}, Case{"refuses", false}}) {
    SCOPED_TRACE(c.name);
    std::atomic<int> closes{0};
    // Set by Main after window, so a non-null value tells the test that window is ready to read.
    std::atomic<gui::Control*> made{nullptr};
    gui::Control::Ref window;
    t::MainRun run([&] {
      auto w = gui::Dialog::make();
      w->setCaption("Hauptfenster");
      w->setHandler(gui::ev::kClose, Value(core::Callback([&](const std::vector<Value>&) -> Value {
                      ++closes;
                      // The test expects this to end the run as Ended with code 0.
                      if (c.handlerEnds) platform::endProgram(0);
                      return Value();
                    })));
      w->create({100, 100}, {300, 200});
      window = w;
      made = w.get();
      // Main waits here until the box is answered or the program ends.
      gui::confirmBox("Ist ZOV jetzt geschlossen ?", "Bitte ZOV schließen"_w);
    });
    ASSERT_TRUE(t::waitForBox().has_value());
    ASSERT_NE(made.load(), nullptr);
    t::closeWindow(window);
    if (c.handlerEnds) {
      const Outcome end = run.wait();
      EXPECT_EQ(end.how, Outcome::How::Ended) << end.describe();
      EXPECT_EQ(end.exitCode, 0);
      EXPECT_TRUE(t::waitUntil([] { return !t::openBox().has_value(); })) << "the box goes with the run";
    } else {
      // The refusing handler ran once; the box must stay open, and Main must still be waiting.
      ASSERT_TRUE(t::waitUntil([&] { return closes.load() == 1; }));
      EXPECT_TRUE(t::openBox().has_value()) << "the box still waits for its answer";
      EXPECT_TRUE(run.running());
      ASSERT_TRUE(t::pressBoxButton("Nein"));
      EXPECT_EQ(run.wait().how, Outcome::How::Returned);
    }
    EXPECT_EQ(closes.load(), 1);
    // Each case starts a new run, so the program is reset between cases.
    t::resetProgram();
  }
}

TEST_F(BoxesTest, ABoxWithoutATitleShowsTheMainWindowsTitleNotTheProgramFile) {
  auto main = gui::Dialog::make();
  main->setCaption("Neue ZOV-Version einspielen");
  main->create({100, 100}, {520, 260});
  for (const bool withMainWindow : {false, true}) {
    SCOPED_TRACE(withMainWindow);
    // nullptr clears the app window, so the box title falls back to empty.
    gui::setAppWindow(withMainWindow ? gui::Control::Ref(main) : nullptr);
    t::MainRun run([] { gui::messageBox("Hinweis"); });
    auto box = t::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, withMainWindow ? "Neue ZOV-Version einspielen" : "");
    ASSERT_TRUE(t::pressBoxButton("OK"));
    EXPECT_EQ(run.wait().how, Outcome::How::Returned);
  }
}

class FileDialogTest : public BoxesTest {
 protected:
  // drives.host gives the host path of a program path; it is used to place files and to pick them
  // in the dialog.
  testing_support::TempDrives drives;
};

TEST_F(FileDialogTest, TheChosenFileComesBackAsAProgramPath) {
  testing_support::writeHostFile(drives.host("C:\\ZOV\\INI.DBF"), "x");
  platform::fs::setCurrentDir("C:\\ZOV\\");
  const std::string title = "Bitte ZOV-Verzeichnis suchen und dann \"INI.DBF\" doppelklicken";
  struct Case {
    bool choose;
    std::string result;
  };
  // Choosing the file returns its program path; cancelling returns an empty string.
  for (const Case& c : {Case{true, "C:\\ZOV\\INI.DBF"}, Case{false, ""}}) {
    SCOPED_TRACE(c.choose);
    // "unset" shows whether the body assigned anything at all.
    std::string chosen = "unset";
    t::MainRun run([&] { chosen = gui::fileOpenDialog(title, "ini.*"); });
    auto shown = t::waitForFileDialog();
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(*shown, title);
    if (c.choose)
      ASSERT_TRUE(t::chooseInFileDialog(drives.host("C:\\ZOV\\INI.DBF").string()));
    else
      ASSERT_TRUE(t::cancelFileDialog());
    EXPECT_EQ(run.wait().how, Outcome::How::Returned);
    EXPECT_EQ(chosen, c.result);
  }
}

TEST_F(FileDialogTest, SpeaksGerman) {
  platform::fs::makeDir("C:\\ZOV");
  // 1263616 bytes are exactly 1234 KiB, shown as "1.234 KB" with the German thousands dot.
  testing_support::writeHostFile(drives.host("C:\\ZOV\\INI.DBF"), std::string(1263616, 'x'));
  // gast.dbf does not match the filter, so the rows are the folder Daten and INI.DBF.
  testing_support::writeHostFile(drives.host("C:\\ZOV\\gast.dbf"), "x");
  platform::fs::makeDir("C:\\ZOV\\Daten");
  // The modification time is set to now, so the date column shows today's date.
  std::filesystem::last_write_time(drives.host("C:\\ZOV\\INI.DBF"),
                                   std::filesystem::file_time_type::clock::now());
  platform::fs::setCurrentDir("C:\\ZOV\\");
  t::MainRun run([] { gui::fileOpenDialog("Datei suchen", "ini.*"); });
  ASSERT_TRUE(t::waitForFileDialog().has_value());
  auto view = t::openFileDialog();
  ASSERT_TRUE(view.has_value());
  auto has = [](const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  };
  EXPECT_TRUE(has(view->labels, "Suchen in:")) << ::testing::PrintToString(view->labels);
  EXPECT_TRUE(has(view->labels, "Dateiname:")) << ::testing::PrintToString(view->labels);
  EXPECT_TRUE(has(view->buttons, "Öffnen"_w)) << ::testing::PrintToString(view->buttons);
  EXPECT_TRUE(has(view->buttons, "Abbrechen")) << ::testing::PrintToString(view->buttons);
  // The proposed name and the filter as the program names them; sizes and dates as German
  // windows write them, whatever language the host runs in.
  EXPECT_EQ(view->fileName, "ini.*");
  EXPECT_EQ(view->filter, "ini.*");
  // The rows arrive later than the dialog, so the test polls until two are listed.
  ASSERT_TRUE(t::waitUntil([&] {
    view = t::openFileDialog();
    return view && view->rows.size() >= 2;
  }));
  ASSERT_EQ(view->rows.size(), 2u) << "the folder and what the filter finds, in any letter case";
  ASSERT_GE(view->rows[0].size(), 4u);
  ASSERT_GE(view->rows[1].size(), 4u);
  EXPECT_EQ(view->rows[0][0], "Daten");
  EXPECT_EQ(view->rows[0][1], "");
  EXPECT_EQ(view->rows[0][2], "Dateiordner");
  EXPECT_EQ(view->rows[1][0], "INI.DBF");
  EXPECT_EQ(view->rows[1][1], "1.234 KB");
  EXPECT_EQ(view->rows[1][2], "DBF-Datei");
  const std::time_t now = std::time(nullptr);
  char date[16];
  // "%d.%m.%Y " gives ten date characters and a space, 11 in all, which are compared against the
  // start of the date column.
  std::strftime(date, sizeof date, "%d.%m.%Y ", std::localtime(&now));
  EXPECT_EQ(view->rows[1][3].substr(0, 11), date) << view->rows[1][3];
  ASSERT_TRUE(t::pressFileDialogButton("Abbrechen"));
  EXPECT_EQ(run.wait().how, Outcome::How::Returned);
}

TEST_F(FileDialogTest, ATypedNameIsFoundWithoutRegardToCase) {
  // The files are written in lower case; the typed names differ in case, and one uses a forward
  // slash into the subfolder.
  testing_support::writeHostFile(drives.host("C:\\ZOV\\ini.dbf"), "x");
  testing_support::writeHostFile(drives.host("C:\\ZOV\\Daten\\gast.dbf"), "x");
  platform::fs::setCurrentDir("C:\\ZOV\\");
  struct Case {
    const char* typed;
    const char* result;
  };
  for (const Case& c : {Case{"INI.DBF", "C:\\ZOV\\ini.dbf"}, Case{"ini.dbf", "C:\\ZOV\\ini.dbf"},
                        Case{"DATEN/Gast.DBF", "C:\\ZOV\\Daten\\gast.dbf"}}) {
    SCOPED_TRACE(c.typed);
    std::string chosen = "unset";
    t::MainRun run([&] { chosen = gui::fileOpenDialog("Datei suchen", "ini.*"); });
    ASSERT_TRUE(t::waitForFileDialog().has_value());
    ASSERT_TRUE(t::typeFileName(c.typed));
    ASSERT_TRUE(t::pressFileDialogButton("Öffnen"_w));
    // A longer wait here, scaled by patience like every timeout.
    const Outcome end = run.wait(std::chrono::seconds(5));
    // Checked first, because a not-found box would also keep Main from returning.
    EXPECT_FALSE(t::openBox().has_value()) << "no \"file not found\" box";
    EXPECT_EQ(end.how, Outcome::How::Returned);
    EXPECT_EQ(chosen, c.result);
    t::resetProgram();
  }
}

}  // namespace
