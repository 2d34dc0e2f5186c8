// Texts, files and split program files from a loopback update server.
#include "net/http_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "core/failure.h"
#include "core/object.h"
#include "core/text.h"
#include "net/server.h"
#include "net/tests/recorded_hooks.h"
#include "platform/hash/sha256.h"
#include "platform/http/request.h"
#include "platform/http/testing.h"
#include "platform/thread/guard.h"
#include "platform/thread/thread.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"

using namespace core::literals;
using testing_support::gzipped;
using testing_support::HttpReply;
using testing_support::HttpRequestRecord;
using testing_support::HttpServer;
using testing_support::readHostFile;
using testing_support::writeHostFile;
namespace stdfs = std::filesystem;

namespace {

std::string allByteValues() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s;
}

class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::http::timeouts();
    platform::http::setTimeouts({std::chrono::seconds(2), std::chrono::seconds(1)});
    net::setUpdateServerUrl(server.baseUrl());
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
  }
  void TearDown() override { platform::http::setTimeouts(saved_); }
  std::string url(const std::string& path) const { return server.baseUrl() + path; }

  net_testing::RecordedHooks shown;
  HttpServer server;
  platform::http::Timeouts saved_;
};

TEST_F(Downloads, TextsAndTheirFailures) {
  server.setResponse("/ok.txt", 200, "zov.exe\t4.3G\r\n", "text/plain");
  server.setResponse("/words.txt", 200, "Error 404 - Not Found", "text/plain");
  server.setResponse("/broken.txt", 500, "Internal Server Error: zov.exe\t4.3G", "text/plain");
  server.setResponse("/forbidden.txt", 403, "zov.exe\t4.3G", "text/plain");
  struct Case {
    std::string url;
    std::string text;
  };
  const Case cases[] = {
      {url("/ok.txt"), "zov.exe\t4.3G\r\n"},
      {url("/words.txt"), ""},       // the not-found words anywhere in a text
      {url("/missing.txt"), ""},     // the server's own 404 page
      {url("/broken.txt"), ""},      // an error status is a failed request
      {url("/forbidden.txt"), ""},   // (and never a manifest)
      {"http://127.0.0.1:1/x", ""},  // refused
      {"ht!tp:/nonsense", ""},       // a URL the component refuses to open
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net::XHTTP_READ_TEXT(c.url), c.text) << c.url;
    EXPECT_EQ(platform::errStat(), 0) << c.url;
  }
}

