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

INSTANTIATE_TEST_SUITE_P(
    EveryTypedKind, TypedAheadTest,
    ::testing::Values(
        TypedAheadCase{"CapitalFirst", core::arr(Value(), "C", 20, 0, true, ""), "meier", "Meier"},
        TypedAheadCase{"AllCapitals", core::arr(Value(), "C", 20, 0, "A", ""), "huber jun", "HUBER JUN"},
        TypedAheadCase{"NumberWithGroupingAndComma", core::arr(Value(), "N", 9, 2, true, 0.0), "1234567,89",
                       "1234567,89"},
        TypedAheadCase{"NegativeNumber", core::arr(Value(), "N", 6, 1, true, 0.0), "-12,5x", "-12,5"},
        TypedAheadCase{"DateWithCentury", core::arr(Value(), "D", 8, 0, Value(), Value()), "24122026",
                       "24.12.2026"},
        TypedAheadCase{"DateShort", core::arr(Value(), "D", 6, 0, Value(), Value()), "241226", "24.12.26"},
        TypedAheadCase{"DateCompletedLater", core::arr(Value(), "D1", 8, 0, Value(), Value()), "2412",
                       "24.12"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
