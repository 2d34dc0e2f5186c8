#include "ui/framework/trace.h"

#include <mutex>

#include "core/globals.h"
#include "core/text.h"
#include "platform/clock/clock.h"

namespace ui::framework {

void addTraceLine(const std::string& line) {
  // Buttons and keys of several program threads trace into the one array: each shift is done
  // whole before the next.
  static std::mutex shifting;
  std::lock_guard lock(shifting);
  const core::Value trace = core::globals().getOr("yTrace", core::Value());
  if (!trace.isArray() || trace.size() == 0) return;
  auto& lines = trace.elements();
  for (std::size_t i = lines.size() - 1; i > 0; --i) lines[i] = lines[i - 1];
  lines[0] = core::Value(line);
}

std::string actionTraceLine(const core::Value& object, std::size_t width, const core::Value& action,
                            const std::string& between) {
  const std::string who =
      core::padRight(core::left(core::toDisplayText(object), static_cast<long>(width)), width);
  return platform::clock::timeOfDay() + "  " + who + between + core::toDisplayText(action);
}

}  // namespace ui::framework
