// Keys typed ahead: the operator types on while the program thread is still busy with an earlier
// key (or with something else entirely). Fields built by XSLE of every typed kind must end
// exactly as when the same keys are typed slowly, each handled before the next goes in.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "fields_fixture.h"
#include "platform/gui/events.h"
#include "ui/fields/entry_field.h"
#include "ui/fields/write_back.h"
#include "ui/framework/focus.h"
#include "ui/framework/push_bar.h"

namespace gui = platform::gui;
namespace t = platform::gui::testing;
using core::Value;
using namespace std::chrono_literals;

namespace {

struct TypedAheadCase {
  const char* name;
  Value description;  // {NIL, Typ, Length, Decim, Capital or P1000, value}
  std::string keys;
  std::string shown;  // what the field shows after the keys
};

class TypedAheadTest : public FieldsTest, public ::testing::WithParamInterface<TypedAheadCase> {
 protected:
  gui::Control::Ref buildField() {
    const gui::Control::Ref f =
        gui::requireControl(ui::fields::XSLE(Value(area), "Feld", GetParam().description, true));
    f->setValue(Value(""));
    return f;
  }
  static std::string shown(const gui::Control::Ref& f) { return f->value().textOr(""); }
};

TEST_P(TypedAheadTest, TheFieldEndsAsWhenTypedSlowly) {
  const TypedAheadCase& c = GetParam();
  settle();

  const gui::Control::Ref slowly = buildField();
  for (char key : c.keys) {
    t::typeText(slowly, std::string(1, key));
    settleTyping();
  }
  EXPECT_EQ(shown(slowly), c.shown) << "typed slowly";

  // Every key in one turn of the window thread, before the program thread handles any.
  const gui::Control::Ref inOneTurn = buildField();
  t::typeText(inOneTurn, c.keys);
  settleTyping();
  EXPECT_EQ(shown(inOneTurn), shown(slowly)) << "typed in one turn";

  // At the operator's pace, 80 ms a key, while the program thread is busy for the first 250 ms.
  const gui::Control::Ref behindBusy = buildField();
  std::atomic<bool> typed{false};
  std::thread typist([&] {
    for (char key : c.keys) {
      t::typeText(behindBusy, std::string(1, key));
      std::this_thread::sleep_for(80ms);
    }
    typed = true;
  });
  std::this_thread::sleep_for(250ms);
  while (!typed) gui::drainEvents(2);
  typist.join();
  settleTyping();
  EXPECT_EQ(shown(behindBusy), shown(slowly)) << "typed behind a busy program";
}

const TypedAheadCase kEveryTypedKind[] = {
    TypedAheadCase{"CapitalFirst", core::arr(Value(), "C", 20, 0, true, ""), "meier", "Meier"},
    TypedAheadCase{"AllCapitals", core::arr(Value(), "C", 20, 0, "A", ""), "huber jun", "HUBER JUN"},
    TypedAheadCase{"NumberWithGroupingAndComma", core::arr(Value(), "N", 9, 2, true, 0.0), "1234567,89",
                   "1234567,89"},
    TypedAheadCase{"NegativeNumber", core::arr(Value(), "N", 6, 1, true, 0.0), "-12,5x", "-12,5"},
    TypedAheadCase{"DateWithCentury", core::arr(Value(), "D", 8, 0, Value(), Value()), "24122026",
                   "24.12.2026"},
    TypedAheadCase{"DateShort", core::arr(Value(), "D", 6, 0, Value(), Value()), "241226", "24.12.26"},
    TypedAheadCase{"DateCompletedLater", core::arr(Value(), "D1", 8, 0, Value(), Value()), "2412", "24.12"}};

std::string caseName(const ::testing::TestParamInfo<TypedAheadCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(EveryTypedKind, TypedAheadTest, ::testing::ValuesIn(kEveryTypedKind), caseName);

// The operator types on and clicks the dialog's button at once, while the program thread is
// still busy: the button's action reads the field with every key in it, and writes back what
// the same keys typed slowly write back.
class ClickAfterTypingTest : public FieldsTest, public ::testing::WithParamInterface<TypedAheadCase> {
 protected:
  void SetUp() override {
    FieldsTest::SetUp();
    core::globals().declare("xFeld", Value());
    const Value save(core::Callback([this](const std::vector<Value>&) {
      read = field->value().textOr("");
      ui::fields::XP_GET(Value(field));
      saved = core::globals().get("xFeld");
      ++saves;
      return Value();
    }));
    button = gui::requireControl(ui::framework::XPUSH0(Value(area), core::arr(400, 60), 80, "Sichern", save));
  }
  // A field bound to xFeld, empty, with the focus.
  void buildField() {
    Value description = GetParam().description;
    const bool isDate = description[2].text().starts_with("D");
    core::globals().set("xFeld", isDate ? Value(core::Date()) : description[6]);
    description[1] = Value("xFeld");
    field = gui::requireControl(ui::fields::XSLE(Value(area), "Feld", description, true));
    field->setValue(Value(""));
    field->setFocus();
    settleTyping();
  }
  // Handles the program's events until the button's action has run (and what came with it).
  void untilSaved(int count) {
    ASSERT_TRUE(t::waitUntil([&] {
      gui::drainEvents(1);
      return saves == count && t::inputHeldBack() == 0;
    })) << "saved "
        << saves << " times, " << t::inputHeldBack() << " inputs held";
    settleTyping();
  }

  gui::Control::Ref field, button;
  std::string read;  // the field's text as the action read it
  Value saved;       // what it wrote back
  int saves = 0;
};

TEST_P(ClickAfterTypingTest, TheButtonReadsEveryKey) {
  const TypedAheadCase& c = GetParam();
  buildField();
  for (char key : c.keys) {
    t::typeText(field, std::string(1, key));
    settleTyping();
  }
  EXPECT_EQ(field->value().textOr(""), c.shown) << "typed slowly";
  t::click(button);
  untilSaved(1);
  // Leaving the field shows it in its own form (grouped, a date completed).
  const std::string readSlowly = read;
  const Value savedSlowly = saved;

  // Every key and the click in one turn of the window thread, before the program handles any.
  buildField();
  t::inOneTurn([&] {
    t::typeText(field, c.keys);
    t::click(button);
  });
  untilSaved(2);
  EXPECT_EQ(read, readSlowly) << "clicked in the same turn";
  EXPECT_TRUE(ui::fields::sameFieldValue(saved, savedSlowly)) << "clicked in the same turn";

  // At the operator's pace, 30 ms a key and the click right after the last, while the program
  // thread is busy with something else until the operator is done.
  buildField();
  std::atomic<bool> clicked{false};
  std::thread typist([&] {
    for (char key : c.keys) {
      t::typeText(field, std::string(1, key));
      std::this_thread::sleep_for(30ms);
    }
    t::click(button);
    clicked = true;
  });
  while (!clicked) std::this_thread::sleep_for(10ms);
  typist.join();
  untilSaved(3);
  EXPECT_EQ(read, readSlowly) << "clicked behind a busy program";
  EXPECT_TRUE(ui::fields::sameFieldValue(saved, savedSlowly)) << "clicked behind a busy program";
}

INSTANTIATE_TEST_SUITE_P(EveryTypedKind, ClickAfterTypingTest, ::testing::ValuesIn(kEveryTypedKind),
                         caseName);

// A key's handler may wait for the operator: here Enter runs the field's own rule, which asks in
// a dialog of its own. The keys typed after Enter wait for the rule; the operator's click in
// that dialog does not wait for them, or the rule would never end.
TEST_F(FieldsTest, TheClickAKeysHandlerWaitsForIsNotHeldBehindTheKeysAfterThatKey) {
  int asked = 0;
  const Value rule(core::Callback([&](const std::vector<Value>&) {
    ++asked;
    const Value question = ui::framework::XDLG({}, "Frage", core::arr(300, 150, "F"));
    const Value questionArea(static_cast<gui::Dialog&>(*gui::requireControl(question)).drawingArea());
    ui::framework::XPUSH0(questionArea, core::arr(10, 10), 80, "Weiter",
                          Value(core::Callback([question](const std::vector<Value>&) {
                            gui::requireControl(question)->destroy();
                            return Value();
                          })));
    ui::framework::XP_LOOP(question);
    return Value(true);
  }));
  const gui::Control::Ref field = gui::requireControl(ui::fields::XSLE(
      Value(area), "Feld", core::arr(Value(), "C", 20, 0, false, ""), true, Value(), Value(), rule));
  field->setValue(Value(""));
  field->setFocus();
  settleTyping();

  std::atomic<bool> answered{false};
  std::thread operatorHands([&] {
    const gui::Control::Ref question = t::waitForWindow("Frage");
    gui::Control::Ref next;
    if (!question || !t::waitUntil([&] { return (next = t::findByCaption(question, "Weiter")) != nullptr; }))
      return;
    t::click(next);
    answered = t::waitUntil([&] { return !question->isCreated(); }, 3s);
    if (!answered) question->destroy();  // ends the rule's loop, so that the test can end
  });
  t::inOneTurn([&] {
    t::typeText(field, "ab");
    t::pressProgramKey(field, gui::key::kEnter);
    t::typeText(field, "cd");
  });
  settleTyping();
  operatorHands.join();
  settleTyping();
  EXPECT_TRUE(answered) << "the click in the rule's dialog went in while the rule waited";
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(field->value().textOr(""), "abcd");
}

}  // namespace
