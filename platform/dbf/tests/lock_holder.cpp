// Helper program of the engine's tests: a second process on the same files.
//   dbf_lock_holder TABLE shared|exclusive|readonly [rN...] [file] [append=N] [set=FIELD=TEXT]
//     opens the table (host path), then: rN goes to record N and locks it, "file" takes the file lock,
//     "append=N" appends N records with ID "child<n>", "pending=TEXT" appends one with that
//     first field and keeps it (and its index keys) unwritten until the end, "set=..." writes a
//     text field of the current record; prints "ready" and waits until its input closes.
//   dbf_lock_holder TABLE churn SEED INDEX...
//     opens the table shared with the indexes, prints "ready" and then appends records,
//     changes their keys (ID text, NR number) and deletes and recalls them in a loop until it
//     is killed.
//   dbf_lock_holder TABLE rename SEED MS FIRST LAST INDEX NAME...
//     opens the table shared with the index and, for MS milliseconds, gives records FIRST..LAST
//     (chosen at random) one of the NAMEs in their first field, each under its record lock.
//   dbf_lock_holder TABLE wrap INDEX N NAME...
//     opens the table shared with the index and gives record N the NAMEs in turn until the
//     index's 16-bit version counter is back at its first value with another name in the
//     record than at the start; prints "wrapped NAME" and ends.
//   dbf_lock_holder TABLE header
//     holds the table's header lock, as another program does while it writes, until its input
//     closes.
//   dbf_lock_holder TABLE dump [INDEX]
//     prints every record (in the index's order when one is given) as
//     recno|flag|field=value|... and ends.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/text.h"
#include "platform/dbf/locks.h"
#include "platform/dbf/table.h"

using platform::dbf::OpenOptions;
using platform::dbf::Table;

