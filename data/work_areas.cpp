/*
 * Exposes reads and writes of the calling thread's table fields as a core::FieldAccess, resolving
 * an alias to its table, and closes all work areas.
 */
#include "data/work_areas.h"

#include "platform/dbf/workarea.h"

namespace data {

namespace {
platform::dbf::Table* tableOf(std::string_view alias) {
  using namespace platform::dbf;
  // An empty alias means the selected area; an area of 0 or less yields no table, so the field is
  // reported as absent.
  int area = alias.empty() ? selected() : areaOf(std::string(alias));
  if (area <= 0) return nullptr;
  return tableIn(area);
}
}  // namespace

core::FieldAccess workAreaFields() {
  core::FieldAccess access;
  access.read = [](std::string_view alias, std::string_view field) -> std::optional<core::Value> {
    platform::dbf::Table* t = tableOf(alias);
    if (t == nullptr || t->fieldIndex(field) < 0) return std::nullopt;
    return t->get(field);
  };
  access.write = [](std::string_view alias, std::string_view field, const core::Value& v) {
    platform::dbf::Table* t = tableOf(alias);
    if (t == nullptr || t->fieldIndex(field) < 0) return false;
    t->put(field, v);
    return true;
  };
  return access;
}

void XDBCLOSEALL() {
  platform::dbf::closeAll();
}

}  // namespace data