TEST_F(Downloads, FilesAreBytesAndOnlyTheServersNotFoundPageIsMissing) {
  server.setResponse("/bytes.bin", 200, allByteValues());
  server.setResponse("/words.bin", 200, "Error 404 - Not Found");
  server.setResponse("/page.bin", 200, "<!DOCTYPE html><title>404 not FOUND</title>");
  server.setResponse("/error.dll", 500, "<html>oops</html>");
  struct Case {
    std::string path;
    std::string body;
  };
  const Case cases[] = {
      {"/bytes.bin", allByteValues()},
      {"/words.bin", "Error 404 - Not Found"},  // returned unchanged: no page
      {"/page.bin", ""},
      {"/error.dll", ""},  // never installed as a program file
      {"/missing.dll", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(net::XHTTP_READ_FILE(url(c.path)), c.body) << c.path;
    EXPECT_EQ(platform::errStat(), 0);
  }
}

TEST_F(Downloads, UserAndPasswordReachTheServer) {
  server.requireBasicAuth("/secret/", "hotel", "gaestebuch");
  server.setResponse("/secret/a.txt", 200, "inside");
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/secret/a.txt"), "hotel", "gaestebuch"), "inside");
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/secret/a.txt"), "hotel", "wrong"), "");
}

TEST_F(Downloads, APasswordWithAnUmlautReachesTheServerAsItsWindows1252Bytes) {
  server.requireBasicAuth("/secret/", "hotel", "g\xE4stebuch");
  server.setResponse("/secret/a.txt", 200, "inside");
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/secret/a.txt"), "hotel", "g\xE4stebuch"), "inside");
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/secret/a.txt"), "hotel", "g\xC3\xA4stebuch"), "") << "not as UTF-8";
}

TEST_F(Downloads, AStalledServerIsAFailedRequest) {
  server.setStall("/slow.dll", "MZ", 100000, std::chrono::seconds(5));
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/slow.dll")), "");
  EXPECT_EQ(platform::errStat(), 0);
}

TEST_F(Downloads, SplitProgramFilesAreJoined) {
  server.setResponse("/zov/program/zov.exeD/part.001", 200, "0000000005ABC");
  server.setResponse("/zov/program/zov.exeD/part.002", 200, "DE");
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/zov/program/zov.exe")), "ABCDE");
  EXPECT_EQ(server.requestCount("/zov/program/zov.exeD/part.003"), 1)
      << "the series ends at the first missing part";
  EXPECT_EQ(server.requestCount("/zov/program/zov.exeD/part.004"), 0);
  // Capital letters and a trailing blank still name a program file on the update server.
  server.setResponse("/zov/program/ZOV.EXE D/part.001", 200, "         3xyz");
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/zov/program/ZOV.EXE ")), "xyz");
  // The same path on another host name is fetched in one piece.
  server.setResponse("/zov/program/one.exe", 200, "whole");
  std::string otherHost = "http://localhost:" + std::to_string(server.port());
  EXPECT_EQ(net::XHTTP_READ_FILE(otherHost + "/zov/program/one.exe"), "whole");
  EXPECT_EQ(server.requestCount("/zov/program/one.exeD/part.001"), 0);
  // A missing first part gives nothing, without a message.
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/zov/program/none.exe")), "");
  EXPECT_TRUE(shown.messages().empty());
}

TEST_F(Downloads, AShortSplitFileIsALengthError) {
  server.setResponse("/zov/program/zov.exeD/part.001", 200, "0000000005ABC");
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/zov/program/zov.exe")), "");
  // A box with the main window's title.
  EXPECT_EQ(shown.messages(),
            (std::vector<net_testing::Shown>{
                {"Längenfehler beim Download der Datei "_w + url("/zov/program/zov.exe"), ""}}));
}

TEST_F(Downloads, WithoutARequestObjectEveryReadIsEmptyAndNothingEndsTheRun) {
  testing_support::TempDrives drives;
  stdfs::create_directories(drives.host('C') / "ZOV" / "ums_43G");
  server.setResponse("/zov/program/dir_upd.txt", 200, "zov.exe\t4.3G\r\n", "text/plain");
  server.setResponse("/zov/program/a.dll", 200, "new a.dll");
  platform::http::testing::RequestCreationFails fails;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(net::XHTTP(), nullptr);
  EXPECT_EQ(net::XHTTP_READ_TEXT(url("/zov/program/dir_upd.txt")), "");
  EXPECT_EQ(platform::errStat(), 0);
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/zov/program/a.dll")), "");
  EXPECT_EQ(platform::errStat(), 0);
  EXPECT_EQ(net::XHTTP_READ_FILE_TO(url("/zov/program/a.dll"), "C:\\ZOV\\ums_43G\\a.dll"),
            net::FileFetch::NotFetched);
  EXPECT_EQ(platform::errStat(), 0);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("cannot create a request"), std::string::npos) << errors;
  EXPECT_FALSE(stdfs::exists(drives.host('C') / "ZOV" / "ums_43G" / "a.dll"));
  EXPECT_TRUE(stdfs::is_empty(drives.host('C') / "ZOV" / "ums_43G"));
  EXPECT_EQ(server.totalRequests(), 0);
  EXPECT_TRUE(shown.messages().empty());
}

