/*
 * Keeps one process-wide map from trimmed, upper-cased names to callback values behind one mutex.
 * callFunction looks the name up under the lock and calls the result after the lock is released,
 * so a callback may itself register or call functions.
 */
#include "core/functions.h"

#include <map>
#include <mutex>
#include <string>

#include "core/failure.h"
#include "core/text.h"

namespace core {

namespace {
std::mutex tableMutex;
std::map<std::string, Value>& table() {
  static std::map<std::string, Value> t;  // key: upper-case name
  return t;
}
}  // namespace

void registerFunction(std::string_view name, Callback function) {
  std::lock_guard lock(tableMutex);
  table()[upper(alltrim(name))] = Value(std::move(function));
}

void unregisterFunction(std::string_view name) {
  std::lock_guard lock(tableMutex);
  table().erase(upper(alltrim(name)));
}

Value findFunction(std::string_view name) {
  std::lock_guard lock(tableMutex);
  auto it = table().find(upper(alltrim(name)));
  return it == table().end() ? Value() : it->second;
}

Value callFunction(std::string_view name, const std::vector<Value>& args) {
  Value f = findFunction(name);
  // The error shows the name as passed, before trimming.
  if (f.isNil()) throw RuntimeFailure("undefined function: " + std::string(name));
  return f.call(args);
}

}  // namespace core
