/*
 * Registers the entry fields' handlers by name in the core function table, after the keyboard
 * dispatch. Each entry unpacks its positional arguments through arg, which gives NIL past the end,
 * and forwards them, returning NIL where the handler gives nothing back.
 */
#include "ui/fields/field_functions.h"

#include "core/functions.h"
#include "ui/fields/field_keys.h"
#include "ui/fields/field_validation.h"
#include "ui/framework/keyboard.h"

namespace ui::fields {

using core::Value;

namespace {
Value arg(const std::vector<Value>& a, std::size_t i) {
  return i < a.size() ? a[i] : Value();
}
}  // namespace

void registerFieldFunctions() {
  ui::framework::registerKeyboardDispatch();
  // (key, field, lEdit)
  core::registerFunction("XSLE_KEY", [](const std::vector<Value>& a) {
    // A key that is not a number is ignored, and a missing or non-logical lEdit counts as false.
    if (arg(a, 0).isNumber())
      XSLE_KEY(static_cast<int>(arg(a, 0).integer()), arg(a, 1), arg(a, 2).logicalOr(false));
    return Value();
  });
  core::registerFunction("XSLE_VAL", [](const std::vector<Value>& a) { return Value(XSLE_VAL(arg(a, 0))); });
  core::registerFunction("XSLE_FOC", [](const std::vector<Value>& a) {
    XSLE_FOC(arg(a, 0));
    return Value();
  });
  core::registerFunction("XSLE_EXEC_VAL",
                         [](const std::vector<Value>& a) { return XSLE_EXEC_VAL(arg(a, 0)); });
  // (new state, check box, lEdit, bVal)
  core::registerFunction("XSLE_VALCHK", [](const std::vector<Value>& a) {
    return XSLE_VALCHK(arg(a, 0), arg(a, 1), arg(a, 2).logicalOr(false), arg(a, 3));
  });
}

}  // namespace ui::fields
