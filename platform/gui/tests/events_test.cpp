// Events: the queue of the thread that made the window, fetching and handling with callbacks
// on that thread, key codes, focus, close, the watcher's look at the newest event.
#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <thread>

#include "core/text.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/thread/thread.h"

using namespace core::literals;
namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using Outcome = t::Outcome;

namespace {

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The queue is cleared before the dialog is made, so events left over from earlier runs on
    // this thread cannot be fetched as this test's events.
    gui::threadQueue()->clear();
    dialog = gui::Dialog::make();
    dialog->setCaption("Ereignisse");
    dialog->create({10, 10}, {400, 300});
    area = dialog->drawingArea();
  }
  void TearDown() override { t::resetProgram(); }

  // The next event for one of the program's controls, skipping mouse and focus noise.
  gui::Event next(int code) {
    // At most 50 fetches of up to 200 ms each. The first event with the wanted code is returned,
    // or the kNone a timed-out fetch gives. If 50 other events come first, a default Event is
    // returned.
    for (int i = 0; i < 50; ++i) {
      gui::Event e = gui::nextEvent(200);
      if (e.code == code || e.code == gui::ev::kNone) return e;
    }
    return {};
  }

  std::shared_ptr<gui::Dialog> dialog;
  gui::Control::Ref area;
};

// The callback stores its arguments, and the thread it ran on if asked, by reference. The vector
// and the thread id must outlive every event the callback may handle.
Value recorder(std::vector<Value>& args, std::thread::id* thread = nullptr) {
  return Value(core::Callback([&args, thread](const std::vector<Value>& a) {
    args = a;
    if (thread != nullptr) *thread = std::this_thread::get_id();
    return Value();
  }));
}

