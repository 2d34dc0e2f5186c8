/*
 * Opens the guest table through the catalogue and builds its indexes from kGuestIndexes.
 * checkGuestIndexes opens the table once to learn from yinderr whether an index is damaged and, if
 * so, rebuilds all of them where the table can be had exclusively.
 */
#include "sample/guest_tables.h"

#include "core/failure.h"
#include "core/globals.h"
#include "data/open.h"
#include "platform/dbf/workarea.h"

namespace sample {

namespace dbf = platform::dbf;

std::string openGuestTable() {
  return data::XOPEN1("gast", 0);
}

void buildGuestIndexes(const std::string& dir) {
  dbf::Table t(dbf::hostPath(dir + "gast", ".dbf"), {.exclusive = true});
  for (const IndexFile& index : kGuestIndexes)
    t.createIndex(dbf::hostPath(dir + index.name, ".ntx"), index.key);
}

IndexState checkGuestIndexes() {
  // The caller's selection is restored after the probe.
  const int previous = dbf::selected();
  core::globals().set("yinderr", core::Value(false));
  const std::string alias = openGuestTable();
  if (!alias.empty()) dbf::closeArea();
  dbf::select(previous);
  if (!core::globals().getOr("yinderr", core::Value(false)).logicalOr(false)) return IndexState::Sound;
  try {
    buildGuestIndexes();
  } catch (const core::RuntimeFailure&) {
    return IndexState::Damaged;  // open at another workstation: no exclusive use now
  }
  return IndexState::Rebuilt;
}

}  // namespace sample
