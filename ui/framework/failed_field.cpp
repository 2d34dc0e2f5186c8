/*
 * Holds a single shared marker behind a mutex, so threads read and write whole values; clearing
 * stores NIL.
 */
#include "ui/framework/failed_field.h"

#include <mutex>

namespace ui::framework {
namespace {

std::mutex markerMutex;
core::Value marker;

}  // namespace

core::Value failedField() {
  std::lock_guard lock(markerMutex);
  return marker;
}

void setFailedField(const core::Value& field) {
  std::lock_guard lock(markerMutex);
  marker = field;
}

void clearFailedField() {
  setFailedField(core::Value());
}

}  // namespace ui::framework
