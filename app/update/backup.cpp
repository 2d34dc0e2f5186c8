#include "app/update/backup.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "app/update/manifest.h"
#include "app/window/appsys.h"
#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"

using namespace core::literals;
namespace fs = platform::fs;

namespace app {

namespace {

std::string twoDigits(long n) {
  char buf[24];  // room for any long
  std::snprintf(buf, sizeof buf, "%02ld", n);
  return buf;
}

std::string datePart(const core::Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "_%04d_%02d_%02d", d.year(), d.month(), d.day());
  return buf;
}

std::vector<std::string> namesDescending(const std::string& pattern) {
  std::vector<std::string> names;
  for (const auto& e : fs::listDir(pattern, true)) names.push_back(e.name);
  std::sort(names.begin(), names.end(), std::greater<>());
  return names;
}

// The backup directory made by this run (absolute, upper case), for the rotation after it.
std::mutex madeMutex;
std::string madeByThisRun;

void rememberBackupMade(const std::string& dir) {
  std::lock_guard lock(madeMutex);
  madeByThisRun = core::upper(fs::absolute(dir));
}

std::string lastBackupMade() {
  std::lock_guard lock(madeMutex);
  return madeByThisRun;
}

BackupObserver backupObserver;

void backedUp(const std::string& fileName) {
  BackupObserver observer;
  {
    std::lock_guard lock(madeMutex);
    observer = backupObserver;
  }
  if (observer) observer(fileName);
}

}  // namespace

void setBackupObserver(BackupObserver observer) {
  std::lock_guard lock(madeMutex);
  backupObserver = std::move(observer);
}

void renameOldBackups(const std::string& installDir) {
  for (const auto& entry : fs::listDir(installDir + "BAK_*.*", true)) {
    std::string base = "ZOV_SICH_U" + core::substr(entry.name, 5, 3) + datePart(entry.date);
    for (int attempt = 1; attempt <= 20; ++attempt) {
      std::string name = attempt == 1 ? base : base + "(" + twoDigits(attempt) + ")";
      if (fs::rename(installDir + entry.name, installDir + name)) break;
    }
  }
}

std::string nextBackupDir(const std::string& installDir, const std::string& versionNoDots) {
  const std::string base = installDir + "ZOV_SICH_U" + versionNoDots + datePart(platform::clock::today());
  std::string dir = base;
  long number = 1;
  auto existing = namesDescending(base + "*.*");
  if (!existing.empty()) {
    std::string last4 = core::right(core::alltrim(existing.front()), 4);
    number = core::startsWith(last4, "(") ? static_cast<long>(core::val(core::substr(last4, 2, 2))) + 1 : 2;
    dir = base + "(" + twoDigits(number) + ")";
  }
  // Past (99) the names no longer sort by their number; never reuse an existing backup.
  while (fs::exists(dir)) dir = base + "(" + twoDigits(++number) + ")";
  return dir;
}

bool isCompleteBackup(const std::string& dir) {
  return fs::entryKind(dir) == fs::EntryKind::Directory &&
         fs::entryKind(fs::withSlash(dir) + kBackupIdFile) == fs::EntryKind::File;
}

void removeUnfinishedBackups(const std::string& installDir) {
  for (const auto& e : fs::listDir(installDir + kUnfinishedBackupPrefix + "*", true))
    if (e.isDir)
      fs::removeTree(installDir + e.name);
    else
      fs::deleteFile(installDir + e.name);
}

std::string backupVersion(const std::string& dir) {
  std::string id;
  try {
    id = fs::readFile(fs::withSlash(dir) + kBackupIdFile);
  } catch (const core::RuntimeFailure&) {
    return "";
  }
  const std::string label = "\r\nVers: ";
  const std::size_t at = id.find(label);
  if (at == std::string::npos) return "";
  const std::size_t start = at + label.size();
  return id.substr(start, id.find_first_of("\r\n", start) - start);
}

