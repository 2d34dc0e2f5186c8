// The download of a new version from a real loopback update server into the staging
// directory: selection and weights, names, the completion log, and every way it ends.
#include "app/update/download.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <regex>
#include <set>

#include "app/update/manifest.h"
#include "core/globals.h"
#include "core/text.h"
#include "net/server.h"
#include "platform/clock/clock.h"
#include "platform/gui/testing/gui_testing.h"
#include "platform/hash/sha256.h"
#include "platform/http/testing.h"
#include "platform/thread/thread.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"

using namespace core::literals;
namespace gt = platform::gui::testing;
namespace stdfs = std::filesystem;
using testing_support::gzipped;
using testing_support::HttpReply;
using testing_support::HttpRequestRecord;
using testing_support::HttpServer;
using testing_support::readHostFile;
using testing_support::TempDrives;
using testing_support::writeHostFile;

namespace {

// The CRLF line end used to build manifests and expected messages.
const std::string ycr = "\r\n";
// The expected text for both rebuild-marker spellings and for the master-mode refusal.
const std::string kRebuilding =
    "Die ZOV-Daten im Internet werden gerade bearbeitet. Versuchen Sie es bitte später noch einmal."_w;

// Collects only the names directly inside dir, not in sub-directories, as a set, so the checks do
// not depend on directory order.
std::set<std::string> namesIn(const stdfs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : stdfs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// One line of down_ok.txt as a download writes it: "path<tab>size<tab>SHA-256" of the bytes.
std::string logLine(const std::string& path, const std::string& bytes) {
  // The digest is SHA-256 in hex over the bytes. For example, "MZ program" gives the size field
  // 10.
  return path + "\t" + std::to_string(bytes.size()) + "\t" + platform::hash::sha256Hex(bytes);
}

// down_ok.txt as a download writes it, with these lines.
std::string completionLog(const std::vector<std::string>& lines) {
  // The fixed date and time stand for any earlier download. Each line goes on a new CRLF line
  // indented by eight spaces, with no line break after the last one, which matches what the
  // download writes.
  std::string log = "Datum:        01.12.2026\r\nZeit:  10:00:00\r\n\r\nHeruntergeladene Dateien:";
  for (const auto& l : lines) log += "\r\n        " + l;
  return log;
}

HttpReply ok(std::string body) {
  // Only the body is set; the other reply fields keep their defaults.
  HttpReply reply;
  reply.body = std::move(body);
  return reply;
}

// Gives deterministic bytes: i=0 gives 3 and i=1 gives 10. Because 7 and 256 share no factor,
// every 256 bytes cover all byte values, NUL included, so binary content is tested.
std::string someProgram(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>((i * 7 + 3) % 256);
  return s;
}

class Download : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the update URL at the loopback server and serves program() under /zov/program/.
    // C:\ZOV is created, and yMaster is cleared so that no master-mode question can appear unless
    // a test asks for it.
    net::setUpdateServerUrl(server.baseUrl());
    server.serveFiles(program(), "/zov/program/");
    stdfs::create_directories(zov());
    core::globals().set("yMaster", false);
  }
  void TearDown() override { gt::resetProgram(); }

  stdfs::path zov() const { return drives.host('C') / "ZOV"; }
  // The staging directory for the offered version 4.3G that most tests use.
  stdfs::path staging() const { return zov() / "ums_43G"; }
  stdfs::path program() const { return drives.root() / "server" / "zov" / "program"; }

