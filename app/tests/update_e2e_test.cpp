// The whole update, in-process: real files on temporary drives, a real loopback update
// server, the real windows offscreen, and a stand-in ZOV.EXE that records how it was started.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>  // the full disk of the backup case
#endif
#include <csignal>

#include "app/tests/update_fixture.h"
#include "platform/hash/sha256.h"
#include "platform/http/testing.h"
#include "tests/support/child_process.h"

using namespace core::literals;
using namespace e2e;

namespace {

TEST_F(UpdateRun, FromTheUpdateServer) {
  publish(Offer{});
  // What the bar shows when the run is over: the program ends right then.
  bool barAt100 = false;
  gt::Outcome outcome = gt::runAsMain([&] {
    app::APPSYS();
    app::MAIN("U", "-sync 1");
    auto window = platform::gui::asControl(core::globals().getOr("oDlg", core::Value()));
    barAt100 = window && !gt::findAll(window, [](const auto& c) { return c->caption() == "100"; }).empty();
  });
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_TRUE(barAt100) << "the percentage shows 100 before the program ends";

  // Step texts, one below the other, 35 pixels apart.
  auto texts = stepTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].first, "Schritt 1 von 3: Allgemeine Prüfungen"_w);
  EXPECT_EQ(texts[1].first, "Schritt 2 von 3: Bisherige Daten sichern (Version 4.3F)");
  EXPECT_EQ(texts[2].first, "Schritt 3 von 3: Benötigte Dateien aus dem Internet laden"_w);
  EXPECT_EQ(texts[3].first, "Schritt 4 von 3: ZOV erneut aufrufen");
  for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i - 1].second - texts[i].second, 35);

  // The backup holds the old files, with its identification file.
  stdfs::path backup = install("ZOV_SICH_U43F_" + today());
  ASSERT_TRUE(stdfs::is_directory(backup));
  EXPECT_EQ(readHostFile(backup / "readme.txt"), "old readme\r\n");
  EXPECT_EQ(readHostFile(backup / "zovres.dll"), "old dll");
  EXPECT_EQ(readHostFile(backup / "zov.exe"), programBytes);
  EXPECT_TRUE(stdfs::exists(backup / "ini.dbf"));
  EXPECT_TRUE(core::startsWith(readHostFile(backup / "ZOV_BAK_ID.txt"), "Date: "));

  // The staging directory and its log.
  stdfs::path staging = install("ums_43G");
  std::string log = readHostFile(staging / "down_ok.txt");
  EXPECT_TRUE(core::startsWith(log, "Datum:        "));
  auto logged = [](const std::string& name, const std::string& bytes) {
    return "        C:\\ZOV\\ums_43G\\" + name + "\t" + std::to_string(bytes.size()) + "\t" +
           platform::hash::sha256Hex(bytes);
  };
  EXPECT_TRUE(core::endsWith(log, "Heruntergeladene Dateien:" + kCrlf + logged("zov.exe", programBytes) +
                                      kCrlf + logged("zovres.dll", "new dll") + kCrlf +
                                      logged("readme.txt", "new readme\r\n") + kCrlf +
                                      logged("neu.txt", "brand new")))
      << log;
  EXPECT_FALSE(stdfs::exists(staging / "alt.txt")) << "4.3A is already installed";

  // The installation holds the new files; the program file was joined from its parts.
  EXPECT_EQ(readHostFile(install("zov.exe")), programBytes);
  EXPECT_EQ(readHostFile(install("zovres.dll")), "new dll");
  EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
  EXPECT_EQ(readHostFile(install("neu.txt")), "brand new");
  EXPECT_EQ(server.requestCount("/zov/program/alt.txt"), 0);

  // ZOV.EXE was started in the installation directory with the parameter string.
  auto record = restartRecord();
  ASSERT_TRUE(record.has_value());
  EXPECT_NE(record->find("cwd=" + install().string() + "\n"), std::string::npos) << *record;
  EXPECT_NE(record->find(startedWith("-sync 1")), std::string::npos) << *record;
}

