// Benchmarks of the update steps. Each figure is printed as a ratio against a baseline measured
// in the same run on the same machine:
//   - the backup (makeBackup) of 500 files and of 5,000 files, 200 MB each time, against
//     `cp -r` of the same folder ("update_bench --backup" prints only these);
//   - the download (XNVDOWN) of 50 files of 2 MB from nginx in a process of its own (started by
//     bench/run_update_bench.sh) against `curl` fetching the same URLs from it and then syncing
//     the same files (the durable equivalent: the download puts its files on the disk before it
//     says they are there), goal 1.15, with the ratio to plain `curl` beside it
//     ("update_bench --download" prints only the download figures);
//   - the peak memory above the start of fetching a 200 MB and a 400 MB program file in parts
//     onto disk (XHTTP_READ_FILE_TO, as the download does), in a child process (goal: under
//     64 MB for any size), and of the 200 MB file held in memory (XHTTP_READ_FILE) beside it;
//   - the same download with the publisher's key built in (signed offer, every file compared
//     with its signed digest) against it without a key, goal 1.05;
//   - a 200 MB file whose download stopped after 150 MB, fetched again: the bytes nginx sent
//     (its access log) against the 50 MB left, goal at most 51 MB;
//   - XTEXTTOARRAY on 10,000 and 100,000 rows: time per row of the large text against the
//     small one (1.0 is linear growth).
// Not a test: it prints figures and says whether the memory bound holds (exit code 1 if not).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/update/backup.h"
#include "app/update/download.h"
#include "app/update/manifest.h"
#include "app/update/publisher_keys.h"
#include "core/globals.h"
#include "net/http_download.h"
#include "net/partial_download.h"
#include "net/server.h"
#include "platform/fs/fs.h"
#include "platform/gui/application.h"
#include "platform/hash/sha256.h"
#include "platform/http/request.h"
#include "platform/http/staged_file.h"
#include "platform/thread/thread.h"
#include "tests/support/temp_drives.h"
#include "tools/zovsign/offer_folder.h"
#include "tools/zovsign/signing_key.h"
#include "ui/classes/classes.h"

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// The fastest of n runs of body; prepare runs before each, untimed.
double fastest(int n, const std::function<void()>& prepare, const std::function<void()>& body) {
  double best = 1e300;
  for (int i = 0; i < n; ++i) {
    prepare();
    auto t0 = Clock::now();
    body();
    best = std::min(best, seconds(Clock::now() - t0));
  }
  return best;
}

// Bytes that do not compress or repeat in an obvious way.
std::string bytes(std::size_t n, unsigned seed) {
  std::string s(n, '\0');
  unsigned x = seed * 2654435761u + 1;
  for (auto& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x & 0xFF);
  }
  return s;
}