  // A file of the version on the server under its manifest name.
  void publish(const std::string& manifestName, const std::string& bytes) {
    // Manifest names use backslashes, but the server serves host paths, so "sub\x.dll" is stored
    // as sub/x.dll.
    writeHostFile(program() / core::replaceAll(manifestName, "\\", "/"), bytes);
  }
  // The program file as the server keeps it: two parts, the first with the length header.
  void publishProgram(const std::string& bytes) {
    // The header is the length as ten zero-padded digits, so 3001 gives "0000003001", and 16 bytes
    // leaves room for the NUL. With half = 1500, part.001 holds the header plus 1500 bytes and
    // part.002 holds the other 1501.
    char header[16];
    std::snprintf(header, sizeof header, "%010zu", bytes.size());
    const std::size_t half = bytes.size() / 2;
    writeHostFile(program() / "zov.exeD" / "part.001", header + bytes.substr(0, half));
    writeHostFile(program() / "zov.exeD" / "part.002", bytes.substr(half));
  }
  void publishManifest(const std::string& text) { publish("dir_upd.txt", text); }

  // XNVDOWN as the program's main thread runs it (a box it shows must not block the test).
  app::DownloadResult download(const std::string& mode, const std::string& installed,
                               const std::string& dir = "C:\\ZOV\\") {
    // The preset {-1, "not run"} makes it show if the body never ran.
    app::DownloadResult result{-1, "not run"};
    const auto end = gt::runAsMain([&] {
      // A fresh ZTHREAD object is put in the thread's cargo before XNVDOWN runs on the main
      // thread.
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      result = app::XNVDOWN(mode, installed, dir);
    });
    // The run must end by returning, not by hanging or throwing.
    EXPECT_EQ(end.how, gt::Outcome::How::Returned) << end.describe();
    return result;
  }

  int fileRequests() const {
    // Manifest reads are left out of the count so that the checks count only the files fetched.
    return server.totalRequests() - server.requestCount("/zov/program/dir_upd.txt");
  }

  TempDrives drives;
  HttpServer server;
};

TEST_F(Download, OnlyChangedFilesAreFetchedAndTheProgressFollowsTheirWeights) {
  const std::string zovExe = someProgram(3001);
  publishProgram(zovExe);
  // Version 4.3F is installed. The expectations below show that zov.exe, the help file and a.dll
  // are fetched, but b.dll is not, even though its version matches the help file's.
  publishManifest("zov.exe\t4.3G\r\nzov-help.chm\t4.3A\r\na.dll\t4.3G\r\nb.dll\t4.3A\r\n");
  publish("b.dll", "new b.dll");
  // What the progress bar would read when each further file is asked for.
  std::mutex mutex;
  std::map<std::string, double> seen;
  // Makes a handler that records the progress value nStepR (or -1 if it is unset) at the moment
  // its path is asked for. The body is captured by copy because the factory's parameter does not
  // outlive the call.
  auto recording = [&](std::string body) {
    return [&, body](const HttpRequestRecord& r) {
      std::lock_guard lock(mutex);
      seen[r.path] = core::globals().getOr("nStepR", -1.0).number();
      return ok(body);
    };
  };
  server.setHandler("/zov/program/zov-help.chm", recording("new help"));
  server.setHandler("/zov/program/a.dll", recording("new a.dll"));

  const auto result = download("U", "4.3F");

  EXPECT_EQ(result.code, 1);
  EXPECT_EQ(result.text, "  3 Dateien für Version 4.3G heruntergeladen."_w);
  // cUmsDir holds the staging directory without a trailing backslash.
  EXPECT_EQ(core::globals().get("cUmsDir").text(), "C:\\ZOV\\ums_43G");
  EXPECT_EQ(namesIn(staging()), (std::set<std::string>{"zov.exe", "zov-help.chm", "a.dll", "down_ok.txt"}));
  EXPECT_EQ(readHostFile(staging() / "zov.exe"), zovExe);
  EXPECT_EQ(readHostFile(staging() / "zov-help.chm"), "new help");
  EXPECT_EQ(readHostFile(staging() / "a.dll"), "new a.dll");
  EXPECT_EQ(server.requestCount("/zov/program/b.dll"), 0) << "the installation has b.dll's version";
  // Weights 22, 4 and 2; fetching counts the weight, writing a fifth more: total 33.6.
  std::lock_guard lock(mutex);
  // Each weight times 1.2 gives 26.4, 4.8 and 2.4, a total of 33.6. When the help file is asked
  // for, only zov.exe is done: 26.4/33.6 ≈ 0.786. When a.dll is asked for, it is (26.4+4.8)/33.6 ≈
  // 0.929.
  EXPECT_NEAR(seen["/zov/program/zov-help.chm"], 26.4 / 33.6, 1e-12);
  EXPECT_NEAR(seen["/zov/program/a.dll"], (26.4 + 4.8) / 33.6, 1e-12);
  EXPECT_NEAR(core::globals().get("nStepR").number(), 1.0, 1e-12);
}