// ZOV writes its new version into ini.dbf only when it starts. A second run before that (started
// after the first finished, or waiting for its lock) finds the update done: no backup of the new
// files as the old version, nothing installed again, ZOV started.
TEST_F(UpdateRun, ASecondRunAfterAFinishedOneFindsTheUpdateDone) {
  publish(Offer{});
  ASSERT_EQ(runUpdate().how, gt::Outcome::How::Returned);
  ASSERT_TRUE(restartRecord().has_value());
  stdfs::remove(install("zov.exe.args"));
  const int requestsBefore = server.totalRequests();

  gt::resetProgram();
  const gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_FALSE(stdfs::exists(install("ZOV_SICH_U43F_" + today() + "(02)"))) << "no backup of 4.3G as 4.3F";
  EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
  EXPECT_EQ(server.totalRequests() - requestsBefore, 1) << "only the driver's manifest";
  EXPECT_TRUE(restartRecord().has_value());
}

// After the backup was put back (the old program file with it), a run for the same offer installs
// from the complete staging directory without downloading again, but only while the staged
// files are still the ones downloaded.
TEST_F(UpdateRun, ARunAfterTheBackupWasPutBackInstallsFromTheStagingDirectoryWhileItIsWhole) {
  struct Case {
    const char* what;
    std::function<void(UpdateRun&)> change;  // what happened to the staged files meanwhile
    bool fetchedAgain;
  };
  const Case cases[] = {
      {"as downloaded", [](UpdateRun&) {}, false},
      {"a staged program of the same size but other bytes",
       [](UpdateRun& r) {
         std::string other = r.programBytes;
         other[other.size() / 2] ^= 0x01;
         writeHostFile(r.install("ums_43G") / "zov.exe", other);
       },
       true},
      {"a zeroed readme",
       [](UpdateRun& r) { writeHostFile(r.install("ums_43G") / "readme.txt", std::string(12, '\0')); }, true},
  };
  publish(Offer{});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gt::resetProgram();
    freshInstallation();
    ASSERT_EQ(runUpdate().how, gt::Outcome::How::Returned);
    ASSERT_TRUE(restartRecord().has_value());
    stdfs::remove(install("zov.exe.args"));
    // The restarted ZOV.EXE may still run: its file is replaced, not written over.
    for (const auto& e : stdfs::directory_iterator(install("ZOV_SICH_U43F_" + today())))
      if (e.path().filename() != "ZOV_BAK_ID.txt") {
        stdfs::remove(install(e.path().filename().string()));
        stdfs::copy_file(e.path(), install(e.path().filename().string()));
      }
    c.change(*this);
    const int fetchedBefore = server.totalRequests();
    const int readmeBefore = server.requestCount("/zov/program/readme.txt");

    gt::resetProgram();
    const gt::Outcome outcome = runUpdate();
    ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
    EXPECT_TRUE(stdfs::is_directory(install("ZOV_SICH_U43F_" + today() + "(02)")));
    EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
    EXPECT_TRUE(readHostFile(install("zov.exe")) == programBytes);
    EXPECT_EQ(server.requestCount("/zov/program/readme.txt") - readmeBefore, c.fetchedAgain ? 1 : 0);
    if (!c.fetchedAgain) {
      EXPECT_EQ(server.totalRequests() - fetchedBefore, 2) << "only the manifest, twice";
    }
    auto record = restartRecord();
    ASSERT_TRUE(record.has_value());
    EXPECT_NE(record->find(startedWith(" ")), std::string::npos)
        << "the default parameter string is one blank";
  }
}

TEST_F(UpdateRun, FromALocalManifestDirectory) {
  publish(Offer{});  // present too, but a local manifest wins
  publishLocally(Offer{});
  gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(server.totalRequests(), 0);
  auto texts = stepTexts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2].first, "Schritt 3 von 3: Benötigte Dateien laden"_w);
  EXPECT_EQ(readHostFile(install("ums_43G") / "neu.txt"), "brand new");
  EXPECT_EQ(readHostFile(install("neu.txt")), "brand new");
  EXPECT_EQ(readHostFile(install("zov.exe")), programBytes);
  EXPECT_TRUE(restartRecord().has_value());
}

