// The manifest reader asks the operator only in master mode, which the fuzz target never
// switches on: reaching a box here is a finding.
#include <cstdlib>

#include "platform/gui/boxes.h"

namespace platform::gui {

int confirmBox(const std::string&, const std::string&, bool, const core::Value&, int) {
  std::abort();
}

core::Value focusWindow() {
  std::abort();
}

}  // namespace platform::gui
