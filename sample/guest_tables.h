// The guest table as every part of the register opens it: through the catalogue (XOPEN1), so
// that a writer has every index of the table open and moves a changed record's keys in all of
// them. A rename written with an index missing leaves a stale key there, and the next list over
// that index finds it damaged.
//
// The register's own indexes are built here with their key expressions, for the demo data and
// for their repair: a damaged index found when a list opens is built anew when the table can be
// had exclusively; when another workstation has the table open, the list goes on without its
// indexes and the operator is told.
#pragma once

#include <string>

namespace sample {

struct IndexFile {
  const char* name;
  const char* key;
};
// The guest table's indexes in catalogue order: the name order first.
inline constexpr IndexFile kGuestIndexes[] = {{"gast", "UPPER(NAME)"}, {"gast_nr", "GAST_NR"}};

// Opens gast in a new work area with every index of the catalogue and selects it; returns its
// alias. A damaged index is left off (XOPEN_IDX) and yinderr set.
std::string openGuestTable();

// Builds the guest table's indexes anew; needs the table exclusively (raises when another
// program has it open). dir: the data directory (program path with a backslash) or "".
void buildGuestIndexes(const std::string& dir = "");

enum class IndexState { Sound, Rebuilt, Damaged };
// Whether the guest table's indexes can be opened; a damaged one is built anew where it can be.
IndexState checkGuestIndexes();

}  // namespace sample