// What a killed run left beside the installation's files goes with the next run: an
// unfinished backup and a replacement that never took its file's place. What cannot go (a
// file held in use) stays out of the way: the backup is built in a folder of its own.
TEST_F(UpdateRun, LeftoversOfAKilledRunAreRemovedAndNotBackedUp) {
  const std::string leftover = "ZOV_SICH_TEMP_U43F_" + today();
  struct Case {
    const char* what;
    std::function<void(UpdateRun&)> leave;
    bool stays;  // the leftover cannot be removed
  };
  const Case cases[] = {
      {"an unfinished backup",
       [&](UpdateRun& r) { writeHostFile(r.install(leftover) / "gast.dbf", "part of the guests"); }, false},
      {"a file with the unfinished backup's name",
       [&](UpdateRun& r) { writeHostFile(r.install(leftover), "a file"); }, false},
#ifndef _WIN32  // a link needs a privilege on Windows
      {"a dangling link with that name",
       [&](UpdateRun& r) { stdfs::create_symlink(r.drives.root() / "nowhere", r.install(leftover)); }, false},
#endif
      {"an unfinished backup with a file in use and a foreign file",
       [&](UpdateRun& r) {
         writeHostFile(r.install(leftover) / "zov.exe", "half a program");
         writeHostFile(r.install(leftover) / "fremd.txt", "not from this installation");
         r.holdInUse(r.install(leftover) / "zov.exe");
       },
       true},
  };
  publish(Offer{});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gt::resetProgram();
    freshInstallation();
    const std::string before = readHostFile(install("readme.txt"));
    c.leave(*this);
    writeHostFile(install("~zov~readme.txt"), "half a readme");
    const gt::Outcome outcome = runUpdate();
    ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
    EXPECT_EQ(stdfs::exists(stdfs::symlink_status(install(leftover))), c.stays);
    EXPECT_FALSE(stdfs::exists(install("~zov~readme.txt")));
    const stdfs::path backup = install("ZOV_SICH_U43F_" + today());
    EXPECT_EQ(readHostFile(backup / "readme.txt"), before);
    EXPECT_TRUE(readHostFile(backup / "zov.exe") == programBytes);
    EXPECT_FALSE(stdfs::exists(backup / "~zov~readme.txt"));
    EXPECT_FALSE(stdfs::exists(backup / "fremd.txt"));
    EXPECT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
    holders.clear();
  }
}

// Manifests as servers and editors elsewhere write them: rows ending in LF or CR alone, a
// UTF-8 byte-order mark, from the server and from a local directory.
TEST_F(UpdateRun, ManifestsWithOtherRowEndsAndAByteOrderMarkAreRead) {
  struct Case {
    const char* what;
    bool local;
    std::string bom, rowEnd;
    std::string version = "4.3G";  // as the program row writes it
  };
  const Case cases[] = {
      {"server, LF", false, "", "\n"},
      {"server, CR", false, "", "\r"},
      {"server, BOM", false, "\xEF\xBB\xBF", "\r\n"},
      {"local, BOM and LF", true, "\xEF\xBB\xBF", "\n"},
      {"server, a blank after the version", false, "", "\r\n", "4.3G "},
      {"local, blanks around the version", true, "", "\r\n", " 4.3G  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gt::resetProgram();
    freshInstallation();
    stdfs::remove(install("UPDATE") / "dir_upd.txt");
    c.local ? publishLocally(Offer{}) : publish(Offer{});
    const stdfs::path manifest = c.local ? install("UPDATE") / "dir_upd.txt" : serverDir() / "dir_upd.txt";
    Offer offer;
    offer.version = c.version;
    writeHostFile(manifest, c.bom + core::replaceAll(offer.manifest(), kCrlf, c.rowEnd));
    const gt::Outcome outcome = runUpdate();
    ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
    EXPECT_TRUE(stdfs::is_directory(install("ums_43G")));
    EXPECT_EQ(readHostFile(install("zovres.dll")), "new dll");
    EXPECT_EQ(readHostFile(install("neu.txt")), "brand new");
    EXPECT_EQ(readHostFile(install("zov.exe")), programBytes);
  }
}

// After a run failed while installing, the server's 4.3G gained a file and a corrected readme.
// The next run fetches everything again (the old staging directory no longer matches), makes
// no backup of the half-installed files and completes.
TEST_F(UpdateRun, AStagingDirectoryThatNoLongerMatchesTheOfferIsFetchedAgain) {
  publish(Offer{});
  {
    testing_support::ChildProcess holder(testing_support::holdLockExe(),
                                         {install("zovres.dll").string(), "write"});
    ASSERT_EQ(holder.firstLine(), "locked");
    gt::MainRun run([] {
      app::APPSYS();
      app::MAIN();
    });
    auto box = gt::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_NE(box->text.find("C:\\ZOV\\zovres.dll"), std::string::npos) << box->text;
    gt::pressBoxButton("OK");
    EXPECT_EQ(run.wait().how, gt::Outcome::How::Ended);
  }
  ASSERT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
  ASSERT_EQ(readHostFile(install("zovres.dll")), "old dll");

  Offer grown;
  grown.extraRows = {"extra.txt\t4.3G"};
  publish(grown);
  writeHostFile(serverDir() / "extra.txt", "one more");
  writeHostFile(serverDir() / "readme.txt", "corrected readme\r\n");
  gt::resetProgram();
  const gt::Outcome outcome = runUpdate();
  ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(readHostFile(install("extra.txt")), "one more");
  EXPECT_EQ(readHostFile(install("readme.txt")), "corrected readme\r\n");
  EXPECT_EQ(readHostFile(install("zovres.dll")), "new dll");
  EXPECT_FALSE(stdfs::exists(install("ZOV_SICH_U43F_" + today() + "(02)"))) << "no backup of a mixture";
  EXPECT_EQ(readHostFile(install("ZOV_SICH_U43F_" + today()) / "readme.txt"), "old readme\r\n");
}

// --- runs that end early --------------------------------------------------------------------

struct Ending {
  const char* name;
  std::function<void(UpdateRun&)> prepare;
  std::string boxTitle;            // "" when the run ends without a box
  std::string boxStart;            // the box text begins with this
  bool advice = false;             // the recovery advice follows
  bool namesTodaysBackup = false;  // the box names the backup this run made as the way back
};

void PrintTo(const Ending& e, std::ostream* os) {
  *os << e.name;
}

}  // namespace