TEST_F(Downloads, CompressedAnswersGiveTheFilesOwnBytes) {
  testing_support::TempDrives drives;
  stdfs::create_directories(drives.host('C') / "ZOV" / "ums_43G");
  const std::string manifest = "zov.exe\t4.3G\r\nzov-help.chm\t4.3G\r\n";
  const std::string program = "MZ" + allByteValues() + std::string(50000, 'P');
  auto gzipReply = [](std::string body) {
    return [packed = gzipped(body)](const HttpRequestRecord&) {
      return HttpReply{200, packed, "application/octet-stream", {{"Content-Encoding", "gzip"}}};
    };
  };
  server.setHandler("/zov/program/dir_upd.txt", gzipReply(manifest));
  server.setHandler("/zov/program/zov-help.chm", gzipReply(program));
  char header[16];
  std::snprintf(header, sizeof header, "%010zu", program.size());
  server.setHandler("/zov/program/zov.exeD/part.001", gzipReply(header + program.substr(0, 1000)));
  server.setHandler("/zov/program/zov.exeD/part.002", gzipReply(program.substr(1000)));

  EXPECT_EQ(net::XHTTP_READ_TEXT(url("/zov/program/dir_upd.txt")), manifest);
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/zov/program/zov-help.chm")), program);
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/zov/program/zov.exe")), program);
  EXPECT_EQ(net::XHTTP_READ_FILE_TO(url("/zov/program/zov.exe"), "C:\\ZOV\\ums_43G\\zov.exe"),
            net::FileFetch::Written);
  EXPECT_TRUE(shown.messages().empty()) << "a split file that does not add up would show its box";
  EXPECT_EQ(readHostFile(drives.host('C') / "ZOV" / "ums_43G" / "zov.exe"), program);
}

