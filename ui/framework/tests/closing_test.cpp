// Change tracking and leaving a dialog with the save question, answered in the real question
// box; inserting into a multi-line edit.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/framework_globals.h"
#include "core/globals.h"
#include "core/object.h"
#include "core/text.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"
#include "platform/gui/control.h"
#include "platform/gui/testing/gui_testing.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"
#include "ui/framework/closing.h"
#include "ui/framework/dialog_builder.h"
#include "ui/framework/tests/framework_fixture.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
namespace dbf = platform::dbf;
using namespace core::literals;
using core::Value;
using namespace ui::framework;

namespace {

using ClosingTest = framework_test::FrameworkTest;

// A dialog with one bound text field that started as "Meier".
struct Form {
  // The field sits directly on the dialog, not on its drawing area.
  Value dialog;
  gui::Control::Ref field;
};

// The cargo's Wert0 equals the value that is set, so a new form starts unchanged. Only the title
// differs between forms.
Form form(const std::string& title) {
  Form f;
  f.dialog = XDLG({}, title, core::arr(400, 250, "F"));
  f.field = gui::SingleLineEdit::make(gui::requireControl(f.dialog));
  Value cargo(ui::classes::ZFELD().create());
  core::setMember(cargo, "Typ", "C");
  core::setMember(cargo, "UpdRel", true);
  core::setMember(cargo, "Wert0", "Meier");
  f.field->setCargo(cargo);
  f.field->create({10, 100}, {150, 20});
  f.field->setValue("Meier");
  return f;
}

TEST_F(ClosingTest, AChangeIsFoundInTheFieldsAndStaysFound) {
  const Form f = form("Gast");
  const Value cargo = gui::requireControl(f.dialog)->cargo();
  // The dialog cargo's changed flag is NIL until a check runs.
  EXPECT_TRUE(core::memberOf(cargo, "changed").isNil());
  // XCP_CHA accepts a field and stores its answer in the cargo of the field's dialog.
  EXPECT_FALSE(XCP_CHA(Value(f.field)));
  EXPECT_FALSE(core::memberOf(cargo, "changed").isNil());  // NIL became false
  f.field->setValue("Meyer");
  EXPECT_TRUE(XCP_CHA(f.dialog));
  // Restoring the starting value does not clear the flag.
  f.field->setValue("Meier");
  EXPECT_TRUE(XCP_CHA(Value(f.field))) << "sticky once true";

  const Form g = form("Zweiter");
  // XCP_SET_CHA marks the dialog changed without any edit.
  XCP_SET_CHA(Value(g.field));
  EXPECT_TRUE(XCP_CHA(g.dialog));
  // NIL gives false, and a non-object is ignored without error.
  EXPECT_FALSE(XCP_CHA(Value()));
  XCP_SET_CHA(Value("kein Objekt"));  // nothing to mark
}

// Save says which value the save action returns. None means no action is passed at all.
enum class Save { None, Zero, Nil, True, False, Number };
enum class Answer { NoBox, Yes, No, Cancel };

struct BackCase {
  const char* name;
  bool changed;
  Value question;  // NIL: the standard question
  Save save;
  Answer answer;
  bool saveCalled;
  bool closed;
};

// The callback stores its arguments in calls so the test can check that it ran and with what. For
// Save::None the result is NIL rather than a callback.
Value saveAction(Save s, std::shared_ptr<std::vector<Value>> calls) {
  if (s == Save::None) return {};
  return Value(core::Callback([s, calls](const std::vector<Value>& a) {
    *calls = a;
    switch (s) {
      case Save::Zero:
        return Value(0);
      case Save::True:
        return Value(true);
      case Save::False:
        return Value(false);
      case Save::Number:
        return Value(2);
      default:
        return Value();
    }
  }));
}

TEST_F(ClosingTest, BackAsksWhetherToSaveOnlyWhenThereIsSomethingToSave) {
  // The box appears only when there is a change, a save action and a non-empty question. After
  // "Ja", a save returning 0 or false keeps the dialog open, while NIL, true or 2 close it. "Nein"
  // closes without saving, and "Abbrechen" keeps the dialog open.
  const BackCase cases[] = {
      {"no change", false, {}, Save::Nil, Answer::NoBox, false, true},
      {"changed, no save action", true, {}, Save::None, Answer::NoBox, false, true},
      {"changed, empty question", true, "", Save::Nil, Answer::NoBox, false, true},
      {"Ja, saving returns 0", true, {}, Save::Zero, Answer::Yes, true, false},
      {"Ja, saving returns false", true, {}, Save::False, Answer::Yes, true, false},
      {"Ja, saving returns NIL", true, {}, Save::Nil, Answer::Yes, true, true},
      {"Ja, saving returns true", true, {}, Save::True, Answer::Yes, true, true},
      {"Ja, saving returns 2", true, {}, Save::Number, Answer::Yes, true, true},
      {"Nein", true, {}, Save::Nil, Answer::No, false, true},
      {"Abbrechen", true, {}, Save::Nil, Answer::Cancel, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto calls = std::make_shared<std::vector<Value>>();
    auto made = std::make_shared<Form>();
    // A separate dialog holds the focus beforehand; on closing, yFocus must point back to it.
    auto before = gui::Dialog::make();
    before->create({0, 0}, {200, 100});
    before->setFocus();
    ASSERT_TRUE(t::waitUntil([&] { return before->hasFocus(); }));
    // Taking a snapshot of the box count lets each case check that exactly one box, or none,
    // appeared.
    const int boxesBefore = t::boxesShown();
    // XCP_BACK blocks while its box is open, so it runs on another thread and the test answers the
    // box from here.
    t::MainRun run([&] {
      *made = form("Gast");
      if (c.changed) made->field->setValue("Meyer");
      made->field->setFocus();
      // The arguments are the focused field, the question, NIL and the save action.
      XCP_BACK(made->field, c.question, Value(), saveAction(c.save, calls));
    });
    if (c.answer != Answer::NoBox) {
      auto box = t::waitForBox();
      ASSERT_TRUE(box.has_value());
      EXPECT_EQ(box->title, "Änderungen sichern ?"_w);
      EXPECT_EQ(box->text, "Möchten Sie die Änderungen sichern ?"_w);
      auto buttons = box->buttons;
      // The buttons are sorted because their order is not what the case checks.
      std::sort(buttons.begin(), buttons.end());
      EXPECT_EQ(buttons, (std::vector<std::string>{"Abbrechen", "Ja", "Nein"}));
      EXPECT_TRUE(box->question);
      EXPECT_EQ(box->ownerTitle, "Gast");  // over the window of the focused field
      ASSERT_TRUE(t::pressBoxButton(c.answer == Answer::Yes  ? "Ja"
                                    : c.answer == Answer::No ? "Nein"
                                                             : "Abbrechen"));
    }
    ASSERT_EQ(run.wait().how, t::Outcome::How::Returned);
    EXPECT_EQ(t::boxesShown() - boxesBefore, c.answer != Answer::NoBox ? 1 : 0);
    gui::Control::Ref dialog = gui::requireControl(made->dialog);
    EXPECT_EQ(!dialog->isCreated(), c.closed);
    EXPECT_EQ(!calls->empty(), c.saveCalled);
    if (c.saveCalled) {
      // The save action receives three arguments: the field, NIL and the field again.
      ASSERT_EQ(calls->size(), 3u);
      EXPECT_EQ(gui::asControl((*calls)[0]), made->field);
      EXPECT_TRUE((*calls)[1].isNil());
      EXPECT_EQ(gui::asControl((*calls)[2]), made->field);
    }
    if (c.closed) {  // the focus is asked back for the window that had it before
      EXPECT_TRUE(
          core::globals().get("yFocus").identical(Value(std::static_pointer_cast<gui::Control>(before))));
    }
    if (c.answer == Answer::Cancel) {  // back in the field the operator was in
      EXPECT_TRUE(t::waitUntil([&] { return made->field->hasFocus(); }));
    }
    // All cases run inside one test, so each case resets the program and declares the globals
    // again, as SetUp would.
    t::resetProgram();
    core::declareFrameworkGlobals({});
    core::globals().declare("yMDI", Value());
  }
}

TEST_F(ClosingTest, BackClosesTheDialogsWorkAreas) {
  // TempDrives provides the C: drive that the path below uses.
  testing_support::TempDrives drives;
  platform::fs::makeDir("C:\\ZOV\\");
  platform::fs::setCurrentDir("C:\\ZOV\\");
  dbf::createTable("gast", {{"NAME", 'C', 10, 0}});
  // The same table is opened three times, in areas 2, 4 and 6, under different aliases.
  dbf::use("gast", 2, {.alias = "GAST_DLG"});
  dbf::use("gast", 4, {.alias = "GAST_ENQ"});
  dbf::use("gast", 6, {.alias = "GAST"});
  const Form f = form("Gast");
  // Alias and cEnq_WA in the dialog cargo name the areas XCP_BACK closes. GAST is not named and
  // stays open in area 6.
  core::setMember(gui::requireControl(f.dialog)->cargo(), "Alias", "GAST_DLG");
  core::setMember(gui::requireControl(f.dialog)->cargo(), "cEnq_WA", "GAST_ENQ");
  // With no change there is no question, so the dialog closes at once.
  XCP_BACK(f.dialog);
  EXPECT_FALSE(gui::requireControl(f.dialog)->isCreated());
  EXPECT_EQ(dbf::areaOf("GAST_DLG"), 0);
  EXPECT_EQ(dbf::areaOf("GAST_ENQ"), 0);
  EXPECT_EQ(dbf::areaOf("GAST"), 6);
  // Afterwards, area 1 is the selected one.
  EXPECT_EQ(dbf::selected(), 1);
}

TEST_F(ClosingTest, InsertingIntoAMultiLineEditMarksItsDialogChanged) {
  const Value dlg = XDLG({}, "Notiz", core::arr(400, 250, "F"));
  auto note = gui::MultiLineEdit::make(gui::requireControl(dlg));
  note->create({10, 50}, {300, 150});
  // The first insert passes no dialog, and the second appends to the text already there.
  XMLE_INSERT(Value(note), Value(), "Zimmer 12");
  XMLE_INSERT(Value(note), dlg, ", Balkon");
  EXPECT_EQ(note->value().text(), "Zimmer 12, Balkon");
  // Inserting moves the focus into the edit.
  EXPECT_TRUE(t::waitUntil([&] { return note->hasFocus(); }));
  // Passing the dialog sets changed to true in its cargo.
  EXPECT_TRUE(core::memberOf(gui::requireControl(dlg)->cargo(), "changed").logical());
  EXPECT_TRUE(XCP_CHA(dlg));
  // A NIL edit does nothing and raises no error.
  XMLE_INSERT(Value(), dlg, "nichts");  // no edit: nothing
}

}  // namespace
