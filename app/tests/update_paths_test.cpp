// The driver's less travelled roads, each run in-process with the real windows offscreen: the
// manifest found through the file dialog, master mode, versions that are equal, the call mode
// "G", the download's progress between files, a ZOV.EXE that cannot be started, a staging
// directory whose list cannot be written, and the main window's close button before and after
// the installation starts to change.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/tests/update_fixture.h"
#include "app/update/backup.h"
#include "tests/support/child_process.h"

using namespace core::literals;
using namespace e2e;

namespace {

const std::string kPhrase = "Tq8#wLm2 Rk=ezPyöV-4!hN§c%Jx;U?9sG&b jo"_w;

gt::MainRun* startUpdate(std::unique_ptr<gt::MainRun>& holder, const std::string& mode = "") {
  holder = std::make_unique<gt::MainRun>([mode] {
    app::APPSYS();
    app::MAIN(mode);
  });
  return holder.get();
}

gt::Outcome pressAndWait(gt::MainRun& run, const std::string& button) {
  EXPECT_TRUE(gt::pressBoxButton(button)) << button;
  return run.wait();
}

bool hasBackup(const stdfs::path& installDir) {
  for (const auto& entry : stdfs::directory_iterator(installDir))
    if (core::startsWith(entry.path().filename().string(), "ZOV_SICH")) return true;
  return false;
}

// --- the manifest through the file dialog -----------------------------------------------------

class ManifestByHand : public UpdateRun {
 public:
  void SetUp() override {
    UpdateRun::SetUp();
    publish(Offer{});
    stdfs::remove(serverDir() / "dir_upd.txt");  // the PC cannot reach it: only the dialog is left
    // What the operator finds by hand: the offer on a stick, and a folder without a manifest.
    stdfs::path stick = drives.host("E:\\Update");
    writeHostFile(stick / "dir_upd.txt", Offer{}.manifest());
    writeHostFile(stick / "zov.exe", programBytes);
    writeHostFile(stick / "zovres.dll", "new dll");
    writeHostFile(stick / "readme.txt", "new readme\r\n");
    writeHostFile(stick / "sub" / "neu.txt", "brand new");
    writeHostFile(stick / "alt.txt", "unchanged since 4.3A");
    writeHostFile(drives.host("E:\\Sonst\\liesmich.txt"), "x");
  }
};

TEST_F(ManifestByHand, TheOperatorsAnswersDecideTheRun) {
  struct Case {
    const char* name;
    const char* answer;      // to "Datei dir_upd.txt suchen"
    const char* pick;        // file chosen in the dialog, "" to leave it without a choice
    std::string errorStart;  // the "Abbruch" box, "" for none
    gt::Outcome::How how;
  };
  // The installing run comes last: the others must leave the installation as it was.
  const Case cases[] = {
      {"Nein", "Nein", nullptr, "", gt::Outcome::How::Ended},
      {"no choice", "Ja", "", "Keine Auswahl getroffen\r\n\r\nDer Update muss abgebrochen werden.",
       gt::Outcome::How::Ended},
      {"wrong folder", "Ja", "E:\\Sonst\\liesmich.txt",
       "Das gewählte Verzeichnis enthält die Datei dir_upd.txt nicht\r\n\r\nDer Update"_w,
       gt::Outcome::How::Ended},
      {"Ja and the stick", "Ja", "E:\\Update\\readme.txt", "", gt::Outcome::How::Returned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<gt::MainRun> holder;
    gt::MainRun& run = *startUpdate(holder);
    auto question = gt::waitForBox();
    ASSERT_TRUE(question.has_value());
    EXPECT_EQ(question->title, "Datei dir_upd.txt suchen");
    ASSERT_TRUE(gt::pressBoxButton(c.answer));
    if (c.pick != nullptr) {
      auto title = gt::waitForFileDialog();
      ASSERT_TRUE(title.has_value());
      EXPECT_EQ(*title, "Passendes Verzeichnis suchen und dann \"dir_upd.txt\" doppelklicken");
      if (*c.pick == '\0')
        ASSERT_TRUE(gt::cancelFileDialog());
      else
        ASSERT_TRUE(gt::chooseInFileDialog(drives.host(c.pick).string()));
    }
    if (!c.errorStart.empty()) {
      auto box = gt::waitForBox();
      ASSERT_TRUE(box.has_value());
      EXPECT_EQ(box->title, "Abbruch");
      EXPECT_TRUE(core::startsWith(box->text, c.errorStart)) << box->text;
      gt::pressBoxButton("OK");
    }
    gt::Outcome outcome = run.wait();
    EXPECT_EQ(outcome.how, c.how) << outcome.describe();
    if (c.how == gt::Outcome::How::Returned) {
      EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
      EXPECT_EQ(readHostFile(install("neu.txt")), "brand new");
      EXPECT_EQ(stepTexts().at(2).first, "Schritt 3 von 3: Benötigte Dateien laden"_w);
    } else {
      EXPECT_EQ(outcome.exitCode, c.errorStart.empty() ? 0 : 1);
      EXPECT_EQ(readHostFile(install("readme.txt")), "old readme\r\n");
    }
    gt::resetProgram();
  }
}

// --- the manifest's marker rows and master mode ------------------------------------------------

TEST_F(UpdateRun, TheRebuildMarkerOfALocalManifestIsNoFileToInstall) {
  Offer offer;
  offer.extraRows = {"Umbau\t4.3G"};
  publishLocally(offer);
  gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
  EXPECT_FALSE(stdfs::exists(install("ums_43G") / "Umbau"));
}

TEST_F(UpdateRun, OnlyTheWholePassPhraseSwitchesMasterModeOn) {
  struct Case {
    const char* name;
    std::string marker;  // content of c:\super.zov
    bool master;
  };
  const Case cases[] = {
      {"phrase and line break", kPhrase + "\r\n", true},
      {"phrase and more text", kPhrase + " Zentrale", true},
      {"one character short", kPhrase.substr(0, 38), false},
      {"phrase changed in its last character", kPhrase.substr(0, 38) + "x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeHostFile(drives.host("C:\\super.zov"), c.marker);
    EXPECT_EQ(app::masterModeMarkerPresent(), c.master);
  }
  stdfs::remove(drives.host("C:\\super.zov"));
  EXPECT_FALSE(app::masterModeMarkerPresent());
}

// A manifest on the server that is being rebuilt: only a master who confirms goes on.
void runWhileTheServerRebuilds(UpdateRun& r, bool master) {
  r.publish(Offer{});
  writeHostFile(r.serverDir() / "dir_upd.txt", "Umbau\t4.3G\r\n" + Offer{}.manifest());
  writeHostFile(r.drives.host("C:\\super.zov"), master ? kPhrase + "\r\n" : kPhrase.substr(0, 38));
  std::unique_ptr<gt::MainRun> holder;
  gt::MainRun& run = *startUpdate(holder);
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  if (master) {
    EXPECT_EQ(box->title, "Trotz Umbau weiter ?");
    gt::Outcome outcome = pressAndWait(run, "Ja");
    EXPECT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
    EXPECT_EQ(readHostFile(r.install("readme.txt")), "new readme\r\n");
  } else {
    EXPECT_EQ(box->title, "Abbruch");
    EXPECT_TRUE(core::startsWith(box->text, "Die ZOV-Daten im Internet werden gerade bearbeitet."))
        << box->text;
    gt::Outcome outcome = pressAndWait(run, "OK");
    EXPECT_EQ(outcome.how, gt::Outcome::How::Ended);
    EXPECT_EQ(readHostFile(r.install("readme.txt")), "old readme\r\n");
  }
}

TEST_F(UpdateRun, AMasterMayUpdateWhileTheServerRebuilds) {
  runWhileTheServerRebuilds(*this, true);
}

TEST_F(UpdateRun, OneCharacterShortOfThePassPhraseIsNoMaster) {
  runWhileTheServerRebuilds(*this, false);
}

// --- versions and call mode --------------------------------------------------------------------

TEST_F(UpdateRun, TheOfferedVersionAlreadyInstalledIsNoError) {
  Offer offer;
  offer.version = "4.3F";
  publish(offer);
  gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_TRUE(restartRecord().has_value()) << "ZOV is started again";
}

// From the start of the run to the question about an active user: call mode "G" waits one
// second before that question, the others do not.
TEST_F(UpdateRun, CallModeGWaitsOneSecondBeforeTheUserTest) {
  publish(Offer{});
  testing_support::ChildProcess meier(testing_support::holdLockExe(),
                                      testing_support::recordLockArgs(install("user.dbf").string(), 3));
  ASSERT_EQ(meier.firstLine(), "locked");
  auto untilQuestion = [&](const std::string& mode) {
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<gt::MainRun> holder;
    gt::MainRun& run = *startUpdate(holder, mode);
    auto box = gt::waitForBox();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Bitte ZOV schließen"_w);
    pressAndWait(run, "Nein");
    gt::resetProgram();
    platform::dbf::closeAll();
    return took;
  };
  const auto withoutWait = untilQuestion("U");
  const auto withWait = untilQuestion("Gast");
  EXPECT_GE(withWait, std::chrono::seconds(1));
  EXPECT_LT(withoutWait, withWait);
}

// --- the download's progress -------------------------------------------------------------------

// The share of step 3 that the download has published when each file is asked for: every file
// counts with its weight (the program file 22, others 2) once it is written.
TEST_F(UpdateRun, TheDownloadPublishesItsShareAfterEachFile) {
  publish(Offer{});
  std::mutex mutex;
  std::vector<std::pair<std::string, double>> seen;
  for (const char* file : {"zov.exeD/part.001", "zovres.dll", "readme.txt", "sub/neu.txt"}) {
    const std::string path = "/zov/program/" + std::string(file);
    const stdfs::path host = serverDir() / file;
    server.setHandler(path, [&, path, host](const testing_support::HttpRequestRecord&) {
      std::lock_guard lock(mutex);
      seen.emplace_back(path, core::globals().getOr("nStepR", core::Value(-1)).number());
      testing_support::HttpReply reply;
      reply.body = readHostFile(host);
      return reply;
    });
  }
  gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  ASSERT_EQ(seen.size(), 4u);
  const double total = 1.2 * (22 + 2 + 2 + 2);
  const double expected[] = {0, 1.2 * 22 / total, 1.2 * 24 / total, 1.2 * 26 / total};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].first);
    EXPECT_NEAR(seen[i].second, expected[i], 1e-9);
  }
}

