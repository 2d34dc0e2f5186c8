// The table engine's figures, each as a ratio against a baseline measured in the same run:
//   full scan        engine (every field of every record)   / raw read of the same file
//   seek             seek in 20k, 200k and 1M rows           / seek in 2k rows (logarithmic
//                    growth keeps these near log(n)/log(2k), far below the linear 10, 100,
//                    500; the tables are larger than the read-ahead so every seek reads pages)
//   append           append with two indexes                 / append without indexes (the
//                    exclusive table writes its headers once, at the commit)
//   lock scan        the active-user scan of a 10,000-row user table (walk, try each record
//                    lock, release at the close) / a plain loop of lock attempts on the file
//   XUSER_LIST,      the same through the table layer (user table opened by name with its
//   XUSER            index, rows read in record order, the list then put in index order)
//                    / the plain loop of lock attempts
//   append by name   a new guest (append, two fields, unlock) in `gast` of 1,000 rows with
//                    its two indexes, opened by name as the program opens it (shared, safe
//                    writing) / the same table opened shared without safe writing
//   open             a shared open of a table with two indexes of 10k, 100k and 1M rows
//                    (the check at opening looks at the last rows only above 2,000) / the
//                    same open of 1,000 rows
//   safe append      append with two indexes on a table opened for safe writing (disk
//                    syncs where an index change moves pages) / the same append without
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/dbf/locks.h"
#include "platform/dbf/table.h"
#ifdef ZOV_BENCH_USERS
#include "core/globals.h"
#include "data/catalogue.h"
#include "data/open.h"
#include "data/users.h"
#include "platform/dbf/workarea.h"
#include "platform/fs/fs.h"
#include "platform/thread/thread.h"
#include "tests/support/temp_drives.h"
#include "ui/classes/classes.h"
#endif

using namespace platform::dbf;
namespace fs = std::filesystem;

