#include "app/update/install.h"

#include <mutex>

#include "app/window/appsys.h"
#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "net/partial_download.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"

using namespace core::literals;
namespace fs = platform::fs;

namespace app {

namespace {

const std::string ycr = "\r\n";
const std::string kBackupLabel = "Sicherung: ";

std::mutex recoveryMutex;
RecoveryPoint recovery;
ReplaceObserver replaceObserver;

}  // namespace

void setRecoveryPoint(const RecoveryPoint& point) {
  std::lock_guard lock(recoveryMutex);
  recovery = point;
}

RecoveryPoint recoveryPoint() {
  std::lock_guard lock(recoveryMutex);
  return recovery;
}

void failUpdate(const std::string& message, bool programFiles) {
  const RecoveryPoint point = recoveryPoint();
  const bool inconsistent = programFiles || point.mixed;
  std::string text = message;
  // The advice says a backup was made just before; after an interrupted run that is not so,
  // and the operator must know which one holds the installation as it was.
  if (inconsistent && !point.backupDir.empty())
    text +=
        ycr + ycr + "Die letzte vollständige Datensicherung liegt im Verzeichnis"_w + ycr + point.backupDir;
  XERR(text, inconsistent);
}

void setReplaceObserver(ReplaceObserver observer) {
  std::lock_guard lock(recoveryMutex);
  replaceObserver = std::move(observer);
}

namespace {
void aboutToReplace(const std::string& targetPath) {
  ReplaceObserver observer;
  {
    std::lock_guard lock(recoveryMutex);
    observer = replaceObserver;
  }
  if (observer) observer(targetPath);
}
}  // namespace

int UPD_TYP(const std::string& targetName) {
  std::string name = core::upper(core::rtrim(targetName));
  if (name == "ZOV.EXE" || core::right(name, 4) == ".DLL") return kProgramFile;
  if (name == "ZOV-HELP.CHM") return kHelpFile;
  return kOrdinaryFile;
}

void UPD_COPY(const std::string& sourceName, const std::string& targetName, const std::string& sourceDir,
              const std::string& targetDir, int kind, const std::string& /*version*/) {
  const std::string target = targetName.empty() ? sourceName : targetName;
  const bool programFile = kind == kProgramFile;
  const std::string dir = fs::withSlash(core::rtrim(targetDir));
  const std::string from = fs::withSlash(core::rtrim(sourceDir)) + sourceName;
  const std::string to = dir + target;
  const std::string cannotWrite = "Die Datei Datei >> " + to + " <<" + ycr + "kann nicht geschrieben werden.";

  if (!fs::fileExists(from))
    failUpdate(
        "Die für diese Aktion benötigte Datei >> "_w + from + " <<" + ycr + "konnte nicht gefunden werden.",
        programFile);
  // A file in use (or a directory in its place) cannot be replaced; known before anything
  // is written, as when its deletion failed. A link in its place is replaced itself.
  const fs::EntryKind there = fs::entryKind(to);
  if (there == fs::EntryKind::Directory || there == fs::EntryKind::Other ||
      (there == fs::EntryKind::File && fs::inUse(to))) {
    if (kind == kHelpFile) return;
    failUpdate(cannotWrite + ycr + ycr +
                   "Eventuell kann es helfen, den PC herunterzufahren und wieder neu zu starten",
               programFile);
  }
  // The new file is made whole beside the old one and then takes its place in one step.
  const std::string temp = fs::tempNameFor(to);
  fs::deleteFile(temp);  // left by an interrupted run
  bool copied = fs::copyToNewFile(from, temp, fs::Sync::Yes) && fs::fileSize(temp) == fs::fileSize(from);
  if (copied) {
    aboutToReplace(to);
    copied = fs::replaceFile(temp, to);
  }
  if (!copied) {
    fs::deleteFile(temp);
    if (kind == kHelpFile) return;  // the old help file stays
    failUpdate(cannotWrite, programFile);
  }
  fs::syncDir(dir);
}

// --- the installation marker --------------------------------------------------------------------

bool writeInstallMarker(const std::string& stagingDir, const std::string& backupDir) {
  const std::string text = "Einspielen begonnen: " + platform::clock::today().toText() + " " +
                           platform::clock::timeOfDay() + ycr + kBackupLabel + backupDir + ycr;
  return fs::writeFile(fs::withSlash(stagingDir) + kInstallMarker, text, fs::Sync::Yes) &&
         fs::syncDir(stagingDir);
}

std::optional<std::string> readInstallMarker(const std::string& stagingDir) {
  const std::string marker = fs::withSlash(stagingDir) + kInstallMarker;
  if (fs::entryKind(stagingDir) != fs::EntryKind::Directory || fs::entryKind(marker) != fs::EntryKind::File)
    return std::nullopt;
  std::string text;
  try {
    text = fs::readFile(marker);
  } catch (const core::RuntimeFailure&) {
    return std::string();  // there, but unreadable: still an interrupted installation
  }
  const std::size_t at = text.find(kBackupLabel);
  if (at == std::string::npos) return std::string();
  const std::size_t start = at + kBackupLabel.size();
  return core::rtrim(text.substr(start, text.find_first_of("\r\n", start) - start));
}

void removeInstallMarker(const std::string& stagingDir) {
  if (fs::deleteFile(fs::withSlash(stagingDir) + kInstallMarker)) fs::syncDir(stagingDir);
}

bool resetStagingDir(const std::string& stagingDir, KeepPartialDownloads keep) {
  const bool keepPartial =
      keep == KeepPartialDownloads::Yes && fs::entryKind(stagingDir) == fs::EntryKind::Directory;
  if (!readInstallMarker(stagingDir) && !keepPartial)
    return fs::removeTree(stagingDir) && fs::makeDir(stagingDir);
  // The installation is still part old, part new until the new fill is installed: the marker
  // stays where it is through every rebuild, so that a rebuild stopped half way (a file in
  // use, a kill) never loses it. Everything else goes.
  bool emptied = true;
  for (const auto& e : fs::listDir(fs::withSlash(stagingDir) + "*.*", true)) {
    if (core::upper(e.name) == core::upper(kInstallMarker)) continue;
    if (keepPartial && !e.isDir && net::isPartialDownloadName(e.name)) continue;
    const std::string path = fs::withSlash(stagingDir) + e.name;
    if (!(e.isDir ? fs::removeTree(path) : fs::deleteFile(path))) emptied = false;
  }
  return emptied;
}

// --- staging and installing -------------------------------------------------------------------

void stageFromLocalDir(const Rows& selected, const std::string& manifestDir, const std::string& stagingDir) {
  if (!resetStagingDir(stagingDir))
    failUpdate("Die Datei Datei >> " + stagingDir + " <<" + ycr + "kann nicht geschrieben werden.");
  for (const auto& row : selected) UPD_COPY(row[0], UPD_FNAME(row), manifestDir, stagingDir);
}

void installStaged(const Rows& selected, const std::string& stagingDir, const std::string& installDir) {
  auto pass = [&](bool programFiles) {
    for (const auto& row : selected) {
      std::string name = UPD_FNAME(row);
      int kind = UPD_TYP(name);
      if ((kind == kProgramFile) == programFiles) UPD_COPY(name, "", stagingDir, installDir, kind);
    }
  };
  if (!writeInstallMarker(stagingDir, recoveryPoint().backupDir))
    failUpdate("Die Datei Datei >> " + fs::withSlash(stagingDir) + kInstallMarker + " <<" + ycr +
               "kann nicht geschrieben werden.");
  core::globals().set("nStepR", 0.0);
  pass(false);
  core::globals().set("nStepR", 0.5);
  pass(true);
  removeInstallMarker(stagingDir);
}

}  // namespace app