TEST_F(EventsTest, AButtonPressIsFetchedAndHandledByTheThreadThatMadeTheButton) {
  auto button = gui::PushButton::make(area);
  button->setCaption("Drück mich"_w);
  button->create({10, 10}, {100, 25});
  std::vector<Value> args;
  std::thread::id ranOn;
  button->setHandler(gui::ev::kActivate, recorder(args, &ranOn));
  // A click only queues an event. The handler runs when this thread fetches and handles it, on
  // this thread.
  t::click(button);
  const gui::Event e = next(gui::ev::kActivate);
  ASSERT_EQ(e.code, gui::ev::kActivate);
  EXPECT_EQ(e.obj, button);
  EXPECT_TRUE(args.empty());  // nothing runs before the thread handles the event
  gui::handleEvent(e);
  // For a button press both message values are nil, and the third argument is the button.
  ASSERT_EQ(args.size(), 3u);
  EXPECT_TRUE(args[0].isNil());
  EXPECT_TRUE(args[1].isNil());
  EXPECT_EQ(gui::asControl(args[2]), button);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// A double click on a button whose action replaces its dialog: the second click waits in the
// queue while the first one runs, and is gone with the button it was meant for.
TEST_F(EventsTest, ClicksQueuedForAControlThatIsGoneAreDropped) {
  auto button = gui::PushButton::make(area);
  button->setCaption("Selbst suchen");
  button->create({10, 10}, {140, 25});
  int presses = 0;
  // The handler destroys the whole dialog and with it the button, so an event still queued for the
  // button has no target.
  button->setHandler(gui::ev::kActivate, Value(core::Callback([&](const std::vector<Value>&) {
                       ++presses;
                       dialog->destroy();  // the next dialog replaces this one
                       return Value();
                     })));
  t::doubleClick(button);
  // Both clicks must be queued before handling starts. Otherwise the second click could arrive
  // after the destroy, and the test would no longer show the drop.
  ASSERT_TRUE(t::waitUntil([&] { return gui::threadQueue()->pending() >= 2; }));
  gui::drainEvents(20);
  EXPECT_EQ(presses, 1);
  // The queue's own fetch drops it too, for loops that call the control themselves.
  dialog->create({10, 10}, {400, 300});
  button = gui::PushButton::make(dialog->drawingArea());
  button->create({10, 10}, {140, 25});
  t::click(button);
  ASSERT_TRUE(t::waitUntil([&] { return gui::threadQueue()->pending() >= 1; }));
  // The control is destroyed after its event is queued but before it is fetched, so nextEvent
  // itself must skip the event.
  button->destroy();
  for (gui::Event e = gui::nextEvent(20); e.code != gui::ev::kNone; e = gui::nextEvent(20))
    EXPECT_NE(e.obj, button) << gui::eventName(e.code);
}

TEST_F(EventsTest, EventsGoToTheQueueOfTheWindowsProgramThreadNotToOthers) {
  // The flags and the control are shared with the MainRun thread, so the flags are atomic. The
  // click waits for ready because made is only set once the button exists.
  std::atomic<bool> handled{false};
  std::thread::id ranOn;
  gui::Control::Ref made;
  std::atomic<bool> ready{false};
  t::MainRun run([&] {
    auto own = gui::Dialog::make();
    own->create({0, 0}, {200, 100});
    auto button = gui::PushButton::make(own);
    button->setCaption("Weiter");
    button->setHandler(gui::ev::kActivate, Value(core::Callback([&](const std::vector<Value>&) {
                         ranOn = std::this_thread::get_id();
                         handled = true;
                         return Value();
                       })));
    button->create({10, 10}, {80, 25});
    made = button;
    ready = true;
    while (!handled) gui::handleEvent(gui::nextEvent());
  });
  ASSERT_TRUE(t::waitUntil([&] { return ready.load(); }));
  t::click(made);
  const Outcome end = run.wait();
  // Returned means the lambda finished normally. describe() explains any other outcome.
  EXPECT_EQ(end.how, Outcome::How::Returned) << end.describe();
  EXPECT_TRUE(handled);
  EXPECT_NE(ranOn, std::this_thread::get_id());
  // The test thread's own queue got nothing of it.
  for (gui::Event e = gui::nextEvent(0); e.code != gui::ev::kNone; e = gui::nextEvent(0))
    EXPECT_NE(e.obj, made);
}

TEST_F(EventsTest, KeyCodesAreTheProgramsNumbers) {
  auto edit = gui::SingleLineEdit::make(area);
  edit->create({10, 10}, {150, 20});
  edit->setFocus();
  struct Case {
    const char* name;
    int key;
    int modifiers;
    std::string text;
    int code;
  };
  const Case cases[] = {
      {"Enter", Qt::Key_Return, 0, "", 13},
      {"Escape", Qt::Key_Escape, 0, "", 27},
      {"F1", Qt::Key_F1, 0, "", 65648},
      {"F10", Qt::Key_F10, 0, "", 65657},
      {"F12", Qt::Key_F12, 0, "", 65659},
      {"arrow up", Qt::Key_Up, 0, "", 65574},
      {"arrow down", Qt::Key_Down, 0, "", 65576},
      {"page up", Qt::Key_PageUp, 0, "", 65569},
      {"page down", Qt::Key_PageDown, 0, "", 65570},
      {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "", 3},
      {"Alt+K", Qt::Key_K, Qt::AltModifier, "", 327755},
      {"Alt+P", Qt::Key_P, Qt::AltModifier, "", 327760},
      {"Alt+S", Qt::Key_S, Qt::AltModifier, "", 327763},
      {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, "", 589936},
      {"Ctrl+F8", Qt::Key_F8, Qt::ControlModifier, "", 589943},
      {"letter a", Qt::Key_A, 0, "a", 'a'},
      {"u umlaut", Qt::Key_Udiaeresis, 0, "ü"_w, 252},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue is cleared for each case, so next() cannot return the key event of an earlier
    // case.
    gui::threadQueue()->clear();
    t::pressKey(edit, c.key, c.modifiers, c.text.empty() ? "" : c.text);
    const gui::Event e = next(gui::ev::kKeyboard);
    ASSERT_EQ(e.code, gui::ev::kKeyboard);
    // The key code travels in mp1, and obj is the field that had focus.
    EXPECT_EQ(e.mp1.number(), c.code);
    EXPECT_EQ(e.obj, edit);
  }
}

TEST_F(EventsTest, TheKeyHandlerSeesTheTypedCharacterInTheField) {
  auto edit = gui::SingleLineEdit::make(area);
  edit->create({10, 10}, {150, 20});
  edit->setFocus();
  std::string seen;
  edit->setHandler(gui::ev::kKeyboard, Value(core::Callback([&](const std::vector<Value>& a) {
                     // The handler reads the field through its third argument. By then the field
                     // already contains the typed character.
                     seen = gui::requireControl(a[2])->value().text();
                     return Value();
                   })));
  t::typeText(edit, "m");
  gui::handleEvent(next(gui::ev::kKeyboard));
  EXPECT_EQ(seen, "m");
}

// Input that piles up while the program thread is busy: every event in the order the operator
// made it, and each key with the field as that key left it.
TEST_F(EventsTest, InputKeepsItsOrderAndEachKeyCarriesTheFieldAsItWasThen) {
  auto edit = gui::SingleLineEdit::make(area);
  edit->create({10, 10}, {150, 20});
  auto other = gui::SingleLineEdit::make(area);
  other->create({10, 40}, {150, 20});
  auto button = gui::PushButton::make(area);
  button->setCaption("OK");
  button->create({200, 10}, {80, 24});
  dialog->toFront();
  edit->setFocus();
  ASSERT_TRUE(t::waitUntil([&] { return edit->hasFocus(); }));
  gui::drainEvents(5);

  // inOneTurn produces all the input before this thread fetches anything, so the events pile up as
  // they would while the program thread is busy.
  t::inOneTurn([&] {
    t::typeText(edit, "a");
    t::typeText(edit, "b");
    t::click(button);
    t::typeText(edit, "c");
    other->setFocus();
  });
  std::vector<gui::Event> seen;
  for (gui::Event e = gui::nextEvent(50); e.code != gui::ev::kNone; e = gui::nextEvent(50))
    if (e.code != gui::ev::kMotion && e.code != gui::ev::kLeftDown) seen.push_back(e);

  struct Expected {
    int code;
    gui::Control::Ref obj;
    const char* text;  // the field state a key carries
    int cursor;
  };
  // Clicking the button takes focus from the edit before the activation. The "c" key still belongs
  // to the edit, and the later setFocus on other takes focus from the button. The cursor is one
  // past the text length: 2 after "a", 3 after "ab", 4 after "abc".
  const Expected expected[] = {
      {gui::ev::kKeyboard, edit, "a", 2},        {gui::ev::kKeyboard, edit, "ab", 3},
      {gui::ev::kKillFocus, edit, nullptr, 0},   {gui::ev::kSetFocus, button, nullptr, 0},
      {gui::ev::kActivate, button, nullptr, 0},  {gui::ev::kKeyboard, edit, "abc", 4},
      {gui::ev::kKillFocus, button, nullptr, 0}, {gui::ev::kSetFocus, other, nullptr, 0},
  };
  std::vector<std::string> got;
  for (const auto& e : seen) got.push_back(gui::eventName(e.code));
  ASSERT_EQ(seen.size(), std::size(expected)) << ::testing::PrintToString(got);
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].code, expected[i].code) << ::testing::PrintToString(got);
    EXPECT_EQ(seen[i].obj, expected[i].obj);
    // Only key events carry a field state. Focus and activation events must carry none.
    const auto state = gui::fieldStateOf(seen[i]);
    if (expected[i].text == nullptr) {
      EXPECT_FALSE(state.has_value());
      continue;
    }
    ASSERT_TRUE(state.has_value());
    EXPECT_EQ(state->text, expected[i].text);
    EXPECT_EQ(state->markStart, expected[i].cursor);
    EXPECT_EQ(state->markEnd, expected[i].cursor);
  }
}