void writeHost(const stdfs::path& p, const std::string& content) {
  stdfs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

int shell(const std::string& command) {
  int rc = std::system(command.c_str());
  if (rc != 0) std::fprintf(stderr, "command failed (%d): %s\n", rc, command.c_str());
  return rc;
}

std::string shellQuoted(const std::string& s) {
  std::string q;
  q.reserve(s.size() + 2);
  q += '\'';
  q += s;
  q += '\'';
  return q;
}
std::string shellQuoted(const stdfs::path& p) {
  return shellQuoted(p.string());
}

// Dirty pages of the previous run must not be written back during the next one.
void settle() {
  ::sync();
}

// --- backup ---------------------------------------------------------------------------------

// makeBackup of files files of totalBytes together against `cp -r` of the same folder.
void benchBackup(const testing_support::TempDrives& drives, int files, std::size_t totalBytes) {
  const stdfs::path zov = drives.host('C') / "ZOV";
  std::size_t total = 0;
  for (int i = 0; i < files; ++i) {
    std::size_t size = totalBytes / files + (i == 0 ? totalBytes % files : 0);
    writeHost(zov / ("datei" + std::to_string(i) + ".dbf"), bytes(size, static_cast<unsigned>(i)));
    total += size;
  }
  auto& g = core::globals();
  g.declare("nSiz1", 0);
  g.declare("nAnz1", 0);
  g.declare("nStepR", 0);

  // Turn about, the fastest of each counts: the machine's other load falls on both alike.
  // Each copy goes before the next run (the backup lies inside the folder cp -r copies).
  const stdfs::path copy = drives.root() / "cp-copy";
  double ours = 1e300, cp = 1e300;
  for (int round = 0; round < 7; ++round) {
    std::string made;
    ours = std::min(ours, fastest(
                              1, [] { settle(); },
                              [&] { made = app::makeBackup("C:\\ZOV\\", "4.3F", "Hotel Alpenhof"); }));
    platform::fs::removeTree(made);
    cp = std::min(
        cp, fastest(
                1, [] { settle(); }, [&] { shell("cp -r " + shellQuoted(zov) + " " + shellQuoted(copy)); }));
    stdfs::remove_all(copy);
  }
  stdfs::remove_all(copy);
  stdfs::remove_all(zov);

  std::printf("backup    %d files, %.1f MB: makeBackup %.3f s, cp -r %.3f s   ratio %.2f\n", files,
              static_cast<double>(total) / kMiB, ours, cp, ours / cp);
}

// The backup at both sizes of installation the targets name (at most 1.10 and 1.20 of cp -r).
void benchBackups(const testing_support::TempDrives& drives) {
  benchBackup(drives, 500, 200 * kMiB);
  std::fflush(stdout);
  benchBackup(drives, 5000, 200 * kMiB);
}

// --- the benchmark's web server ------------------------------------------------------------------

// nginx in a process of its own, started by bench/run_update_bench.sh, serving the folder root.
struct WebServer {
  std::string url;   // "http://127.0.0.1:<port>"
  stdfs::path root;  // what it serves
};

std::optional<WebServer> webServer() {
  const char* url = std::getenv("ZOV_BENCH_SERVER_URL");
  const char* root = std::getenv("ZOV_BENCH_SERVER_ROOT");
  if (!url || !root || !*url || !*root) return std::nullopt;
  return WebServer{url, root};
}

// --- download -------------------------------------------------------------------------------

void benchDownload(const testing_support::TempDrives& drives, const WebServer& server) {
  constexpr int kFiles = 50;
  constexpr std::size_t kSize = 2 * kMiB;
  const stdfs::path program = server.root / "zov" / "program";
  // The program file is kept in parts on the server, as the download expects.
  const std::string exe = bytes(kSize, 999);
  char header[32];
  std::snprintf(header, sizeof header, "%010zu", exe.size());
  writeHost(program / "zov.exeD" / "part.001", header + exe);
  std::string manifest = "zov.exe\t4.3G\r\n";
  std::vector<std::string> urls = {server.url + "/zov/program/dir_upd.txt",
                                   server.url + "/zov/program/zov.exeD/part.001"};
  for (int i = 1; i < kFiles; ++i) {
    const std::string name = "modul" + std::to_string(i) + ".dll";
    writeHost(program / name, bytes(kSize, static_cast<unsigned>(i)));
    manifest += name + "\t4.3G\r\n";
    urls.push_back(server.url + "/zov/program/" + name);
  }
  writeHost(program / "dir_upd.txt", manifest);
  stdfs::create_directories(drives.host('C') / "ZOV");

  app::DownloadResult result;
  const stdfs::path staging = drives.host('C') / "ZOV" / "ums_43G";
  const double ours = fastest(
      5,
      [&] {
        // A complete earlier download would be taken as it is.
        stdfs::remove_all(staging);
        settle();
      },
      [&] { result = app::XNVDOWN("U", "4.3F", "C:\\ZOV\\"); });
  if (result.code != 1) std::fprintf(stderr, "download failed: %s\n", result.text.c_str());
  stdfs::remove_all(staging);

  // curl fetches the same URLs in one process, one connection, into files. The download puts
  // its files on the disk before it says they are there; curl alone leaves them in the cache.
  // Its durable equivalent is curl followed by syncing the same files and their folder
  // (coreutils' sync with files syncs each of them, then the folder).
  const stdfs::path out = drives.root() / "curl-out";
  std::string command = "curl -s -S --fail";
  std::string syncCommand = "sync";
  for (std::size_t i = 0; i < urls.size(); ++i) {
    command += " -o ";
    command += shellQuoted(out / std::to_string(i));
    command += ' ';
    command += shellQuoted(urls[i]);
    syncCommand += ' ' + shellQuoted(out / std::to_string(i));
  }
  syncCommand += ' ' + shellQuoted(out);
  auto freshOut = [&] {
    stdfs::remove_all(out);
    stdfs::create_directories(out);
    settle();
  };
  const double curl = fastest(5, freshOut, [&] { shell(command); });
  const double curlSynced = fastest(5, freshOut, [&] {
    shell(command);
    shell(syncCommand);
  });
  stdfs::remove_all(out);
  stdfs::remove_all(program);

  std::printf(
      "download  %d files of %zu MB from nginx: XNVDOWN %.3f s, curl + sync %.3f s   ratio %.2f (goal 1.15); "
      "plain curl %.3f s   ratio %.2f\n",
      kFiles, kSize / kMiB, ours, curlSynced, ours / curlSynced, curl, ours / curl);
}

// --- signed offers and resumed downloads -------------------------------------------------------

// The download above with the publisher's key built in (the offer's signature checked, every
// file compared with the signed digest it was hashed to as it streamed in) against the same
// download without a key, which hashes each file for down_ok.txt too. Goal: at most 1.05.
void benchSignedDownload(const testing_support::TempDrives& drives, const WebServer& server) {
  constexpr int kFiles = 50;
  constexpr std::size_t kSize = 2 * kMiB;
  const stdfs::path program = server.root / "zov" / "program";
  const std::string exe = bytes(kSize, 999);
  char header[32];
  std::snprintf(header, sizeof header, "%010zu", exe.size());
  writeHost(program / "zov.exeD" / "part.001", header + exe);
  std::string manifest = "zov.exe\t4.3G\r\n";
  for (int i = 1; i < kFiles; ++i) {
    const std::string name = "modul" + std::to_string(i) + ".dll";
    writeHost(program / name, bytes(kSize, static_cast<unsigned>(i)));
    manifest += name + "\t4.3G\r\n";
  }
  writeHost(program / "dir_upd.txt", manifest);
  const zovsign::KeyPair key = zovsign::makeKeyPair();
  if (const std::string problem = zovsign::signFolder(program, key.privatePem); !problem.empty())
    std::fprintf(stderr, "signing failed: %s\n", problem.c_str());
  stdfs::create_directories(drives.host('C') / "ZOV");
  const stdfs::path staging = drives.host('C') / "ZOV" / "ums_43G";
  auto download = [&](const char* what) {
    app::DownloadResult result;
    const double t = fastest(
        5,
        [&] {
          stdfs::remove_all(staging);
          settle();
        },
        [&] { result = app::XNVDOWN("U", "4.3F", "C:\\ZOV\\"); });
    if (result.code != 1) std::fprintf(stderr, "%s download failed: %s\n", what, result.text.c_str());
    return t;
  };
  const double unsignedTime = download("unsigned");
  double signedTime = 0;
  {
    app::testing::PublisherKeys keys({key.publicKey});
    signedTime = download("signed");
  }
  stdfs::remove_all(staging);
  stdfs::remove_all(program);
  std::printf(
      "signed    %d files of %zu MB from nginx: with the key %.3f s, without %.3f s   ratio %.3f (goal "
      "1.05)\n",
      kFiles, kSize / kMiB, signedTime, unsignedTime, signedTime / unsignedTime);
}

// The body bytes nginx sent for a path, from its access log ("$uri $status $body_bytes_sent",
// the file run_update_bench.sh gives), or -1 without the log.
long long bytesSentByServer(const std::string& uri) {
  const char* log = std::getenv("ZOV_BENCH_ACCESS_LOG");
  if (!log || !*log) return -1;
  std::ifstream in(log);
  long long total = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string path, status;
    long long sent = 0;
    if (fields >> path >> status >> sent && path == uri) total += sent;
  }
  return total;
}

