// The backup of the installation directory before anything in it is replaced, the removal of
// surplus backups, and the renaming of backups made under the older naming scheme.
#pragma once

#include <functional>
#include <string>

namespace app {

// Entries "BAK_*.*" become "ZOV_SICH_U" + version + "_" + their date, with "(02)" … "(20)"
// when the name is taken.
void renameOldBackups(const std::string& installDir);

// Name of the next backup directory of today for the version (without dots), e.g.
// "C:\ZOV\ZOV_SICH_U43F_2018_05_02(02)".
std::string nextBackupDir(const std::string& installDir, const std::string& versionNoDots);

inline constexpr const char* kBackupIdFile = "ZOV_BAK_ID.txt";
// A backup is built under this prefix and renamed only when complete; what is left under it
// belongs to an interrupted run.
inline constexpr const char* kUnfinishedBackupPrefix = "ZOV_SICH_TEMP_";
// The file in the installation that one running updater holds locked; no part of ZOV.
inline constexpr const char* kRunLockFile = "zovupd.lck";
// The updater's record of the version it installed completely (completion.h); no part of ZOV.
inline constexpr const char* kCompletedFile = "zovupd_fertig.txt";

// Copies every plain file of the installation directory into a new backup directory and
// writes ZOV_BAK_ID.txt there; advances nSiz1, nAnz1 and nStepR. The backup is built under a
// temporary name (kUnfinishedBackupPrefix) and gets its real name only when every file is in
// it whole and its identification file is on the disk. A backup that cannot be made
// completely ends the run through XERR before anything of the installation is touched.
// Returns the backup directory.
std::string makeBackup(const std::string& installDir, const std::string& version,
                       const std::string& houseName);

// Called with the name of each file once its copy is in the unfinished backup (an observer of
// the backup's progress; a test stops a run there).
using BackupObserver = std::function<void(const std::string& fileName)>;
void setBackupObserver(BackupObserver observer);

// Removes what interrupted backups left under the temporary name (folders, files, links).
void removeUnfinishedBackups(const std::string& installDir);

// A backup directory with its identification file.
bool isCompleteBackup(const std::string& dir);
// The version its identification file names ("Vers: "), or "" when it names none.
std::string backupVersion(const std::string& dir);
// The complete backup last made, or "" when there is none.
std::string lastCompleteBackup(const std::string& installDir);

// Keeps the two backups that sort first (names compared in upper case) and every backup of
// the first one's version, and never the backup that makeBackup made in this run. Backups
// without their identification file do not count and are left alone.
void rotateBackups(const std::string& installDir);

}  // namespace app
