// Every control kind: creation and destruction, class names, children, captions and values,
// fonts, colours, bitmap captions, visibility, focus, members and help labels.
#include <gtest/gtest.h>

#include <QApplication>

#include "core/failure.h"
#include "core/text.h"
#include "platform/gui/boxes.h"
#include "platform/gui/browse.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"

using namespace core::literals;
namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;

namespace {

// Each test gets a newly created 500x400 dialog. Its drawing area is the parent of every control
// the test makes.
class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog = gui::Dialog::make();
    dialog->setCaption("Steuerelemente");
    dialog->create({10, 10}, {500, 400});
    // The area is read after create(), so it belongs to a dialog that already exists.
    area = dialog->drawingArea();
  }
  // Resetting the program after each test keeps windows and queued events from one test out of the
  // next.
  void TearDown() override { t::resetProgram(); }

  std::shared_ptr<gui::Dialog> dialog;
  gui::Control::Ref area;
};

TEST_F(ControlsTest, EveryKindIsCreatedWithItsClassNameAndDestroyedWithItsChildren) {
  struct Case {
    gui::Control::Ref control;
    gui::Kind kind;
    const char* className;
  };
  auto browse = gui::Browse::make(area);
  const Case cases[] = {
      {gui::Static::make(area), gui::Kind::Static, "Static"},
      {gui::PushButton::make(area), gui::Kind::PushButton, "PushButton"},
      {gui::SingleLineEdit::make(area), gui::Kind::SingleLineEdit, "SingleLineEdit"},
      {gui::MultiLineEdit::make(area), gui::Kind::MultiLineEdit, "MultiLineEdit"},
      {gui::ComboBox::make(area), gui::Kind::ComboBox, "ComboBox"},
      {gui::CheckBox::make(area), gui::Kind::CheckBox, "CheckBox"},
      {gui::SpinButton::make(area), gui::Kind::SpinButton, "SpinButton"},
      {browse, gui::Kind::Browse, "Browse"},
      {gui::TabPage::make(area), gui::Kind::TabPage, "TabPage"},
  };
  // Each control sits 30 pixels below the one before. The y value only changes the layout.
  int y = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.className);
    // make() leaves a control in kStatusInit. Only create() moves it to kStatusCreated.
    EXPECT_EQ(c.control->status(), gui::kStatusInit);
    c.control->create({10, y}, {150, 22});
    y += 30;
    EXPECT_EQ(c.control->status(), gui::kStatusCreated);
    EXPECT_EQ(c.control->kind(), c.kind);
    EXPECT_EQ(c.control->className(), c.className);
    EXPECT_EQ(c.control->parent(), area);
  }
  // These kinds are checked by class name only. Menu, HelpLabel, FileDialog and BrowseColumn
  // report their names straight after make(), without create().
  EXPECT_EQ(dialog->className(), "Dialog");
  EXPECT_EQ(area->className(), "DrawingArea");
  EXPECT_EQ(gui::desktop()->className(), "Desktop");
  EXPECT_EQ(gui::Menu::make()->className(), "Menu");
  EXPECT_EQ(gui::HelpLabel::make("x")->className(), "HelpLabel");
  EXPECT_EQ(gui::FileDialog::make()->className(), "FileDialog");
  EXPECT_EQ(gui::BrowseColumn::make()->className(), "BrowseColumn");

  // children() keeps creation order, so the i-th child must be the i-th case.
  auto children = area->children();
  ASSERT_EQ(children.size(), std::size(cases));
  for (std::size_t i = 0; i < children.size(); ++i) EXPECT_EQ(children[i], cases[i].control);
  // The controls are children of the drawing area, not of the dialog. The area is the dialog's
  // only child.
  EXPECT_EQ(dialog->children(), std::vector<gui::Control::Ref>{area});

  // Destroying one child puts it back in kStatusInit and removes it from its parent's list, so
  // nine children become eight.
  cases[1].control->destroy();
  EXPECT_EQ(cases[1].control->status(), gui::kStatusInit);
  EXPECT_EQ(area->children().size(), std::size(cases) - 1);

  // Destroying the dialog reaches every descendant. All nine cases report kStatusInit, including
  // the button that was already destroyed.
  dialog->destroy();
  EXPECT_EQ(dialog->status(), gui::kStatusInit);
  for (const auto& c : cases) EXPECT_EQ(c.control->status(), gui::kStatusInit);
  // A destroyed window can be created again.
  dialog->create();
  // A create() with no arguments reuses the position and size from the first creation, so 500x400
  // comes back.
  EXPECT_EQ(dialog->status(), gui::kStatusCreated);
  EXPECT_EQ(dialog->size(), (gui::Size{500, 400}));
}