namespace {

std::string show(const core::Value& v) {
  if (v.isLogical()) return v.logical() ? "T" : "F";
  if (v.isDate()) return v.date().dtos();
  if (v.isNumber()) return core::alltrim(core::str(v.number(), 20, 4));
  return v.text();
}

int dump(Table& t) {
  for (t.goTop(); !t.eof(); t.skip(1)) {
    std::string line = std::to_string(t.recNo()) + "|" + (t.deleted() ? "*" : " ");
    for (std::size_t i = 0; i < t.fields().size(); ++i)
      line += "|" + t.fields()[i].name + "=" + show(t.get(static_cast<int>(i)));
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

[[noreturn]] void churn(Table& t, unsigned seed) {
  std::mt19937 rng(seed);
  std::printf("ready\n");
  std::fflush(stdout);
  for (unsigned n = 0;; ++n) {
    if (t.recCount() < 20 || rng() % 3 != 0) {
      t.append();
      t.put("ID", core::Value("k" + std::to_string(rng() % 100000)));
      t.put("NR", core::Value(static_cast<double>(rng() % 1000000)));
      t.unlockAll();
    } else {
      const auto r = static_cast<std::uint32_t>(1 + rng() % t.recCount());
      t.goTo(r);
      if (t.lockRecord(r)) {
        if (rng() % 4 == 0) {
          if (t.deleted())
            t.recall();
          else
            t.markDeleted();
        } else {
          t.put("ID", core::Value("c" + std::to_string(rng() % 100000)));
          t.put("NR", core::Value(static_cast<double>(rng() % 1000000)));
        }
        t.unlockRecord(r);
      }
    }
  }
}

// Renames records among the given names for a while, as a workstation at the front desk does.
int rename(Table& t, char** argv, int argc) {
  std::mt19937 rng(static_cast<unsigned>(std::stoul(argv[3])));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::stoi(argv[4]));
  const auto first = static_cast<std::uint32_t>(std::stoul(argv[5]));
  const auto last = static_cast<std::uint32_t>(std::stoul(argv[6]));
  t.orderListAdd(argv[7]);
  std::vector<std::string> names(argv + 8, argv + argc);
  std::printf("ready\n");
  std::fflush(stdout);
  long renamed = 0;
  while (std::chrono::steady_clock::now() < until) {
    const std::uint32_t r = first + static_cast<std::uint32_t>(rng() % (last - first + 1));
    if (!t.lockRecord(r)) continue;
    t.goTo(r);
    t.put(0, core::Value(names[rng() % names.size()]));
    t.unlockRecord(r);
    ++renamed;
  }
  std::printf("renamed %ld\n", renamed);
  return 0;
}

std::uint16_t versionOf(const platform::dbf::OsFile& index) {
  unsigned char b[2];
  index.readAt(2, reinterpret_cast<char*>(b), 2);
  return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

int wrap(Table& t, char** argv, int argc) {
  t.orderListAdd(argv[3]);
  const auto r = static_cast<std::uint32_t>(std::stoul(argv[4]));
  std::vector<std::string> names(argv + 5, argv + argc);
  // The counter is read through one handle for the whole run. Wine keeps the host file of every
  // handle closed while its process still holds locks on the file (closing it would drop them),
  // so a file opened anew for each look runs the server out of files long before the counter
  // comes round.
  const platform::dbf::OsFile index(argv[3], platform::dbf::OsFile::Mode::ReadOnly);
  const std::uint16_t start = versionOf(index);
  std::printf("ready\n");
  std::fflush(stdout);
  for (std::size_t n = 1; n < 1'000'000; ++n) {
    if (!t.lockRecord(r)) throw core::RuntimeFailure("record lock refused");
    t.goTo(r);
    t.put(0, core::Value(names[n % names.size()]));
    t.unlockRecord(r);
    if (n % names.size() != 0 && versionOf(index) == start) {
      std::printf("wrapped %s\n", names[n % names.size()].c_str());
      return 0;
    }
  }
  throw core::RuntimeFailure("the counter did not come round");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dbf_lock_holder TABLE MODE ...\n");
    return 2;
  }
  try {
    std::string mode = argv[2];
    if (mode == "dump") {
      Table t(argv[1], OpenOptions{false, true});
      if (argc > 3) t.orderListAdd(argv[3]);
      return dump(t);
    }
    if (mode == "churn") {
      Table t(argv[1]);
      for (int i = 4; i < argc; ++i) t.orderListAdd(argv[i]);
      churn(t, static_cast<unsigned>(std::stoul(argv[3])));
    }
    if (mode == "rename" && argc > 8) {
      Table t(argv[1]);
      return rename(t, argv, argc);
    }
    if (mode == "wrap" && argc > 6) {
      Table t(argv[1]);
      return wrap(t, argv, argc);
    }
    if (mode == "header") {
      platform::dbf::OsFile f(argv[1], platform::dbf::OsFile::Mode::ReadWrite);
      if (!f.tryLock(platform::dbf::locks::kHeader, 1, true))
        throw core::RuntimeFailure("header lock refused");
      std::printf("ready\n");
      std::fflush(stdout);
      std::string line;
      while (std::getline(std::cin, line)) {
      }
      return 0;
    }
    Table t(argv[1], OpenOptions{mode == "exclusive", mode == "readonly"});
    for (int i = 3; i < argc; ++i) {
      std::string a = argv[i];
      if (a == "file") {
        if (!t.lockFile()) throw core::RuntimeFailure("file lock refused");
      } else if (a.rfind("append=", 0) == 0) {
        int n = std::stoi(a.substr(7));
        for (int k = 1; k <= n; ++k) {
          t.append();
          t.put(0, core::Value("child" + std::to_string(k)));
        }
        t.commit();
      } else if (a.rfind("pending=", 0) == 0) {  // appended, its keys not written before the end
        t.append();
        t.put(0, core::Value(a.substr(8)));
      } else if (a.rfind("set=", 0) == 0) {
        auto eq = a.find('=', 4);
        t.put(a.substr(4, eq - 4), core::Value(a.substr(eq + 1)));
        t.commit();
      } else if (a[0] == 'r') {
        auto n = static_cast<std::uint32_t>(std::stoul(a.substr(1)));
        t.goTo(n);
        if (!t.lockRecord(n)) throw core::RuntimeFailure("record lock refused: " + a);
      }
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
    return 1;
  }
}
