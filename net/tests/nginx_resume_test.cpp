// The staging download going on where it stopped, against a real web server: nginx, started
// here on a free loopback port with a configuration of its own (no system service, no root),
// serving a folder of the test. Its access log tells what it sent: the status and the body
// bytes of every request. Skipped where nginx is not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "net/http_download.h"
#include "net/partial_download.h"
#include "platform/hash/sha256.h"
#include "platform/http/request.h"
#include "platform/thread/thread.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"

using testing_support::readHostFile;
using testing_support::writeHostFile;
namespace stdfs = std::filesystem;

namespace {

// Starts a private nginx in work and stops it by pid in the destructor. When neither path holds a
// binary, running() stays false and the tests skip.
class Nginx {
 public:
  explicit Nginx(const stdfs::path& work) : work_(work) {
    const char* candidates[] = {"/usr/sbin/nginx", "/usr/bin/nginx"};
    for (const char* c : candidates)
      if (stdfs::exists(c)) binary_ = c;
    if (binary_.empty()) return;
    // The noranges folder gets max_ranges 0 in the configuration, so nginx ignores Range there and
    // answers 200 with the whole file.
    stdfs::create_directories(work_ / "www" / "noranges");
    stdfs::create_directories(work_ / "temp");
    // Seeded from pid and time, so test processes running side by side pick different ports.
    std::mt19937 random(static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(time(nullptr)));
    // Up to ten attempts, each on a random port from 20000 to 59999. If a port is taken, nginx
    // does not start and another port is tried.
    for (int attempt = 0; attempt < 10 && !running(); ++attempt) {
      port_ = 20000 + static_cast<int>(random() % 40000);
      std::ofstream(work_ / "nginx.conf")
          << "worker_processes 1;\npid " << (work_ / "nginx.pid").string() << ";\nerror_log "
          << (work_ / "error.log").string() << " warn;\nevents { worker_connections 64; }\nhttp {\n"
          << "  log_format sent '$uri $status $body_bytes_sent';\n"
          << "  access_log " << (work_ / "access.log").string() << " sent;\n"
          << "  client_body_temp_path " << (work_ / "temp").string() << ";\n"
          << "  proxy_temp_path " << (work_ / "temp").string() << ";\n"
          << "  fastcgi_temp_path " << (work_ / "temp").string() << ";\n"
          << "  uwsgi_temp_path " << (work_ / "temp").string() << ";\n"
          << "  scgi_temp_path " << (work_ / "temp").string() << ";\n"
          << "  default_type application/octet-stream;\n"
          << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << (work_ / "www").string()
          << ";\n    location /noranges/ { max_ranges 0; }\n  }\n}\n";
      const std::string command = binary_ + " -p " + work_.string() + " -e " +
                                  (work_ / "error.log").string() + " -c " + (work_ / "nginx.conf").string() +
                                  " 2>/dev/null";
      // If the command succeeds, the pid file is polled up to 100 times at 20 ms, that is for up
      // to 2 s.
      if (std::system(command.c_str()) == 0)
        for (int wait = 0; wait < 100 && !running(); ++wait)
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  ~Nginx() {
    // Without a readable pid file nothing is killed.
    if (auto pid = mainPid()) ::kill(*pid, SIGTERM);
  }
  bool running() const { return mainPid().has_value(); }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  stdfs::path www() const { return work_ / "www"; }
  // Every request's "uri status body-bytes", in order.
  std::vector<std::string> sent() const {
    std::vector<std::string> lines;
    std::ifstream in(work_ / "access.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  // A missing or unreadable pid file, or a value of 0 or less, gives nullopt; running() rests on
  // this alone.
  std::optional<pid_t> mainPid() const {
    std::ifstream in(work_ / "nginx.pid");
    long pid = 0;
    if (!(in >> pid) || pid <= 0) return std::nullopt;
    return static_cast<pid_t>(pid);
  }
  stdfs::path work_;
  std::string binary_;
  int port_ = 0;
};

// Deterministic bytes from the index and the seed, so seeds 1 and 2 give different contents.
std::string someBytes(std::size_t n, int seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 253) % 256);
  return s;
}

class NginxResume : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nginx.running()) GTEST_SKIP() << "nginx is not installed or cannot be started";
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    stdfs::create_directories(drives.host('C') / "ums");
  }
  // What a download killed after `have` bytes of the file at path left: its partial file and the
  // state naming nginx's ETag of it.
  void leavePartial(const std::string& path, const std::string& bytes, std::size_t have) {
    // A HEAD request first learns nginx's ETag, so the saved state holds the value nginx will
    // compare for the resumed request.
    platform::http::Request head;
    head.open("HEAD", nginx.url(path));
    head.send();
    const std::string etag = head.responseHeader("ETag");
    ASSERT_FALSE(etag.empty());
    writeHostFile(partial(), bytes.substr(0, have));
    net::PartialDownload(partial()).save({nginx.url(path), etag, 0, ""});
  }
  stdfs::path partial() const { return drives.host('C') / "ums" / "~zov~file.bin.part"; }

  testing_support::TempDrives drives;
  Nginx nginx{drives.root() / "nginx"};
};

TEST_F(NginxResume, OnlyTheRestIsSentAndAChangedOrUnrangedFileComesWhole) {
  // v1 is 3 MiB (3145728 bytes) and v2 five bytes longer. With a 2 MiB partial (2097152 bytes), a
  // resume of v1 sends 1048576 bytes with status 206.
  const std::string v1 = someBytes(3 << 20, 1), v2 = someBytes((3 << 20) + 5, 2);
  struct Case {
    const char* what;
    std::string path;
    std::string served;  // what nginx holds when the download goes on
    std::string sent;    // its access log line for that request
  };
  // For the changed file the ETag no longer matches, so nginx sends all of v2 with 200. Under
  // noranges the ETag matches, yet v1 still comes whole with 200.
  const Case cases[] = {
      {"the same file", "/f.bin", v1, "/f.bin 206 " + std::to_string(v1.size() - (2 << 20))},
      {"changed after the partial download", "/g.bin", v2, "/g.bin 200 " + std::to_string(v2.size())},
      {"a location without ranges", "/noranges/h.bin", v1,
       "/noranges/h.bin 200 " + std::to_string(v1.size())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case first serves v1, so the partial bytes and the ETag both come from it.
    writeHostFile(nginx.www() / c.path.substr(1), v1);
    leavePartial(c.path, v1, 2 << 20);
    if (c.served != v1) {
      // nginx builds the ETag from modification time and size; waiting over a second gives the new
      // write a different time.
      std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a new time, a new ETag
      writeHostFile(nginx.www() / c.path.substr(1), c.served);
    }
    std::string sha256;
    // The expected size and digest are those of the file nginx now serves, so the result is
    // checked whole.
    const net::ExpectedFile expected{c.served.size(), platform::hash::sha256Hex(c.served)};
    ASSERT_EQ(net::fetchStagedFile(nginx.url(c.path), "C:\\ums\\file.bin", &expected, &sha256),
              net::FileFetch::Written);
    EXPECT_EQ(sha256, expected.sha256);
    EXPECT_TRUE(readHostFile(drives.host('C') / "ums" / "file.bin") == c.served);
    ASSERT_FALSE(nginx.sent().empty());
    // The last access-log line is the resuming request; its status and byte count show whether
    // only the rest was sent.
    EXPECT_EQ(nginx.sent().back(), c.sent);
  }
}

}  // namespace