// All three keys are typed before any is handled, so the field already holds "xyz" when the first
// handler runs. keyFieldState still gives each handler the state its own key left: x, xy, xyz.
TEST_F(EventsTest, AKeyHandlerReadsTheFieldStateOfItsOwnKey) {
  auto edit = gui::SingleLineEdit::make(area);
  edit->create({10, 10}, {150, 20});
  std::vector<std::string> states;
  edit->setHandler(gui::ev::kKeyboard, Value(core::Callback([&](const std::vector<Value>& a) {
                     const auto state = gui::keyFieldState(gui::requireControl(a[2]));
                     states.push_back(state ? state->text : "(none)");
                     return Value();
                   })));
  t::inOneTurn([&] { t::typeText(edit, "xyz"); });
  gui::drainEvents(20);
  EXPECT_EQ(states, (std::vector<std::string>{"x", "xy", "xyz"}));
  // Outside a key handler there is no key being handled, so no state is returned.
  EXPECT_FALSE(gui::keyFieldState(edit).has_value());  // outside a handler
}

// The edit has no keyboard handler, so Escape reaches the dialog's handler. Its third argument is
// the dialog, not the edit.
TEST_F(EventsTest, KeysNobodyHandlesGoUpToTheDialog) {
  auto edit = gui::SingleLineEdit::make(area);
  edit->create({10, 10}, {150, 20});
  std::vector<Value> args;
  dialog->setHandler(gui::ev::kKeyboard, recorder(args));
  t::pressKey(edit, Qt::Key_Escape);
  gui::handleEvent(next(gui::ev::kKeyboard));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0].number(), gui::key::kEscape);
  EXPECT_EQ(gui::asControl(args[2]), dialog);
}