TEST_F(Downloads, TheCauseOfAFailedRequestGoesToStandardError) {
  server.setResponse("/broken.dll", 500, "<html>oops</html>", "text/html");
  int gonePort;
  {
    HttpServer gone;
    gonePort = gone.port();
  }
  const std::string refused = "http://127.0.0.1:" + std::to_string(gonePort) + "/zov/program/dir_upd.txt";
  struct Case {
    std::string url;
    std::vector<std::string> said;  // what standard error must hold
  };
  const Case cases[] = {
      {url("/broken.dll"), {url("/broken.dll"), "500", "Internal Server Error"}},
      {url("/missing.dll"), {url("/missing.dll"), "404"}},
#ifdef _WIN32
      {refused, {refused, "(12029)"}},  // words (the system's, else our own), then the code
#else
      {refused, {refused, "onnect"}},  // libcurl's own words for a refused connection
#endif
      {"http://hotel:geheim@127.0.0.1:" + std::to_string(gonePort) + "/x", {"***@127.0.0.1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(net::XHTTP_READ_FILE(c.url), "");
    const std::string errors = ::testing::internal::GetCapturedStderr();
    for (const auto& words : c.said) EXPECT_NE(errors.find(words), std::string::npos) << errors;
    EXPECT_EQ(errors.find("geheim"), std::string::npos) << errors;
  }
  // The end of a split file's series is no failure worth a word.
  server.setResponse("/zov/program/zov.exeD/part.001", 200, "0000000002MZ");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(net::XHTTP_READ_FILE(url("/zov/program/zov.exe")), "MZ");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

class FileDownloads : public Downloads {
 protected:
  void SetUp() override {
    Downloads::SetUp();
    stdfs::create_directories(staging());
  }
  stdfs::path staging() const { return drives.host('C') / "ZOV" / "ums_43G"; }
  net::FileFetch fetch(const std::string& path, const std::string& target, std::string* sha256 = nullptr) {
    return net::XHTTP_READ_FILE_TO(url(path), "C:\\ZOV\\ums_43G\\" + target, sha256);
  }
  // What the staging folder holds: every name, also hidden ones.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : stdfs::directory_iterator(staging())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  testing_support::TempDrives drives;
};

TEST_F(FileDownloads, FilesAreWrittenAsTheyArriveAndOnlyWhenWhole) {
  const std::string big(3 * 1024 * 1024 + 17, 'B');
  server.setResponse("/zov/program/a.dll", 200, allByteValues());
  server.setResponse("/zov/program/big.dll", 200, big);
  server.setResponse("/zov/program/leer.dll", 200, "");
  server.setResponse("/zov/program/page.dll", 200, "<!DOCTYPE html><title>404 Not Found</title>");
  server.setResponse("/zov/program/kaputt.dll", 500, "<html>oops</html>");
  server.setStall("/zov/program/stall.dll", "MZ half", 100000);
  // A log-in or error page sent with status 200: a page only where a page was asked for.
  const std::string page = "<html><body>Bitte melden Sie sich an</body></html>";
  server.setResponse("/zov/program/zovres.dll", 200, page, "text/html");
  server.setResponse("/zov/program/readme.txt", 200, page, "Text/HTML; charset=UTF-8");
  server.setResponse("/zov/program/hilfe.html", 200, page, "text/html");
  // A compressed body cut in half, its length matching the cut.
  const std::string packed = gzipped(std::string(200000, 'r') + allByteValues());
  server.setHandler("/zov/program/cut.txt",
                    [cut = packed.substr(0, packed.size() / 2)](const HttpRequestRecord&) {
                      return HttpReply{200, cut, "text/plain", {{"Content-Encoding", "gzip"}}};
                    });
  struct Case {
    std::string path, target;
    net::FileFetch result;
    std::string content;  // the target afterwards; "" when there is none
  };
  const Case cases[] = {
      {"/zov/program/a.dll", "a.dll", net::FileFetch::Written, allByteValues()},
      {"/zov/program/big.dll", "B.DLL", net::FileFetch::Written, big},
      {"/zov/program/leer.dll", "leer.dll", net::FileFetch::NotFetched, ""},
      {"/zov/program/page.dll", "page.dll", net::FileFetch::NotFetched, ""},
      {"/zov/program/kaputt.dll", "kaputt.dll", net::FileFetch::NotFetched, ""},
      {"/zov/program/fehlt.dll", "fehlt.dll", net::FileFetch::NotFetched, ""},
      {"/zov/program/stall.dll", "stall.dll", net::FileFetch::NotFetched, ""},
      {"/zov/program/a.dll", "unter\\a.dll", net::FileFetch::NotWritten, ""},
      {"/zov/program/zovres.dll", "zovres.dll", net::FileFetch::NotFetched, ""},
      {"/zov/program/readme.txt", "readme.txt", net::FileFetch::NotFetched, ""},
      {"/zov/program/hilfe.html", "hilfe.html", net::FileFetch::Written, page},
      {"/zov/program/cut.txt", "cut.txt", net::FileFetch::NotFetched, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::string sha256;
    EXPECT_EQ(fetch(c.path, c.target, &sha256), c.result);
    // What the download records of a file: the digest of the bytes it wrote.
    EXPECT_EQ(sha256, c.content.empty() ? "" : platform::hash::sha256Hex(c.content));
    EXPECT_EQ(platform::errStat(), 0);
    const stdfs::path written = staging() / core::replaceAll(c.target, "\\", "/");
    if (c.content.empty())
      EXPECT_FALSE(stdfs::exists(written));
    else
      EXPECT_TRUE(readHostFile(written) == c.content);
  }
  // Nothing half-written is left behind.
  EXPECT_EQ(names(), (std::vector<std::string>{"B.DLL", "a.dll", "hilfe.html"}));
}

TEST_F(FileDownloads, AnExistingFileIsReplacedWhenTheNewOneIsWhole) {
  server.setResponse("/zov/program/a.dll", 200, "new a.dll");
  writeHostFile(staging() / "a.dll", "old a.dll and longer");
  EXPECT_EQ(fetch("/zov/program/fehlt.dll", "a.dll"), net::FileFetch::NotFetched);
  EXPECT_EQ(readHostFile(staging() / "a.dll"), "old a.dll and longer");
  EXPECT_EQ(fetch("/zov/program/a.dll", "A.DLL"), net::FileFetch::Written);  // the name as it is on disk
  EXPECT_EQ(readHostFile(staging() / "a.dll"), "new a.dll");
  EXPECT_EQ(names(), std::vector<std::string>{"a.dll"});
}

// Linux only: a symbolic link needs a privilege on Windows, and the full disk comes from the
// file size limit (tests/windows_skips.txt).
#ifndef _WIN32
TEST_F(FileDownloads, ALinkAtTheTargetIsReplacedNotFollowed) {
  writeHostFile(drives.host('D') / "ini.dbf", "the hotel's settings");
  stdfs::create_symlink(drives.host('D') / "ini.dbf", staging() / "b.dll");
  server.setResponse("/zov/program/b.dll", 200, "new b.dll");
  EXPECT_EQ(fetch("/zov/program/b.dll", "b.dll"), net::FileFetch::Written);
  EXPECT_EQ(readHostFile(drives.host('D') / "ini.dbf"), "the hotel's settings");
  EXPECT_FALSE(stdfs::is_symlink(staging() / "b.dll"));
  EXPECT_EQ(readHostFile(staging() / "b.dll"), "new b.dll");
}

TEST_F(FileDownloads, AFileThatDoesNotReachTheDiskWholeIsNotWritten) {
  server.setResponse("/zov/program/a.dll", 200, std::string(100000, 'A'));
  writeHostFile(staging() / "a.dll", "old a.dll");
  // The disk takes no more (a file size limit stands for a full disk).
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const net::FileFetch result = fetch("/zov/program/a.dll", "a.dll");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result, net::FileFetch::NotWritten);
  EXPECT_EQ(platform::errStat(), 0);
  EXPECT_EQ(readHostFile(staging() / "a.dll"), "old a.dll");
  EXPECT_EQ(names(), std::vector<std::string>{"a.dll"});
}
#endif

TEST_F(FileDownloads, SplitProgramFilesAreJoinedOnDisk) {
  const std::string program = allByteValues() + std::string(100000, 'X') + allByteValues();
  char header[16];
  std::snprintf(header, sizeof header, "%010zu", program.size());
  server.setResponse("/zov/program/zov.exeD/part.001", 200, header + program.substr(0, 5000));
  server.setResponse("/zov/program/zov.exeD/part.002", 200, program.substr(5000, 50000));
  server.setResponse("/zov/program/zov.exeD/part.003", 200, program.substr(55000));
  // A server that answers a missing part with its not-found page and status 200: the end.
  server.setResponse("/zov/program/zov.exeD/part.004", 200, HttpServer::defaultNotFoundBody());
  EXPECT_EQ(fetch("/zov/program/zov.exe", "zov.exe"), net::FileFetch::Written);
  EXPECT_TRUE(readHostFile(staging() / "zov.exe") == program);
  EXPECT_EQ(server.requestCount("/zov/program/zov.exeD/part.005"), 0);
  EXPECT_EQ(names(), std::vector<std::string>{"zov.exe"});
  EXPECT_TRUE(shown.messages().empty());

  // Part 1 missing: nothing, without a message.
  EXPECT_EQ(fetch("/zov/program/none.exe", "none.exe"), net::FileFetch::NotFetched);
  EXPECT_TRUE(shown.messages().empty());
  EXPECT_EQ(names(), std::vector<std::string>{"zov.exe"});
}

TEST_F(FileDownloads, AShortSplitFileIsALengthErrorAndLeavesNoFile) {
  server.setResponse("/zov/program/zov.exeD/part.001", 200, "0000000005ABC");
  writeHostFile(staging() / "zov.exe", "old program");
  EXPECT_EQ(fetch("/zov/program/zov.exe", "zov.exe"), net::FileFetch::NotFetched);
  EXPECT_EQ(shown.messages(),
            (std::vector<net_testing::Shown>{
                {"Längenfehler beim Download der Datei "_w + url("/zov/program/zov.exe"), ""}}));
  EXPECT_EQ(readHostFile(staging() / "zov.exe"), "old program");
  EXPECT_EQ(names(), std::vector<std::string>{"zov.exe"});
}

TEST_F(Downloads, ARequestWithoutThreadCargoIsARunTimeError) {
  platform::thread::cargo() = core::Value();
  EXPECT_THROW(net::XHTTP_READ_TEXT(url("/x")), core::RuntimeFailure);
}

}  // namespace