TEST_F(Download, TheCompletionLogListsEveryFileInOrder) {
  publishProgram("MZ program");
  // The row starting with * is neither fetched nor logged. c.dll, with an empty version, is still
  // fetched, as the log below shows.
  publishManifest("zov.exe\t4.3G\r\n*kommentar.txt\t4.3G\r\nc.dll\t\r\n");
  publish("c.dll", "new c.dll");
  const auto result = download("U", "4.3F");
  ASSERT_EQ(result.code, 1) << result.text;
  const std::string log = readHostFile(staging() / "down_ok.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(log, m, std::regex("Datum:        (.*)\r\nZeit:  (.*)\r\n\r\n([\\s\\S]*)")))
      << log;
  // The date must be today's in the clock's text form; the time is only checked to be HH:MM:SS.
  EXPECT_EQ(m[1].str(), platform::clock::today().toText());
  EXPECT_TRUE(std::regex_match(m[2].str(), std::regex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << m[2];
  EXPECT_EQ(m[3].str(), "Heruntergeladene Dateien:\r\n        " +
                            logLine("C:\\ZOV\\ums_43G\\zov.exe", "MZ program") + "\r\n        " +
                            logLine("C:\\ZOV\\ums_43G\\c.dll", "new c.dll"))
      << "each file with its size and digest; no line break after the last name";
}

TEST_F(Download, FilesAreFetchedByTheirPathAndWrittenUnderTheirTargetName) {
  publishProgram("MZ program");
  struct Case {
    std::string row;
    std::string urlPath;
    std::string staged;
  };
  // A row holds a server path, a version and an optional target name. The target loses its
  // trailing blanks; without a target, the file keeps its base name, so "sub\x.dll" is staged as
  // x.dll.
  const Case cases[] = {
      {"sub\\x.dll\t4.3G", "/zov/program/sub/x.dll", "x.dll"},
      {"c.dll\t4.3G\tneu.dll", "/zov/program/c.dll", "neu.dll"},
      {"sub\\d.dll\t4.3G\tanders.dll  ", "/zov/program/sub/d.dll", "anders.dll"},
      {"Brief.DOC\t", "/zov/program/Brief.DOC", "Brief.DOC"},
  };
  std::string manifest = "zov.exe\t4.3G\r\n";
  std::set<std::string> expected = {"zov.exe", "down_ok.txt"};
  for (const auto& c : cases) {
    manifest += c.row + ycr;
    expected.insert(c.staged);
    // Each server path answers with bytes that name that path, so each staged file shows where its
    // content came from.
    server.setResponse(c.urlPath, 200, "bytes of " + c.urlPath);
  }
  publishManifest(manifest);
  const auto result = download("U", "4.3F");
  ASSERT_EQ(result.code, 1) << result.text;
  EXPECT_EQ(namesIn(staging()), expected);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(server.requestCount(c.urlPath), 1);
    EXPECT_EQ(readHostFile(staging() / c.staged), "bytes of " + c.urlPath);
  }
}

TEST_F(Download, TheResultCountsTheFilesRightAlignedInThreeCharacters) {
  publishProgram("MZ program");
  struct Case {
    int dlls;
    std::string version;
    std::string text;
  };
  // zov.exe always counts as one file, so 11 DLLs give 12. The count is padded to three
  // characters: "  1", " 12".
  const Case cases[] = {
      {0, "4.3G", "  1 Dateien für Version 4.3G heruntergeladen."_w},
      {11, "4.4A", " 12 Dateien für Version 4.4A heruntergeladen."_w},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string manifest = "zov.exe\t" + c.version + ycr;
    for (int i = 0; i < c.dlls; ++i) {
      const std::string name = "d" + std::to_string(i) + ".dll";
      manifest += name + "\t" + c.version + ycr;
      publish(name, "new " + name);
    }
    publishManifest(manifest);
    const auto result = download("U", "4.3F");
    EXPECT_EQ(result.code, 1);
    EXPECT_EQ(result.text, c.text);
  }
}

TEST_F(Download, NothingIsFetchedWhenThereIsNothingToDo) {
  publishProgram("MZ program");
  struct Case {
    const char* what;
    std::string mode, installed, offered;
    bool completeEarlier;  // down_ok.txt of an earlier download in ums_<offered>
    int code;
    std::string text;
  };
  const Case cases[] = {
      {"same version, mode H", "H", "4.3F", "4.3F", false, 0,
       "Ihre ZOV-Version ist zurzeit auf dem neuesten Stand"},
      {"older offered, default mode", "", "4.3G", "4.3F", false, 0,
       "Ihre ZOV-Version ist zurzeit auf dem neuesten Stand"},
      {"already downloaded", "U", "4.3F", "4.3G", true, 0,
       "Die Daten für die neue ZOV-Version 4.3G sind bereits heruntergeladen."_w},
      {"same version, mode U downloads", "U", "4.3F", "4.3F", false, 1,
       "  1 Dateien für Version 4.3F heruntergeladen."_w},
      {"newer offered, mode H downloads", "H", "4.3F", "4.3G", false, 1,
       "  1 Dateien für Version 4.3G heruntergeladen."_w},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = "C:\\CASE" + std::to_string(++n) + "\\";
    // withoutDots turns "4.3G" into "43G", so the staging path is ums_43G under each case's own
    // directory.
    const stdfs::path ums = drives.host(dir) / ("ums_" + app::withoutDots(c.offered));
    stdfs::create_directories(drives.host(dir));
    if (c.completeEarlier) {
      // This earlier log lists zov.exe with the size and digest of the file written next to it, so
      // it matches the offer exactly.
      writeHostFile(ums / "down_ok.txt",
                    completionLog({logLine(dir + "ums_43G\\zov.exe", "earlier program")}));
      writeHostFile(ums / "zov.exe", "earlier program");
    }
    publishManifest("zov.exe\t" + c.offered + ycr);
    const int before = fileRequests();
    const auto result = download(c.mode, c.installed, dir);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.text, c.text);
    if (c.code == 0) {
      // With code 0, no file is fetched at all. A staging directory is neither made nor touched.
      EXPECT_EQ(fileRequests(), before) << "no file is fetched";
      if (c.completeEarlier) {
        EXPECT_EQ(namesIn(ums), (std::set<std::string>{"down_ok.txt", "zov.exe"}));
        EXPECT_EQ(readHostFile(ums / "zov.exe"), "earlier program") << "the staging directory is not touched";
      } else {
        EXPECT_FALSE(stdfs::exists(ums));
      }
    } else {
      EXPECT_EQ(readHostFile(ums / "zov.exe"), "MZ program");
    }
  }
}

// An earlier download is used again only when it holds the files offered now, whole;
// otherwise everything is fetched again.
TEST_F(Download, AnEarlierDownloadIsUsedOnlyWhenItMatchesTheOffer) {
  publishProgram("MZ program");
  publish("a.dll", "new a.dll");
  publish("neu.txt", "new neu.txt");
  // Installed 4.3F means alt.txt at 4.3A is not selected, so the three files in all are exactly
  // the offer.
  publishManifest("zov.exe\t4.3G\r\na.dll\t4.3G\r\nneu.txt\t4.3G\r\nalt.txt\t4.3A\r\n");
  const std::string u = "C:\\ZOV\\ums_43G\\";
  struct Case {
    const char* what;
    std::vector<std::string> logLines;
    std::map<std::string, std::string> files;  // in the staging directory besides down_ok.txt
    bool reused;
  };
  const std::map<std::string, std::string> all = {
      {"zov.exe", "MZ program"}, {"a.dll", "old a.dll"}, {"neu.txt", "old neu.txt"}};
  const std::vector<std::string> allListed = {logLine(u + "zov.exe", "MZ program"),
                                              logLine(u + "a.dll", "old a.dll"),
                                              logLine(u + "neu.txt", "old neu.txt")};
  auto with = [&](const std::string& name, const std::string& bytes) {
    auto files = all;
    files[name] = bytes;
    return files;
  };
  // The first case lists NEU.TXT in capitals and is still reused, so log names match without
  // regard to case. The tampered cases keep the same size: 11 NUL bytes for the 11 of "old
  // neu.txt", and 10 bytes for "MZ program". The older form lists sizes 10, 9 and 11, which match,
  // but has no digests.
  const Case cases[] = {
      {"everything listed with its size and digest",
       {logLine(u + "zov.exe", "MZ program"), logLine(u + "a.dll", "old a.dll"),
        logLine(u + "NEU.TXT", "old neu.txt")},
       all,
       true},
      {"the offer gained a file",
       {logLine(u + "zov.exe", "MZ program"), logLine(u + "a.dll", "old a.dll")},
       all,
       false},
      {"an empty file after a power cut", allListed, with("zov.exe", ""), false},
      {"a listed file is gone", allListed, {{"zov.exe", "MZ program"}, {"a.dll", "old a.dll"}}, false},
      {"a log without sizes", {u + "zov.exe", u + "a.dll", u + "neu.txt"}, all, false},
      // The same size is not the same file.
      {"a file zeroed", allListed, with("neu.txt", std::string(11, '\0')), false},
      {"one bit flipped in the program", allListed, with("zov.exe", "MZ progral"), false},
      {"another program of the same size", allListed, with("zov.exe", "MZ evilexe"), false},
      // Planted beside a list in the older form, with the sizes that match.
      {"a log with sizes but no digests", {u + "zov.exe\t10", u + "a.dll\t9", u + "neu.txt\t11"}, all, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The staging directory is emptied so each case holds only what it writes.
    stdfs::remove_all(staging());
    writeHostFile(staging() / "down_ok.txt", completionLog(c.logLines));
    for (const auto& [name, bytes] : c.files) writeHostFile(staging() / name, bytes);
    const int before = fileRequests();
    // The per-path count before the run shows that a.dll is fetched exactly once when the download
    // is not reused.
    const int aBefore = server.requestCount("/zov/program/a.dll");
    const auto result = download("U", "4.3F");
    if (c.reused) {
      EXPECT_EQ(result.code, 0) << result.text;
      EXPECT_EQ(fileRequests(), before);
      EXPECT_EQ(readHostFile(staging() / "a.dll"), "old a.dll");
    } else {
      EXPECT_EQ(result.code, 1) << result.text;
      EXPECT_EQ(server.requestCount("/zov/program/a.dll") - aBefore, 1) << "fetched again";
      EXPECT_EQ(readHostFile(staging() / "a.dll"), "new a.dll");
      EXPECT_EQ(readHostFile(staging() / "neu.txt"), "new neu.txt");
      // After fetching again, the new log must count as complete for the rows chosen for 4.3F from
      // the server's manifest.
      EXPECT_TRUE(app::stagingIsComplete(
          "C:\\ZOV\\ums_43G",
          app::selectRows(app::XTEXTTOARRAY(readHostFile(program() / "dir_upd.txt")), "4.3F")));
    }
  }
}

// ums_43G made beforehand as a link to a folder elsewhere that holds a complete-looking
// download: nothing there is used or changed; the link goes and the files come from the server.
TEST_F(Download, AStagingDirectoryThatIsALinkIsNeitherUsedNorWrittenThrough) {
  publishProgram("MZ program");
  publishManifest("zov.exe\t4.3G\r\n");
  const stdfs::path elsewhere = drives.host('E') / "fremd";
  writeHostFile(elsewhere / "zov.exe", "planted program");
  // This old-style log line has only a size, 15, which is the size of "planted program".
  writeHostFile(elsewhere / "down_ok.txt", completionLog({"C:\\ZOV\\ums_43G\\zov.exe\t15"}));
  // ums_43G is made as a directory link to a folder on drive E before the download runs.
  stdfs::create_directory_symlink(elsewhere, staging());
  const auto result = download("U", "4.3F");
  EXPECT_EQ(result.code, 1) << result.text;
  // The link is replaced by a real directory; the folder it pointed to keeps its two files and
  // their bytes.
  EXPECT_FALSE(stdfs::is_symlink(staging()));
  EXPECT_EQ(readHostFile(staging() / "zov.exe"), "MZ program");
  EXPECT_EQ(namesIn(elsewhere), (std::set<std::string>{"zov.exe", "down_ok.txt"}));
  EXPECT_EQ(readHostFile(elsewhere / "zov.exe"), "planted program");
}

TEST_F(Download, AFileThatCannotBeFetchedStopsTheDownload) {
  publishProgram("MZ program");
  publish("zov-help.chm", "new help");
  publish("spaeter.dll", "new spaeter.dll");
  // An empty 200 reply, a 500 error page, and fehlt.dll, which has neither a file nor a handler,
  // are the three ways a file can fail.
  server.setResponse("/zov/program/leer.dll", 200, "");
  server.setResponse("/zov/program/kaputt.dll", 500, "<html><body>Internal Server Error</body></html>",
                     "text/html");
  struct Case {
    std::string name;
  };
  const Case cases[] = {{"leer.dll"}, {"kaputt.dll"}, {"fehlt.dll"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    publishManifest("zov.exe\t4.3G\r\nzov-help.chm\t4.3G\r\n" + c.name + "\t4.3G\r\nspaeter.dll\t4.3G\r\n");
    const auto result = download("U", "4.3F");
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.text, "Die Datei " + c.name + " konnte nicht heruntergeladen werden");
    // Files written before stay; the failed one is never written; the download stops there.
    EXPECT_EQ(namesIn(staging()), (std::set<std::string>{"zov.exe", "zov-help.chm"}));
    EXPECT_EQ(server.requestCount("/zov/program/spaeter.dll"), 0);
  }
}

TEST_F(Download, AStagingFileThatCannotBeWrittenStopsTheDownload) {
  publishProgram("MZ program");
  publish("b.dll", "new b.dll");
  // Something else makes a directory of the file's name while the file is on its way.
  server.setHandler("/zov/program/a.dll", [&](const HttpRequestRecord&) {
    stdfs::create_directories(staging() / "a.dll");
    return ok("new a.dll");
  });
  server.setResponse("/zov/program/c.dll", 200, "new c.dll");
  struct Case {
    std::string row;
    std::string path;
  };
  const Case cases[] = {
      {"a.dll\t4.3G", "C:\\ZOV\\ums_43G\\a.dll"},
      // A target name with a sub-directory that nothing makes.
      {"c.dll\t4.3G\tunter\\c.dll", "C:\\ZOV\\ums_43G\\unter\\c.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    publishManifest("zov.exe\t4.3G\r\n" + c.row + "\r\nb.dll\t4.3G\r\n");
    const auto result = download("U", "4.3F");
    EXPECT_EQ(result.code, 2);
    // The message names the full path of the file that could not be written, on its own line
    // before the reason.
    EXPECT_EQ(result.text, "Die Datei Datei >> " + c.path + " <<" + ycr + "kann nicht geschrieben werden.");
    EXPECT_FALSE(stdfs::exists(staging() / "down_ok.txt"));
    EXPECT_EQ(server.requestCount("/zov/program/b.dll"), 0);
  }
}

TEST_F(Download, NamesThatWouldLeaveTheStagingDirectoryAreRefusedBeforeAnythingIsWritten) {
  publishProgram("MZ program");
  publish("x.dll", "new x.dll");
  writeHostFile(staging() / "frueher.txt", "from an earlier download");
  struct Case {
    std::string row;
    std::string name;
  };
  // Each case escapes the staging directory in a different way: a parent path, a drive path, a
  // target name that climbs up, and a sub-path that climbs past its start.
  const Case cases[] = {
      {"..\\x.dll\t4.3G", "..\\x.dll"},
      {"C:\\x\t4.3G", "C:\\x"},
      {"x.dll\t4.3G\t..\\..\\zov.exe", "..\\..\\zov.exe"},
      {"sub\\..\\..\\x.dll\t", "sub\\..\\..\\x.dll"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    publishManifest("zov.exe\t4.3G\r\n" + c.row + "\r\n");
    const int before = fileRequests();
    const auto result = download("U", "4.3F");
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.text, "Die Datei dir_upd.txt enthält einen ungültigen Dateinamen:"_w + ycr + c.name);
    // The whole manifest is checked before anything is fetched. Not even zov.exe, on the row
    // before the bad one, is requested or written, and nothing new appears on C: or in C:\ZOV.
    EXPECT_EQ(fileRequests(), before);
    EXPECT_EQ(namesIn(staging()), std::set<std::string>{"frueher.txt"});
    EXPECT_EQ(namesIn(drives.host('C')), std::set<std::string>{"ZOV"});
    EXPECT_EQ(namesIn(zov()), std::set<std::string>{"ums_43G"});
  }
}

TEST_F(Download, AManifestThatOffersNothingIsRefused) {
  struct Case {
    const char* what;
    std::string manifest;  // empty: the server has none
    std::string text;
  };
  const Case cases[] = {
      {"no manifest", "", "Die Verbindung zum Internet ist derzeit nicht möglich."_w},
      {"being rebuilt", "UMBAU\r\nzov.exe\t4.3G\r\n", kRebuilding},
      {"rebuilt, any case", "Umbau\tseit heute\r\nzov.exe\t4.3G\r\n", kRebuilding},
      {"no program row", "a.dll\t4.3G\r\n", "Die Datei dir_upd.txt enthält keinen Eintrag für ZOV.EXE"_w},
      {"no version", "zov.exe\t\r\n", "Die Datei dir_upd.txt enthält keine Versionsnummer"_w},
  };
  publishProgram("MZ program");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    stdfs::remove(program() / "dir_upd.txt");
    if (!c.manifest.empty()) publishManifest(c.manifest);
    const auto result = download("U", "4.3F");
    EXPECT_EQ(result.code, 2);
    EXPECT_EQ(result.text, c.text);
    // The request count covers all cases together, so it must stay at 0 throughout; no case
    // fetches any file.
    EXPECT_EQ(fileRequests(), 0);
    EXPECT_EQ(namesIn(zov()), std::set<std::string>{});
  }
}

TEST_F(Download, InMasterModeTheOperatorDecidesAboutARebuildingServer) {
  // In master mode, a rebuild marker asks a question instead of refusing at once.
  core::globals().set("yMaster", true);
  publishProgram("MZ program");
  publish("a.dll", "new a.dll");
  struct Case {
    std::string marker;
    std::string answer;
    int code;
    std::string text;
  };
  const Case cases[] = {
      {"UMBAU", "Nein", 2, kRebuilding},
      {"UMBAU", "Ja", 1, "  2 Dateien für Version 4.3G heruntergeladen."_w},
      {"Umbau", "Ja", 1, "  2 Dateien für Version 4.3G heruntergeladen."_w},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.marker + " " + c.answer);
    stdfs::remove_all(staging());
    publishManifest(c.marker + "\r\nzov.exe\t4.3G\r\na.dll\t4.3G\r\n");
    app::DownloadResult result{-1, "not run"};
    // MainRun runs in the background, so the test can wait for the box, press an answer and then
    // collect the outcome.
    gt::MainRun run([&] {
      platform::thread::cargo() = ui::classes::ZTHREAD().create();
      result = app::XNVDOWN("U", "4.3F", "C:\\ZOV\\");
    });
    auto box = gt::waitForBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->title, "Trotz Umbau weiter ?");
    EXPECT_EQ(box->text, "Umbau von DIR_UPD.TXT" + ycr + "Trotzdem weiter ?");
    EXPECT_TRUE(box->question);
    ASSERT_TRUE(gt::pressBoxButton(c.answer));
    const auto end = run.wait();
    ASSERT_EQ(end.how, gt::Outcome::How::Returned) << end.describe();
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(result.text, c.text);
    // The marker names no file: it is neither fetched nor weighed.
    EXPECT_EQ(server.requestCount("/zov/program/" + c.marker), 0);
    if (c.code == 1) {
      EXPECT_EQ(namesIn(staging()), (std::set<std::string>{"zov.exe", "a.dll", "down_ok.txt"}));
      // The progress still ends at exactly 1.0 after "Ja", so the marker line adds no weight.
      EXPECT_NEAR(core::globals().get("nStepR").number(), 1.0, 1e-12);
    } else {
      EXPECT_FALSE(stdfs::exists(staging()));
    }
  }
}