// A dialog that was made but never created cannot hold a created control. The child's create()
// throws RuntimeFailure instead of making a window with no parent.
TEST_F(ControlsTest, ControlsInAParentThatIsNotCreatedCannotBeCreated) {
  auto later = gui::Dialog::make();
  auto label = gui::Static::make(later);
  EXPECT_THROW(label->create({0, 0}, {10, 10}), core::RuntimeFailure);
}

TEST_F(ControlsTest, ValuesAndCaptionsReadBackAsSet) {
  // Non-ASCII characters and an ampersand check that text comes back unchanged through the host
  // control.
  const std::string umlauts = "Müller & Söhne, Straße"_w;
  struct Case {
    const char* name;
    gui::Control::Ref control;
    Value set;
    Value expected;
  };
  // The spin button is limited to 1..12. It is used by two cases, and the second expects 40 to be
  // clamped to the upper limit, 12.
  auto spin = gui::SpinButton::make(area);
  spin->setLimits(1, 12);
  const Case cases[] = {
      {"single-line edit", gui::SingleLineEdit::make(area), Value(umlauts), Value(umlauts)},
      {"multi-line edit", gui::MultiLineEdit::make(area), Value("Zeile 1\r\nZeile 2"),
       Value("Zeile 1\r\nZeile 2")},
      {"check box on", gui::CheckBox::make(area), Value(true), Value(true)},
      {"spin button", spin, Value(7), Value(7)},
      {"spin button above its limit", spin, Value(40), Value(12)},
      {"static", gui::Static::make(area), Value(umlauts), Value(umlauts)},
      {"push button", gui::PushButton::make(area), Value("Weiter"), Value("Weiter")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Because the spin button is shared, a control is created only the first time it comes up.
    if (!c.control->isCreated()) c.control->create({10, 10}, {200, 40});
    c.control->setValue(c.set);
    // A failing case prints the value in readable form.
    EXPECT_TRUE(c.control->value().identical(c.expected)) << core::toDisplayText(c.control->value());
  }
  // Settings made before creation apply when the control is created.
  auto early = gui::SingleLineEdit::make(area);
  early->setValue("vorher");
  early->create({10, 100}, {100, 20});
  EXPECT_EQ(early->value().text(), "vorher");
}

// Both combo types are checked. Item numbers start at 1: Alpha, added before create, is 1, and
// Beta, added after, returns 2. Setting the value to an item's text selects that item. Only the
// editable drop-down keeps text that matches no item, and that text clears the selection.
TEST_F(ControlsTest, ComboBoxItemsSelectionAndEntryText) {
  struct Case {
    int type;
    bool editable;
  };
  for (const Case c : {Case{gui::combo::kDropDown, true}, Case{gui::combo::kDropDownList, false}}) {
    SCOPED_TRACE(c.type);
    auto box = gui::ComboBox::make(area);
    box->setComboType(c.type);
    box->addItem("Alpha");
    box->create({10, 10}, {150, 22});
    EXPECT_EQ(box->addItem("Beta"), 2);
    EXPECT_EQ(box->itemCount(), 2);
    EXPECT_EQ(box->itemText(2), "Beta");
    EXPECT_TRUE(box->selectedItems().empty());
    box->selectItem(2);
    EXPECT_EQ(box->selectedItems(), std::vector<int>{2});
    EXPECT_EQ(box->value().text(), "Beta");
    box->setValue("Alpha");
    EXPECT_EQ(box->selectedItems(), std::vector<int>{1});
    if (c.editable) {
      box->setValue("frei getippt");
      EXPECT_EQ(box->value().text(), "frei getippt");
      EXPECT_TRUE(box->selectedItems().empty());
    }
    box->clearItems();
    EXPECT_EQ(box->itemCount(), 0);
    box->destroy();
  }
}

// A buffer length of 5 cuts the typed "abcdefgh" to "abcde". setMarked(3, 3) is an empty mark, so
// the read-back pair is {3, 3}. Once the field is not editable, typing leaves the text as it was.
TEST_F(ControlsTest, SingleLineEditMarkingBufferLengthAndEditability) {
  auto edit = gui::SingleLineEdit::make(area);
  edit->setBufferLength(5);
  edit->create({10, 10}, {100, 20});
  edit->setFocus();
  t::typeText(edit, "abcdefgh");
  EXPECT_EQ(edit->value().text(), "abcde");
  edit->setMarked(2, 4);
  EXPECT_EQ(edit->marked(), (std::pair<int, int>{2, 4}));
  edit->setMarked(3, 3);
  EXPECT_EQ(edit->marked(), (std::pair<int, int>{3, 3}));
  edit->setEditable(false);
  t::typeText(edit, "x");
  EXPECT_EQ(edit->value().text(), "abcde");
  EXPECT_FALSE(edit->editable());
}

// A font is named "size.face". A trailing " Fett" on the face gives bold. The expected pixel
// heights are 13 for size 10 and 16 for size 12. When the named face is missing, the host family
// must be the substitute listed in the case.
TEST_F(ControlsTest, FontsAreNamedBySizeAndFace) {
  struct Case {
    std::string font;
    int pixels;
    bool bold;
    std::string family;
  };
  const Case cases[] = {
      {"10.Arial", 13, false, "Liberation Sans"},
      {"10.Arial Fett", 13, true, "Liberation Sans"},
      {"12.Courier New", 16, false, "Liberation Mono"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    auto label = gui::Static::make(area);
    label->setFont(c.font);
    label->setCaption("Text");
    label->create({10, 10}, {100, 20});
    EXPECT_EQ(label->font(), c.font);
    const auto host = t::hostFont(label);
    EXPECT_EQ(host.pixelSize, c.pixels);
    EXPECT_EQ(host.bold, c.bold);
    // Arial where the machine has it, else its metric twin.
    if (host.family != "Arial" && host.family != "Courier New") {
      EXPECT_EQ(host.family, c.family);
    }
  }
}

// Each colour code set before create must show in the middle of the field as that code's RGB
// value, and background() must return the code, not an RGB value.
TEST_F(ControlsTest, ColoursArePaintedByTheirProgramNumbers) {
  for (int colour : {gui::colour::kFocusField, gui::colour::kFieldWindow, gui::colour::kDialogPale}) {
    SCOPED_TRACE(colour);
    auto edit = gui::SingleLineEdit::make(area);
    edit->setBackground(colour);
    edit->create({10, 10}, {100, 24});
    EXPECT_EQ(edit->background(), colour);
    EXPECT_EQ(t::pixelAt(edit, {50, 12}), *gui::colourRgb(colour));
    edit->destroy();
  }
  auto block = gui::Static::make(area);
  // A filled-rectangle static is painted in its foreground colour. A pixel inside the 40x10 block
  // must therefore match colourRgb of code 2.
  block->setType(gui::stype::kFilledRect);
  block->setForeground(2);
  block->create({10, 10}, {40, 10});
  EXPECT_EQ(t::pixelAt(block, {20, 5}), *gui::colourRgb(2));
}

TEST_F(ControlsTest, BitmapCaptionsShowAPlaceholderWithTheirNumber) {
  // 120 and 170: numbers without a drawing of their own (icons_test.cpp has the drawn ones)
  auto button = gui::PushButton::make(area);
  // A bitmap number with no drawing still reads back through bitmapCaption(). Its caption becomes
  // the number as text, and the button shows the placeholder fill 0xDDE4EE.
  button->setBitmapCaption(120);
  button->create({10, 10}, {60, 40});
  EXPECT_EQ(button->bitmapCaption(), 120);
  EXPECT_EQ(button->caption(), "120");
  EXPECT_EQ(t::pixelAt(button, {30, 6}), 0xDDE4EEu);
  auto text = gui::PushButton::make(area);
  text->setCaption("Weiter");
  text->create({100, 10}, {60, 40});
  // A text caption leaves bitmapCaption at 0. The same pixel must then differ from the placeholder
  // fill, so the fill cannot come from an ordinary button.
  EXPECT_EQ(text->bitmapCaption(), 0);
  EXPECT_NE(t::pixelAt(text, {30, 6}), 0xDDE4EEu);

  auto picture = gui::Static::make(area);
  picture->setType(gui::stype::kBitmap);
  picture->setBitmapCaption(170);
  picture->create({200, 10}, {40, 40});
  // A bitmap static shows the same placeholder fill, even at its corner (2, 2).
  EXPECT_EQ(t::pixelAt(picture, {2, 2}), 0xDDE4EEu);
}

TEST_F(ControlsTest, VisibilityAndTheInputFocus) {
  auto first = gui::SingleLineEdit::make(area);
  // The third argument false creates the control hidden until show() is called.
  first->create({10, 10}, {100, 20}, false);
  EXPECT_FALSE(first->isVisible());
  first->show();
  EXPECT_TRUE(first->isVisible());
  auto second = gui::SingleLineEdit::make(area);
  second->create({10, 40}, {100, 20});
  // The focus check polls with waitUntil because focus arrives from the host later. The dialog is
  // brought to the front first so that it can take focus.
  dialog->toFront();
  second->setFocus();
  ASSERT_TRUE(t::waitUntil([&] { return second->hasFocus(); }));
  // focusedControl() and the control found from focusWindow() must agree on the same control.
  EXPECT_EQ(gui::focusedControl(), second);
  EXPECT_EQ(gui::asControl(gui::focusWindow()), second);
  EXPECT_FALSE(first->hasFocus());
  first->hide();
  EXPECT_FALSE(first->isVisible());
}

// Cargo starts as nil. Member names ignore case: "CARGO" reads what setCargo stored, and both
// "helplink" and "helpLink" reach the same member. An unknown name throws on get and set alike.
TEST_F(ControlsTest, MembersCargoAndHelpLabels) {
  auto button = gui::PushButton::make(area);
  button->create({10, 10}, {80, 25});
  EXPECT_TRUE(button->cargo().isNil());
  button->setCargo("XDLG");
  EXPECT_EQ(button->get("CARGO").text(), "XDLG");
  EXPECT_TRUE(button->hasMember("helplink"));
  EXPECT_FALSE(button->hasMember("nichtda"));
  EXPECT_THROW(button->get("nichtda"), core::RuntimeFailure);
  EXPECT_THROW(button->set("nichtda", 1), core::RuntimeFailure);
  // A HelpLabel stored in helpLink becomes the host control's tooltip.
  button->set("helpLink", Value(gui::HelpLabel::make("Weiter = Funktion ausführen"_w)));
  EXPECT_EQ(t::hostTooltip(button), "Weiter = Funktion ausführen"_w);
  // asControl gives null for a value that is not a control, while requireControl throws for the
  // same case.
  EXPECT_EQ(gui::asControl(Value("kein Fenster")), nullptr);
  EXPECT_THROW(gui::requireControl(Value(3)), core::RuntimeFailure);
}

// Two tab pages share one spot. Maximizing one minimizes the other. A kTabActivate event for the
// first page brings it to the front and minimizes the second.
TEST_F(ControlsTest, TabPagesLieOnEachOtherAndTheTabBringsOneToTheFront) {
  auto first = gui::TabPage::make(area);
  first->setCaption("Allgemein");
  first->create({10, 10}, {300, 200});
  auto second = gui::TabPage::make(area);
  second->setCaption("Optionen");
  second->create({10, 10}, {300, 200});
  second->maximize();
  EXPECT_TRUE(first->isMinimized());
  EXPECT_FALSE(second->isMinimized());
  first->handleEvent(gui::Event{gui::ev::kTabActivate, {}, {}, first});
  EXPECT_FALSE(first->isMinimized());
  EXPECT_TRUE(second->isMinimized());
}

TEST_F(ControlsTest, MenuItemRunsItsCallbackOnTheThreadThatMadeTheMenu) {
  auto menu = gui::Menu::make(area);
  std::vector<Value> got;
  // An item with a nil value has no callback. Only the second item, number 2, records its
  // arguments.
  menu->addItem("Aufsteigend sortieren", Value());
  menu->addItem("Kopieren", Value(core::Callback([&](const std::vector<Value>& args) {
                  got = args;
                  return Value();
                })));
  EXPECT_EQ(menu->itemCount(), 2);
  EXPECT_EQ(menu->itemCaption(2), "Kopieren");
  menu->popup(area, {50, 50});
  EXPECT_TRUE(menu->isOpen());
  // Choosing an item does not run the callback. It queues a kActivate for the menu on this
  // thread's queue.
  ASSERT_TRUE(t::chooseMenuItem(menu, "Kopieren"));
  gui::Event e = gui::nextEvent(500);
  while (e.code != gui::ev::kNone && e.code != gui::ev::kActivate) e = gui::nextEvent(500);
  ASSERT_EQ(e.code, gui::ev::kActivate);
  EXPECT_EQ(e.obj, menu);
  gui::handleEvent(e);
  // The callback receives three arguments: the chosen item's number first and the menu itself
  // last. After the choice the menu is closed.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].number(), 2);
  EXPECT_EQ(gui::asControl(got[2]), menu);
  EXPECT_FALSE(menu->isOpen());
}

TEST_F(ControlsTest, ModalDialogAndMinimumSize) {
  auto modal = gui::Dialog::make(nullptr, dialog);
  modal->setModal(true);
  modal->setMinimumSize({200, 100});
  modal->create({50, 50}, {300, 150});
  EXPECT_TRUE(modal->isModal());
  EXPECT_EQ(modal->owner(), dialog);
  // A requested size below the minimum is raised to the minimum, so 100x50 becomes 200x100.
  modal->setSize({100, 50});
  EXPECT_EQ(modal->size(), (gui::Size{200, 100}));
}

}  // namespace
