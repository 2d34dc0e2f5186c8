#include "ui/framework/trace.h"

#include "core/globals.h"

namespace ui::framework {

void insertTrace(const std::string& line) {
  const core::Value trace = core::globals().getOr("yTrace", core::Value());
  if (!trace.isArray() || trace.size() == 0) return;
  auto& lines = trace.elements();
  lines.pop_back();
  lines.insert(lines.begin(), core::Value(line));
}

}  // namespace ui::framework
