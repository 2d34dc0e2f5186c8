// Runs that do not end by themselves: a second updater program killed while it installs, at
// random moments, or still at work when another updater is started on the same installation.
// After each, the installation is the new version, or the old one with a complete backup,
// never a mixture without a message naming the backup that holds the old version.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <random>
#include <set>
#include <thread>

#include "app/tests/update_fixture.h"
#include "app/update/install.h"
#include "tests/support/child_process.h"

using namespace core::literals;
using namespace e2e;
using testing_support::ChildProcess;

namespace {

const std::string kNamesBackup = "Die letzte vollständige Datensicherung liegt im Verzeichnis"_w;

class InterruptedRun : public UpdateRun {
 protected:
  // The updater as a second program on this installation and this server.
  std::unique_ptr<ChildProcess> startUpdater(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {drives.host('C').string(), server.baseUrl()};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<ChildProcess>(ZOV_UPDATE_CHILD_EXE, args);
  }

  // "old" (4.3F as installed), "new" (4.3G as offered) or "mixed", by the files that differ.
  std::string versionOf(const stdfs::path& dir) const {
    auto read = [&](const char* name) {
      return stdfs::exists(dir / name) ? readHostFile(dir / name) : std::string("<none>");
    };
    const std::string readme = read("readme.txt"), dll = read("zovres.dll"), neu = read("neu.txt");
    if (readme == "new readme\r\n" && dll == "new dll" && neu == "brand new") return "new";
    if (readme == "old readme\r\n" && dll == "old dll" && neu == "<none>") return "old";
    return "mixed: readme=" + readme + " dll=" + dll + " neu=" + neu;
  }

  // The folders with a backup's name (or an unfinished backup's), sorted.
  std::set<std::string> backupFolders() const {
    std::set<std::string> names;
    for (const auto& e : stdfs::directory_iterator(install())) {
      const std::string n = e.path().filename().string();
      if (n.rfind("ZOV_SICH_", 0) == 0) names.insert(n);
    }
    return names;
  }

  // Every name and size below the installation directory.
  std::string tree() const {
    std::string out;
    for (const auto& e : stdfs::recursive_directory_iterator(install())) {
      out += e.path().lexically_relative(install()).string();
      if (e.is_regular_file()) out += "=" + std::to_string(e.file_size());
      out += "\n";
    }
    return out;
  }