std::string makeBackup(const std::string& installDir, const std::string& version,
                       const std::string& houseName) {
  auto& g = core::globals();
  const std::string ycr = "\r\n";
  const std::string backupDir = core::rtrim(nextBackupDir(installDir, withoutDots(version)));
  const std::string cannotMake =
      "Das Sicherungsverzeichnis >> "_w + backupDir + " <<" + ycr + "kann nicht angelegt werden.";
  // The backup is built under a name no backup has and gets its real name only when it is
  // complete: a backup interrupted by a full disk or a kill never passes for a whole one.
  removeUnfinishedBackups(installDir);
  // Built in a folder this run makes new and empty: whatever an earlier run left under that
  // name and could not be removed (a file, a link, a folder with a file in use) neither blocks
  // the backup nor gets into it.
  const std::string unfinished = installDir + kUnfinishedBackupPrefix +
                                 backupDir.substr(installDir.size() + std::string("ZOV_SICH_").size());
  std::string building = unfinished;
  for (int n = 2; n < 1000; ++n) {
    // Also what the listing does not show (a link that leads nowhere).
    const fs::EntryKind there = fs::entryKind(building);
    if (there == fs::EntryKind::Directory) {
      fs::removeTree(building);
    } else if (there != fs::EntryKind::None) {
      fs::deleteFile(building);
    }
    if (fs::entryKind(building) == fs::EntryKind::None) break;
    building = unfinished + "_" + std::to_string(n);
  }
  if (fs::entryKind(building) != fs::EntryKind::None || !fs::makeDir(building)) XERR(cannotMake);
  auto fail = [&](const std::string& message) {
    fs::removeTree(building);
    XERR(message);
  };

  double total = 0;
  std::vector<fs::DirEntry> files;
  for (auto& f : fs::listDir(installDir + "*.*", false)) {
    // The updater's own files and the replacements it is building are no part of ZOV.
    if (core::upper(f.name) == core::upper(kRunLockFile) ||
        core::upper(f.name) == core::upper(kCompletedFile) || fs::isTempName(f.name))
      continue;
    total += static_cast<double>(f.size);
    files.push_back(std::move(f));
  }
  g.set("nReqSp", total);

  // The new folder is empty: each file goes in by its own name, no search of the folder.
  fs::CopyIntoNewDir copy(installDir, building);
  if (!copy.ready()) fail(cannotMake);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto& f = files[i];
    // A large file moves the bar while it is copied, not only when it is done.
    const double before = g.get("nSiz1").number();
    const auto copying = [&](std::uintmax_t copied) {
      if (total > 0) g.set("nStepR", (before + static_cast<double>(copied)) / total);
    };
    if (!copy.copy(f.name, copying))
      fail("Die Datei >> "_w + installDir + f.name + " <<" + ycr + "kann nicht gesichert werden.");
    backedUp(f.name);
    g.set("nAnz1", g.get("nAnz1").number() + 1);
    g.set("nSiz1", g.get("nSiz1").number() + static_cast<double>(f.size));
    if (i + 1 == files.size()) g.set("nSiz1", total);
    // Only empty files: the backup is complete, not a division by zero.
    g.set("nStepR", total > 0 ? g.get("nSiz1").number() / total : 1.0);
  }
  if (files.empty()) g.set("nStepR", 1.0);

  const std::string id = "Date: " + platform::clock::today().toText() + ycr +
                         "Zeit: " + platform::clock::timeOfDay() + ycr + "Name: " + houseName + ycr +
                         "Vers: " + version + ycr;
  const std::string idPath = building + "\\" + kBackupIdFile;
  const std::string cannotWriteId =
      "Die Datei >> "_w + backupDir + "\\" + kBackupIdFile + " <<" + ycr + "kann nicht geschrieben werden.";
  if (!fs::writeFile(idPath, id, fs::Sync::Yes) || fs::fileSize(idPath) != id.size()) fail(cannotWriteId);
  // Complete: every copy held all its bytes, the identification file is on the disk.
  if (!fs::syncDir(building) || !fs::renameNewDir(building, backupDir)) fail(cannotMake);
  fs::syncDir(installDir);
  rememberBackupMade(backupDir);
  return backupDir;
}

void rotateBackups(const std::string& installDir) {
  struct Backup {
    std::string key;  // the name in upper case
    fs::DirEntry entry;
  };
  std::vector<Backup> backups;
  // Names count without regard to letter case, as on Windows: ZOV_SICH_U43e… is a backup of
  // 4.3E and must not sort above (and so remove) every backup of 4.3F. A folder without its
  // identification file is no backup that counts (an interrupted one): it neither takes a
  // place nor decides the version kept, and rotation leaves it alone.
  for (auto& e : fs::listDir(installDir + "ZOV_SICH_U*.*", true))
    if (e.isDir && isCompleteBackup(installDir + e.name)) backups.push_back({core::upper(e.name), e});
  std::sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) { return a.key > b.key; });
  if (backups.empty()) return;
  const std::string keep = core::left(backups.front().key, 13);
  const std::string madeNow = lastBackupMade();
  // The backup this run has just made is the way back and is never removed, even when
  // backups of a higher version hold the first two places.
  for (std::size_t i = 2; i < backups.size(); ++i) {
    const std::string path = installDir + backups[i].entry.name;
    if (core::left(backups[i].key, 13) != keep && core::upper(fs::absolute(path)) != madeNow)
      fs::removeTree(path);
  }
}

std::string lastCompleteBackup(const std::string& installDir) {
  std::string best, bestKey;
  for (const auto& e : fs::listDir(installDir + "ZOV_SICH_U*.*", true)) {
    if (!e.isDir || !isCompleteBackup(installDir + e.name)) continue;
    // The one last changed: a backup changes no more once it has its name.
    char date[16];
    std::snprintf(date, sizeof date, "%04d%02d%02d", e.date.year(), e.date.month(), e.date.day());
    const std::string key = date + e.time + core::upper(e.name);
    if (key > bestKey) {
      bestKey = key;
      best = installDir + e.name;
    }
  }
  return best;
}

}  // namespace app