class UpdateEnding : public UpdateRun, public ::testing::WithParamInterface<Ending> {};

TEST_P(UpdateEnding, EndsWithItsMessageAndLeavesTheInstallationRecoverable) {
  const Ending& e = GetParam();
  publish(Offer{});
  e.prepare(*this);
  const std::string before = installedFilesDigest(install());

  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  if (!e.boxTitle.empty()) {
    auto box = gt::waitForBox();
    ASSERT_TRUE(box.has_value()) << e.name;
    EXPECT_EQ(box->title, e.boxTitle);
    EXPECT_TRUE(core::startsWith(box->text, e.boxStart)) << box->text;
    const std::string adviceText = "ZOV kann eventuell nicht mehr gestartet werden.";
    EXPECT_EQ(box->text.find(adviceText) != std::string::npos, e.advice) << box->text;
    const std::string named = "Die letzte vollständige Datensicherung liegt im Verzeichnis\r\n"_w;
    if (e.namesTodaysBackup) {
      EXPECT_NE(box->text.find(named + "C:\\ZOV\\ZOV_SICH_U43F_" + today() + "\r\n"), std::string::npos)
          << box->text;
    }
    gt::pressBoxButton(box->buttons.size() > 1 ? "Nein" : "OK");
  }
  gt::Outcome outcome = run.wait();
  EXPECT_EQ(outcome.how, gt::Outcome::How::Ended) << outcome.describe();
  EXPECT_FALSE(stdfs::exists(install("zov.exe.args"))) << "ZOV.EXE must not be started";

  // Unchanged, or the backup of today holds the files as they were.
  const std::string after = installedFilesDigest(install());
  if (after != before) {
    EXPECT_EQ(installedFilesDigest(install("ZOV_SICH_U43F_" + today())), before);
  }
}

