// The staging download that goes on where it stopped, against a loopback server that serves
// ranges and drops the line where told: what is fetched again, counted in body bytes at the
// server, and what ends up on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/http_download.h"
#include "net/partial_download.h"
#include "net/server.h"
#include "net/tests/recorded_hooks.h"
#include "platform/hash/sha256.h"
#include "platform/http/request.h"
#include "platform/thread/thread.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"

using testing_support::HttpServer;
using testing_support::RangedFile;
using testing_support::readHostFile;
using testing_support::writeHostFile;
namespace stdfs = std::filesystem;

namespace {

std::string someBytes(std::size_t n, int seed = 1) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 253) % 256);
  return s;
}

// Files compared by size and digest: a difference in a large file says where it lies that way.
std::string fingerprint(const std::string& bytes) {
  return std::to_string(bytes.size()) + " bytes, SHA-256 " + platform::hash::sha256Hex(bytes);
}

class ResumableDownload : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = platform::http::timeouts();
    platform::http::setTimeouts({std::chrono::seconds(2), std::chrono::milliseconds(500)});
    net::setRetryPolicy({3, std::chrono::milliseconds(10)});
    net::setUpdateServerUrl(server.baseUrl());
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    stdfs::create_directories(drives.host('C') / "ums");
  }
  void TearDown() override {
    platform::http::setTimeouts(saved_);
    net::setRetryPolicy({});
  }
  net::FileFetch fetch(const std::string& path, const net::ExpectedFile* expected = nullptr) {
    return net::fetchStagedFile(server.baseUrl() + path, "C:\\ums\\file.bin", expected, &sha256);
  }
  stdfs::path target() const { return drives.host('C') / "ums" / "file.bin"; }
  stdfs::path partial() const { return drives.host('C') / "ums" / "~zov~file.bin.part"; }
  std::string rangeOfLastRequest(const std::string& path) const {
    auto last = server.lastRequest(path);
    return last ? last->header("Range") : "<none>";
  }

  net_testing::RecordedHooks shown;
  testing_support::TempDrives drives;
  HttpServer server;
  std::string sha256;
  platform::http::Timeouts saved_;
};

// Two drops in one run: each retry asks for the rest only, and nothing is sent twice.
TEST_F(ResumableDownload, ADroppedLineIsTriedAgainFromWhereItStopped) {
  const std::string body = someBytes(300000);
  server.setRangedFile("/f", {body, "\"v1\"", false, 2, 100000});
  ASSERT_EQ(fetch("/f"), net::FileFetch::Written);
  EXPECT_EQ(fingerprint(readHostFile(target())), fingerprint(body));
  EXPECT_EQ(sha256, platform::hash::sha256Hex(body));
  EXPECT_EQ(server.requestCount("/f"), 3);
  EXPECT_EQ(server.bodyBytesSent("/f"), body.size());
  EXPECT_EQ(rangeOfLastRequest("/f"), "bytes=200000-");
  EXPECT_FALSE(stdfs::exists(partial()));
  EXPECT_FALSE(stdfs::exists(partial().string() + ".txt"));
}

// More drops than retries: the run fails, the bytes stay; the next run fetches only the rest.
TEST_F(ResumableDownload, ARunThatGaveUpLeavesWhatArrivedForTheNext) {
  const std::string body = someBytes(400000);
  server.setRangedFile("/f", {body, "\"v1\"", false, 4, 50000});
  ASSERT_EQ(fetch("/f"), net::FileFetch::NotFetched);
  EXPECT_EQ(server.requestCount("/f"), 4) << "the first attempt and three retries";
  EXPECT_FALSE(stdfs::exists(target()));
  EXPECT_EQ(fingerprint(readHostFile(partial())), fingerprint(body.substr(0, 200000)));

  ASSERT_EQ(fetch("/f"), net::FileFetch::Written);
  EXPECT_EQ(fingerprint(readHostFile(target())), fingerprint(body));
  EXPECT_EQ(sha256, platform::hash::sha256Hex(body)) << "the digest covers the bytes of both runs";
  EXPECT_EQ(server.bodyBytesSent("/f"), body.size());
}