TEST_F(EventsTest, FocusMovesAreEventsOfTheControls) {
  auto first = gui::SingleLineEdit::make(area);
  first->create({10, 10}, {150, 20});
  auto second = gui::SingleLineEdit::make(area);
  second->create({10, 40}, {150, 20});
  dialog->toFront();
  first->setFocus();
  ASSERT_TRUE(t::waitUntil([&] { return first->hasFocus(); }));
  // The queue is cleared once the first field has focus, so the focus moves that lead up to it are
  // not fetched below.
  gui::threadQueue()->clear();
  second->setFocus();
  // The field losing focus sends its kKillFocus before the other field's kSetFocus.
  const gui::Event lost = next(gui::ev::kKillFocus);
  EXPECT_EQ(lost.obj, first);
  const gui::Event gained = next(gui::ev::kSetFocus);
  EXPECT_EQ(gained.obj, second);
}

// With a close handler set, the close event only calls the handler and the dialog stays created.
// After the handler is cleared with a nil Value, handling the close event destroys the dialog.
TEST_F(EventsTest, TheCloseButtonCallsTheCloseCallbackOrDestroysTheDialog) {
  std::vector<Value> args;
  dialog->setHandler(gui::ev::kClose, recorder(args));
  t::closeWindow(dialog);
  gui::handleEvent(next(gui::ev::kClose));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(dialog->status(), gui::kStatusCreated);  // the callback decides

  dialog->setHandler(gui::ev::kClose, Value());
  t::closeWindow(dialog);
  gui::handleEvent(next(gui::ev::kClose));
  EXPECT_EQ(dialog->status(), gui::kStatusInit);
}