namespace {

void setServerFile(UpdateRun& r, const std::string& name, const std::string& content);

// A body compressed with gzip and cut in half; the length the server announces matches the cut.
testing_support::HttpHandler cutGzip(const std::string& whole) {
  return [cut = testing_support::gzipped(whole).substr(0, testing_support::gzipped(whole).size() / 2)](
             const testing_support::HttpRequestRecord&) {
    return testing_support::HttpReply{200, cut, "text/plain", {{"Content-Encoding", "gzip"}}};
  };
}

std::string longReadme() {
  std::string text;
  for (int line = 0; text.size() < 300000; ++line)
    text += "Zeile " + std::to_string(line * 7919 % 100003) + "\r\n";
  return text;
}

// An earlier run's marker in a staging folder, naming a backup; zovres.dll is in use, so the run
// ends while it replaces program files and its box names the way back.
std::function<void(UpdateRun&)> markerNaming(const std::string& staging, const std::string& backup,
                                             std::function<void(UpdateRun&)> also = {}) {
  return [=](UpdateRun& r) {
    r.writeMarker(staging, "Einspielen begonnen: 01.02.2020 10:00:00\r\nSicherung: " + backup + "\r\n");
    if (also) also(r);
    r.holdInUse(r.install("zovres.dll"));
  };
}

const std::string kDllInUse = "Die Datei Datei >> C:\\ZOV\\zovres.dll <<";

const Ending kEndings[] = {
    {"NoZovExeRow", [](UpdateRun& r) { setServerFile(r, "dir_upd.txt", "a.dll\t4.3G\r\n"); }, "Abbruch",
     "Die Datei dir_upd.txt enthält keinen Eintrag für ZOV.EXE"_w},
    {"NoVersion", [](UpdateRun& r) { setServerFile(r, "dir_upd.txt", "zov.exe\t\r\na.dll\t4.3G\r\n"); },
     "Abbruch", "Die Datei dir_upd.txt enthält keine Versionsnummer"_w},
    {"ManifestMissing", [](UpdateRun& r) { stdfs::remove(r.serverDir() / "dir_upd.txt"); },
     "Datei dir_upd.txt suchen", "Die für den Update benötigte Datei dir_upd.txt"_w},
    {"InstalledBelow43F",
     [](UpdateRun&) {
       testing_support::writeIni("C:\\ZOV\\",
                                 {{"p1gvers", 1, "4.3E"}, {"p1name", 1, "H"}, {"p3land", 1, "x"}});
     },
     "Abbruch", "Für eine Umsetztung muss die bisherhige Version mindestens 4.3F sein."_w},
    {"InstalledAboveOffered", [](UpdateRun& r) { setServerFile(r, "dir_upd.txt", "zov.exe\t4.3A\r\n"); },
     "Abbruch", "Die bisherige Version ist 4.3F\r\nund damit aktueller als die einzuspielende: 4.3A"},
    {"FileMissingOnServer", [](UpdateRun& r) { stdfs::remove(r.serverDir() / "readme.txt"); }, "Abbruch",
     "Die Datei readme.txt konnte nicht heruntergeladen werden"},
    {"ServerErrorPageForAFile",
     [](UpdateRun& r) {
       r.server.setResponse("/zov/program/zovres.dll", 500, "<html>Internal error</html>");
     },
     "Abbruch", "Die Datei zovres.dll konnte nicht heruntergeladen werden"},
    {"StalledServer",
     [](UpdateRun& r) {
       r.server.setStall("/zov/program/readme.txt", "new", 100000, std::chrono::seconds(10));
     },
     "Abbruch", "Die Datei readme.txt konnte nicht heruntergeladen werden"},
    {"OverlongManifestName",
     [](UpdateRun& r) {
       setServerFile(r, "dir_upd.txt", "zov.exe\t4.3G\r\n" + std::string(1 << 20, 'x') + ".dll\t4.3G\r\n");
     },
     "Abbruch", "Die Datei dir_upd.txt enthält einen ungültigen Dateinamen:"_w},
    {"UnsafeManifestName",
     [](UpdateRun& r) { setServerFile(r, "dir_upd.txt", "zov.exe\t4.3G\r\n..\\..\\evil.dll\t4.3G\r\n"); },
     "Abbruch", "Die Datei dir_upd.txt enthält einen ungültigen Dateinamen:"_w},
    // Bodies that are not the file: cut off in the middle of their compressed stream, or a page.
    {"CutCompressedFile",
     [](UpdateRun& r) { r.server.setHandler("/zov/program/readme.txt", cutGzip(longReadme())); }, "Abbruch",
     "Die Datei readme.txt konnte nicht heruntergeladen werden"},
    {"CutCompressedManifest",
     [](UpdateRun& r) {
       r.server.setHandler("/zov/program/dir_upd.txt", cutGzip(Offer{}.manifest() + std::string(5000, '*') +
                                                               "\r\nformulare.txt\t4.3G\r\n"));
     },
     "Datei dir_upd.txt suchen", "Die für den Update benötigte Datei dir_upd.txt"_w},
    {"HtmlPageForTheDll",
     [](UpdateRun& r) {
       r.server.setResponse("/zov/program/zovres.dll", 200, "<html><body>Anmeldung</body></html>",
                            "text/html");
     },
     "Abbruch", "Die Datei zovres.dll konnte nicht heruntergeladen werden"},
    // Markers that do not name the way back: each is ignored, and the run makes its own backup.
    {"EmptyMarker", markerNaming("ums_43G", ""), "Abbruch", kDllInUse, true, true},
    {"MarkerOfGarbage",
     [](UpdateRun& r) {
       r.writeMarker("ums_43G", std::string("\x01\xFF garbage\r\n", 13));
       r.holdInUse(r.install("zovres.dll"));
     },
     "Abbruch", kDllInUse, true, true},
    {"MarkerWithAnOverlongName", markerNaming("ums_43G", "C:\\ZOV\\" + std::string(20000, 'x')), "Abbruch",
     kDllInUse, true, true},
    {"MarkerNamingAMissingFolder", markerNaming("ums_43G", "C:\\ZOV\\ZOV_SICH_U43F_2020_02_01"), "Abbruch",
     kDllInUse, true, true},
    {"MarkerNamingABackupOutside",
     markerNaming("ums_43G", "D:\\outside_bak",
                  [](UpdateRun& r) { UpdateRun::writeBackup(r.drives.host("D:\\outside_bak"), "4.3F"); }),
     "Abbruch", kDllInUse, true, true},
    {"MarkerNamingABackupAboveTheInstallation",
     markerNaming("ums_43G", "..\\outside_bak",
                  [](UpdateRun& r) { UpdateRun::writeBackup(r.drives.host("C:\\outside_bak"), "4.3F"); }),
     "Abbruch", kDllInUse, true, true},
    {"MarkerNamingABackupOfAnotherVersion",
     markerNaming(
         "ums_43G", "C:\\ZOV\\ZOV_SICH_U43E_2020_02_01",
         [](UpdateRun& r) { UpdateRun::writeBackup(r.install("ZOV_SICH_U43E_2020_02_01"), "4.3E"); }),
     "Abbruch", kDllInUse, true, true},
    {"StaleMarkerOfAnotherOffer",
     markerNaming(
         "ums_43E", "C:\\ZOV\\ZOV_SICH_U43F_2020_02_01",
         [](UpdateRun& r) { UpdateRun::writeBackup(r.install("ZOV_SICH_U43F_2020_02_01"), "4.3F"); }),
     "Abbruch", kDllInUse, true, true},
};

void setServerFile(UpdateRun& r, const std::string& name, const std::string& content) {
  writeHostFile(r.serverDir() / name, content);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Endings, UpdateEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

// --- runs that meet a program or a user still at work ---------------------------------------

namespace {

// Presses the button of each box that comes, in order, and returns the boxes seen.
std::vector<gt::BoxView> answerBoxes(const std::vector<std::string>& answers) {
  std::vector<gt::BoxView> seen;
  // The count is process-wide: earlier tests' boxes are in it too.
  const int shownBefore = gt::boxesShown();
  for (const auto& answer : answers) {
    auto box = gt::waitForBox();
    if (!box) break;
    seen.push_back(*box);
    gt::pressBoxButton(answer);
    gt::waitUntil([&] {
      return !gt::openBox().has_value() || gt::boxesShown() - shownBefore > static_cast<int>(seen.size());
    });
  }
  return seen;
}

}  // namespace

TEST_F(UpdateRun, AnActiveUserIsAskedToCloseZovUntilTheOperatorGivesUp) {
  publish(Offer{});
  // MEIER (record 3) works with ZOV: a second program holds his row's lock.
  testing_support::ChildProcess meier(testing_support::holdLockExe(),
                                      testing_support::recordLockArgs(install("user.dbf").string(), 3));
  ASSERT_EQ(meier.firstLine(), "locked");
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto boxes = answerBoxes({"Ja", "Nein"});
  ASSERT_EQ(boxes.size(), 2u) << "Ja while ZOV still runs asks again";
  for (const auto& box : boxes) {
    EXPECT_EQ(box.title, "Bitte ZOV schließen"_w);
    EXPECT_EQ(box.text,
              "ZOV ist noch aktiv. \r\nBitte schließen Sie ZOV    \r\n\r\nIst ZOV jetzt geschlossen ?\r\n\r\n"
              "Ja   => Der Update wird fortgesetzt\r\nNein => Der Update wird abgebrochen"_w);
    EXPECT_TRUE(box.question);
  }
  gt::Outcome outcome = run.wait();
  EXPECT_EQ(outcome.how, gt::Outcome::How::Ended);
  EXPECT_EQ(outcome.exitCode, 0) << "No ends the run without a further message";
  EXPECT_FALSE(stdfs::exists(install("ZOV_SICH_U43F_" + today()))) << "nothing was backed up or changed";
  EXPECT_EQ(readHostFile(install("readme.txt")), "old readme\r\n");
}

TEST_F(UpdateRun, OnlyTheBackgroundUserActiveLetsTheUpdateGoOn) {
  publish(Offer{});
  testing_support::ChildProcess jobs(
      testing_support::holdLockExe(),
      testing_support::recordLockArgs(install("user.dbf").string(), 2));  // ZOV_HG
  ASSERT_EQ(jobs.firstLine(), "locked");
  const int shownBefore = gt::boxesShown();
  gt::Outcome outcome = runUpdate();
  EXPECT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
  EXPECT_EQ(gt::boxesShown() - shownBefore, 0) << "no box at all";
}

TEST_F(UpdateRun, AFileInUseEndsTheRunWithTheRightAdvice) {
  struct Case {
    const char* file;
    bool advice;  // program files are replaced last; only then may ZOV no longer start
  };
  for (const Case& c : {Case{"readme.txt", false}, Case{"zovres.dll", true}}) {
    SCOPED_TRACE(c.file);
    publish(Offer{});
    testing_support::ChildProcess holder(testing_support::holdLockExe(), {install(c.file).string(), "write"});
    ASSERT_EQ(holder.firstLine(), "locked");
    gt::MainRun run([] {
      app::APPSYS();
      app::MAIN();
    });
    auto box = gt::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Abbruch");
    const std::string path = std::string("C:\\ZOV\\") + c.file;
    EXPECT_TRUE(core::startsWith(box->text,
                                 "Die Datei Datei >> " + path +
                                     " <<\r\nkann nicht geschrieben werden.\r\n\r\nEventuell kann es helfen"))
        << box->text;
    EXPECT_EQ(box->text.find("ZOV kann eventuell nicht mehr gestartet werden.") != std::string::npos,
              c.advice);
    gt::pressBoxButton("OK");
    EXPECT_EQ(run.wait().how, gt::Outcome::How::Ended);
    // The backup holds the file as it was before the run.
    stdfs::path backup = install("ZOV_SICH_U43F_" + today());
    EXPECT_TRUE(stdfs::exists(backup / c.file));
    EXPECT_EQ(readHostFile(install("zov.exe")), programBytes);
    holder.finish();
    gt::resetProgram();
    stdfs::remove_all(backup);
    stdfs::remove_all(install("ums_43G"));
  }
}

#ifndef _WIN32  // the full disk comes from RLIMIT_FSIZE
TEST_F(UpdateRun, ABackupThatCannotBeCompletedEndsTheRunBeforeAnyFileIsReplaced) {
  publish(Offer{});
  writeHostFile(install("big.bin"), std::string(1 << 20, 'x'));
  // A disk that fills up during the backup: files may not grow beyond 256 KB for a while.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 256 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto box = gt::waitForBox();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Abbruch");
  EXPECT_EQ(box->text,
            "Die Datei >> C:\\ZOV\\big.bin <<\r\nkann nicht gesichert werden.\r\n\r\n"
            "Der Update muss abgebrochen werden.");
  gt::pressBoxButton("OK");
  EXPECT_EQ(run.wait().how, gt::Outcome::How::Ended);
  EXPECT_EQ(readHostFile(install("readme.txt")), "old readme\r\n");
  EXPECT_EQ(readHostFile(install("zovres.dll")), "old dll");
  EXPECT_FALSE(stdfs::exists(install("ums_43G"))) << "nothing was downloaded";
}
#endif

TEST_F(UpdateRun, WithoutTheHttpComponentTheOperatorIsOfferedToSearchTheManifest) {
  publish(Offer{});
  platform::http::testing::RequestCreationFails fails;
  gt::MainRun run([] {
    app::APPSYS();
    app::MAIN();
  });
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Datei dir_upd.txt suchen");
  EXPECT_TRUE(core::startsWith(box->text, "Die für den Update benötigte Datei dir_upd.txt"_w)) << box->text;
  gt::pressBoxButton("Nein");
  EXPECT_EQ(run.wait().how, gt::Outcome::How::Ended);
  EXPECT_EQ(server.totalRequests(), 0);
  EXPECT_EQ(readHostFile(install("zovres.dll")), "old dll");
}