TEST_F(Download, CompressedAnswersAreStagedAsTheFilesOwnBytes) {
  const std::string program = someProgram(200000);
  char header[16];
  std::snprintf(header, sizeof header, "%010zu", program.size());
  // Each reply is gzip-packed once when the handler is made and is sent with Content-Encoding
  // gzip. The staged files must be the unpacked bytes.
  auto gzipReply = [](const std::string& body) {
    return [packed = gzipped(body)](const HttpRequestRecord&) {
      return HttpReply{200, packed, "application/octet-stream", {{"Content-Encoding", "gzip"}}};
    };
  };
  server.setHandler("/zov/program/dir_upd.txt", gzipReply("zov.exe\t4.3G\r\na.dll\t4.3G\r\n"));
  server.setHandler("/zov/program/zov.exeD/part.001", gzipReply(header + program));
  server.setHandler("/zov/program/a.dll", gzipReply(someProgram(5000)));
  const auto result = download("U", "4.3F");
  EXPECT_EQ(result.code, 1) << result.text;
  EXPECT_EQ(result.text, "  2 Dateien für Version 4.3G heruntergeladen."_w);
  // EXPECT_TRUE is used instead of EXPECT_EQ so that a mismatch does not print 200000 bytes.
  EXPECT_TRUE(readHostFile(staging() / "zov.exe") == program);
  EXPECT_TRUE(readHostFile(staging() / "a.dll") == someProgram(5000));
}

TEST_F(Download, WithoutTheHttpComponentTheDownloadFails) {
  publishProgram("MZ program");
  publishManifest("zov.exe\t4.3G\r\n");
  // While this object lives, creating an HTTP request fails. The result is the connection message,
  // no staging directory, and not a single request reaching the server, not even for the manifest.
  platform::http::testing::RequestCreationFails fails;
  const auto result = download("U", "4.3F");
  EXPECT_EQ(result.code, 2);
  EXPECT_EQ(result.text, "Die Verbindung zum Internet ist derzeit nicht möglich."_w);
  EXPECT_FALSE(stdfs::exists(staging()));
  EXPECT_EQ(server.totalRequests(), 0);
}

}  // namespace