  // Runs the updater in this process; any box it shows is answered (No, or OK) and kept.
  struct Rerun {
    gt::Outcome outcome;
    std::optional<gt::BoxView> box;
  };
  static Rerun rerun() {
    Rerun r;
    gt::MainRun run([] {
      app::APPSYS();
      app::MAIN();
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.running() && std::chrono::steady_clock::now() < until) {
      if (auto box = gt::openBox()) {
        r.box = box;
        gt::pressBoxButton(box->buttons.size() > 1 ? "Nein" : "OK");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.outcome = run.wait();
    return r;
  }

  // The rule for every pair of a killed run and the next: no unfinished backup is left, every
  // folder with a backup's name is a whole backup of one version, and the installation is the
  // new version with a backup of the old one, or a message names a backup of the old one.
  void expectNeverMixed(const Rerun& r) {
    std::set<std::string> oldBackups;
    for (const auto& name : backupFolders()) {
      EXPECT_EQ(name.rfind("ZOV_SICH_TEMP_", 0), std::string::npos) << "left over: " << name;
      EXPECT_TRUE(stdfs::exists(install(name) / "ZOV_BAK_ID.txt")) << name;
      const std::string v = versionOf(install(name));
      EXPECT_TRUE(v == "old" || v == "new") << name << " holds " << v;
      if (v == "old") oldBackups.insert(name);
    }
    if (r.outcome.how == gt::Outcome::How::Returned) {
      EXPECT_EQ(versionOf(install()), "new");
      EXPECT_FALSE(oldBackups.empty()) << "no backup holds the old version";
      EXPECT_FALSE(stdfs::exists(install("ums_43G") / app::kInstallMarker));
      return;
    }
    ASSERT_TRUE(r.box.has_value()) << r.outcome.describe();
    if (versionOf(install()) == "old") return;
    bool named = false;
    for (const auto& b : oldBackups)
      named = named || r.box->text.find(kNamesBackup + "\r\nC:\\ZOV\\" + b) != std::string::npos;
    EXPECT_TRUE(named) << r.box->text;
  }
};

// Killed just before zov.exe is replaced: the ordinary files are new, the program files old.
// The next run makes no backup of that mixture, installs again from the staged files (nothing
// is fetched but the manifest) and leaves the new version.
TEST_F(InterruptedRun, AKilledInstallationIsFinishedByTheNextRunWithoutANewBackup) {
  publish(Offer{});
  auto first = startUpdater({"stop-before", "C:\\ZOV\\zov.exe"});
  ASSERT_EQ(first->firstLine(), "replacing C:\\ZOV\\zov.exe");
  first->kill();
  const std::string backup = "ZOV_SICH_U43F_" + today();
  ASSERT_EQ(backupFolders(), std::set<std::string>{backup});
  ASSERT_EQ(readHostFile(install("readme.txt")), "new readme\r\n");
  ASSERT_EQ(readHostFile(install("zovres.dll")), "old dll") << "the killed run was mixing versions";
  ASSERT_TRUE(stdfs::exists(install("ums_43G") / app::kInstallMarker));

  const int requestsBefore = server.totalRequests();
  const Rerun r = rerun();
  ASSERT_EQ(r.outcome.how, gt::Outcome::How::Returned) << r.outcome.describe();
  EXPECT_FALSE(r.box.has_value());
  EXPECT_EQ(backupFolders(), std::set<std::string>{backup}) << "no backup of the mixed installation";
  EXPECT_EQ(versionOf(install(backup)), "old");
  EXPECT_EQ(versionOf(install()), "new");
  EXPECT_FALSE(stdfs::exists(install("ums_43G") / app::kInstallMarker));
  EXPECT_EQ(server.totalRequests() - requestsBefore, 2)
      << "only the manifest, by the driver and the download";
  EXPECT_TRUE(restartRecord().has_value());
}

// Killed half way through its backup: no folder has a backup's name; the next run removes the
// unfinished one, makes a whole backup of the old version and completes.
TEST_F(InterruptedRun, AKilledBackupLeavesNoFolderWithABackupsName) {
  publish(Offer{});
  auto first = startUpdater({"stop-after-backup-of", "readme.txt"});
  ASSERT_EQ(first->firstLine(), "backed up readme.txt");
  first->kill();
  const std::string unfinished = "ZOV_SICH_TEMP_U43F_" + today();
  ASSERT_EQ(backupFolders(), std::set<std::string>{unfinished});
  EXPECT_TRUE(stdfs::exists(install(unfinished) / "readme.txt"));
  EXPECT_FALSE(stdfs::exists(install(unfinished) / "zovres.dll")) << "killed half way";

  const Rerun r = rerun();
  ASSERT_EQ(r.outcome.how, gt::Outcome::How::Returned) << r.outcome.describe();
  EXPECT_EQ(backupFolders(), std::set<std::string>{"ZOV_SICH_U43F_" + today()}) << "the day's first backup";
  EXPECT_EQ(versionOf(install("ZOV_SICH_U43F_" + today())), "old");
  EXPECT_EQ(versionOf(install()), "new");
  expectNeverMixed(r);
}

// The same, but the next run fails too (a file in use): its message names the backup of the
// old version, with the advice to restore it, even for an ordinary file.
TEST_F(InterruptedRun, AfterAKilledInstallationAFailureNamesTheCompleteBackup) {
  publish(Offer{});
  auto first = startUpdater({"stop-before", "C:\\ZOV\\zov.exe"});
  ASSERT_EQ(first->firstLine(), "replacing C:\\ZOV\\zov.exe");
  first->kill();
  ChildProcess holder(testing_support::holdLockExe(), {install("readme.txt").string(), "write"});
  ASSERT_EQ(holder.firstLine(), "locked");

  const Rerun r = rerun();
  EXPECT_EQ(r.outcome.how, gt::Outcome::How::Ended) << r.outcome.describe();
  ASSERT_TRUE(r.box.has_value());
  EXPECT_EQ(r.box->text,
            "Die Datei Datei >> C:\\ZOV\\readme.txt <<\r\nkann nicht geschrieben werden.\r\n\r\n"
            "Eventuell kann es helfen, den PC herunterzufahren und wieder neu zu starten\r\n\r\n" +
                kNamesBackup + "\r\nC:\\ZOV\\ZOV_SICH_U43F_" + today() +
                "\r\n\r\nDer Update muss abgebrochen werden.\r\n\r\n"
                "ZOV kann eventuell nicht mehr gestartet werden.\r\n"
                "In diesem Fall müssen Sie die Datensicherung zurückholen,\r\n"_w
                "die unmittelbar zuvor automatisch in einem Unterverzeichnis\r\n"
                "des ZOV-Verzeichnisses erstellt wurde.");
  EXPECT_EQ(backupFolders(), std::set<std::string>{"ZOV_SICH_U43F_" + today()});
  expectNeverMixed(r);
}

// The marker outlives a rebuild of the staging folder that fails half way. Run 1 is killed
// before zov.exe is replaced; the offer gains a file, and run 2 cannot empty the staging folder
// (its zov.exe is in use); run 3 fails at the DLL in use. Run 3 makes no backup of the mixture
// and names the backup of the old version as the way back.
TEST_F(InterruptedRun, TheMarkerOutlivesAStagingFolderThatCouldNotBeRebuilt) {
  publish(Offer{});
  auto first = startUpdater({"stop-before", "C:\\ZOV\\zov.exe"});
  ASSERT_EQ(first->firstLine(), "replacing C:\\ZOV\\zov.exe");
  first->kill();
  const std::string backup = "ZOV_SICH_U43F_" + today();
  ASSERT_EQ(versionOf(install()).rfind("mixed", 0), 0u) << versionOf(install());

  Offer grown;
  grown.extraRows = {"extra.txt\t4.3G"};
  publish(grown);
  writeHostFile(serverDir() / "extra.txt", "one more");
  {
    ChildProcess holder(testing_support::holdLockExe(), {install("ums_43G/zov.exe").string(), "write"});
    ASSERT_EQ(holder.firstLine(), "locked");
    const Rerun second = rerun();
    EXPECT_EQ(second.outcome.how, gt::Outcome::How::Ended) << second.outcome.describe();
    ASSERT_TRUE(second.box.has_value());
    EXPECT_NE(second.box->text.find("C:\\ZOV\\ums_43G"), std::string::npos) << second.box->text;
  }
  EXPECT_TRUE(stdfs::exists(install("ums_43G") / app::kInstallMarker));

  gt::resetProgram();
  ChildProcess dll(testing_support::holdLockExe(), {install("zovres.dll").string(), "write"});
  ASSERT_EQ(dll.firstLine(), "locked");
  const Rerun third = rerun();
  EXPECT_EQ(third.outcome.how, gt::Outcome::How::Ended) << third.outcome.describe();
  ASSERT_TRUE(third.box.has_value());
  EXPECT_NE(third.box->text.find(kNamesBackup + "\r\nC:\\ZOV\\" + backup + "\r\n"), std::string::npos)
      << third.box->text;
  EXPECT_EQ(backupFolders(), std::set<std::string>{backup}) << "no backup of the mixed installation";
  expectNeverMixed(third);
}

// A second updater on the same installation while the first is installing: it says so and
// ends without touching anything; the first then completes.
TEST_F(InterruptedRun, ASecondUpdaterIsRefusedAndTheFirstCompletes) {
  publish(Offer{});
  auto first = startUpdater({"stop-before", "C:\\ZOV\\readme.txt"});
  ASSERT_EQ(first->firstLine(), "replacing C:\\ZOV\\readme.txt");
  const std::string before = tree();

  gt::MainRun second([] {
    app::APPSYS();
    app::MAIN();
  });
  auto box = gt::waitForBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->title, "Abbruch");
  EXPECT_EQ(box->text, "Der Update läuft bereits.\r\n\r\nDer Update muss abgebrochen werden."_w);
  gt::pressBoxButton("OK");
  const gt::Outcome outcome = second.wait();
  EXPECT_EQ(outcome.how, gt::Outcome::How::Ended) << outcome.describe();
  EXPECT_EQ(tree(), before) << "the second updater touched nothing";

  first->finish();  // lets it go on from where it waits
  EXPECT_EQ(versionOf(install()), "new");
  EXPECT_EQ(backupFolders(), std::set<std::string>{"ZOV_SICH_U43F_" + today()});
  EXPECT_TRUE(restartRecord().has_value());
}

// The updater killed at random moments of its run (bounded rounds, a fixed seed), each time on
// a fresh 4.3F installation, and then run again.
TEST_F(InterruptedRun, KilledAtRandomMomentsAndRunAgainTheInstallationIsNeverLeftMixed) {
  publish(Offer{});
  // How long a whole run of the second program takes on this machine now.
  const auto start = std::chrono::steady_clock::now();
  {
    auto whole = startUpdater();
    ASSERT_EQ(whole->firstLine(), "started");
    ASSERT_EQ(whole->waitExit(std::chrono::seconds(60)), 0);
  }
  const auto wholeRun =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  ASSERT_EQ(versionOf(install()), "new");

  std::mt19937 random(20261212);
  std::uniform_int_distribution<long> moment(0, wholeRun.count());
  for (int round = 1; round <= 12; ++round) {
    const std::chrono::milliseconds killAfter(moment(random));
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(killAfter.count()) +
                 " ms of " + std::to_string(wholeRun.count()));
    gt::resetProgram();
    freshInstallation();
    {
      auto child = startUpdater();
      ASSERT_EQ(child->firstLine(), "started");
      std::this_thread::sleep_for(killAfter);
      child->kill();
    }
    const Rerun r = rerun();
    expectNeverMixed(r);
    if (HasFailure()) break;
  }
}

// A download killed half way leaves what arrived in the staging folder, with what names the
// server's version of it; the next run asks only for the rest (counted in body bytes at the
// server) and installs the whole file. A server that answers the rest with the whole file (its
// version changed meanwhile) still gives a whole file, the new one.
TEST_F(InterruptedRun, ADownloadKilledHalfWayIsFetchedOnlyForTheRestByTheNextRun) {
  const std::string path = "/zov/program/zovres.dll";
  std::string dll(2 << 20, '\0');
  for (std::size_t i = 0; i < dll.size(); ++i) dll[i] = static_cast<char>((i * 31 + i / 1000) % 251);
  const struct {
    const char* what;
    testing_support::RangedFile secondRun;
    std::uint64_t sentInSecondRun;
  } cases[] = {
      {"the same version", {dll, "\"dll-1\""}, dll.size() / 2},
      {"a new version meanwhile", {dll + "+", "\"dll-2\""}, dll.size() + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshInstallation();
    publish(Offer{});
    // Half of the file, then the line stands still until the run is killed.
    server.setRangedFile(path, {dll, "\"dll-1\"", false, 1, dll.size() / 2, std::chrono::seconds(60)});
    const std::uint64_t sentBefore = server.bodyBytesSent(path);
    auto first = startUpdater();
    ASSERT_EQ(first->firstLine(), "started");
    const stdfs::path partial = install("ums_43G") / "~zov~zovres.dll.part";
    ASSERT_TRUE(gt::waitUntil(
        [&] {
          std::error_code ec;
          return stdfs::file_size(partial, ec) == dll.size() / 2 && !ec;
        },
        std::chrono::seconds(60)));
    first->kill();
    EXPECT_EQ(readHostFile(install("zovres.dll")), "old dll");

    server.setRangedFile(path, c.secondRun);
    const std::uint64_t sentInFirstRun = server.bodyBytesSent(path) - sentBefore;
    gt::resetProgram();
    const gt::Outcome outcome = runUpdate();
    ASSERT_EQ(outcome.how, gt::Outcome::How::Returned) << outcome.describe();
    EXPECT_TRUE(readHostFile(install("zovres.dll")) == c.secondRun.body)
        << "the installed DLL is the server's";
    EXPECT_EQ(server.bodyBytesSent(path) - sentBefore - sentInFirstRun, c.sentInSecondRun);
    EXPECT_FALSE(stdfs::exists(partial));
  }
}

}  // namespace
