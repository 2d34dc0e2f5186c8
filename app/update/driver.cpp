#include "app/update/driver.h"

#include <memory>
#include <vector>

#include "app/update/backup.h"
#include "app/update/completion.h"
#include "app/update/discovery.h"
#include "app/update/download.h"
#include "app/update/install.h"
#include "app/update/manifest.h"
#include "app/update/offer_check.h"
#include "app/update/publisher_keys.h"
#include "app/window/appsys.h"
#include "app/window/progress.h"
#include "core/failure.h"
#include "core/globals.h"
#include "core/text.h"
#include "data/catalogue.h"
#include "data/users.h"
#include "net/http_download.h"
#include "net/server.h"
#include "platform/clock/clock.h"
#include "platform/fs/fs.h"
#include "platform/gui/boxes.h"
#include "platform/proc/proc.h"
#include "platform/thread/thread.h"
#include "ui/classes/classes.h"

using namespace core::literals;
namespace fs = platform::fs;
using core::Value;

namespace app {

namespace {

const std::string ycr = "\r\n";

ChooseInstallation& chooseHook() {
  static ChooseInstallation hook;
  return hook;
}

void declareGlobals() {
  auto& g = core::globals();
  g.declare("ycr", ycr);
  g.declare("Fo_Ari10", "10.Arial");
  g.declare("Fo_Ari10F", "10.Arial Fett");
  g.declare("aDBFiles", data::XDBFILES());
  g.declare("yNo_DB", false);
  g.declare("nReqSp", Value());
  g.declare("nStep", 1);
  g.declare("nStepR", 0);
  g.declare("nSiz1", 0);
  g.declare("nAnz1", 0);
  g.declare("yResize", platform::clock::secondsSinceMidnight());
  g.declare("yClickDate", false);
  g.declare("yinit", false);
  Value trace = Value::arrayOf(50);
  for (auto& e : trace.elements()) e = Value("");
  g.declare("yTrace", trace);
  g.declare("yDlg_Set", g.getOr("oDlg", Value()));
  g.declare("yDlg_upd", Value());
  g.declare("yZovDir", Value());
  g.declare("yZovDir0", Value());
  g.declare("yTarget", Value());
  g.declare("yBrowse", Value());
  g.declare("yUser", "#~^#");
  g.declare("yMaster", false);
}

// Where the manifest came from and what it says.
struct Manifest {
  Rows rows;
  std::string localDir;  // empty: read from the update server
  std::string offered;
  std::optional<OfferDigests> digests;  // the publisher's, when offers must be signed
};

Manifest getManifest() {
  Manifest m;
  const std::string baseUrl = net::updateServerUrl();
  std::string ownDir = fs::parentDir(fs::programPath());
  if (!ownDir.empty() && ownDir.back() == '\\') ownDir.pop_back();
  std::string text;
  std::string bytes;  // the manifest as it came, which the signature covers
  if (fs::fileExists(ownDir + "\\dir_upd.txt")) {
    m.localDir = ownDir;
  } else {
    text = net::XHTTP_READ_TEXT(baseUrl + "/zov/program/dir_upd.txt", &bytes);
  }
  if (m.localDir.empty() && core::isBlank(text)) {
    std::string question = "Die für den Update benötigte Datei dir_upd.txt"_w + ycr +
                           "konnte weder auf dem lokalen Datenträger noch im Internet"_w + ycr + "( " +
                           baseUrl + "/zov/program/" + " - Verbindungsproblem ?)" + ycr + "gefunden werden." +
                           ycr + ycr + "Möchten Sie selbst danach suchen"_w + ycr + ycr +
                           "Ja        => Suche im Dateibrowser" + ycr +
                           "Nein         => Der Update wird abgebrochen";
    if (platform::gui::confirmBox(question, "Datei dir_upd.txt suchen") != platform::gui::kYes) XQUIT();
    std::string chosen =
        platform::gui::fileOpenDialog("Passendes Verzeichnis suchen und dann \"dir_upd.txt\" doppelklicken",
                                      "dir_upd.txt", core::globals().getOr("oDlg", Value()));
    if (chosen.empty()) XERR("Keine Auswahl getroffen");
    m.localDir = chosen.substr(0, chosen.rfind('\\') == std::string::npos ? 0 : chosen.rfind('\\'));
    if (!fs::fileExists(m.localDir + "\\dir_upd.txt"))
      XERR("Das gewählte Verzeichnis enthält die Datei dir_upd.txt nicht"_w);
  }
  if (!m.localDir.empty()) bytes = text = fs::readFile(m.localDir + "\\dir_upd.txt");
  // With the publisher's keys built in, an offer without a valid signature is refused before
  // anything is changed.
  if (offersMustBeSigned()) {
    CheckedOffer offer =
        m.localDir.empty() ? fetchAndCheckOffer(bytes) : readAndCheckLocalOffer(m.localDir, bytes);
    if (!offer.digests) XERR(offer.refusal);
    m.digests = std::move(offer.digests);
  }

  m.rows = XTEXTTOARRAY(text);
  extendRows(m.rows);
  for (auto it = m.rows.begin(); it != m.rows.end(); ++it)
    if (isRebuildMarker(*it)) {
      m.rows.erase(it);
      break;
    }
  auto program = findProgramRow(m.rows);
  if (!program) XERR("Die Datei dir_upd.txt enthält keinen Eintrag für ZOV.EXE"_w);
  // Blanks around the version (an editor's trailing blank) are no part of it.
  m.offered = core::alltrim(m.rows[*program][1]);
  core::globals().set("yNewVers", m.offered);
  if (withoutDots(m.offered).empty()) XERR("Die Datei dir_upd.txt enthält keine Versionsnummer"_w);
  // Nothing may be written outside the staging and installation directories.
  if (auto bad = unsafeName(m.rows)) XERR(unsafeNameMessage(*bad));
  return m;
}

void testVersions(const std::string& installed, const std::string& offered) {
  if (withoutDots(installed) < "43F")
    XERR("Für eine Umsetztung muss die bisherhige Version mindestens 4.3F sein."_w + ycr +
         "Die vorliegende Versionnist aber nur " + installed);
  if (withoutDots(installed) > withoutDots(offered))
    XERR("Die bisherige Version ist " + installed + ycr +
         "und damit aktueller als die einzuspielende: " + offered);
}

// Files that a run killed half way left: unfinished backups and replacements under their
// temporary names. No other updater is at work (the lock is held), so none is in use.
void removeLeftovers(const std::string& installDir) {
  removeUnfinishedBackups(installDir);
  for (const auto& e : fs::listDir(installDir + fs::fileName(fs::tempNameFor(installDir + "*")), false))
    if (fs::isTempName(e.name)) fs::deleteFile(installDir + e.name);
}

// Staging directories whose installation marker says an earlier run stopped while it
// replaced files, and the backup that run named as the way back.
struct Interrupted {
  std::vector<std::string> stagingDirs;
  std::string backupDir;
};

// The backup a marker names is the way back only when it is a complete backup of the
// installed version directly inside this installation: no name outside it, no backup of
// another version, none without its identification file.
bool isWayBack(const std::string& named, const std::string& installDir, const std::string& installed) {
  if (named.empty() || named.size() > fs::maxPathLength()) return false;
  const std::string path = fs::absolute(named);
  if (path.empty() ||
      core::upper(fs::parentDir(path)) != core::upper(fs::withSlash(fs::absolute(installDir))))
    return false;
  return core::startsWith(core::upper(fs::fileName(path)), "ZOV_SICH_U") && isCompleteBackup(path) &&
         backupVersion(path) == installed;
}

// An earlier run's marker is honoured only in the staging directory of the version offered
// now and only when it names the way back; any other marker is stale or made up and goes, and
// the run makes its own backup.
Interrupted findInterruptedInstallation(const std::string& installDir, const std::string& installed,
                                        const std::string& offered) {
  Interrupted found;
  const std::string offeredStaging = core::upper("ums_" + withoutDots(offered));
  for (const auto& e : fs::listDir(installDir + "ums_*", true)) {
    if (!e.isDir) continue;
    const std::string dir = installDir + e.name;
    auto named = readInstallMarker(dir);
    if (!named) continue;
    if (core::upper(e.name) == offeredStaging && isWayBack(*named, installDir, installed)) {
      found.stagingDirs.push_back(dir);
      found.backupDir = fs::absolute(*named);
    } else {
      removeInstallMarker(dir);
    }
  }
  return found;
}

// One updater at a time on an installation, for the whole run: a second one would empty
// the staging directory under the first or back up its half-installed files.
std::unique_ptr<fs::FileLock> lockInstallation(const std::string& installDir) {
  const std::string lockPath = installDir + kRunLockFile;
  auto lock = fs::lockExclusive(lockPath);
  if (lock) return lock;
  if (fs::inUse(lockPath)) XERR("Der Update läuft bereits."_w);
  XERR("Die Datei Datei >> " + lockPath + " <<" + ycr + "kann nicht geschrieben werden.");
}

void waitForUsers() {
  const std::string question = "ZOV ist noch aktiv. " + ycr + "Bitte schließen Sie ZOV    "_w + ycr + ycr +
                               "Ist ZOV jetzt geschlossen ?" + ycr + ycr +
                               "Ja   => Der Update wird fortgesetzt" + ycr +
                               "Nein => Der Update wird abgebrochen";
  while (data::XUSER() == 2) {
    if (platform::gui::confirmBox(question, "Bitte ZOV schließen"_w) != platform::gui::kYes) XQUIT();
  }
}

}  // namespace

void setChooseInstallation(ChooseInstallation choose) {
  chooseHook() = std::move(choose);
}

bool masterModeMarkerPresent() {
  const std::string phrase = "Tq8#wLm2 Rk=ezPyöV-4!hN§c%Jx;U?9sG&b jo"_w;
  try {
    return core::startsWith(fs::readFile("c:\\super.zov"), phrase);
  } catch (const core::RuntimeFailure&) {
    return false;  // no marker file (or no drive C:): no master mode
  }
}

void MAIN(const std::string& callModeArg, const std::string& zovParamsArg) {
  auto& g = core::globals();
  declareGlobals();
  setRecoveryPoint({});
  g.set("yMaster", masterModeMarkerPresent());
  platform::thread::cargo() = ui::classes::ZTHREAD().create();

  Value window = g.get("oDlg");
  Value textPos = core::arr(10, drawingAreaHeight(window) - 40);
  auto writeStep = [&](const std::string& text) { XWRITE(window, textPos, text, true); };
  auto nextLine = [&] { textPos[2] = Value(textPos[2].number() - 35); };
  writeStep("Schritt 1 von 3: Allgemeine Prüfungen"_w);

  const std::string callMode = callModeArg.empty() ? "U" : callModeArg;
  const std::string zovParams = zovParamsArg.empty() ? " " : zovParamsArg;

  Manifest manifest = getManifest();
  const std::string offered = manifest.offered;

  Value chosen = DIRINFO(fs::parentDir(fs::parentDir(fs::programPath())));
  if (!chosen.isNil()) {
    g.set("yZovDir0", chosen);
  } else {
    Value found = FINDDIR();
    g.set("yZovDir", found);
    if (!chooseHook()) XERR("Die ZOV-Daten konnten in den üblichen Verzeichnissen nicht gefunden werden."_w);
    chooseHook()(found);
    chosen = g.get("yZovDir0");
    showMainWindow();
  }

  const std::string installDir = core::memberOf(chosen, "Dir").text();
  auto runLock = lockInstallation(installDir);
  // What the installation says is read again now that no other updater can change it: one
  // that held the lock before may have finished meanwhile.
  if (Value now = DIRINFO(installDir); !now.isNil()) chosen = now;
  const std::string houseName = core::memberOf(chosen, "Name").text();
  // ini.dbf names the new version only once ZOV has started; until then the updater's own
  // record tells that an update was completed.
  std::string installed = core::memberOf(chosen, "Vers").text();
  const std::string completed = completedUpdate(installDir);
  if (withoutDots(completed) > withoutDots(installed)) installed = completed;
  // Every file of a signed offer that this installation needs must be stated by the publisher,
  // and a local offer's files must be the stated ones: checked before anything is changed, too.
  if (manifest.digests) {
    const Rows needed = selectRows(manifest.rows, installed);
    const auto refusal = manifest.localDir.empty()
                             ? unstatedFile(needed, *manifest.digests)
                             : filesNotAsSigned(needed, *manifest.digests, [&](const Row& row) {
                                 return manifest.localDir + "\\" + row[0];
                               });
    if (refusal) XERR(*refusal);
  }

  platform::thread::start("Upd_Progress", [] {
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    UPD_PROGRESS();
  });

  renameOldBackups(installDir);
  testVersions(installed, offered);

  auto restartZov = [&] {
    nextLine();
    writeStep("Schritt 4 von 3: ZOV erneut aufrufen");
    showFinishedProgress();
    fs::setCurrentDir(installDir);
    // The update's files are in place. The lock goes before ZOV.EXE is started: a program
    // starting from this one must not carry it, not even for the moment before it runs.
    runLock.reset();
    // The update is complete either way; a program that cannot be started is told, not hidden.
    if (!platform::proc::startProgram(installDir + "ZOV.EXE", zovParams, installDir))
      platform::gui::messageBox(
          "Der Update ist abgeschlossen, aber ZOV.EXE konnte nicht gestartet werden."_w + ycr +
          "Bitte starten Sie ZOV selbst.");
  };
  // The offered version was installed completely by an earlier run (ZOV has not started since):
  // nothing to back up or install again.
  if (!completed.empty() && withoutDots(completed) == withoutDots(offered)) {
    restartZov();
    return;
  }

  if (core::startsWith(callMode, "G")) platform::thread::sleepHundredths(100);

  setStep(2);
  fs::setCurrentDir(installDir);
  // The table layer shows these when the user table cannot be opened: its own message box,
  // not the runtime's report of an undefined symbol.
  g.set("ylStart", true);
  g.set("yDir_Sv", installDir);
  waitForUsers();
  removeLeftovers(installDir);

  installationChanging();  // from here on the main window's close button is refused
  nextLine();
  writeStep("Schritt 2 von 3: Bisherige Daten sichern (Version " + installed + ")");
  const Interrupted interrupted = findInterruptedInstallation(installDir, installed, offered);
  if (interrupted.stagingDirs.empty()) {
    const std::string backupDir = makeBackup(installDir, installed, houseName);
    rotateBackups(installDir);
    setRecoveryPoint({backupDir, false});
  } else {
    // An earlier run stopped while it replaced files: the installation is part old, part
    // new. A backup of it would pass a mixture off as the old version; the backup that run
    // made stays the way back, and the installation is finished from the staged files.
    setRecoveryPoint({interrupted.backupDir, true});
    g.set("nStepR", 1);
  }

  setStep(3);
  nextLine();
  writeStep(manifest.localDir.empty() ? "Schritt 3 von 3: Benötigte Dateien aus dem Internet laden"_w
                                      : "Schritt 3 von 3: Benötigte Dateien laden"_w);

  Rows selected = selectRows(manifest.rows, installed);
  g.set("nAnz1", 0);
  const std::string stagingDir = installDir + "ums_" + withoutDots(offered);
  g.set("cUmsDir", stagingDir);

  if (manifest.localDir.empty()) {
    DownloadResult result = XNVDOWN("U", installed, installDir);
    if (result.code == 2) failUpdate(result.text);
  } else {
    stageFromLocalDir(selected, manifest.localDir, stagingDir);
    // What is installed is the staged copy: it must still be the signed file.
    if (manifest.digests)
      if (auto refusal = filesNotAsSigned(selected, *manifest.digests,
                                          [&](const Row& row) { return stagingDir + "\\" + UPD_FNAME(row); }))
        failUpdate(*refusal);
  }

  setStep(4);
  installStaged(selected, g.get("cUmsDir").text(), installDir);
  // A second run before ZOV has started must not take this installation for the old version.
  // Without the record (disk full) such a run only does the update once more, as it always did.
  std::vector<std::string> installedNames;
  for (const auto& row : selected) installedNames.push_back(UPD_FNAME(row));
  recordCompletedUpdate(installDir, offered, installedNames);
  // The installation is whole again: no marker of an earlier run may outlive it.
  for (const auto& dir : interrupted.stagingDirs) removeInstallMarker(dir);

  restartZov();
}

}  // namespace app
