// Application-modal windows: while one is shown the program's other windows take no input, but
// the boxes opened over it do, and so do the windows opened over it.
#include <gtest/gtest.h>

#include "core/text.h"
#include "platform/gui/boxes.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/detail/bridge.h"
#include "platform/gui/detail/impl.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;

namespace {

class ModalTest : public ::testing::Test {
 protected:
  void TearDown() override { t::resetProgram(); }

  static int presses(const gui::Control::Ref& button) {
    int n = 0;
    for (gui::Event e = gui::nextEvent(20); e.code != gui::ev::kNone; e = gui::nextEvent(20))
      if (e.code == gui::ev::kActivate && e.obj == button) ++n;
    return n;
  }
};

TEST_F(ModalTest, OtherWindowsAreShutOutButABoxOverTheModalWindowIsAnswered) {
  auto main = gui::Dialog::make();
  main->create({0, 0}, {600, 400});
  auto mainButton = gui::PushButton::make(main);
  mainButton->create({10, 10}, {100, 25});
  auto modal = gui::Dialog::make(main, main);
  modal->setModal(true);
  modal->create({50, 50}, {300, 200});
  auto modalButton = gui::PushButton::make(modal);
  modalButton->create({10, 10}, {100, 25});
  gui::threadQueue()->clear();

  t::click(mainButton);
  t::click(modalButton);
  EXPECT_EQ(presses(mainButton), 0) << "the main window takes no input under a modal window";
  t::click(modalButton);
  EXPECT_EQ(presses(modalButton), 1);

  // A box of another program thread (no owner) while the modal window is shown: the operator
  // can answer it.
  t::MainRun run([] { gui::messageBox("Fehler beim Lesen"); });
  ASSERT_TRUE(t::waitForBox().has_value());
  ASSERT_TRUE(t::clickBoxButton("OK"));
  EXPECT_EQ(run.wait(std::chrono::seconds(10)).how, t::Outcome::How::Returned);

  // A window opened over the modal one takes input; without the modal window all do.
  auto over = gui::Dialog::make(modal, modal);
  over->create({60, 60}, {200, 100});
  auto overButton = gui::PushButton::make(over);
  overButton->create({10, 10}, {100, 25});
  gui::threadQueue()->clear();
  t::click(overButton);
  EXPECT_EQ(presses(overButton), 1);
  modal->destroy();
  t::click(mainButton);
  EXPECT_EQ(presses(mainButton), 1);
}

TEST_F(ModalTest, TheActivationThatLandsOnAShutOutWindowGoesToTheModalWindow) {
  // As after a box over the modal window closes: the window manager activates the main window.
  auto main = gui::Dialog::make();
  main->create({0, 0}, {600, 400});
  auto modal = gui::Dialog::make(main, main);
  modal->setModal(true);
  modal->create({50, 50}, {300, 200});
  auto field = gui::SingleLineEdit::make(modal);
  field->create({10, 50}, {150, 20});
  field->setFocus();
  ASSERT_TRUE(t::waitUntil([&] { return field->hasFocus(); }));
  main->toFront();
  EXPECT_TRUE(t::waitUntil([&] { return field->hasFocus(); })) << "the keys go to the modal window";
  t::typeText(gui::focusedControl(), "Neu");
  EXPECT_EQ(field->value().text(), "Neu");
  // Without the modal window the main window keeps the activation.
  modal->destroy();
  auto mainField = gui::SingleLineEdit::make(main);
  mainField->create({10, 50}, {150, 20});
  mainField->setFocus();
  EXPECT_TRUE(t::waitUntil([&] { return mainField->hasFocus(); }));
}

TEST_F(ModalTest, ADialogWithoutMaximiseButtonIsNotMaximised) {
  auto maximised = [](const gui::Control::Ref& d) {
    return gui::detail::onGui([&] { return d->impl().widget->isMaximized(); });
  };
  auto maximise = [](const gui::Control::Ref& d) {
    gui::detail::onGui([&] { d->impl().widget->showMaximized(); });
  };
  auto fixed = gui::Dialog::make();
  fixed->setMaximiseButton(false);
  fixed->create({20, 20}, {300, 200});
  auto free = gui::Dialog::make();
  free->create({40, 40}, {300, 200});
  maximise(fixed);
  maximise(free);
  EXPECT_TRUE(t::waitUntil([&] { return !maximised(fixed); }));
  EXPECT_EQ(fixed->size(), (gui::Size{300, 200}));
  EXPECT_TRUE(maximised(free));
  // Resizing stays as it was.
  fixed->setSize({350, 250});
  EXPECT_EQ(fixed->size(), (gui::Size{350, 250}));
}

TEST_F(ModalTest, ADrawingAreaMadeByTheWindowThreadReportsToTheDialogsThread) {
  auto dialog = gui::Dialog::make();
  dialog->create({0, 0}, {300, 200});
  gui::Control::Ref area = dialog->drawingArea();
  EXPECT_EQ(area->queue(), gui::threadQueue());
  auto button = gui::PushButton::make(area);
  EXPECT_EQ(button->queue(), gui::threadQueue());
  // A control made by another thread in this dialog reports here too.
  gui::Control::Ref fromElsewhere;
  t::runAsMain([&] {
    fromElsewhere = gui::SingleLineEdit::make(area);
    fromElsewhere->create({10, 50}, {100, 20});
  });
  EXPECT_EQ(fromElsewhere->queue(), gui::threadQueue());
  gui::threadQueue()->clear();
  t::click(area);
  bool seen = false;
  for (gui::Event e = gui::nextEvent(20); e.code != gui::ev::kNone; e = gui::nextEvent(20))
    seen = seen || (e.code == gui::ev::kLeftDown && e.obj == area);
  EXPECT_TRUE(seen);
}

TEST_F(ModalTest, AClosedComboBoxIsOneRowHighAtTheTopOfItsListsRectangle) {
  auto dialog = gui::Dialog::make();
  dialog->create({0, 0}, {300, 300});
  auto box = gui::ComboBox::make(dialog);
  for (const char* item : {"eins", "zwei", "drei"}) box->addItem(item);
  box->create({10, 50}, {150, 220});
  EXPECT_EQ(box->size(), (gui::Size{150, 220}));
  const t::HostRect r = t::hostGeometry(box);
  EXPECT_EQ(r.height, 20);
  EXPECT_EQ(r.y, 300 - 50 - 220);
  // The entry part as a single-line edit: buffer length, marking, read-only.
  box->setBufferLength(4);
  box->setFocus();
  t::typeText(box, "abcdefg");
  EXPECT_EQ(box->value().text(), "abcd");
  box->setMarked(2, 4);
  EXPECT_EQ(box->marked(), (std::pair<int, int>{2, 4}));
  box->setEditable(false);
  box->setMarked(5, 5);
  t::typeText(box, "x");
  EXPECT_EQ(box->value().text(), "abcd");
}

}  // namespace