// A program file whose parts fall short of their length header: the download's own box says so
// (in the updater's windows), then the run ends with the file that could not be fetched.
TEST_F(UpdateRun, AProgramFileCutShortShowsTheLengthErrorThenEndsTheRun) {
  publish(Offer{});
  stdfs::remove(serverDir() / "zov.exeD" / "part.002");
  std::unique_ptr<gt::MainRun> holder;
  gt::MainRun& run = *startUpdate(holder);
  auto lengthError = gt::waitForBox();
  ASSERT_TRUE(lengthError.has_value());
  EXPECT_EQ(lengthError->text,
            "L\xE4ngenfehler beim Download der Datei " + server.baseUrl() + "/zov/program/zov.exe");
  ASSERT_TRUE(gt::pressBoxButton("OK"));
  ASSERT_TRUE(gt::waitUntil([&] {
    auto next = gt::openBox();
    return next && next->title == "Abbruch";
  }));
  EXPECT_TRUE(core::startsWith(gt::openBox()->text, "Die Datei zov.exe konnte nicht heruntergeladen werden"))
      << gt::openBox()->text;
  gt::Outcome outcome = pressAndWait(run, "OK");
  EXPECT_EQ(outcome.how, gt::Outcome::How::Ended) << outcome.describe();
  EXPECT_EQ(readHostFile(install("readme.txt")), "old readme\r\n") << "nothing was installed";
}