// What the server answers to "the rest, if still this version" decides whether the bytes on
// disk are kept: another version, a server without ranges and a range past the end all give
// the whole file again, and the result is always the server's file byte for byte.
TEST_F(ResumableDownload, AnAnswerThatIsNotTheRestStartsTheFileAgain) {
  const std::string v1 = someBytes(200000, 1), v2 = someBytes(210000, 2);
  const struct {
    const char* what;
    RangedFile second;
    std::string expected;
    std::uint64_t sentInSecondRun;
  } cases[] = {
      {"the same version", {v1, "\"v1\""}, v1, v1.size() - 60000},
      {"another version (If-Range fails)", {v2, "\"v2\""}, v2, v2.size()},
      {"a server that ignores ranges", {v1, "\"v1\"", true}, v1, v1.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.setRangedFile("/f", {v1, "\"v1\"", false, 10, 60000});
    net::setRetryPolicy({0, std::chrono::milliseconds(1)});
    ASSERT_EQ(fetch("/f"), net::FileFetch::NotFetched);
    net::setRetryPolicy({3, std::chrono::milliseconds(10)});
    const std::uint64_t before = server.bodyBytesSent("/f");
    server.setRangedFile("/f", c.second);
    ASSERT_EQ(fetch("/f"), net::FileFetch::Written);
    EXPECT_EQ(fingerprint(readHostFile(target())), fingerprint(c.expected));
    EXPECT_EQ(sha256, platform::hash::sha256Hex(c.expected));
    EXPECT_EQ(server.bodyBytesSent("/f") - before, c.sentInSecondRun);
  }
}

// A partial file as long as the whole one (the run was killed before it took its place): the
// server answers 416 to the rest, and the file is fetched whole.
TEST_F(ResumableDownload, ARangePastTheEndFetchesTheWholeFile) {
  const std::string body = someBytes(50000);
  writeHostFile(partial(), body);
  net::PartialDownload(partial()).save({server.baseUrl() + "/f", "\"v1\"", 0, ""});
  server.setRangedFile("/f", {body, "\"v1\""});
  ASSERT_EQ(fetch("/f"), net::FileFetch::Written);
  EXPECT_EQ(fingerprint(readHostFile(target())), fingerprint(body));
  EXPECT_EQ(server.requestCount("/f"), 2);
}

// HTTP error statuses are answers: never asked again. A stall is tried again like a drop.
TEST_F(ResumableDownload, ErrorStatusesAreNotTriedAgainButStallsAre) {
  server.setResponse("/error", 503, "busy", "text/plain");
  EXPECT_EQ(fetch("/error"), net::FileFetch::NotFetched);
  EXPECT_EQ(server.requestCount("/error"), 1);
  EXPECT_FALSE(stdfs::exists(partial()));

  server.setStall("/stall", "first bytes", 1000, std::chrono::seconds(5));
  EXPECT_EQ(fetch("/stall"), net::FileFetch::NotFetched);
  EXPECT_EQ(server.requestCount("/stall"), 4);
}

// With the publisher's digest the resumed file is checked whole: bytes changed on disk between
// the runs are caught, and the file is not kept.
TEST_F(ResumableDownload, TheDigestOfAResumedFileCoversItsBytesFromBothRuns) {
  const std::string body = someBytes(300000);
  const net::ExpectedFile expected{body.size(), platform::hash::sha256Hex(body)};
  server.setRangedFile("/f", {body, "\"v1\"", false, 4, 50000});
  ASSERT_EQ(fetch("/f", &expected), net::FileFetch::NotFetched);
  std::string half = readHostFile(partial());
  ASSERT_EQ(half.size(), 200000u);
  half[12345] = static_cast<char>(half[12345] ^ 1);
  writeHostFile(partial(), half.substr(0, 150000));
  server.setRangedFile("/f", {body, "\"v1\""});
  EXPECT_EQ(fetch("/f", &expected), net::FileFetch::NotAsExpected);
  EXPECT_FALSE(stdfs::exists(target()));
  EXPECT_FALSE(stdfs::exists(partial()));

  ASSERT_EQ(fetch("/f", &expected), net::FileFetch::Written);
  EXPECT_EQ(fingerprint(readHostFile(target())), fingerprint(body));
}

// A split program file goes on in the part where it stopped; the parts before are not asked for
// again.
TEST_F(ResumableDownload, ASplitProgramFileGoesOnInThePartWhereItStopped) {
  const std::string program = someBytes(500000);
  const std::string part1 = "    500000" + program.substr(0, 250000), part2 = program.substr(250000);
  server.setRangedFile("/zov/program/zov.exeD/part.001", {part1});
  server.setRangedFile("/zov/program/zov.exeD/part.002", {part2, "\"p2\"", false, 4, 40000});
  std::string digest;
  EXPECT_EQ(net::fetchStagedFile(net::programUrl("zov.exe"), "C:\\ums\\zov.exe", nullptr, &digest),
            net::FileFetch::NotFetched);
  server.setRangedFile("/zov/program/zov.exeD/part.002", {part2, "\"p2\""});
  ASSERT_EQ(net::fetchStagedFile(net::programUrl("zov.exe"), "C:\\ums\\zov.exe", nullptr, &digest),
            net::FileFetch::Written);
  EXPECT_EQ(fingerprint(readHostFile(drives.host('C') / "ums" / "zov.exe")), fingerprint(program));
  EXPECT_EQ(digest, platform::hash::sha256Hex(program));
  EXPECT_EQ(server.requestCount("/zov/program/zov.exeD/part.001"), 1);
  EXPECT_EQ(server.bodyBytesSent("/zov/program/zov.exeD/part.002"), part2.size());
}

// Ranges count in the bytes as sent: a body in a content coding, decoded on the way in, is
// never taken up in the middle; each attempt asks for the whole of it.
TEST_F(ResumableDownload, ACodedBodyIsNeverTakenUpWhereItStopped) {
  const std::string coded = testing_support::gzipped(someBytes(100000));
  server.setHandler(
      "/gz", [cut = coded.substr(0, coded.size() / 2)](const testing_support::HttpRequestRecord&) {
        return testing_support::HttpReply{
            200, cut, "application/octet-stream", {{"Content-Encoding", "gzip"}, {"ETag", "\"g1\""}}};
      });
  EXPECT_EQ(fetch("/gz"), net::FileFetch::NotFetched);
  EXPECT_EQ(server.requestCount("/gz"), 4);
  EXPECT_EQ(rangeOfLastRequest("/gz"), "");
}

}  // namespace