TEST_F(EventsTest, AWatcherReadsTheNewestEventWithoutTakingItAndMotionsCoalesce) {
  auto button = gui::PushButton::make(area);
  button->create({10, 10}, {100, 40});
  // Three mouse moves over the same button collapse into one queued motion that carries the last
  // position, (21, 31).
  t::moveMouse(button, {5, 5});
  t::moveMouse(button, {20, 30});
  t::moveMouse(button, {21, 31});
  auto queue = gui::threadQueue();
  // newest() only reads the event: the fetch loop below still finds the motion.
  const gui::Event seen = queue->newest();
  EXPECT_EQ(seen.code, gui::ev::kMotion);
  EXPECT_EQ(seen.obj, button);
  EXPECT_EQ(gui::toPoint(seen.mp1), (gui::Point{21, 31}));
  std::size_t motions = 0;
  for (gui::Event e = gui::nextEvent(0); e.code != gui::ev::kNone; e = gui::nextEvent(0))
    if (e.code == gui::ev::kMotion) ++motions;
  EXPECT_EQ(motions, 1u);
  // Taking the events leaves the newest one readable.
  EXPECT_EQ(queue->newest().code, gui::ev::kMotion);
  // Another thread sees it too.
  int seenElsewhere = 0;
  // The queue is shared, so a thread other than the one that owns it can read the newest event.
  std::thread watcher([&] { seenElsewhere = queue->newest().code; });
  watcher.join();
  EXPECT_EQ(seenElsewhere, gui::ev::kMotion);
}

TEST_F(EventsTest, CheckBoxSelectionCarriesTheNewState) {
  auto box = gui::CheckBox::make(area);
  box->setCaption("Ja");
  box->create({10, 10}, {100, 20});
  t::click(box);
  const gui::Event e = next(gui::ev::kActivate);
  ASSERT_EQ(e.code, gui::ev::kActivate);
  // mp1 carries the box's new state. Clicking an unchecked box sends true, and the value already
  // reads true.
  EXPECT_TRUE(e.mp1.logical());
  EXPECT_TRUE(box->value().logical());
}

TEST_F(EventsTest, ResizingADialogSendsOldAndNewSize) {
  gui::threadQueue()->clear();
  dialog->setSize({450, 320});
  const gui::Event e = next(gui::ev::kResize);
  ASSERT_EQ(e.code, gui::ev::kResize);
  // mp1 holds the size before the change and mp2 the size after it.
  EXPECT_EQ(gui::toSize(e.mp1), (gui::Size{400, 300}));
  EXPECT_EQ(gui::toSize(e.mp2), (gui::Size{450, 320}));
}

TEST_F(EventsTest, FetchingWithATimeoutAndProgramEvents) {
  gui::drainEvents(1);
  // An empty queue with a 1 ms timeout returns kNone and does not block.
  EXPECT_EQ(gui::nextEvent(1).code, gui::ev::kNone);
  // A program event keeps its first message value, 7, and the window it was posted to.
  dialog->postEvent(gui::ev::kUser, 7, "x");
  const gui::Event e = gui::nextEvent(1);
  EXPECT_EQ(e.code, gui::ev::kUser);
  EXPECT_EQ(e.mp1.number(), 7);
  EXPECT_EQ(e.obj, dialog);
  dialog->postEvent(gui::ev::kUser);
  dialog->postEvent(gui::ev::kUser);
  // drainEvents returns how many events it handled, here the two posted just before.
  EXPECT_EQ(gui::drainEvents(1), 2);
}

TEST_F(EventsTest, AThreadWaitingForEventsEndsWithTheProgram) {
  std::atomic<bool> waiting{false};
  std::atomic<bool> passed{false};
  // The thread waits in nextEvent with no timeout, where only the program's stop can reach it.
  platform::thread::start("Wartend", [&] {
    waiting = true;
    gui::nextEvent();
    passed = true;
  });
  ASSERT_TRUE(t::waitUntil([&] { return waiting.load(); }));
  platform::thread::stopAll();  // returns only once the waiting thread has ended
  // passed stays false, so nextEvent did not return normally and the line after it never ran.
  EXPECT_FALSE(passed);
}

}  // namespace
