/*
 * Keeps the program's named lists in one map, keyed by the trimmed upper-case name and guarded by
 * a single mutex. XT_ARR adds an empty list for an unknown name, so XT_HASARR is true for that
 * name afterwards.
 */
#include "ui/fields/named_lists.h"

#include <map>
#include <mutex>

#include "core/text.h"

namespace ui::fields {

using core::Value;

namespace {
std::mutex listsMutex;
std::map<std::string, Value>& lists() {
  static std::map<std::string, Value> all;
  return all;
}
std::string key(const std::string& name) {
  return core::upper(core::alltrim(name));
}
}  // namespace

void XT_SETARR(const std::string& name, const Value& rows) {
  std::lock_guard lock(listsMutex);
  // A value that is not an array is stored as an empty list.
  lists()[key(name)] = rows.isArray() ? rows : Value::array();
}

Value XT_ARR(const std::string& name) {
  std::lock_guard lock(listsMutex);
  Value& list = lists()[key(name)];
  if (!list.isArray()) list = Value::array();
  return list;
}

bool XT_HASARR(const std::string& name) {
  std::lock_guard lock(listsMutex);
  return lists().count(key(name)) > 0;
}

void XT_CLEAR() {
  std::lock_guard lock(listsMutex);
  lists().clear();
}

}  // namespace ui::fields
