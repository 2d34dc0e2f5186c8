// The updater's own record of the version it installed completely, a small file in the
// installation (kCompletedFile). ZOV writes its version into ini.dbf only when it starts; until
// then ini.dbf still names the version before, and a second run would back the new files up
// as the old version and install them again. The record counts only while every file the
// update installed is still there as it was installed: a backup put back, or another copy of
// ZOV, brings other files, and the record no longer holds.
#pragma once

#include <string>
#include <vector>

namespace app {

// Writes the record (on the disk) for the files of these names now in installDir; false when
// it cannot.
bool recordCompletedUpdate(const std::string& installDir, const std::string& version,
                           const std::vector<std::string>& installedNames);
// The version of the record, or "" when there is none that still holds.
std::string completedUpdate(const std::string& installDir);

}  // namespace app
