// The fixture of the end-to-end runs: an installation of 4.3F in C:\ZOV\ whose zov.exe
// records how it was started, the updater in C:\ZOV\UPDATE\, a loopback update server that
// offers 4.3G, and the real windows offscreen.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/update/driver.h"
#include "app/update/wiring.h"
#include "app/window/appsys.h"
#include "core/globals.h"
#include "core/text.h"
#include "net/partial_download.h"
#include "net/server.h"
#include "platform/clock/clock.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/http/request.h"
#include "tests/support/child_process.h"
#include "tests/support/http_server.h"
#include "tests/support/installation.h"
#include "tests/support/temp_drives.h"

namespace e2e {

namespace gt = platform::gui::testing;
namespace stdfs = std::filesystem;
using testing_support::readHostFile;
using testing_support::writeHostFile;
inline const std::string kCrlf = "\r\n";

inline std::string today() {
  core::Date d = platform::clock::today();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d_%02d_%02d", d.year(), d.month(), d.day());
  return buf;
}

// The files of the offered version 4.3G as the server and a local manifest directory hold them.
struct Offer {
  std::string version = "4.3G";
  std::vector<std::string> extraRows;  // manifest lines added after the usual ones
  std::string manifest() const {
    std::string m = "zov.exe\t" + version + kCrlf + "zovres.dll\t4.3G" + kCrlf + "readme.txt\t4.3G" + kCrlf +
                    "sub\\neu.txt\t4.3G" + kCrlf + "alt.txt\t4.3A" + kCrlf + "*kommentar\t4.4A" + kCrlf;
    for (const auto& r : extraRows) m += r + kCrlf;
    return m;
  }
};

// The installation's files that an update replaces, and its settings table, as one text: equal
// texts, equal files.
inline std::string installedFilesDigest(const stdfs::path& dir) {
  std::string digest;
  for (const char* name : {"zov.exe", "zovres.dll", "readme.txt", "ini.dbf"})
    digest +=
        std::string(name) + "=" + (stdfs::exists(dir / name) ? readHostFile(dir / name) : "<none>") + ";";
  return digest;
}

class UpdateRun : public ::testing::Test {
 public:
  void SetUp() override {
    saved_ = platform::http::timeouts();
    platform::http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(2)});
    // A dropped line is tried again once, at once: the retries themselves are the download's
    // own tests' concern, and a stalled server must end the run while its box is waited for.
    net::setRetryPolicy({1, std::chrono::milliseconds(10)});
    net::setUpdateServerUrl(server.baseUrl());
    app::wireProgram();
    programBytes = readHostFile(ZOV_RECORD_ARGS_EXE);
    platform::fs::setProgramPath("C:\\ZOV\\UPDATE\\zovupd.exe");
    freshInstallation();
    server.serveFiles(serverDir(), "/zov/program/");
  }

  // The installation of 4.3F as it was before any update (whatever stood there goes).
  void freshInstallation() {
    // A ZOV.EXE started by an earlier run may still be writing its record there.
    std::error_code ec;
    for (int attempt = 0; attempt < 100 && stdfs::exists(install()); ++attempt) {
      stdfs::remove_all(install(), ec);
      if (ec) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    testing_support::InstallationLayout layout;
    layout.dir = "C:\\ZOV\\";
    // Absolute as the host writes it: under Wine the build's path has no drive letter of its own.
    layout.zovExeHostSource = stdfs::absolute(ZOV_RECORD_ARGS_EXE).string();
    testing_support::writeInstallation(layout);
    platform::fs::makeDir("C:\\ZOV\\UPDATE");
  }
  void TearDown() override {
    gt::resetProgram();
    platform::dbf::closeAll();
    platform::fs::setProgramPath("");
    platform::http::setTimeouts(saved_);
    net::setRetryPolicy({});
  }

  stdfs::path serverDir() const { return drives.root() / "server"; }
  stdfs::path install(const std::string& name = "") const { return drives.host("C:\\ZOV\\" + name); }

  // The offer on the update server; the program file as two parts behind a length header.
  void publish(const Offer& offer) {
    writeHostFile(serverDir() / "dir_upd.txt", offer.manifest());
    std::string half1 = programBytes.substr(0, programBytes.size() / 2);
    std::string half2 = programBytes.substr(programBytes.size() / 2);
    writeHostFile(serverDir() / "zov.exeD" / "part.001",
                  core::padLeft(std::to_string(programBytes.size()), 10) + half1);
    writeHostFile(serverDir() / "zov.exeD" / "part.002", half2);
    writeHostFile(serverDir() / "zovres.dll", "new dll");
    writeHostFile(serverDir() / "readme.txt", "new readme\r\n");
    writeHostFile(serverDir() / "sub" / "neu.txt", "brand new");
    writeHostFile(serverDir() / "alt.txt", "unchanged since 4.3A");
  }

  // The same offer as a local manifest directory beside the updater.
  void publishLocally(const Offer& offer) {
    stdfs::path dir = drives.host("C:\\ZOV\\UPDATE");
    writeHostFile(dir / "dir_upd.txt", offer.manifest());
    writeHostFile(dir / "zov.exe", programBytes);
    writeHostFile(dir / "zovres.dll", "new dll");
    writeHostFile(dir / "readme.txt", "new readme\r\n");
    writeHostFile(dir / "sub" / "neu.txt", "brand new");
    writeHostFile(dir / "alt.txt", "unchanged since 4.3A");
  }

  static gt::Outcome runUpdate(const std::string& mode = "", const std::string& params = "") {
    return gt::runAsMain([=] {
      app::APPSYS();
      app::MAIN(mode, params);
    });
  }

  // What the restarted ZOV.EXE recorded about its start.
  // How the stand-in's record shows the parameter string it was started with: a Windows
  // program gets one command line (its name, a blank, the parameters), elsewhere the string
  // is its first argument.
  static std::string startedWith(const std::string& params) {
#ifdef _WIN32
    return "tail=[ " + params + "]\n";
#else
    return "argv[1]=[" + params + "]\n";
#endif
  }
  std::optional<std::string> restartRecord() const {
    // Readable once the stand-in has renamed it into place and let go of it (on Windows the
    // rename holds the file a moment longer).
    std::optional<std::string> text;
    gt::waitUntil(
        [&] {
          try {
            text = readHostFile(install("zov.exe.args"));
            return true;
          } catch (const std::exception&) {
            return false;
          }
        },
        std::chrono::seconds(10));
    return text;
  }

  std::vector<std::pair<std::string, int>> stepTexts() const {
    std::vector<std::pair<std::string, int>> texts;
    auto window = platform::gui::asControl(core::globals().getOr("oDlg", core::Value()));
    if (!window) return texts;
    for (const auto& c :
         gt::findAll(window, [](const auto& c) { return core::startsWith(c->caption(), "Schritt"); }))
      texts.emplace_back(c->caption(), c->position().y);
    return texts;
  }

  // Another program holds the file in use (a write lock) until the test ends.
  void holdInUse(const stdfs::path& hostFile) {
    holders.push_back(std::make_unique<testing_support::ChildProcess>(
        testing_support::holdLockExe(), std::vector<std::string>{hostFile.string(), "write"}));
    ASSERT_EQ(holders.back()->firstLine(), "locked") << hostFile;
  }

  // A complete backup of version (its identification file) at the host folder, as an earlier
  // run made it, holding a guest table of its day.
  static void writeBackup(const stdfs::path& dir, const std::string& version) {
    writeHostFile(dir / "ZOV_BAK_ID.txt",
                  "Date: 01.02.2020\r\nZeit: 10:00:00\r\nName: Hotel\r\nVers: " + version + "\r\n");
    writeHostFile(dir / "gast.dbf", "the guests of 2020");
  }
  // The marker an installation leaves in a staging folder while it replaces files.
  void writeMarker(const std::string& stagingName, const std::string& text) {
    writeHostFile(install(stagingName) / "inst_laeuft.txt", text);
  }

  testing_support::TempDrives drives;
  testing_support::HttpServer server;
  std::vector<std::unique_ptr<testing_support::ChildProcess>> holders;
  std::string programBytes;
  platform::http::Timeouts saved_;
};

}  // namespace e2e