// A 200 MB file whose download stopped after 150 MB (its partial file and nginx's ETag of it
// beside the target, as a killed run leaves them), fetched again: what the server sends against
// the 50 MB that are left. Goal: at most 51 MB.
void benchResumedDownload(const testing_support::TempDrives& drives, const WebServer& server) {
  constexpr std::size_t kSize = 200 * kMiB, kHave = 150 * kMiB;
  const std::string body = bytes(kSize, 4711);
  writeHost(server.root / "big.bin", body);
  platform::http::Request head;
  head.open("HEAD", server.url + "/big.bin");
  head.send();
  stdfs::create_directories(drives.host('C') / "ums");
  const stdfs::path target = drives.host('C') / "ums" / "big.bin";
  const auto partial = platform::http::StagedFile::partialPath(target);
  writeHost(partial, body.substr(0, kHave));
  net::PartialDownload(partial).save({server.url + "/big.bin", head.responseHeader("ETag"), 0, ""});
  const long long before = bytesSentByServer("/big.bin");
  std::string sha256;
  const auto start = std::chrono::steady_clock::now();
  const net::FileFetch fetched =
      net::fetchStagedFile(server.url + "/big.bin", "C:\\ums\\big.bin", nullptr, &sha256);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long long sent = bytesSentByServer("/big.bin") - before;
  const bool whole = fetched == net::FileFetch::Written && sha256 == platform::hash::sha256Hex(body);
  stdfs::remove(server.root / "big.bin");
  stdfs::remove_all(drives.host('C') / "ums");
  if (before < 0) {
    std::printf("resumed   200 MB after 150 MB: no access log (run bench/run_update_bench.sh)\n");
    return;
  }
  std::printf("resumed   200 MB after 150 MB: the server sent %.1f MB (goal at most 51 MB), %.2f s, %s\n",
              static_cast<double>(sent) / kMiB, seconds,
              whole ? "the file is whole" : "THE FILE IS NOT WHOLE");
}

