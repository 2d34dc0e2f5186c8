#include "masks/show_value.h"

#include "platform/gui/boxes.h"

namespace masks {

namespace {
// An array may hold itself; deeper than this is shown as "{...}".
constexpr int kDeepest = 8;

std::string textOf(const core::Value& v, int depth) {
  if (!v.isArray()) return core::toDisplayText(v);
  if (depth >= kDeepest) return "{...}";
  std::string out = "{";
  const auto& elements = v.elements();
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (i > 0) out += ", ";
    out += textOf(elements[i], depth + 1);
  }
  return out + "}";
}
}  // namespace

std::string valueText(const core::Value& v) {
  return textOf(v, 0);
}

void XW(const core::Value& v) {
  platform::gui::messageBox(valueText(v));
}

}  // namespace masks
