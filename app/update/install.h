// Moving files: from a local manifest directory into the staging directory, and from the
// staging directory into the installation, program files (ZOV.EXE and DLLs) last.
//
// No file of the installation is ever missing or cut short: each new file is copied beside
// the old one under a temporary name, checked, put on the disk and then renamed over the old
// one, so a full disk or a killed run leaves the old file whole. The installation phase is
// marked by a file in the staging directory, written before the first file is replaced and
// removed after the last: a run that finds it knows the installation is part old, part new.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/update/manifest.h"

namespace app {

enum FileKind { kOrdinaryFile = 1, kHelpFile = 2, kProgramFile = 3 };

int UPD_TYP(const std::string& targetName);

// Copies one file; returns when it is in place (or, for the help file, skipped), otherwise
// ends the run through XERR (with the recovery advice for program files).
void UPD_COPY(const std::string& sourceName, const std::string& targetName, const std::string& sourceDir,
              const std::string& targetDir, int kind = kOrdinaryFile, const std::string& version = "");

// Called with the target path of each file of the installation just before the new file
// takes its place (an observer of the installation's progress; a test stops a run there).
using ReplaceObserver = std::function<void(const std::string& targetPath)>;
void setReplaceObserver(ReplaceObserver observer);

// Empties the staging directory and copies the selected rows from the manifest directory.
void stageFromLocalDir(const Rows& selected, const std::string& manifestDir, const std::string& stagingDir);

// Installs the staged files: every other file first, then the program files. Sets nStepR to
// 0.5 between the two passes. The installation marker stands in the staging directory from
// before the first file is replaced until after the last.
void installStaged(const Rows& selected, const std::string& stagingDir, const std::string& installDir);

// --- the way back -----------------------------------------------------------------------------

// The backup that holds the installation as it was before this update (made by this run, or
// by the run that an interrupted installation came from), and whether the installation is
// already part old, part new when this run begins. Every failure of a mixed installation, and
// every failure while program files are replaced, then ends with the recovery advice and the
// name of that backup. The driver sets it for each run; empty: not known.
struct RecoveryPoint {
  std::string backupDir;
  bool mixed = false;
};
void setRecoveryPoint(const RecoveryPoint& point);
RecoveryPoint recoveryPoint();
// Ends the run through XERR: with the advice (and the backup's name) when programFiles is
// set or the installation is mixed.
[[noreturn]] void failUpdate(const std::string& message, bool programFiles = false);

// --- the installation marker --------------------------------------------------------------------

inline constexpr const char* kInstallMarker = "inst_laeuft.txt";
// Writes the marker (on the disk) naming the backup; false when it cannot be written.
bool writeInstallMarker(const std::string& stagingDir, const std::string& backupDir);
// The backup the marker names ("" when it names none), or nothing when there is no marker.
std::optional<std::string> readInstallMarker(const std::string& stagingDir);
void removeInstallMarker(const std::string& stagingDir);

// Empties the staging directory for a new fill. Whatever stands in its place that is not a
// real directory (a link) is removed itself, never what it points to; the marker of an
// interrupted installation is never removed, not even for a moment. False when no empty real
// directory (but for the marker) could be made. A download keeps the partial files of downloads
// cut off before, so that they go on where they stopped.
enum class KeepPartialDownloads { No, Yes };
bool resetStagingDir(const std::string& stagingDir, KeepPartialDownloads keep = KeepPartialDownloads::No);

}  // namespace app
