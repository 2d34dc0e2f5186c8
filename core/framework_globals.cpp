#include "core/framework_globals.h"

#include <map>
#include <mutex>

#include "core/globals.h"

namespace core {

namespace {
std::mutex hotKeyMutex;
std::map<int, Value>& hotKeys() {
  static std::map<int, Value> table;
  return table;
}
}  // namespace

void declareFrameworkGlobals(const FrameworkSettings& settings) {
  std::string dir = settings.dataDir;
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();  // "C:\ZOV\" -> "C:\ZOV", "C:\" -> "C:"
  auto& g = globals();
  g.declare("yDate0", Date());
  g.declare("yFocus", Value());
  g.declare("yFixKey", Value::array());
  g.declare("oStatus", Value());
  g.declare("oHelp", Value());
  g.declare("yTmBusy", 0);
  g.declare("yBusy", 0);
  g.declare("p2HTTPlog", settings.httpLog);
  g.declare("yDir_Sv", dir);
  Value trace = Value::arrayOf(50);
  for (auto& line : trace.elements()) line = Value("");
  g.declare("yTrace", trace);
  std::lock_guard lock(hotKeyMutex);
  hotKeys().clear();
}

void setHotKey(int keyCode, const Value& handler) {
  std::lock_guard lock(hotKeyMutex);
  auto& g = globals();
  Value codes = g.getOr("yFixKey", Value());
  if (!codes.isArray()) {
    codes = Value::array();
    g.set("yFixKey", codes);
  }
  auto& list = codes.elements();
  std::erase_if(list, [keyCode](const Value& v) { return v.isNumber() && v.integer() == keyCode; });
  if (handler.isNil()) {
    hotKeys().erase(keyCode);
    return;
  }
  hotKeys()[keyCode] = handler;
  list.push_back(Value(keyCode));
}

Value hotKeyHandler(int keyCode) {
  std::lock_guard lock(hotKeyMutex);
  auto it = hotKeys().find(keyCode);
  return it == hotKeys().end() ? Value() : it->second;
}

}  // namespace core