// Where the list of downloads goes, a folder appears while the last file is fetched.
void blockTheListOfDownloads(UpdateRun& r) {
  const stdfs::path host = r.serverDir() / "sub" / "neu.txt";
  const stdfs::path list = r.install("ums_43G") / "down_ok.txt";
  r.server.setHandler("/zov/program/sub/neu.txt", [host, list](const testing_support::HttpRequestRecord&) {
    stdfs::create_directories(list / "x");
    testing_support::HttpReply reply;
    reply.body = readHostFile(host);
    return reply;
  });
}

// --- endings near the end ----------------------------------------------------------------------

TEST_F(UpdateRun, AZovExeThatCannotBeStartedIsToldAfterTheUpdate) {
  publishLocally(Offer{});
  writeHostFile(drives.host("C:\\ZOV\\UPDATE") / "zov.exe", "kein Programm");
  std::unique_ptr<gt::MainRun> holder;
  gt::MainRun& run = *startUpdate(holder);
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text,
            "Der Update ist abgeschlossen, aber ZOV.EXE konnte nicht gestartet werden.\r\n"
            "Bitte starten Sie ZOV selbst."_w);
  gt::Outcome outcome = pressAndWait(run, "OK");
  EXPECT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(readHostFile(install("zov.exe")), "kein Programm") << "the update itself is complete";
  EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
}