namespace {

const fs::path& dir() {
  static const fs::path d = [] {
    fs::path p = fs::temp_directory_path() / ("zov-dbf-bench-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return d;
}

std::string idOf(int i) {
  std::string id = "K";
  id += std::to_string((i * 7919L) % 1000003);
  return id;
}

// people<N>.dbf with an index on UPPER(ID), made once per size.
fs::path people(int rows) {
  fs::path p = dir() / ("people" + std::to_string(rows) + ".dbf");
  if (fs::exists(p)) return p;
  Table::create(p, {{"ID", 'C', 10, 0}, {"NR", 'N', 8, 0}, {"NAME", 'C', 30, 0}, {"D", 'D', 8, 0}});
  Table t(p, OpenOptions{true});
  for (int i = 0; i < rows; ++i) {
    t.append();
    t.put("ID", core::Value(idOf(i)));
    t.put("NR", core::Value(i));
    t.put("NAME", core::Value("Gast Nummer " + std::to_string(i)));
    t.put("D", core::Value(core::Date::fromYmd(2000 + i % 25, 1 + i % 12, 1 + i % 28)));
  }
  fs::path ntx = p;
  t.createIndex(ntx.replace_extension(".ntx"), "UPPER(ID)");
  return p;
}

void BM_ScanRawRead(benchmark::State& state) {
  const fs::path p = people(100000);
  std::vector<char> buf(64 * 1024);
  for (auto _ : state) {
    int fd = ::open(p.c_str(), O_RDONLY);
    unsigned long sum = 0;
    for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;)
      for (ssize_t i = 0; i < n; ++i) sum += static_cast<unsigned char>(buf[static_cast<std::size_t>(i)]);
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ScanRawRead)->Unit(benchmark::kMillisecond);

void BM_ScanEngine(benchmark::State& state) {
  const fs::path p = people(100000);
  for (auto _ : state) {
    Table t(p, OpenOptions{true, true});
    std::size_t n = 0;
    for (t.goTop(); !t.eof(); t.skip(1))
      for (int f = 0; f < 4; ++f) n += t.get(f).size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ScanEngine)->Unit(benchmark::kMillisecond);

void BM_Seek(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const fs::path p = people(rows);
  fs::path ntx = p;
  Table t(p, OpenOptions{true, true});
  t.orderListAdd(ntx.replace_extension(".ntx"));
  std::mt19937 rng(1);
  for (auto _ : state) {
    bool found = t.seek(core::Value(idOf(static_cast<int>(rng() % static_cast<unsigned>(rows)))));
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Seek)->Arg(2000)->Arg(20000)->Arg(200000)->Arg(1000000);

// people<N>.dbf with a second index on NR beside the one on UPPER(ID).
fs::path peopleTwoIndexes(int rows) {
  const fs::path p = people(rows);
  fs::path nr = p;
  nr.replace_filename("people" + std::to_string(rows) + "_nr.ntx");
  if (!fs::exists(nr)) {
    Table t(p, OpenOptions{true});
    t.createIndex(nr, "NR");
  }
  return p;
}

void BM_OpenTwoIndexes(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const fs::path p = peopleTwoIndexes(rows);
  fs::path id = p, nr = p;
  id.replace_extension(".ntx");
  nr.replace_filename("people" + std::to_string(rows) + "_nr.ntx");
  for (auto _ : state) {
    Table t(p);  // shared, as the program opens its tables at start-up
    t.orderListAdd(id);
    t.orderListAdd(nr);
    benchmark::DoNotOptimize(t.recNo());
  }
}
BENCHMARK(BM_OpenTwoIndexes)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void appendRows(benchmark::State& state, bool indexed, bool safe = false) {
  const std::string name = indexed ? (safe ? "append2s" : "append2") : "append0";
  const fs::path p = dir() / (name + ".dbf");
  Table::create(p, {{"ID", 'C', 10, 0}, {"NR", 'N', 8, 0}, {"NAME", 'C', 30, 0}});
  OpenOptions options{true};
  options.safeWrites = safe;
  Table t(p, options);
  if (indexed) {
    fs::path a = p, b = p;
    t.createIndex(a.replace_extension(".ntx"), "UPPER(ID)");
    t.createIndex(b.replace_filename(name + "_nr.ntx"), "NR");
  }
  int i = 0;
  for (auto _ : state) {
    t.append();
    t.put("ID", core::Value(idOf(i)));
    t.put("NR", core::Value(i));
    t.put("NAME", core::Value("neu"));
    ++i;
  }
  t.commit();
}
void BM_AppendNoIndex(benchmark::State& state) {
  appendRows(state, false);
}
void BM_AppendTwoIndexes(benchmark::State& state) {
  appendRows(state, true);
}
void BM_AppendTwoIndexesSafe(benchmark::State& state) {
  appendRows(state, true, true);
}
BENCHMARK(BM_AppendNoIndex);
BENCHMARK(BM_AppendTwoIndexes);
BENCHMARK(BM_AppendTwoIndexesSafe);

fs::path users() {
  fs::path p = dir() / "user.dbf";
  if (fs::exists(p)) return p;
  Table::create(p, {{"ID", 'C', 10, 0}, {"NAME", 'C', 30, 0}});
  Table t(p, OpenOptions{true});
  for (int i = 0; i < 10000; ++i) {
    t.append();
    std::string id = "U";
    id += std::to_string(i);
    t.put("ID", core::Value(id));
  }
  return p;
}

void BM_LockScanPlainLoop(benchmark::State& state) {
  const fs::path p = users();
  for (auto _ : state) {
    int fd = ::open(p.c_str(), O_RDWR);
    int got = 0;
    for (std::uint32_t n = 1; n <= 10000; ++n) {
      struct flock fl {};
      fl.l_type = F_WRLCK;
      fl.l_whence = SEEK_SET;
      fl.l_start = static_cast<off_t>(locks::record(n));
      fl.l_len = 1;
      got += ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
    }
    ::close(fd);
    benchmark::DoNotOptimize(got);
  }
}
BENCHMARK(BM_LockScanPlainLoop)->Unit(benchmark::kMillisecond);

void BM_LockScanEngine(benchmark::State& state) {
  const fs::path p = users();
  for (auto _ : state) {
    Table t(p);  // shared, as the scan opens it
    int active = 0;
    for (t.goTop(); !t.eof(); t.skip(1)) active += !t.lockRecord(t.recNo());
    t.close();
    benchmark::DoNotOptimize(active);
  }
}
BENCHMARK(BM_LockScanEngine)->Unit(benchmark::kMillisecond);

#ifdef ZOV_BENCH_USERS
// The table layer's setting, as its tests have it: C:\ZOV\ the current directory, holding the
// table `user` of 10,000 rows with its index, and the globals the layer reads.
struct UserLayer {
  testing_support::TempDrives drives;
  UserLayer() {
    platform::thread::cargo() = ui::classes::ZTHREAD().create();
    auto& g = core::globals();
    g.declare("aDBFiles", data::XDBFILES());
    g.declare("yNo_DB", false);
    g.declare("yUser", "#~^#");
    g.declare("yinderr", false);
    g.declare("ycr", "\r\n");
    platform::fs::makeDir("C:\\ZOV\\");
    platform::fs::setCurrentDir("C:\\ZOV\\");
    platform::dbf::createTable("user", {{"ID", 'C', 10, 0}, {"Name", 'C', 30, 0}});
    const int area = platform::dbf::use("user", 0, {true, false, ""});
    Table& t = platform::dbf::current();
    for (int i = 0; i < 10000; ++i) {
      t.append();
      t.put("ID", core::Value("U" + std::to_string(i)));
    }
    platform::dbf::createIndex("user", "UPPER(ID)");
    platform::dbf::closeArea(area);
  }
};

UserLayer& userLayer() {
  static UserLayer layer;
  return layer;
}

void BM_XuserList(benchmark::State& state) {
  userLayer();
  for (auto _ : state) benchmark::DoNotOptimize(data::XUSER_LIST().size());
}
BENCHMARK(BM_XuserList)->Unit(benchmark::kMillisecond);

void BM_Xuser(benchmark::State& state) {
  userLayer();
  for (auto _ : state) benchmark::DoNotOptimize(data::XUSER());
}
BENCHMARK(BM_Xuser)->Unit(benchmark::kMillisecond);

// The guest table `gast` anew, 1,000 rows with its two catalogue indexes, in C:\ZOV\.
void freshGuests() {
  userLayer();
  platform::dbf::createTable("gast", {{"NAME", 'C', 30, 0}, {"NR", 'N', 8, 0}});
  const int area = platform::dbf::use("gast", 0, {true, false, ""});
  Table& t = platform::dbf::current();
  for (int i = 0; i < 1000; ++i) {
    t.append();
    t.put("NAME", core::Value("Gast " + idOf(i)));
    t.put("NR", core::Value(i));
  }
  platform::dbf::createIndex("gast", "UPPER(NAME)");
  platform::dbf::createIndex("gast_nr", "NR");
  platform::dbf::closeArea(area);
}

// A new guest as a workstation writes one: appended (and locked), its fields set, unlocked.
void appendGuests(benchmark::State& state) {
  Table& t = platform::dbf::current();
  int i = 1000;
  for (auto _ : state) {
    t.append();
    t.put("NAME", core::Value("Gast " + idOf(i)));
    t.put("NR", core::Value(i++));
    t.unlockAll();
  }
  platform::dbf::closeAll();
}

void BM_AppendOpenedByName(benchmark::State& state) {
  freshGuests();
  data::XOPEN1("gast", 0);  // as the program opens it: shared, its indexes, safe writing
  appendGuests(state);
}
BENCHMARK(BM_AppendOpenedByName);

void BM_AppendOpenedPlainly(benchmark::State& state) {
  freshGuests();
  platform::dbf::use("gast", 0);  // shared, its indexes, without safe writing
  platform::dbf::orderListAdd("gast");
  platform::dbf::orderListAdd("gast_nr");
  appendGuests(state);
}
BENCHMARK(BM_AppendOpenedPlainly);
#endif

// Prints what Google Benchmark measures and keeps each run's real time for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& r : runs) ns_[r.benchmark_name()] = r.GetAdjustedRealTime() * unitNs(r.time_unit);
  }
  double ns(const std::string& name) const {
    auto it = ns_.find(name);
    return it == ns_.end() ? NAN : it->second;
  }

 private:
  static double unitNs(benchmark::TimeUnit u) {
    switch (u) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1;
    }
  }
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* what, const std::string& a, const std::string& b, const char* note) {
    std::printf("%-44s %8.2f  %s\n", what, reporter.ns(a) / reporter.ns(b), note);
  };
  std::printf("\nratios (against baselines measured in this run)\n");
  ratio("full scan, 100k rows / raw read of the file", "BM_ScanEngine", "BM_ScanRawRead", "");
  ratio("seek in 20k rows / seek in 2k rows", "BM_Seek/20000", "BM_Seek/2000",
        "(logarithmic: about one more page level; linear would be 10)");
  ratio("seek in 200k rows / seek in 2k rows", "BM_Seek/200000", "BM_Seek/2000",
        "(logarithmic: about two more page levels; linear would be 100)");
  ratio("seek in 1M rows / seek in 2k rows", "BM_Seek/1000000", "BM_Seek/2000",
        "(logarithmic: about three more page levels; linear would be 500)");
  ratio("append with two indexes / without", "BM_AppendTwoIndexes", "BM_AppendNoIndex", "");
  ratio("lock scan of 10k users / plain lock loop", "BM_LockScanEngine", "BM_LockScanPlainLoop", "");
#ifdef ZOV_BENCH_USERS
  ratio("XUSER_LIST of 10k users / plain lock loop", "BM_XuserList", "BM_LockScanPlainLoop", "(goal 1.5)");
  ratio("XUSER of 10k users / plain lock loop", "BM_Xuser", "BM_LockScanPlainLoop", "(goal 1.5)");
  ratio("append to gast opened by name / plainly", "BM_AppendOpenedByName", "BM_AppendOpenedPlainly",
        "(the commit path's safe writing)");
#endif
  ratio("open, two indexes, 10k rows / 1k rows", "BM_OpenTwoIndexes/10000", "BM_OpenTwoIndexes/1000",
        "(goal 2)");
  ratio("open, two indexes, 100k rows / 1k rows", "BM_OpenTwoIndexes/100000", "BM_OpenTwoIndexes/1000",
        "(goal 2)");
  ratio("open, two indexes, 1M rows / 1k rows", "BM_OpenTwoIndexes/1000000", "BM_OpenTwoIndexes/1000",
        "(goal 2)");
  ratio("safe append, two indexes / plain append", "BM_AppendTwoIndexesSafe", "BM_AppendTwoIndexes",
        "(the cost of the disk syncs)");
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(dir(), ec);
  return 0;
}