// --- peak memory of a split program file ----------------------------------------------------------

// A figure of this process from /proc/self/status ("VmHWM:", "VmRSS:") in bytes, or -1.
long long ownMemory(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field))) * 1024;  // in kB
  return -1;
}

// Runs this program again as a child and returns what it prints, or "" when it fails. (The
// child measures itself: a spawned child's rusage would also count the parent's memory that it
// shared until it started.)
std::string runChild(const char* self, const std::vector<std::string>& args) {
  std::string command = shellQuoted(std::string(self));
  for (const auto& a : args) {
    command += ' ';
    command += shellQuoted(a);
  }
  FILE* child = ::popen(command.c_str(), "r");
  if (!child) return {};
  char buf[256] = {};
  std::string out;
  while (std::fgets(buf, sizeof buf, child)) out += buf;
  const int status = ::pclose(child);
  if (status != 0 || out.empty()) {
    std::fprintf(stderr, "child %s ended with status %d\n", args.front().c_str(), status);
    return {};
  }
  return out;
}

// The child: the same start as the program (thread cargo, a first request, so the transport is
// set up), then the peak is reset and the split file fetched, onto the parent's drive C
// (--to-disk, as the download does) or into memory (--in-memory); prints "<resident at start>
// <peak>" in bytes.
int fetchChild(int argc, char** argv) {
  if (argc != 6) return 2;
  const std::string mode = argv[1], baseUrl = argv[2], name = argv[3];
  const std::size_t expected = std::stoull(argv[4]);
  platform::fs::mapDrive('C', argv[5]);  // the parent's drive C
  const std::string target = "C:\\ZOV\\ums_43G\\" + name;
  net::setUpdateServerUrl(baseUrl);
  platform::thread::cargo() = ui::classes::ZTHREAD().create();
  if (net::XHTTP_READ_TEXT(baseUrl + "/zov/program/dir_upd.txt").empty()) return 4;
  {
    // Peak back to the present, so that what follows is measured from here.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
  }
  const long long start = ownMemory("VmRSS:");
  if (mode == "--to-disk") {
    if (net::XHTTP_READ_FILE_TO(baseUrl + "/zov/program/" + name, target) != net::FileFetch::Written)
      return 3;
    if (platform::fs::fileSize(target) != expected) return 3;
  } else {
    const std::string file = net::XHTTP_READ_FILE(baseUrl + "/zov/program/" + name);
    if (file.size() != expected) return 3;
  }
  std::printf("%lld %lld\n", start, ownMemory("VmHWM:"));
  return 0;
}