TEST_F(UpdateRun, AListOfDownloadsThatCannotBeWrittenEndsTheRun) {
  publish(Offer{});
  blockTheListOfDownloads(*this);
  std::unique_ptr<gt::MainRun> holder;
  gt::MainRun& run = *startUpdate(holder);
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Abbruch");
  EXPECT_TRUE(core::startsWith(box->text,
                               "Die Datei Datei >> C:\\ZOV\\ums_43G\\down_ok.txt <<\r\nkann nicht "
                               "geschrieben werden."))
      << box->text;
  gt::Outcome outcome = pressAndWait(run, "OK");
  EXPECT_EQ(outcome.how, gt::Outcome::How::Ended);
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(readHostFile(install("readme.txt")), "old readme\r\n") << "nothing was installed";
}

// --- the main window's close button ------------------------------------------------------------

bool showsWhyClosingIsRefused() {
  return gt::waitUntil([] {
    auto window = platform::gui::asControl(core::globals().getOr("oDlg", core::Value()));
    return window &&
           !gt::findAll(window, [](const auto& c) {
              return c->caption() == "Das Fenster kann erst nach dem Ende des Updates geschlossen werden.";
            }).empty();
  });
}

// While the run copies and downloads it does not look at its window; the close button is
// answered all the same.
TEST_F(UpdateRun, TheCloseButtonDuringTheBackupIsAnsweredWithItsReason) {
  publish(Offer{});
  writeHostFile(install("big.bin"), std::string(1 << 20, 'x'));
  std::mutex m;
  std::condition_variable cv;
  bool inBackup = false, goOn = false;
  app::setBackupObserver([&](const std::string& name) {
    if (name != "big.bin") return;
    std::unique_lock lock(m);
    inBackup = true;
    cv.notify_all();
    cv.wait_for(lock, std::chrono::seconds(20), [&] { return goOn; });
  });
  std::unique_ptr<gt::MainRun> holder;
  gt::MainRun& run = *startUpdate(holder);
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return inBackup; }));
  }
  gt::closeWindow(platform::gui::requireControl(core::globals().get("oDlg")));
  EXPECT_TRUE(showsWhyClosingIsRefused());
  {
    std::lock_guard lock(m);
    goOn = true;
  }
  cv.notify_all();
  const gt::Outcome outcome = run.wait();
  app::setBackupObserver({});
  EXPECT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
}

TEST_F(UpdateRun, TheMainWindowsCloseButtonEndsTheRunOnlyBeforeTheInstallationChanges) {
  // Before: the question about an active user, nothing changed yet.
  {
    publish(Offer{});
    testing_support::ChildProcess meier(testing_support::holdLockExe(),
                                        testing_support::recordLockArgs(install("user.dbf").string(), 3));
    ASSERT_EQ(meier.firstLine(), "locked");
    std::unique_ptr<gt::MainRun> holder;
    gt::MainRun& run = *startUpdate(holder);
    auto box = gt::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Bitte ZOV schließen"_w);
    gt::closeWindow(platform::gui::requireControl(core::globals().get("oDlg")));
    gt::Outcome outcome = run.wait();
    EXPECT_EQ(outcome.how, gt::Outcome::How::Ended) << outcome.describe();
    EXPECT_EQ(outcome.exitCode, 0) << "as XQUIT: no message";
    EXPECT_FALSE(hasBackup(install()));
    gt::resetProgram();
    platform::dbf::closeAll();
  }
  // After: the backup is made; a failure's box is open and the close button is refused.
  {
    blockTheListOfDownloads(*this);
    std::unique_ptr<gt::MainRun> holder;
    gt::MainRun& run = *startUpdate(holder);
    auto box = gt::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Abbruch");
    const int shownBefore = gt::boxesShown();
    gt::closeWindow(platform::gui::requireControl(core::globals().get("oDlg")));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(run.running()) << "closing is refused once the backup has begun";
    EXPECT_TRUE(gt::openBox().has_value());
    EXPECT_EQ(gt::boxesShown(), shownBefore);
    EXPECT_TRUE(showsWhyClosingIsRefused()) << "the operator is told why";
    gt::Outcome outcome = pressAndWait(run, "OK");
    EXPECT_EQ(outcome.exitCode, 1) << "the run ends with its own message";
    EXPECT_TRUE(hasBackup(install()));
  }
}

}  // namespace
