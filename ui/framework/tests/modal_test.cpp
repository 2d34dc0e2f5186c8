// The modal dialog: its two standard buttons, what closes it, where the focus goes afterwards,
// the values XMODAL_READ leaves, and closing what else lies in a framework window.
#include <gtest/gtest.h>

#include "core/framework_globals.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "data/wait_window.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/codes.h"
#include "platform/gui/control.h"
#include "platform/gui/events.h"
#include "platform/gui/testing/gui_testing.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/focus.h"
#include "ui/framework/modal.h"
#include "ui/framework/push_bar.h"
#include "ui/framework/tests/framework_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace dbf = platform::dbf;
using namespace core::literals;
using core::Value;
using namespace ui::framework;

namespace {

// The helpers reach the dialog behind the Value that XMODAL returns, and wait on the window
// system.
class ModalDialogTest : public framework_test::FrameworkTest {
 protected:
  static std::shared_ptr<gui::Dialog> dialogOf(const Value& dlg) {
    return std::static_pointer_cast<gui::Dialog>(gui::requireControl(dlg));
  }
  // The tests below read the result in bar order: the caller's entries first, then OK, then
  // Cancel.
  static std::vector<gui::Control::Ref> buttons(const Value& dlg) {
    return t::findAll(dialogOf(dlg),
                      [](const gui::Control::Ref& c) { return c->kind() == gui::Kind::PushButton; });
  }
  // A window with an edit that has the focus: where the focus is to return.
  static gui::Control::Ref focusedEdit() {
    // The owner is a separate window, so the focus has somewhere to return to after the modal
    // dialog closes.
    auto owner = gui::Dialog::make();
    owner->setCaption("Vorher");
    owner->create({50, 50}, {400, 300});
    auto edit = gui::SingleLineEdit::make(owner);
    edit->create({10, 10}, {150, 20});
    edit->setFocus();
    // Focus moves asynchronously, so the helper waits for it; the returned edit is the control
    // that XMODAL should record as OldFocus.
    EXPECT_TRUE(t::waitUntil([&] { return edit->hasFocus(); }));
    return edit;
  }
  static void handleEvents() {
    // Handles queued events five at a time until a round handles none, so clicks and closes posted
    // before the call have run.
    t::waitUntil([] { return gui::drainEvents(5) == 0; });
  }
};

// A bound field (zFeld cargo) of a type, showing a text.
gui::Control::Ref field(const gui::Control::Ref& parent, const char* typ, const std::string& text, int y) {
  // Typ decides the form in which XMODAL_READ hands back the text (the N field comes back as the
  // number 12); the value is set after create.
  auto edit = gui::SingleLineEdit::make(parent);
  Value cargo(ui::classes::ZFELD().create());
  core::setMember(cargo, "Typ", typ);
  core::setMember(cargo, "UpdRel", true);
  edit->setCargo(cargo);
  edit->create({10, y}, {150, 20});
  edit->setValue(text);
  return edit;
}

// An empty keys array gets the two standard entries appended, and the dialog's bar shows just
// those two icons.
TEST_F(ModalDialogTest, WithoutKeyEntriesItHasExactlyOkAndCancelAtTheRightEnd) {
  const Value keys = Value::array();
  const Value dlg = XMODAL({}, "Frage", core::arr(400, 200, "F"), "C", keys);
  auto dialog = dialogOf(dlg);
  EXPECT_TRUE(dialog->isCreated());
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(dialog->caption(), "Frage");
  const auto bar = buttons(dlg);
  ASSERT_EQ(bar.size(), 2u);
  const int W = dialog->drawingArea()->size().width;
  EXPECT_EQ(bar[0]->bitmapCaption(), icon::kOk);
  // The icons sit 33 apart and flush right, OK at W - 66 and Close at W - 33, both at y 10.
  EXPECT_EQ(bar[0]->position(), (gui::Point{W - 66, 10}));
  EXPECT_EQ(bar[1]->bitmapCaption(), icon::kClose);
  EXPECT_EQ(bar[1]->position(), (gui::Point{W - 33, 10}));
  // The host tooltip joins the help text and the key name with \n.
  EXPECT_EQ(t::hostTooltip(bar[0]), "OK = Funktion ausführen\n (Taste Enter)"_w);
  EXPECT_EQ(t::hostTooltip(bar[1]),
            "Abbrechen = Funktion abbrechen und zurück zum vorigen Fenster\n (Taste Esc)"_w);
  // The caller's array holds the two entries, keyed Enter and Escape.
  ASSERT_EQ(keys.size(), 2u);
  // Entries are arrays indexed from 1, and element 3 of an entry is its key code.
  EXPECT_EQ(keys[1][3].number(), gui::key::kEnter);
  EXPECT_EQ(keys[2][3].number(), gui::key::kEscape);
  // The dialog's F_Keys is the caller's array object itself, and the area's aPush holds the two
  // buttons.
  EXPECT_TRUE(core::memberOf(dialog->cargo(), "F_Keys").identical(keys));
  EXPECT_TRUE(core::memberOf(dialog->drawingArea()->cargo(), "aPush").size() == 2);
}

TEST_F(ModalDialogTest, TheCloseButtonRunsCancelAndTheFocusGoesBackToItsOwner) {
  // This edit is focused before XMODAL runs, so the dialog records it as OldFocus.
  const gui::Control::Ref before = focusedEdit();
  const Value dlg = XMODAL({}, "Frage", core::arr(400, 200, "F"));
  auto dialog = dialogOf(dlg);
  EXPECT_TRUE(core::memberOf(dialog->cargo(), "OldFocus").identical(Value(before)));
  ASSERT_TRUE(t::waitUntil([&] { return !before->hasFocus(); })) << "the new dialog has the focus";
  // Clearing the queue leaves only the close request for handleEvents to run.
  gui::threadQueue()->clear();
  t::closeWindow(dialog);
  handleEvents();
  EXPECT_FALSE(dialog->isCreated());
  // Closing only stores the owner's edit in yFocus; the focus actually moves when XSETFOCUS runs.
  EXPECT_TRUE(core::globals().get("yFocus").identical(Value(before)));
  XSETFOCUS();  // as the event loop does after the event
  EXPECT_TRUE(t::waitUntil([&] { return before->hasFocus(); }));
}

TEST_F(ModalDialogTest, OkAndCancelClickedRunTheCallersActionsWithTheButton) {
  auto log = std::make_shared<std::vector<std::string>>();
  // Each action logs its name and the display text of its third argument, the object that
  // triggered it.
  auto act = [log](const char* name) {
    return Value(core::Callback([log, name](const std::vector<Value>& a) {
      log->push_back(std::string(name) + " " + core::toDisplayText(a.at(2)));
      return Value();
    }));
  };
  // 65649 is the code that the push-bar tip tables name F2.
  const Value keys = core::arr(core::arr("Suchen", act("Suchen"), 65649, "Suchen"));
  const Value dlg = XMODAL({}, "Eigene", core::arr(500, 200, "F"), "C", keys, act("OK"), act("Abbrechen"));
  const auto bar = buttons(dlg);
  ASSERT_EQ(bar.size(), 3u);  // the caller's first, OK and Cancel last
  EXPECT_EQ(t::shownText(bar[0]), "Suchen");
  EXPECT_EQ(bar[1]->bitmapCaption(), icon::kOk);
  EXPECT_EQ(bar[2]->bitmapCaption(), icon::kClose);
  gui::threadQueue()->clear();
  // The three clicks run Suchen, OK and Abbrechen with the button as argument; closing the window
  // runs the Cancel action again, this time with the Dialog.
  for (const auto& b : bar) t::click(b);
  t::closeWindow(dialogOf(dlg));
  handleEvents();
  EXPECT_EQ(*log, (std::vector<std::string>{"Suchen PushButton", "OK PushButton", "Abbrechen PushButton",
                                            "Abbrechen Dialog"}));
  EXPECT_TRUE(dialogOf(dlg)->isCreated());  // the actions decide
}

TEST_F(ModalDialogTest, ClosingTwiceOrWithoutAFrameworkWindowDoesNothing) {
  const Value dlg = XMODAL({}, "Zweimal", core::arr(300, 200, "F"));
  const auto bar = buttons(dlg);
  // XMODAL_CL finds the dialog from any control inside it, closes the dialog and ends its
  // modality.
  XMODAL_CL(Value(bar[0]));  // any object inside it
  EXPECT_FALSE(dialogOf(dlg)->isCreated());
  EXPECT_FALSE(dialogOf(dlg)->isModal());
  // Each of these calls finds no open framework window and returns without failing.
  XMODAL_CL(dlg);
  XMODAL_CL(Value());
  XMODAL_CL(Value("kein Fenster"));
  XMODAL_CL(Value(gui::Static::make(nullptr)));
  EXPECT_FALSE(dialogOf(dlg)->isCreated());
}

TEST_F(ModalDialogTest, ClosingClosesTheDialogsParameterWorkArea) {
  testing_support::TempDrives drives;
  platform::fs::makeDir("C:\\ZOV\\");
  platform::fs::setCurrentDir("C:\\ZOV\\");
  dbf::createTable("par", {{"NAME", 'C', 10, 0}});
  dbf::use("par", 3, {.alias = "PAR_ENQ"});
  dbf::use("par", 5, {.alias = "ANDERE"});
  const Value dlg = XMODAL({}, "Parameter", core::arr(300, 200, "F"));
  // cEnq_WA names the alias of the work area that belongs to the dialog.
  core::setMember(dialogOf(dlg)->cargo(), "cEnq_WA", "PAR_ENQ");
  XMODAL_CL(dlg);
  // Only that area closes: ANDERE stays in area 5, and area 1 ends up selected.
  EXPECT_EQ(dbf::areaOf("PAR_ENQ"), 0);
  EXPECT_EQ(dbf::areaOf("ANDERE"), 5);
  EXPECT_EQ(dbf::selected(), 1);
  // Once closed, a second call finds no area and nothing else to do.
  dbf::use("par", 3, {.alias = "PAR_ENQ"});
  dbf::select(5);
  // The cargo still names PAR_ENQ, so a second close closes the reopened area again.
  XMODAL_CL(dlg);
  EXPECT_EQ(dbf::areaOf("PAR_ENQ"), 0) << "the area of a closed dialog is closed too";
}

TEST_F(ModalDialogTest, ReadCollectsTheFieldsInSearchOrderAndLeavesThemInTheCargo) {
  // XMODAL_READ_ACTION, given as the OK action, reads the fields and closes the dialog.
  const Value dlg = XMODAL({}, "Gast", core::arr(500, 300, "F"), "C", {}, XMODAL_READ_ACTION());
  auto area = dialogOf(dlg)->drawingArea();
  auto frame = gui::Static::make(area);
  frame->setType(gui::stype::kGroupBox);
  frame->create({5, 100}, {300, 150});
  // The fields inside the group box are one level down; the field made directly in the area comes
  // first in the result even though it is made last.
  field(frame, "C", "Meier", 80);  // level 2
  field(frame, "N", "12", 50);
  field(area, "C", "Lindau  ", 60);  // level 1: first
  auto ok = t::findAll(area, [](const gui::Control::Ref& c) { return c->bitmapCaption() == icon::kOk; });
  ASSERT_EQ(ok.size(), 1u);
  gui::threadQueue()->clear();
  t::click(ok[0]);
  XP_LOOP(dlg);  // returns when the dialog is gone
  EXPECT_FALSE(dialogOf(dlg)->isCreated());
  const Value values = dialogOf(dlg)->cargo();
  ASSERT_TRUE(values.isArray());
  ASSERT_EQ(values.size(), 3u);
  // The cargo is replaced by a plain array of the values: text is kept as typed, trailing blanks
  // included, and the N field becomes the number 12.
  EXPECT_EQ(values[1].text(), "Lindau  ");
  EXPECT_EQ(values[2].text(), "Meier");
  EXPECT_EQ(values[3].number(), 12);
  XMODAL_READ(dlg);  // read again (a second OK queued behind the first): the values stay
  ASSERT_EQ(dialogOf(dlg)->cargo().size(), 3u);
  EXPECT_EQ(dialogOf(dlg)->cargo()[2].text(), "Meier");

  const Value empty = XMODAL({}, "Leer", core::arr(300, 200, "F"));
  // With no fields, the read still closes the dialog and leaves an empty array in its cargo.
  XMODAL_READ(empty);
  EXPECT_FALSE(dialogOf(empty)->isCreated());
  ASSERT_TRUE(dialogOf(empty)->cargo().isArray());
  EXPECT_EQ(dialogOf(empty)->cargo().size(), 0u);
}

TEST_F(ModalDialogTest, TheWaitWindowOfTheDataLayerClosesLikeAFrameworkDialog) {
  // The data layer's wait window is closed by XMODAL_CL directly, then again without effect, and
  // also through a label inside it.
  const Value wait = data::AYN_WAIT("Die benötigte Datei wird geladen."_w);
  auto window = gui::requireControl(wait);
  ASSERT_TRUE(window->isCreated());
  XMODAL_CL(wait);
  EXPECT_FALSE(window->isCreated());
  XMODAL_CL(wait);  // harmless again
  const Value second = data::AYN_WAIT("Noch einmal");
  auto label = t::findByCaption(gui::requireControl(second), "Noch einmal");
  ASSERT_NE(label, nullptr);
  XMODAL_CL(Value(label));  // from a control inside it
  EXPECT_FALSE(gui::requireControl(second)->isCreated());
}

}  // namespace