// Peak resident memory above the start of fetching a split file of sizeMiB, or -1.
double splitFilePeakAboveStart(const char* self, const testing_support::TempDrives& drives,
                               const WebServer& server, std::size_t sizeMiB, const std::string& mode) {
  const std::size_t size = sizeMiB * kMiB;
  constexpr std::size_t kPart = 10 * kMiB;
  const std::string name = "gross" + std::to_string(sizeMiB) + ".exe";
  const stdfs::path dir = server.root / "zov" / "program" / (name + "D");
  if (!stdfs::exists(dir)) {
    for (std::size_t offset = 0, n = 1; offset < size; offset += kPart, ++n) {
      char part[32];
      std::snprintf(part, sizeof part, "part.%03zu", n);
      std::string content = bytes(std::min(kPart, size - offset), static_cast<unsigned>(n));
      if (n == 1) {
        char header[32];
        std::snprintf(header, sizeof header, "%010zu", size);
        content = header + content;
      }
      writeHost(dir / part, content);
    }
  }
  writeHost(server.root / "zov" / "program" / "dir_upd.txt", "zov.exe\t4.3G\r\n");
  stdfs::create_directories(drives.host('C') / "ZOV" / "ums_43G");
  const std::string out =
      runChild(self, {mode, server.url, name, std::to_string(size), drives.host('C').string()});
  stdfs::remove(drives.host('C') / "ZOV" / "ums_43G" / name);
  long long start = -1, peak = -1;
  if (std::sscanf(out.c_str(), "%lld %lld", &start, &peak) != 2 || start < 0 || peak < 0) return -1;
  return static_cast<double>(peak - start) / kMiB;
}

bool benchSplitFileMemory(const char* self, const testing_support::TempDrives& drives,
                          const WebServer& server) {
  const double disk200 = splitFilePeakAboveStart(self, drives, server, 200, "--to-disk");
  const double disk400 = splitFilePeakAboveStart(self, drives, server, 400, "--to-disk");
  // The string form holds the whole file, as before: the figure the streaming is measured by.
  const double memory200 = splitFilePeakAboveStart(self, drives, server, 200, "--in-memory");
  stdfs::remove_all(server.root / "zov");
  if (disk200 < 0 || disk400 < 0 || memory200 < 0) {
    std::printf("split file: a child failed\n");
    return false;
  }
  const bool ok = disk200 < 64 && disk400 < 64;
  std::printf(
      "split file onto disk (XHTTP_READ_FILE_TO): peak above start %.2f MB for 200 MB (%.4f of the file), "
      "%.2f MB for 400 MB (%.4f)   goal < 64 MB: %s\n",
      disk200, disk200 / 200, disk400, disk400 / 400, ok ? "OK" : "EXCEEDED");
  std::printf(
      "split file into memory (XHTTP_READ_FILE): peak above start %.1f MB for 200 MB (%.2f of the file)\n",
      memory200, memory200 / 200);
  return ok;
}

// --- splitting a manifest -----------------------------------------------------------------------

