// Name resolution: entry fields and browse columns are bound to values by name. A name
// resolves, without regard to case, to
//   "ALIAS->FIELD"  the field of the table open under that alias,
//   "FIELD"         else a field of the table in the current work area,
//   "NAME"          else a program-wide variable (globals.h),
// and the resolved value can be read and written. typeOfName() answers the type inquiry:
// the value's letter, "U" when the name denotes nothing.
//
// The table engine lies above this folder; the table layer installs the field access once
// (data::initFramework). Without it only variables resolve.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/value.h"

namespace core {

struct FieldAccess {
  // alias "" = the current work area. Nothing when there is no such alias or field.
  std::function<std::optional<Value>(std::string_view alias, std::string_view field)> read;
  // False when there is no such alias or field; a refused write (no lock) raises.
  std::function<bool(std::string_view alias, std::string_view field, const Value& v)> write;
};
void setFieldAccess(FieldAccess access);  // {} removes it

// Reading or writing a name that denotes nothing raises RuntimeFailure (an undefined name).
Value readName(std::string_view name);
void writeName(std::string_view name, const Value& v);
std::string typeOfName(std::string_view name);
bool nameExists(std::string_view name);

}  // namespace core