void benchSplitting() {
  auto text = [](int rows) {
    std::string s;
    for (int i = 0; i < rows; ++i) {
      const std::string n = std::to_string(i);
      s += "sub\\datei" + n + ".dll\t4.3G\tdatei" + n + ".dll\r\n";
    }
    return s;
  };
  const std::string small = text(10000), large = text(100000), huge = text(1000000);
  std::size_t rows = 0;
  // Many runs each, the fastest counts: the figure is the work, not the machine's other load.
  const double tSmall = fastest(
      50, [] {}, [&] { rows += app::XTEXTTOARRAY(small).size(); });
  const double tLarge = fastest(
      10, [] {}, [&] { rows += app::XTEXTTOARRAY(large).size(); });
  const double tHuge = fastest(
      3, [] {}, [&] { rows += app::XTEXTTOARRAY(huge).size(); });
  const double perSmall = tSmall / 1e4, perLarge = tLarge / 1e5, perHuge = tHuge / 1e6;
  std::printf(
      "XTEXTTOARRAY 10,000 rows %.2f ms (%.0f ns/row), 100,000 rows %.2f ms (%.0f ns/row)   "
      "per-row ratio %.2f (1.00 = linear, 10 = quadratic)\n",
      tSmall * 1e3, perSmall * 1e9, tLarge * 1e3, perLarge * 1e9, perLarge / perSmall);
  // The small text's rows fit the processor's caches, the large ones do not; a tenfold larger
  // text again shows whether the time per row still grows.
  std::printf("XTEXTTOARRAY 1,000,000 rows %.1f ms (%.0f ns/row)   per-row ratio to 100,000 rows %.2f%s\n",
              tHuge * 1e3, perHuge * 1e9, perHuge / perLarge, rows == 0 ? " (no rows!)" : "");
}

int runAll(const char* self) {
  platform::thread::cargo() = ui::classes::ZTHREAD().create();
  testing_support::TempDrives drives;
  std::printf("update_bench: every figure is a ratio against a baseline measured in this run\n");
  std::fflush(stdout);
  benchBackups(drives);
  std::fflush(stdout);
  bool memoryOk = true;
  if (const auto server = webServer()) {
    net::setUpdateServerUrl(server->url);
    benchDownload(drives, *server);
    std::fflush(stdout);
    benchSignedDownload(drives, *server);
    std::fflush(stdout);
    benchResumedDownload(drives, *server);
    std::fflush(stdout);
    memoryOk = benchSplitFileMemory(self, drives, *server);
  } else {
    std::printf(
        "download and split file: no web server (run bench/run_update_bench.sh, which starts nginx)\n");
  }
  std::fflush(stdout);
  benchSplitting();
  std::fflush(stdout);
  return memoryOk ? 0 : 1;
}

}  // namespace

// "update_bench --backup": only the backup figures.
int runBackupOnly() {
  platform::thread::cargo() = ui::classes::ZTHREAD().create();
  testing_support::TempDrives drives;
  benchBackups(drives);
  return 0;
}

// "update_bench --download": only the download figure.
int runDownloadOnly() {
  platform::thread::cargo() = ui::classes::ZTHREAD().create();
  testing_support::TempDrives drives;
  const auto server = webServer();
  if (!server) {
    std::printf("download: no web server (run bench/run_update_bench.sh, which starts nginx)\n");
    return 1;
  }
  net::setUpdateServerUrl(server->url);
  benchDownload(drives, *server);
  benchSignedDownload(drives, *server);
  benchResumedDownload(drives, *server);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--backup")
    return platform::gui::runWithWindowSystem(argc, argv, [] { return runBackupOnly(); });
  if (argc == 2 && std::string(argv[1]) == "--download")
    return platform::gui::runWithWindowSystem(argc, argv, [] { return runDownloadOnly(); });
  if (argc >= 2 && (std::string(argv[1]) == "--to-disk" || std::string(argv[1]) == "--in-memory"))
    return fetchChild(argc, argv);
  const char* self = argv[0];
  return platform::gui::runWithWindowSystem(argc, argv, [self] { return runAll(self); });
}
